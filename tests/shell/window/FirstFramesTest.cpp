// The main window's first frames, each captured as the headless display presents it, from the
// window's first map until it has settled: no control in them is drawn without its look.
#include "MainWindowSetUp.h"
#include "UiHarness.h"
#include "support/NoKeyboard.h"

#include "device/channel/HidlinkApi.h"
#include "shell/window/CConfigDlg.h"
#include "skin/files/SkinStore.h"
#include "updater/package/MessageSink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

namespace lumetta {
namespace {

namespace fs = std::filesystem;

// Compares every pixel of the half-open rectangle, columns left to right-1 and rows top to
// bottom-1, and stops at the first difference; an empty rectangle compares equal, and both
// surfaces must cover the rectangle.
bool sameRegion(const gfx::Surface& a, const gfx::Surface& b, const gfx::Rect& r) {
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                return false;
            }
        }
    }
    return true;
}

TEST(FirstFrames, TheTabsAreDrawnWithTheirDisabledLookFromTheFirstFrame) {
    const testing::NoKeyboard noKeyboard;
    SkinStore::Process().Load(LUMETTA_STAGE_DIR, "1366x768/");
    test::UiHarness h{{1400, 900}};
    testing::TempFolder work{"lumetta-first-frames"};
    RecordingMessageSink packageMessages;
    // Each present is stored as a clone together with the id of the window it was presented for,
    // so frames of other windows can be filtered out afterwards.
    std::vector<std::pair<display::NativeWindowId, gfx::Surface>> frames;
    h.display().observePresents([&frames](display::NativeWindowId id, const gfx::Surface& pixels) {
        frames.emplace_back(id, pixels.clone());
    });

    CConfigDlg window(linkedHidlinkApi(), test::mainWindowSettings(work.path(), packageMessages));
    window.create(nullptr);
    window.show();
    // Settled: the keyboard is found missing, the tabs stay greyed, every picture is read.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window.messageWindow() == nullptr && std::chrono::steady_clock::now() < giveUp) {
        h.advance(std::chrono::milliseconds(20));
    }
    ASSERT_NE(window.messageWindow(), nullptr);
    ASSERT_TRUE(window.StateLooksLoaded());
    // Detaching here keeps the observer from appending to frames while they are read below, and
    // from writing into frames after it is destroyed, since frames is declared after the harness
    // and so is destroyed before it.
    h.display().observePresents(nullptr);

    std::vector<const gfx::Surface*> mainFrames;
    for (const auto& [id, pixels] : frames) {
        if (id == window.nativeWindow()) {
            mainFrames.push_back(&pixels);
        }
    }
    // With fewer than two frames, the only frame would be compared with itself and the test could
    // not fail.
    ASSERT_GE(mainFrames.size(), 2u);
    const gfx::Surface& settled = *mainFrames.back();
    // The settled frame is compared with itself as well; in every earlier frame, each tab's pixels
    // must already equal its settled, disabled pixels.
    for (std::size_t f = 0; f < mainFrames.size(); ++f) {
        for (std::size_t i = 0; i < window.tabButtons.size(); ++i) {
            const CBitmapBtn& tab = window.tabButtons[i];
            ASSERT_FALSE(tab.isEnabled());
            // The rectangle uses the tab's offset in the top-level window, because the captured
            // surfaces are those of the whole main window.
            const gfx::Rect r =
                gfx::Rect::fromSize(tab.offsetInTopLevel().x, tab.offsetInTopLevel().y,
                                    tab.size().width, tab.size().height);
            EXPECT_TRUE(sameRegion(*mainFrames[f], settled, r))
                << "frame " << f << " of " << mainFrames.size() << ", tab " << i;
        }
    }
}

} // namespace
} // namespace lumetta
