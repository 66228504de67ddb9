/*
 * Builds a headless display driven by the harness's manual clock and hands it to a Desktop,
 * keeping a plain pointer to the display for input and pixels. Each input helper turns a point in
 * the target window's client coordinates into coordinates in its top level. It gives that point to
 * the display with the window's native window, then pumps so the event is handled before
 * returning. pump is the one place where pending work runs.
 */
#include "UiHarness.h"

#include <algorithm>

namespace lumetta::test {

UiHarness::UiHarness(gfx::Size screen, display::DisplayCapabilities caps,
                     std::optional<gfx::Rect> workArea) {
    display::HeadlessDisplay::Options options;
    options.screen = screen;
    options.clock = &clock_;
    options.advanceClockWhenIdle = true;
    options.capabilities = caps;
    options.workArea = workArea;
    auto display = std::make_unique<display::HeadlessDisplay>(options);
    // Taken before ownership moves to the Desktop, so it stays valid only while desktop_ lives.
    // clock_ is declared first, so it outlives the display that points at it.
    display_ = display.get();
    desktop_ = std::make_unique<ui::Desktop>(std::move(display));
}

UiHarness::~UiHarness() = default;

void UiHarness::pump() {
    desktop_->processPending();
}

// Pumps first so work already due runs at the old time. With by at 25 ms and step at 10 ms, the
// clock then moves 10, 10 and 5 ms, with a pump after each.
void UiHarness::advance(core::Duration by, core::Duration step) {
    pump();
    while (by > core::Duration::zero()) {
        core::Duration d = std::min(by, step);
        clock_.advance(d);
        by -= d;
        pump();
    }
}

// A point 2,3 in a window whose offset in its top level is 25,37 becomes 27,40.
gfx::Point UiHarness::inTopLevel(const ui::Window& window, gfx::Point p) const {
    gfx::Point off = window.offsetInTopLevel();
    return {p.x + off.x, p.y + off.y};
}

void UiHarness::move(const ui::Window& window, gfx::Point p) {
    display_->move(window.nativeWindow(), inTopLevel(window, p));
    pump();
}

void UiHarness::press(const ui::Window& window, gfx::Point p, display::MouseButton button) {
    display_->press(window.nativeWindow(), inTopLevel(window, p), button);
    pump();
}

void UiHarness::release(const ui::Window& window, gfx::Point p, display::MouseButton button) {
    display_->release(window.nativeWindow(), inTopLevel(window, p), button);
    pump();
}

// Press and release each pump, so handlers see the press done before the release arrives.
void UiHarness::click(const ui::Window& window, gfx::Point p, display::MouseButton button) {
    press(window, p, button);
    release(window, p, button);
}

void UiHarness::doubleClick(const ui::Window& window, gfx::Point p) {
    display_->doubleClick(window.nativeWindow(), inTopLevel(window, p));
    pump();
}

void UiHarness::wheel(const ui::Window& window, gfx::Point p, int notches) {
    display_->wheel(window.nativeWindow(), inTopLevel(window, p), notches);
    pump();
}

void UiHarness::key(int key, unsigned modifiers) {
    display_->keyPress(key, modifiers);
    pump();
}

void UiHarness::type(const std::string& utf8) {
    display_->typeText(utf8);
    pump();
}

// Pumps first so pending paints land. A window without pixels gives an empty Surface; otherwise
// the window's size is cut out at its offset.
gfx::Surface UiHarness::snapshot(const ui::Window& window) {
    pump();
    const gfx::Surface* pixels = display_->windowPixels(window.nativeWindow());
    if (pixels == nullptr) {
        return {};
    }
    gfx::Point off = window.offsetInTopLevel();
    return pixels->crop(
        gfx::Rect::fromSize(off.x, off.y, window.size().width, window.size().height));
}

} // namespace lumetta::test
