/*
 * Runs the keyboard-loading step from a timer and reports its end to the parent, while a
 * process-wide counter records how many such windows exist.
 */
#include "skin/widgets/CLoadingDlg.h"

#include "skin/widgets/WidgetMessages.h"

#include <atomic>
#include <thread>

namespace lumetta {

namespace {

std::atomic<int> loadingWindows{0};

} // namespace

CLoadingDlg::CLoadingDlg()
    : CSkinBarDlg(u"LOAD_KEYBOARD", true, "Lumetta – Reading the keyboard"),
      sleep([](core::Duration d) { std::this_thread::sleep_for(d); }) {
    // Each constructed window counts once; the destructor's decrement pairs with this, so
    // LoadingWindowPresent stays true until the last one is destroyed.
    ++loadingWindows;
}

CLoadingDlg::~CLoadingDlg() {
    destroyWindow();
    --loadingWindows;
}

bool CLoadingDlg::LoadingWindowPresent() {
    return loadingWindows.load() > 0;
}

bool CLoadingDlg::onInitDialog() {
    CSkinBarDlg::onInitDialog();
    centerOn(owner() ? owner() : parent());
    setTopmost(true);
    return true;
}

void CLoadingDlg::onTimer(ui::TimerId id) {
    if (id != kLoadTimer) {
        CSkinBarDlg::onTimer(id);
        return;
    }
    // Killed before the step, so that one start of the timer runs the step once.
    killTimer(kLoadTimer);
    if (loader) {
        loader(profileIndex);
    }
    if (sleep) {
        sleep(std::chrono::milliseconds(100));
    }
    // The parent is preferred and the owner used only when there is no parent; with neither,
    // nothing is posted.
    ui::Window* to = parent() ? parent() : owner();
    if (to) {
        to->post(WM_LOAD_DONE, 0, ui::LParam(profileIndex));
    }
}

} // namespace lumetta
