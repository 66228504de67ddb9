/*
 * Builds the progress window whose filled part keeps to the bar's height.
 */
#include "skin/widgets/CProgressDlg.h"

namespace lumetta {

CProgressDlg::CProgressDlg() : CSkinBarDlg(u"LOADING", false, "Lumetta – Saving to the keyboard") {}

} // namespace lumetta
