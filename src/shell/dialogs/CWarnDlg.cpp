/*
 * A reusable message or question window whose pictures, buttons and text come from skin sections.
 * setSections and setMessageKey have to be called before the window is created. LoadSkin draws the
 * title and text of the message key onto the background, and CreateControls builds the buttons
 * from buttonSection_. Buttons and keys end the dialog with END_CONFIRMED or END_DECLINED.
 */
#include "shell/dialogs/CWarnDlg.h"

#include "platform/display/Key.h"
#include "platform/gfx/Painter.h"
#include "skin/files/SkinStore.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CreateSkinButton.h"

namespace lumetta {

namespace {

constexpr gfx::TextFormat TEXT_FORMAT = gfx::TextFormat::Center | gfx::TextFormat::VCenter |
                                        gfx::TextFormat::WordBreak | gfx::TextFormat::EndEllipsis;
constexpr gfx::SysColor QUESTION_CAPTION = 0x000096;
constexpr gfx::SysColor HOT_CAPTION = 0xFFFFFF;
constexpr gfx::SysColor DEFAULT_TEXT = 0x0000FF;

// A button the skin gives no place stays invisible and cannot answer.
bool shows(const CBitmapBtn& button) {
    // All four conditions must hold: the button exists, has a non-empty place, is marked visible
    // and is enabled.
    return button.exists() && !button.rect().empty() && button.visibleFlag() && button.isEnabled();
}

} // namespace

CWarnDlg::CWarnDlg() {
    section = u"WarnDlg";
    skinFolder = "PopDlg";
}

void CWarnDlg::setSections(std::u16string skinSection, std::u16string buttonSection) {
    // buttonSection_ is set before skinSection is moved from, so an empty buttonSection copies the
    // skin section's text intact.
    buttonSection_ = buttonSection.empty() ? skinSection : std::move(buttonSection);
    section = std::move(skinSection);
}

bool CWarnDlg::onInitDialog() {
    CBaseDlg::onInitDialog();
    // A showing cancel button makes the window a question; otherwise it is only a message.
    setTitle(shows(cancelButton) ? "Lumetta – Question" : "Lumetta – Message");
    setRole(WARN_DLG_ROLE);
    // Centred on the parent in the modeless child case, and otherwise on the owner.
    centerOn(parent() ? parent() : owner());
    return true;
}

// The title and the text are drawn once onto the background, before the buttons cut their looks
// from it.
void CWarnDlg::LoadSkin() {
    CBaseDlg::LoadSkin();
    if (background.empty()) {
        return;
    }
    gfx::Painter painter(background);
    painter.setFont(gfx::Font::create("Noto Sans", 29, 400));
    painter.setTextBackground(std::nullopt);
    painter.setTextColor(DEFAULT_TEXT);
    DrawSkinString(painter, messageKey_, u"STR_TITLE", 0, 0, TEXT_FORMAT);
    // The text is the STR_WARN string of the message key's section, with extraText appended.
    const std::u16string text =
        SkinStore::Process().StringValue(messageKey_, u"STR_WARN") + extraText;
    DrawSkinText(painter, text, messageKey_, u"STR_WARN", 0, 0, TEXT_FORMAT);
}

void CWarnDlg::CreateControls() {
    for (CBitmapBtn* button : {&okButton, &cancelButton}) {
        button->SetCaptionColors(
            {.normal = QUESTION_CAPTION, .hot = button->GetCaptionColors().hot});
        button->SetCaptionColors({.normal = button->GetCaptionColors().normal, .hot = HOT_CAPTION});
        button->SetPressShift(true);
    }
    CreateSkinButton(okButton, buttonSection_, u"BUTTON_OK", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(cancelButton, buttonSection_, u"BUTTON_CANCEL", context, *this,
                     {.readText = true, .textFormat = 1});
    CreateSkinButton(closeButton, buttonSection_, u"BUTTON_CLOSE", context, *this,
                     {.readText = true, .textFormat = 1});
}

void CWarnDlg::AnswerKey(int key) {
    // Keys answer only while the window runs modally.
    if (!isRunningModal()) {
        return;
    }
    // Return confirms only when OK shows. Escape declines only when escapeDeclines allows it and
    // cancel or close shows, so a key never picks an answer the window does not offer.
    if (key == display::key::Return && shows(okButton)) {
        endDialog(END_CONFIRMED);
    } else if (key == display::key::Escape && escapeDeclines &&
               (shows(cancelButton) || shows(closeButton))) {
        endDialog(END_DECLINED);
    }
}

void CWarnDlg::onCommand(int id, int code, ui::WindowHandle control) {
    if (control == okButton.handle()) {
        endDialog(END_CONFIRMED);
        return;
    }
    // Cancel and close give the same answer.
    if (control == cancelButton.handle() || control == closeButton.handle()) {
        endDialog(END_DECLINED);
        return;
    }
    CBaseDlg::onCommand(id, code, control);
}

} // namespace lumetta
