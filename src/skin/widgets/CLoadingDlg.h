#pragma once

#include "platform/core/Clock.h"
#include "skin/widgets/CSkinBarDlg.h"

#include <functional>

namespace lumetta {

// The window shown while the settings are read from the keyboard (section "LOAD_KEYBOARD"). Its
// owner starts timer 65537; the timer runs the loader's loading step for profileIndex and then
// posts WM_LOAD_DONE (0, profileIndex) to the parent. While any such object exists the process
// knows a loading window is present.
class CLoadingDlg : public CSkinBarDlg {
public:
    static constexpr ui::TimerId kLoadTimer = 65537;

    CLoadingDlg();
    ~CLoadingDlg() override;

    static bool LoadingWindowPresent();

    // The main window's loading step, given the profile index (-1: all).
    std::function<void(int)> loader;
    int profileIndex = -1;
    // The pause between the step and the report; tests replace it.
    std::function<void(core::Duration)> sleep;

protected:
    bool onInitDialog() override;
    void onTimer(ui::TimerId id) override;
};

} // namespace lumetta
