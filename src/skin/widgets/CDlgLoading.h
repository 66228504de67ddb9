#pragma once

#include "platform/gfx/Surface.h"
#include "platform/ui/Dialog.h"

#include <string>

namespace lumetta {

// A half-transparent overlay that dims its parent while a pop-up dialog runs modally on top of
// it, and then ends with that dialog's result. It starts as an invisible 0 x 0 window, covers the
// parent 50 ms later (so it has been painted before the pop-up appears), and never closes by
// keyboard. WM_SAVE_TO_DEVICE or timer 65537 end it with -1.
class CDlgLoading : public ui::Dialog {
public:
    static constexpr ui::TimerId kShowTimer = 65538;
    static constexpr ui::TimerId kEndTimer = 65537;
    static constexpr std::uint8_t kAlpha = 120;

    CDlgLoading();
    ~CDlgLoading() override;

    // The dialog run on top of the overlay; borrowed, it must outlive the run.
    ui::Dialog* popup = nullptr;
    // The picture folder under "Skins/" (normally the size folder).
    std::string skinFolder;

    const gfx::Surface& Picture() const { return picture_; }

protected:
    bool onInitDialog() override;
    void onTimer(ui::TimerId id) override;
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override;
    bool preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                             ui::LParam lParam) override;
    void paint(gfx::Painter& painter) override;
    void onOk() override {}
    void onCancel() override {}
    // Shows the failure of a mask that gives no usable region.
    virtual void ShowMaskError();

private:
    void Cover();
    void EndWith(int code);

    gfx::Surface picture_;
    bool popupRunning_ = false;
};

} // namespace lumetta
