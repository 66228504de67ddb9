// The window rules the desktop decides, applied by the SDL display on a bare Xvfb: what the
// server stacks and where it puts the keyboard focus follow the desktop.
#include "SdlFixture.h"

#include "platform/gfx/Painter.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"

namespace lumetta::display {
namespace {

using namespace sdltest;

constexpr unsigned kGrey = 0x808080;

class Plain final : public ui::Window {
public:
    explicit Plain(unsigned rgb) : rgb_(rgb) {}
    bool make(Rect rect, ui::Window* owner = nullptr, bool topmost = false) {
        ui::CreateParams p;
        p.rect = rect;
        p.owner = owner;
        p.topmost = topmost;
        p.visible = true;
        return create(p);
    }

protected:
    void paint(gfx::Painter& p) override {
        p.fill(clientRect(), gfx::sysColor((rgb_ >> 16) & 0xFF, (rgb_ >> 8) & 0xFF, rgb_ & 0xFF));
    }

private:
    unsigned rgb_;
};

class DesktopOnSdlTest : public SdlDisplayTest {
protected:
    void SetUp() override {
        SdlDisplayTest::SetUp();
        ASSERT_NE(display_, nullptr);
        sdl_ = display_.get();
        desktop_ = std::make_unique<ui::Desktop>(std::move(display_));
    }
    void TearDown() override { desktop_.reset(); }

    // Lets the desktop and the server work through what the test asked for.
    void pump(std::chrono::milliseconds time = std::chrono::milliseconds(200)) {
        auto end = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < end) {
            desktop_->processPending();
            sdl_->waitEvents(std::chrono::milliseconds(10));
        }
        desktop_->processPending();
    }
    gfx::Surface shot() {
        pump();
        return server_.screenshot();
    }
    XWindowId serverFocus() {
        std::string focused;
        EXPECT_EQ(server_.xdotool({"getwindowfocus"}, &focused), 0);
        return focused.empty() ? 0 : std::stoul(focused);
    }
    XWindowId xOf(const ui::Window& w) { return sdl_->x11Window(w.nativeWindow()); }

    SdlDisplay* sdl_ = nullptr;
    std::unique_ptr<ui::Desktop> desktop_;
};

TEST_F(DesktopOnSdlTest, OwnedWindowsRiseWithTheirOwnerBelowTheTopmostBand) {
    Plain owner(kBlue), owned(kRed), other(kGreen), top(kGrey);
    ASSERT_TRUE(owner.make(Rect::fromSize(100, 100, 200, 200)));
    ASSERT_TRUE(owned.make(Rect::fromSize(150, 150, 100, 100), &owner));
    ASSERT_TRUE(other.make(Rect::fromSize(120, 120, 250, 250)));
    gfx::Surface s = shot();
    EXPECT_EQ(rgbAt(s, {200, 200}), kGreen); // the later window covers both

    owner.raise();
    s = shot();
    EXPECT_EQ(rgbAt(s, {200, 200}), kRed);  // the owned window came along, above its owner
    EXPECT_EQ(rgbAt(s, {130, 130}), kBlue); // the owner above the other window
    EXPECT_EQ(rgbAt(s, {350, 350}), kGreen);

    ASSERT_TRUE(top.make(Rect::fromSize(190, 190, 30, 30), nullptr, true));
    owner.raise();
    EXPECT_EQ(rgbAt(shot(), {200, 200}), kGrey); // the topmost band stays above
}

TEST_F(DesktopOnSdlTest, TheFocusGoesToTheOwnerWhenItsDialogGoes) {
    Plain owner(kBlue), other(kGreen), dialog(kRed);
    ASSERT_TRUE(owner.make(Rect::fromSize(100, 100, 300, 300)));
    ASSERT_TRUE(other.make(Rect::fromSize(500, 100, 100, 100)));
    ASSERT_TRUE(dialog.make(Rect::fromSize(150, 150, 100, 100), &owner));
    pump();
    ASSERT_EQ(desktop_->activeWindow(), &dialog);
    EXPECT_EQ(serverFocus(), xOf(dialog));

    // Hidden: the owner, not the higher window, takes the focus, on the server too.
    dialog.hide();
    pump();
    EXPECT_EQ(desktop_->activeWindow(), &owner);
    EXPECT_EQ(serverFocus(), xOf(owner));

    // Shown again and destroyed: the same.
    dialog.show();
    pump();
    ASSERT_EQ(serverFocus(), xOf(dialog));
    dialog.destroyWindow();
    pump();
    EXPECT_EQ(desktop_->activeWindow(), &owner);
    EXPECT_EQ(serverFocus(), xOf(owner));

    // A window without an owner hands on to the highest window left.
    owner.hide();
    pump();
    EXPECT_EQ(desktop_->activeWindow(), &other);
    EXPECT_EQ(serverFocus(), xOf(other));
}

} // namespace
} // namespace lumetta::display
