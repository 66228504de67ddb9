#pragma once

#include "skin/widgets/CBaseDlg.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/MessageWindowFlag.h"

#include <string>

namespace lumetta {

// The role every secondary top-level window of the configurator carries; the main window finds
// and closes them by it, whatever their titles say.
inline constexpr const char* WARN_DLG_ROLE = "Lumetta WARN_DLG";

// The one message and question window: the skin section gives its pictures, the button section
// its three buttons, the message key its title and text. Run modally (a top-level window; OK ends
// it with 1, cancel, close and a close request with 2) or created modeless as a child of the
// main window (the missing-keyboard notice).
class CWarnDlg : public CBaseDlg {
public:
    static constexpr int END_CONFIRMED = 1;
    static constexpr int END_DECLINED = 2;

    CWarnDlg();

    // The button section follows the skin section unless given.
    void setSections(std::u16string skinSection, std::u16string buttonSection = {});
    void setMessageKey(std::u16string key) { messageKey_ = std::move(key); }
    const std::u16string& buttonSection() const { return buttonSection_; }
    const std::u16string& messageKey() const { return messageKey_; }

    // Appended to the message text.
    std::u16string extraText;
    // False where the cancel button is a choice of its own rather than "leave things as they
    // are" (write the kept changes or read over them): Escape, a key pressed by habit, must not
    // make that choice.
    bool escapeDeclines = true;

    CBitmapBtn okButton, cancelButton, closeButton;

protected:
    bool onInitDialog() override;
    void LoadSkin() override;
    void CreateControls() override;
    void onCommand(int id, int code, ui::WindowHandle control) override;
    void onOk() override { endDialog(END_CONFIRMED); }
    void onCancel() override { endDialog(END_DECLINED); }
    void AnswerKey(int key) override;

private:
    std::u16string buttonSection_ = u"WarnDlg";
    std::u16string messageKey_;
    MessageWindowFlag flag_;
};

} // namespace lumetta
