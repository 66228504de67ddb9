#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Surface.h"
#include "platform/gfx/TextFormat.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/Tooltip.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace lumetta {

// A push button drawn from four pictures of its own size (normal, hover, pressed, disabled),
// which tells its parent everything by messages (SkinMessages.h). It never reacts to keys, so
// a skinned button is pressed with the mouse only.
class CBitmapBtn : public ui::PushButton {
public:
    // The look and caption colour a draw state resolves to.
    enum class Look { Normal, Over, Down, Disabled };
    struct LookChoice {
        Look look = Look::Normal;
        gfx::SysColor color = 0;
        bool operator==(const LookChoice&) const = default;
    };

    // Caption colours per look, with the defaults every button starts with.
    struct CaptionColors {
        gfx::SysColor normal = 0x565656;
        gfx::SysColor hot = 0xFFFFFF; // hover and checked looks
        gfx::SysColor disabled = 0x565656;
        gfx::SysColor pressed = 0xFFFFFF; // pressed look in check mode
        bool operator==(const CaptionColors&) const = default;
    };

    CBitmapBtn();
    ~CBitmapBtn() override;

    // A visible child of parent at rect; reads the caption font of the string document's
    // "GLOBAL" section when the process's skin store has one.
    bool Create(ui::Window& parent, const gfx::Rect& rect, int id = 0);

    // Everything that changes the button's picture goes through a setter, which repaints when
    // the value changes; the getters read the same state.
    void SetText(std::u16string text, int offset = 0, bool fromLeft = true);
    const std::u16string& GetText() const { return text; }
    int GetTextOffset() const { return textOffset; }
    bool GetOffsetFromLeft() const { return offsetFromLeft; }
    void SetFontFace(std::u16string face);
    const std::u16string& GetFontFace() const { return fontFace; }
    void SetFontSize(int size);
    int GetFontSize() const { return fontSize; }
    void SetFontWeight(int weight);
    int GetFontWeight() const { return fontWeight; }
    // Bit 0 centred, bit 1 right-aligned (neither: left), bit 4 word-wrapped lines.
    void SetTextFormat(int format);
    int GetTextFormat() const { return textFormat; }
    // A caption rectangle in place of the client rectangle; none goes back to the client's.
    void SetTextRect(std::optional<gfx::Rect> rect);
    const std::optional<gfx::Rect>& GetTextRect() const { return textRect; }
    void SetCaptionColors(const CaptionColors& colors);
    CaptionColors GetCaptionColors() const;

    void SetChecked(bool value);
    bool GetChecked() const { return checked; }
    // Toggles checked on each left click and reports the toggle.
    void SetCheckMode(bool value);
    bool GetCheckMode() const { return checkMode; }
    // The over picture while idle, the normal one while hovered, checked or pressed.
    void SetInverseHover(bool value);
    bool GetInverseHover() const { return inverseHover; }
    // Pressed, the picture is drawn one pixel lower.
    void SetPressShift(bool value);
    bool GetPressShift() const { return pressShift; }
    void SetDrawFrame(bool value);
    bool GetDrawFrame() const { return drawFrame; }
    // Take the keyboard focus when the cursor enters.
    void SetFocusOnHover(bool value) { focusOnHover = value; }
    bool GetFocusOnHover() const { return focusOnHover; }
    // While held, the parent hears of it every `interval`.
    void SetAutoRepeat(bool value,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(100));
    bool GetAutoRepeat() const { return autoRepeat; }
    std::chrono::milliseconds GetRepeatInterval() const { return repeatInterval; }
    bool GetHover() const { return hover; }

    void SetTooltipText(const std::string& tip);
    // The look for a state, by the table of the button's mode.
    virtual LookChoice ChooseLook(const DrawState& state) const;
    const gfx::Surface& LookPicture(Look look) const;
    // Replaces one of the four looks (each of the button's size).
    void SetLookPicture(Look look, gfx::Surface picture);
    // Cuts a look at `rect` from a dialog-sized picture; a missing or empty picture leaves the
    // look as it was.
    void CutLook(Look look, const gfx::Surface* source, const gfx::Rect& rect);
    // The four looks cut at `rect` from the normal, over, down and disabled pictures.
    void CutLooks(const gfx::Surface* normal, const gfx::Surface* over, const gfx::Surface* down,
                  const gfx::Surface* disabled, const gfx::Rect& rect);

protected:
    // What the updater's copy does differently.
    struct Variant {
        bool tooltip = true;
        bool rightReleaseAndMiddle = true;
        bool postLeftDown = true;
        std::chrono::milliseconds firstRepeatExtra{0};
        bool captionKeyedOneLower = false;
    };
    explicit CBitmapBtn(Variant variant);

    // The look table of a button in neither check mode nor inverse hover.
    LookChoice PlainLook(const DrawState& state) const;
    // Hover is the button's own state, followed from the pointer; repaints when it changes.
    void SetHover(bool value);

    void drawItem(gfx::Painter& painter, const DrawState& state) override;
    // The caption's rectangle and text-drawing flags.
    gfx::Rect CaptionRect() const;
    gfx::TextFormat CaptionFlags() const;
    // The stored text with its line-break markers turned into line breaks.
    std::string CaptionText();
    void DrawCaption(gfx::Painter& painter, const gfx::Rect& rect, gfx::SysColor color,
                     gfx::TextFormat flags);

    void onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onButtonUp(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onDoubleClick(ui::MouseButton button, gfx::Point p, unsigned keys) override;
    void onMouseMove(gfx::Point p, unsigned keys) override;
    void onCaptureChanged(ui::WindowHandle taker) override;
    void onKillFocus(ui::WindowHandle next) override;
    void onKeyDown(int, bool) override {}
    void onKeyUp(int) override {}
    void onTimer(ui::TimerId id) override;
    void onDestroy() override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;

private:
    // The button's state: derived buttons read it through the getters and change it through the
    // setters too, so that nothing changes without a repaint.
    gfx::Surface imgNormal, imgOver, imgDown, imgDisabled;
    bool hover = false;
    bool checked = false;
    bool checkMode = false;
    bool inverseHover = false;
    bool pressShift = false;
    bool focusOnHover = false;
    bool autoRepeat = false;
    std::chrono::milliseconds repeatInterval{100};
    bool drawFrame = false;
    std::u16string text;
    std::u16string fontFace;
    int fontSize = 14;
    int fontWeight = 500;
    int textOffset = 0;
    bool offsetFromLeft = true;
    std::optional<gfx::Rect> textRect;
    int textFormat = 1;
    gfx::SysColor colorNormal = 0x565656;
    gfx::SysColor colorHot = 0xFFFFFF;
    gfx::SysColor colorDisabled = 0x565656;
    gfx::SysColor colorPressed = 0xFFFFFF;

    void ReadGlobalFont();
    void LoseHoverUnlessOver();
    bool CursorOver() const;
    void EnsureTooltip();

    Variant variant_;
    std::unique_ptr<ui::Tooltip> tooltip_;
    // A tip set before the pop-up exists: the tool's rectangle and text.
    struct PendingTip {
        gfx::Rect rect;
        std::string text;
    };
    std::optional<PendingTip> pendingTip_;
    bool firstRepeat_ = false;
};

// The updater's copy: no tooltip, the right press alone reports (at once, as a command), no
// word of a left press, a longer wait before the first repeat, and the caption drawn with white
// as transparent colour one pixel below the picture.
class CUpdaterBitmapBtn : public CBitmapBtn {
public:
    CUpdaterBitmapBtn();
};

} // namespace lumetta
