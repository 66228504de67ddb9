#include "skin/widgets/CProgressDlg.h"

namespace lumetta {

CProgressDlg::CProgressDlg() : CSkinBarDlg(u"LOADING", false) {}

} // namespace lumetta
