/*
 * Shows a translucent veil, shaped by the skin's mask, over its owner (or parent) while an
 * optional popup dialog runs modally on top of it. Initialisation loads the skin's NORMAL picture
 * and MASK region, leaves the window with an empty rectangle and starts a 50 ms show timer. When
 * that timer fires, the veil takes the owner's screen rectangle and runs the popup, whose result
 * then ends this dialog too. The end timer and WM_SAVE_TO_DEVICE close both dialogs through
 * EndWith with -1.
 */
#include "skin/widgets/CDlgLoading.h"

#include "platform/display/Key.h"
#include "platform/gfx/Painter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SystemColors.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinPictures.h"
#include "skin/widgets/WidgetMessages.h"

namespace lumetta {

CDlgLoading::CDlgLoading() : ui::Dialog(ui::templates::EmptyPopup) {}

CDlgLoading::~CDlgLoading() {
    destroyWindow();
}

void CDlgLoading::ShowMaskError() {
    ui::messageBox(this, "error", "");
}

bool CDlgLoading::onInitDialog() {
    ui::Dialog::onInitDialog();
    setTitle("DLGLoading");
    SkinStore& store = SkinStore::Process();
    const std::filesystem::path folder = store.ProgramFolder() / "Skins" / skinFolder;
    const std::u16string normal = SkinValue(store.Skins(), u"MASK", u"NORMAL");
    if (!normal.empty()) {
        LoadPictureFile(folder / Utf16ToUtf8(normal), picture_);
    }
    const std::u16string maskName = SkinValue(store.Skins(), u"MASK", u"MASK");
    if (!maskName.empty()) {
        auto region = RegionFromMaskFile(folder / Utf16ToUtf8(maskName));
        // A mask file that yields no region, or a region the window refuses, leaves the window
        // unshaped and shows the error.
        if (!region || !setRegion(std::move(region))) {
            setRegion(std::nullopt);
            ShowMaskError();
        }
    }
    // The window stays zero-sized until the show timer fires, so nothing appears before Cover
    // gives it the owner's rectangle.
    setRect({0, 0, 0, 0});
    setTimer(kShowTimer, std::chrono::milliseconds(50));
    return true;
}

void CDlgLoading::Cover() {
    const ui::Window* under = owner() ? owner() : parent();
    setRect(under ? under->screenRect() : gfx::Rect{});
    setLayered(kAlpha, ui::syscolor::Face);
}

void CDlgLoading::EndWith(int code) {
    // popupRunning_ is true only while runModal is on the stack, so the popup is ended only from
    // inside its own modal loop.
    if (popupRunning_ && popup && popup->isRunningModal()) {
        popup->endDialog(code);
    }
    endDialog(code);
}

void CDlgLoading::onTimer(ui::TimerId id) {
    if (id == kEndTimer) {
        killTimer(kEndTimer);
        EndWith(-1);
        return;
    }
    if (id != kShowTimer) {
        ui::Dialog::onTimer(id);
        return;
    }
    killTimer(kShowTimer);
    Cover();
    // -1 is the result when no popup is set.
    int result = -1;
    if (popup) {
        popupRunning_ = true;
        result = popup->runModal(this);
        popupRunning_ = false;
    }
    // The window may be gone once the popup's modal loop returns, so endDialog is called only if
    // it still exists.
    if (exists()) {
        endDialog(result);
    }
}

ui::LResult CDlgLoading::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    if (id == WM_SAVE_TO_DEVICE) {
        EndWith(-1);
        return 0;
    }
    return ui::Dialog::windowProc(id, wParam, lParam);
}

bool CDlgLoading::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                      ui::LParam lParam) {
    // Enter and Escape go to their window as they are: the dialog never sees them.
    if ((id == ui::msg::KeyDown || id == ui::msg::KeyUp) &&
        (wParam == display::key::Return || wParam == display::key::Escape)) {
        return false;
    }
    return ui::Dialog::preTranslateMessage(target, id, wParam, lParam);
}

void CDlgLoading::paint(gfx::Painter& painter) {
    // Where the picture is missing or smaller than the parent: a plain dark veil, still
    // translucent.
    painter.fill(clientRect(), 0x000000);
    painter.copy(picture_, {0, 0});
}

} // namespace lumetta
