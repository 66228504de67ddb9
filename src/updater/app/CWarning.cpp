/*
 * Runs a modal result window whose whole message is one of three embedded pictures chosen by kind.
 * onInitDialog loads that picture set and the layout, hides the template's own controls, sizes and
 * shapes the window to its picture and mask, and adds two skinned buttons. Either button ends the
 * dialog with IdOk.
 */
#include "updater/app/CWarning.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/MessageBox.h"
#include "updater/app/UpdaterButton.h"
#include "updater/app/UpdaterLook.h"
#include "updater/resources/UpdaterResources.h"

#include <algorithm>

namespace lumetta {

// Out-of-range kinds are clamped: 0 shows success, 7 shows refused.
CWarning::CWarning(int kind)
    : ui::Dialog(ui::templates::UpdaterResult), kind_(std::clamp(kind, 1, 3)) {}

bool CWarning::onInitDialog() {
    // Each kind's entry holds three pictures: the background, the hover look and the disabled
    // look.
    const auto& ids = updater_res::kResultPictures[kind_ - 1];
    background_ = loadUpdaterPicture("JPG", ids[0]);
    over_ = loadUpdaterPicture("JPG", ids[1]);
    disabled_ = loadUpdaterPicture("JPG", ids[2]);
    layout_ = loadUpdaterLayout();
    // The template's text and OK controls are hidden; the picture carries the text and the skinned
    // buttons replace OK.
    for (int id : {ui::updaterItem::ResultText, ui::IdOk}) {
        if (ui::Window* control = item(id)) {
            control->hide();
        }
    }
    if (!background_.empty()) {
        resize(background_.size());
    }
    if (!setRegion(updaterMaskRegion(updater_res::kResultMask))) {
        setRegion(std::nullopt);
        ui::messageBox(this, "error", "");
    }
    // The buttons are added after the pictures load because UpdaterButtonLooks only borrows them.
    const UpdaterButtonLooks looks{background_, over_, disabled_, layout_};
    close_ = addUpdaterButton(*this, looks, u"SUCCESS", u"BUTTON_CLOSE");
    ok_ = addUpdaterButton(*this, looks, u"SUCCESS", u"BUTTON_OK");
    setTitle("Firmware update – Result");
    setRole("Reflasher_Result");
    centerOn();
    return true;
}

void CWarning::paint(gfx::Painter& painter) {
    painter.copy(background_, {0, 0});
}

void CWarning::onCommand(int id, int code, ui::WindowHandle control) {
    if ((ok_ && control == ok_->handle()) || (close_ && control == close_->handle())) {
        endDialog(ui::IdOk);
        return;
    }
    ui::Dialog::onCommand(id, code, control);
}

void CWarning::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    if (button == ui::MouseButton::Left) {
        post(ui::msg::NcLButtonDown, ui::kHitCaption, ui::packPoint(clientToScreen(p)));
    }
    ui::Dialog::onButtonDown(button, p, keys);
}

} // namespace lumetta
