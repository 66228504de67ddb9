/*
 * Sets up and draws the bar shared by the loading and progress windows. onInitDialog takes the
 * section's OVER picture file and PROGRESS rectangle from the skin, CreateControls keeps the
 * dialog's hover picture as the bar picture, and DrawSkin copies the part of that picture lying
 * under the filled rectangle.
 */
#include "skin/widgets/CSkinBarDlg.h"

#include "platform/gfx/Painter.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/SkinPictures.h"

#include <algorithm>

namespace lumetta {

CSkinBarDlg::CSkinBarDlg(std::u16string sectionName, bool fillToBottom, std::string shownTitle)
    : fillToBottom_(fillToBottom) {
    section = std::move(sectionName);
    shownTitle_ = std::move(shownTitle);
    setRole(kRole);
}

bool CSkinBarDlg::onInitDialog() {
    CBaseDlg::onInitDialog();
    setTitle(shownTitle_);
    SkinStore& store = SkinStore::Process();
    const std::u16string barName = SkinValue(store.Skins(), section, u"OVER");
    // A picture already kept by CreateControls wins; the file is loaded only while barPicture_ is
    // empty and the section names one.
    if (barPicture_.empty() && !barName.empty()) {
        LoadPictureFile(store.ProgramFolder() / "Skins" / skinFolder / Utf16ToUtf8(barName),
                        barPicture_);
    }
    const SkinRect bar = ParseSkinRect(SkinValue(store.Layout(), section, u"PROGRESS"));
    barRect_ = {bar.left, bar.top, bar.right, bar.bottom};
    return true;
}

void CSkinBarDlg::CreateControls() {
    barPicture_ = over.share();
}

void CSkinBarDlg::SetPercent(int percent) {
    // Values outside 0..100 are clamped before the comparison, so 150 after 100 causes no repaint.
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_) {
        return;
    }
    percent_ = percent;
    invalidate();
}

gfx::Rect CSkinBarDlg::FilledRect() const {
    // Example: a bar 200 wide at 37 percent fills 74 pixels; the division truncates.
    const int width = barRect_.width() * percent_ / 100;
    const int bottom = fillToBottom_ ? size().height : barRect_.bottom;
    return {barRect_.left, barRect_.top, barRect_.left + std::max(0, width), bottom};
}

void CSkinBarDlg::DrawSkin(gfx::Painter& painter) {
    const gfx::Rect filled = FilledRect();
    // At 0 percent the rectangle is empty and nothing is copied.
    if (!filled.empty()) {
        painter.copy(barPicture_, filled, filled.topLeft());
    }
}

} // namespace lumetta
