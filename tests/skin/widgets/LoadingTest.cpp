// The overlay, loading and progress windows on the headless display: the overlay's timing with
// the virtual clock and how it ends, the bars' fill widths, and the loading step's report.
#include "Recorder.h"
#include "SkinFolder.h"
#include "UiHarness.h"

#include "platform/display/Key.h"
#include "platform/gfx/PictureCache.h"
#include "skin/widgets/CDlgLoading.h"
#include "skin/widgets/CLoadingDlg.h"
#include "skin/widgets/CProgressDlg.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Rect;
using namespace std::chrono_literals;

// A pop-up that notes when it started and what the overlay looked like, then does what the
// test asks of it once it runs.
class Popup : public ui::Dialog {
public:
    // Called from the pop-up's first timer tick, so whatever the test does here happens while the
    // pop-up is already running modally over the overlay.
    std::function<void(Popup&)> onRun;
    core::TimePoint startedAt;
    // These three fields copy the overlay's state at the moment the pop-up starts, because by the
    // time runModal returns the overlay window no longer exists.
    Rect overlayRect;
    std::uint8_t overlayAlpha = 0;
    std::optional<gfx::SysColor> overlayKey;
    CDlgLoading* overlay = nullptr;
    core::Clock* clock = nullptr;

protected:
    // clock must be set before the pop-up is run, as the fixture does; it is dereferenced here
    // without a check.
    bool onInitDialog() override {
        startedAt = clock->now();
        if (overlay) {
            overlayRect = overlay->screenRect();
            overlayAlpha = overlay->layeredAlpha();
            overlayKey = overlay->layeredKey();
        }
        // A 1 ms timer defers onRun until the pop-up's own message loop is running, instead of
        // acting during initialisation.
        setTimer(1, 1ms);
        return true;
    }
    void onTimer(ui::TimerId id) override {
        // Killing the timer first keeps the action to a single run even if onRun pumps messages.
        killTimer(id);
        if (onRun) {
            onRun(*this);
        }
    }
};

// Builds a main window, a separate watcher window that probes the overlay 20 ms in, and an overlay
// and pop-up that point at each other; tests set popup.onRun and then call runModal.
struct OverlayFixture {
    UiHarness h;
    Recorder main{"main", 0x204060};
    Recorder watcher{"watcher"};
    CDlgLoading overlay;
    Popup popup;
    Rect earlyRect{1, 1, 1, 1};
    bool stillRunningAfterKeys = false;
    OverlayFixture() {
        main.createTop(Rect::fromSize(30, 40, 500, 300));
        // The watcher is its own top-level window away from main, so its timer fires while the
        // overlay's modal loop runs.
        watcher.createTop(Rect::fromSize(600, 0, 10, 10));
        // Pumping lets both windows finish creating before the overlay is run against main.
        h.pump();
        overlay.popup = &popup;
        popup.overlay = &overlay;
        popup.clock = &h.clock();
        // 20 ms in: the overlay exists but covers nothing yet, and ignores Enter and Escape.
        watcher.onMessage = [this](ui::MessageId id, ui::WParam wParam, ui::LParam) {
            // Only timer 5 is the probe; any other message reaching the watcher is ignored.
            if (id != ui::msg::Timer || wParam != 5) {
                return;
            }
            // Stopping the timer first makes the probe run once.
            watcher.killTimer(5);
            // earlyRect starts as {1, 1, 1, 1}, so reading back an empty Rect shows the probe both
            // ran and found the overlay covering nothing.
            earlyRect = overlay.screenRect();
            overlay.setFocus();
            h.key(display::key::Return);
            h.key(display::key::Escape);
            // Read after both keys, so true means neither key ended the modal loop.
            stillRunningAfterKeys = overlay.isRunningModal();
        };
        // 20 ms falls before the 50 ms at which the overlay covers the parent and starts the
        // pop-up.
        watcher.setTimer(5, 20ms);
    }
};

TEST(DlgLoading, CoversTheParentAfter50msRunsThePopupAndEndsWithItsResult) {
    OverlayFixture f;
    const core::TimePoint start = f.h.clock().now();
    f.popup.onRun = [](Popup& p) { p.endDialog(42); };
    // The pop-up's endDialog(42) comes back out of the overlay's runModal unchanged.
    EXPECT_EQ(f.overlay.runModal(&f.main), 42);
    EXPECT_EQ(f.earlyRect, Rect{}) << "invisible at first";
    EXPECT_TRUE(f.stillRunningAfterKeys) << "Enter and Escape do not close it";
    // The range 50 to 60 ms leaves room for the step of the virtual clock's timers instead of
    // demanding exactly 50.
    EXPECT_GE(f.popup.startedAt - start, 50ms);
    EXPECT_LT(f.popup.startedAt - start, 60ms);
    EXPECT_EQ(f.popup.overlayRect, f.main.screenRect());
    EXPECT_EQ(f.popup.overlayAlpha, CDlgLoading::kAlpha);
    EXPECT_TRUE(f.popup.overlayKey.has_value());
    // After the run the overlay window is gone and the parent is left enabled.
    EXPECT_FALSE(f.overlay.exists());
    EXPECT_TRUE(f.main.isEnabled());
}

// The overlay can be ended from outside the pop-up, by posting WM_SAVE_TO_DEVICE or by its end
// timer; both make runModal return -1 and take the pop-up down with it.
TEST(DlgLoading, SaveToDeviceAndTheEndTimerEndItWithMinusOne) {
    const std::function<void(CDlgLoading&)> enders[] = {
        [](CDlgLoading& o) { o.post(WM_SAVE_TO_DEVICE, 0, 0); },
        [](CDlgLoading& o) { o.setTimer(CDlgLoading::kEndTimer, 10ms); },
    };
    for (const auto& end : enders) {
        // A fresh fixture per ender, so neither run sees windows or timers left by the other.
        OverlayFixture f;
        // The ender fires from inside the running pop-up, so the checks below show the overlay
        // closed a pop-up that was still modal.
        f.popup.onRun = [&](Popup&) { end(f.overlay); };
        EXPECT_EQ(f.overlay.runModal(&f.main), -1);
        EXPECT_FALSE(f.popup.isRunningModal());
        EXPECT_FALSE(f.popup.exists());
    }
}

constexpr gfx::Pixel kBack = 0xFF303030, kBar = 0xFF30C060;

// Both bar windows over a 440 x 340 background with the bar at (20, 300, 420, 316).
struct BarSkin {
    SkinFolder folder;
    BarSkin() {
        // Both pictures have the full 440 x 340 size; the bar picture is drawn over the background
        // only as far as the fill reaches.
        folder.picture("back.png", {440, 340}, kBack);
        folder.picture("bar.png", {440, 340}, kBar);
        // The first document names each window's normal and hover pictures; the second places the
        // bar at x 20, y 300, 400 wide and 16 high, which gives the rectangle (20, 300, 420, 316).
        folder.load(
            "<r><LOAD_KEYBOARD><NORMAL>back.png</NORMAL><OVER>bar.png</OVER></LOAD_KEYBOARD>"
            "<LOADING><NORMAL>back.png</NORMAL><OVER>bar.png</OVER></LOADING></r>",
            "<r><LOAD_KEYBOARD><PROGRESS>PROGRESS,20,300,400,16,,FALSE</PROGRESS>"
            "</LOAD_KEYBOARD><LOADING><PROGRESS>PROGRESS,20,300,400,16,,FALSE</PROGRESS>"
            "</LOADING></r>");
    }
};

TEST(LoadingWindows, BarsFillTheirShareOfTheBarRectangle) {
    BarSkin skin;
    UiHarness h;
    Recorder main{"main", 0x101010};
    main.createTop(Rect::fromSize(0, 0, 700, 500));
    struct Row {
        int percent;
        int filledRight; // first x not filled
    };
    // filledRight is 20 + 400 * percent / 100: 1 % gives 20 + 4 = 24 and 99 % gives 20 + 396 =
    // 416; 0 % comes after 50 % to show that a shrinking fill is cleared.
    const Row rows[] = {{50, 220}, {0, 20}, {100, 420}, {1, 24}, {99, 416}};
    CLoadingDlg loading;
    CProgressDlg progress;
    for (CSkinBarDlg* dlg :
         {static_cast<CSkinBarDlg*>(&loading), static_cast<CSkinBarDlg*>(&progress)}) {
        dlg->skinFolder = SkinFolder::kSize;
        ASSERT_TRUE(dlg->create(&main));
        dlg->show();
        EXPECT_EQ(dlg->role(), "Lumetta WARN_DLG");
        EXPECT_TRUE(dlg->title().starts_with("Lumetta \u2013 ")) << dlg->title();
        EXPECT_EQ(dlg->BarRect(), (Rect{20, 300, 420, 316}));
    }
    EXPECT_EQ(gfx::PictureCache::process().decodes(skin.folder.pictures() / "bar.png"), 1u)
        << "the bar is the hover picture: read once for both looks of both windows";
    EXPECT_TRUE(loading.isTopmost());
    EXPECT_FALSE(progress.isTopmost());
    // The loading window takes the background picture's size.
    EXPECT_EQ(loading.size(), (gfx::Size{440, 340}));
    for (const Row& r : rows) {
        loading.SetPercent(r.percent);
        progress.SetPercent(r.percent);
        h.pump();
        const gfx::Surface l = h.snapshot(loading), p = h.snapshot(progress);
        // At 0 % nothing is filled, so only the unfilled checks below apply.
        if (r.percent > 0) {
            EXPECT_EQ(l.pixel(r.filledRight - 1, 305), kBar) << r.percent;
            // y 330 lies below the bar rectangle's bottom of 316, so this shows the loading
            // window's fill runs down to the picture's bottom edge.
            EXPECT_EQ(l.pixel(20, 330), kBar) << "the loading bar fills to the bottom";
            EXPECT_EQ(p.pixel(r.filledRight - 1, 315), kBar) << r.percent;
        }
        EXPECT_EQ(l.pixel(r.filledRight, 305), kBack) << r.percent;
        // x 19 is just left of the bar rectangle and stays background at every percentage.
        EXPECT_EQ(l.pixel(19, 305), kBack) << r.percent;
        EXPECT_EQ(p.pixel(r.filledRight, 305), kBack) << r.percent;
        EXPECT_EQ(p.pixel(20, 316), kBack) << "the progress bar keeps to its height";
    }
}

TEST(LoadingWindows, TheLoadTimerRunsTheStepThenReportsToTheParent) {
    BarSkin skin;
    UiHarness h;
    Recorder main{"main"};
    main.createTop(Rect::fromSize(0, 0, 700, 500));
    std::vector<int> steps;
    std::vector<core::Duration> pauses;
    // LoadingWindowPresent is true while a CLoadingDlg object exists, as the checks before, inside
    // and after the block show.
    EXPECT_FALSE(CLoadingDlg::LoadingWindowPresent());
    {
        CLoadingDlg loading;
        EXPECT_TRUE(CLoadingDlg::LoadingWindowPresent());
        loading.skinFolder = SkinFolder::kSize;
        loading.profileIndex = 3;
        // The loader receives profileIndex and checks, from inside the step, that the parent has
        // not yet been told.
        loading.loader = [&](int index) {
            steps.push_back(index);
            EXPECT_EQ(main.count(WM_LOAD_DONE), 0) << "the report comes after the step";
        };
        // The sleep hook records each pause instead of waiting, so it does not move the virtual
        // clock.
        loading.sleep = [&](core::Duration d) { pauses.push_back(d); };
        ASSERT_TRUE(loading.create(&main));
        loading.setTimer(CLoadingDlg::kLoadTimer, 10ms);
        // 50 ms would fire a 10 ms timer five times if it kept running; a single step shows the
        // timer stops on its first tick.
        h.advance(50ms);
        EXPECT_EQ(steps, std::vector<int>{3}) << "once: the timer stops itself";
        EXPECT_EQ(pauses, std::vector<core::Duration>{100ms});
        ASSERT_EQ(main.count(WM_LOAD_DONE), 1);
        // The report carries 0 in wParam and the profile index in lParam.
        EXPECT_EQ(main.last(WM_LOAD_DONE)->wParam, 0u);
        EXPECT_EQ(main.last(WM_LOAD_DONE)->lParam, 3);
    }
    EXPECT_FALSE(CLoadingDlg::LoadingWindowPresent());
}

} // namespace
} // namespace lumetta::test
