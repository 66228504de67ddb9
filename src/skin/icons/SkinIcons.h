#pragma once

#include "skin/widgets/CBaseDlg.h"

#include <string_view>

namespace lumetta {

// Paints the icon of control `key` onto dlg's pictures at the top-left corner of the control's
// layout rectangle (section dlg.section), so that the control cuts its looks with the icon in
// them: the skin section "<key>_ICON" names "ICON_NORMAL" (painted onto the normal and disabled
// pictures) and "ICON_DOWN" (onto the over and down pictures), files in the size folder's
// "Icon/". Call it between LoadSkin and the creation of the controls. Returns whether any icon
// was painted; a missing entry or file paints nothing. While dlg's pictures are deferred
// (CBaseDlg::deferLooks) it paints once they are read, before the controls cut their looks, and
// returns false. While only the normal picture is read (CBaseDlg::stateLooksLater) it paints
// that one now and the others once they are read.
bool PaintSkinIcon(CBaseDlg& dlg, std::u16string_view key);

} // namespace lumetta
