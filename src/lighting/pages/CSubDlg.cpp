/*
 * Posts WM_EFFECT_CHANGED with zero parameters to the parent, when there is one.
 */
#include "lighting/pages/CSubDlg.h"

namespace lumetta {

void CSubDlg::notifyChanged() {
    if (ui::Window* target = parent()) {
        target->post(WM_EFFECT_CHANGED, 0, 0);
    }
}

} // namespace lumetta
