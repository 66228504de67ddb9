#pragma once

#include "skin/widgets/CSkinBarDlg.h"

namespace lumetta {

// The plain skinned progress window (section "LOADING") shown while the profiles are written to
// the keyboard; its owner sets the percentage.
class CProgressDlg : public CSkinBarDlg {
public:
    CProgressDlg();
};

} // namespace lumetta
