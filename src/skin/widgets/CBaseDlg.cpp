/*
 * Runs the skinned dialog's picture lifecycle: it reads the mask, normal and state pictures from
 * the skin folder, lets CreateControls cut control looks from them, then drops the state pictures.
 * onInitDialog chooses one of three orders. Everything can be read at once. With deferLooks, only
 * the size is read, and LoadLooks, reached from onShow or paint, reads the pictures and runs the
 * queued work. With stateLooksLater, the hover and pressed pictures wait for LoadStateLooks.
 * context holds pointers to the four pictures and to whichever queue is open, and each queue's
 * pointer is cleared before its work runs.
 */
#include "skin/widgets/CBaseDlg.h"

#include "platform/display/Key.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/MessageBox.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinPictures.h"

#include <filesystem>

namespace lumetta {

namespace {

// Reads the picture the dialog's skin section names under key, unless it is there already.
void LoadStatePicture(std::u16string_view section, const std::string& skinFolder,
                      std::u16string_view key, gfx::Surface& picture) {
    SkinStore& store = SkinStore::Process();
    const std::u16string name = SkinValue(store.Skins(), section, key);
    // An already filled picture is kept, so a repeated call reads only what is missing; a failed
    // load leaves the picture empty.
    if (picture.empty() && !name.empty()) {
        LoadPictureFile(store.ProgramFolder() / "Skins" / skinFolder / Utf16ToUtf8(name), picture);
    }
}

} // namespace

// Built on the empty pop-up template; WindowToMove uses that template id to recognise a top-level
// skinned dialog.
CBaseDlg::CBaseDlg() : ui::Dialog(ui::templates::EmptyPopup) {}

bool CBaseDlg::CreateAsChild(int id, ui::Window* parent) {
    // Replacing the template id makes WindowToMove move the outermost window instead of this one.
    setTemplateId(id);
    return create(id, parent);
}

bool CBaseDlg::onInitDialog() {
    ui::Dialog::onInitDialog();
    // Controls are created with no pictures read while context.deferred is open, so their look
    // work queues up; looksLoaded_ stays false and nothing is released because nothing was read.
    if (deferLooks && !looksLoaded_) {
        SizeFromPicture();
        PointContextAtPictures();
        deferred_.hold();
        context.deferred = &deferred_;
        CreateControls();
        return true;
    }
    // The queue must be open before LoadSkin, which checks context.stateLooks to decide whether to
    // read the hover and pressed pictures now.
    if (stateLooksLater) {
        stateLooks_.hold();
        context.stateLooks = &stateLooks_;
    }
    LoadSkin();
    looksLoaded_ = true;
    CreateControls();
    // Once the controls have cut their looks, only background is kept, because paint still copies
    // it.
    ReleaseStatePictures();
    return true;
}

void CBaseDlg::LoadStateLooks() {
    // Clearing the pointer first makes a second call return here, and lets queued work such as
    // icon painting act immediately instead of queuing again.
    if (context.stateLooks == nullptr || !exists()) {
        return;
    }
    context.stateLooks = nullptr;
    // The disabled look was cut with the normal one; only hover and pressed are left.
    LoadStatePicture(section, skinFolder, u"OVER", over);
    LoadStatePicture(section, skinFolder, u"DOWN", down);
    PointContextAtPictures();
    // Queued work runs between reading the pictures and releasing them, the only window in which
    // they exist.
    stateLooks_.run();
    ReleaseStatePictures();
}

void CBaseDlg::SizeFromPicture() {
    SkinStore& store = SkinStore::Process();
    const std::u16string name = SkinValue(store.Skins(), section, u"NORMAL");
    if (name.empty()) {
        return;
    }
    // Only the picture's header is read; a missing NORMAL entry or an unreadable size leaves the
    // dialog's rectangle unchanged.
    const auto size =
        gfx::pictureFileSize(store.ProgramFolder() / "Skins" / skinFolder / Utf16ToUtf8(name));
    if (size) {
        setRect(gfx::Rect::fromSize(0, 0, size->width, size->height));
    }
}

void CBaseDlg::PointContextAtPictures() {
    context.normal = &background;
    context.over = &over;
    context.down = &down;
    context.disabled = &disabled;
}

void CBaseDlg::LoadLooks() {
    if (looksLoaded_ || !exists()) {
        return;
    }
    // Set before loading so that any nested call, for example from paint, returns at the guard.
    looksLoaded_ = true;
    // Reading the pictures sizes the dialog at the origin; it stays where it was placed.
    const gfx::Rect placed = rect();
    LoadSkin();
    // LoadSkin resizes the dialog at the origin; restoring the earlier rectangle keeps its
    // placement.
    setRect(placed);
    // Cleared before the queue runs so that the queued calls do their work instead of queuing
    // again.
    context.deferred = nullptr;
    deferred_.run();
    ReleaseStatePictures();
    invalidate();
}

void CBaseDlg::onShow(bool visible) {
    ui::Dialog::onShow(visible);
    if (visible) {
        LoadLooks();
    }
}

void CBaseDlg::ShowMaskError() {
    ui::messageBox(this, "error", "");
}

void CBaseDlg::LoadSkin() {
    SkinStore& store = SkinStore::Process();
    const std::filesystem::path folder = store.ProgramFolder() / "Skins" / skinFolder;
    const auto file = [&](std::u16string_view key) {
        return folder / Utf16ToUtf8(SkinValue(store.Skins(), section, key));
    };
    const std::u16string maskName = SkinValue(store.Skins(), section, u"MASK");
    std::error_code ignored;
    // A mask is used only when it is named and is a regular file; a region that cannot be built or
    // is refused clears any region and reports the error.
    if (!maskName.empty() && std::filesystem::is_regular_file(file(u"MASK"), ignored)) {
        auto region = RegionFromMaskFile(file(u"MASK"));
        if (!region || !setRegion(std::move(region))) {
            setRegion(std::nullopt);
            ShowMaskError();
        }
    }
    gfx::Size size;
    // A result of 0 means the normal picture loaded, and its size then becomes the dialog's size
    // at the origin.
    if (LoadPictureFile(file(u"NORMAL"), background, &size) == 0) {
        setRect(gfx::Rect::fromSize(0, 0, size.width, size.height));
    }
    if (context.stateLooks == nullptr) {
        LoadStatePictures();
    } else {
        // A control the dialog disables before its first frame (the main window's tabs while
        // it reads the keyboard) shows that look in it: only hover and pressed, which wait for
        // the pointer, may come later.
        LoadStatePicture(section, skinFolder, u"DISABLE", disabled);
        // Over and down stay empty here, and controls skip empty sources when cutting looks.
        PointContextAtPictures();
    }
}

void CBaseDlg::LoadStatePictures() {
    LoadStatePicture(section, skinFolder, u"OVER", over);
    LoadStatePicture(section, skinFolder, u"DOWN", down);
    LoadStatePicture(section, skinFolder, u"DISABLE", disabled);
    PointContextAtPictures();
}

// Frees the three state pictures but not background.
void CBaseDlg::ReleaseStatePictures() {
    over = {};
    down = {};
    disabled = {};
}

void CBaseDlg::paint(gfx::Painter& painter) {
    // Covers a deferred dialog drawn before it is ever shown.
    LoadLooks();
    painter.copy(background, {0, 0});
    DrawSkin(painter);
}

ui::Window* CBaseDlg::WindowToMove() {
    // A dialog still on the empty pop-up template is top-level and moves itself; a child created
    // through CreateAsChild moves its outermost window.
    if (templateId() == ui::templates::EmptyPopup) {
        return this;
    }
    return topLevel();
}

void CBaseDlg::onButtonDown(ui::MouseButton button, gfx::Point p, unsigned keys) {
    if (button == ui::MouseButton::Left) {
        if (ui::Window* target = WindowToMove()) {
            // Posting a non-client press on the caption, at the screen point, lets the platform
            // treat a press on the body like one on a title bar, which moves the target.
            target->post(ui::msg::NcLButtonDown, ui::kHitCaption, ui::packPoint(clientToScreen(p)));
        }
    }
    ui::Dialog::onButtonDown(button, p, keys);
}

bool CBaseDlg::preTranslateMessage(ui::Window& target, ui::MessageId id, ui::WParam wParam,
                                   ui::LParam lParam) {
    // Returning true consumes all three keys before any control sees them, so none of them closes
    // the dialog; Return and Escape are passed to AnswerKey, while F1 is only swallowed.
    if (id == ui::msg::KeyDown && (wParam == display::key::Return ||
                                   wParam == display::key::Escape || wParam == display::key::F1)) {
        // Whichever dialog in the window sees the key first hands it to the window's own.
        if (wParam != display::key::F1) {
            // Only a top-level window that is itself a CBaseDlg gets the key; otherwise the key is
            // simply consumed.
            if (auto* top = dynamic_cast<CBaseDlg*>(topLevel())) {
                top->AnswerKey(int(wParam));
            }
        }
        return true;
    }
    return ui::Dialog::preTranslateMessage(target, id, wParam, lParam);
}

void CBaseDlg::onDestroy() {
    // The only picture still held after the looks are cut is freed before the base teardown.
    background = {};
    ui::Dialog::onDestroy();
}

} // namespace lumetta
