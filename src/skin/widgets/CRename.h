#pragma once

#include "platform/gfx/Color.h"
#include "platform/gfx/Surface.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/EditField.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>

namespace lumetta {

// A small editor laid over another control so that the user types in place. One edit at a time:
// BeginEdit opens the text field, and Enter (confirmed), Escape (cancelled) or the loss of the
// focus (confirmed) ends it with exactly one WM_EDIT_DONE (wParam the editor's handle, lParam 0
// confirmed or -1 cancelled) to the owner, or to the parent when there is none. The owner reads
// GetText and closes the editor.
class CRename : public ui::Dialog {
public:
    // Sent to itself so that the field is never destroyed inside its own key or focus handling.
    static constexpr ui::MessageId kEndMessage = 0x0400 + 0x7E0;
    static constexpr int kFieldId = 1000;
    static constexpr std::size_t kMaxRead = 4096;

    CRename();
    ~CRename() override;

    // A pop-up window owned by parent's top-level window, over rect (parent's client
    // coordinates).
    bool Create(ui::Window& parent, const gfx::Rect& rect);

    // Opens the text field over the client area less insetX left and right and insetY top and
    // bottom, with the text selected and the focus in it.
    void BeginEdit(int insetX, int insetY);
    // Ends the edit in progress (nothing happens without one).
    void EndEdit(bool confirmed);
    void SetText(std::u16string text);
    const std::u16string& GetText() const { return text_; }
    bool Active() const { return active_; }
    ui::EditField* Field() const { return field_.get(); }
    // The part of a dialog's picture that lies under the editor, painted behind the text.
    void SetBackgroundPicture(const gfx::Surface& picture, const gfx::Rect& source);

    ui::Window* owner = nullptr;
    std::u16string fontFace;
    int fontHeight = 14;
    int fontWeight = 500;
    // Counted in UTF-16 units, as the text is kept.
    int maxLength = 0;
    bool numeric = false;
    // Numeric mode: typed characters are filtered here instead of by a digits-only field.
    bool filterKeys = false;
    int minValue = 0;
    int maxValue = INT_MAX;
    gfx::SysColor textColor = 0;
    gfx::SysColor backColor;

protected:
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;
    void paint(gfx::Painter& painter) override;
    void onDestroy() override;
    void onOk() override {}
    void onCancel() override {}

private:
    ui::Window* Receiver() const;
    bool Accepts(char32_t ch) const;
    void CloseField();

    std::u16string text_;
    // The text before the edit, given back when the edit is cancelled.
    std::u16string before_;
    std::unique_ptr<ui::EditField> field_;
    std::optional<gfx::Surface> backBrush_;
    bool active_ = false;
    // Counts edits, so that an end posted for an earlier edit never ends a later one.
    int edit_ = 0;
};

} // namespace lumetta
