// Window geometry, tree, painting and life, on the headless display.
#include "Recorder.h"
#include "UiHarness.h"

#include "platform/core/Window.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Point;
using gfx::Rect;

// Top sits at screen 100,50. mid at 20,30 inside it puts mid's client origin at 120,80, and leaf
// at 5,7 inside mid gives 125,87. Client -3,10 of leaf gives 122,97, so points left of a window
// map too.
TEST(Window, ClientAndScreenCoordinatesThroughNestedChildren) {
    UiHarness h;
    Recorder top, mid, leaf;
    ASSERT_TRUE(top.createTop(Rect::fromSize(100, 50, 400, 300)));
    ASSERT_TRUE(mid.createChild(top, Rect::fromSize(20, 30, 200, 200)));
    ASSERT_TRUE(leaf.createChild(mid, Rect::fromSize(5, 7, 50, 50)));
    struct Row {
        const ui::Window* window;
        Point client;
        Point screen;
    } rows[] = {
        {&top, {0, 0}, {100, 50}},
        {&mid, {0, 0}, {120, 80}},
        {&leaf, {0, 0}, {125, 87}},
        {&leaf, {-3, 10}, {122, 97}},
    };
    // Each row is checked both ways, so the two conversions must be exact inverses at every depth.
    for (const Row& r : rows) {
        EXPECT_EQ(r.window->clientToScreen(r.client), r.screen) << r.client.x << "," << r.client.y;
        EXPECT_EQ(r.window->screenToClient(r.screen), r.client);
    }
    // The offset in the top level sums only the child origins, 20+5 and 30+7, and leaves out the
    // top window's screen position.
    EXPECT_EQ(leaf.offsetInTopLevel(), (Point{25, 37}));
    // After the top level moves to the screen origin, leaf's client origin lands on its top-level
    // offset, so children follow the move without being moved themselves.
    top.moveTo({0, 0});
    EXPECT_EQ(leaf.clientToScreen({0, 0}), (Point{25, 37}));
}

// b sits at 10,10 inside a, so it covers 20..49 of top on both axes; a covers 10..109 and top has
// the rest. All points are in top's client coordinates.
TEST(Window, HitTestingFindsTheDeepestVisibleEnabledChild) {
    UiHarness h;
    Recorder top, a, b, hidden, disabled;
    top.createTop(Rect::fromSize(0, 0, 300, 200));
    a.createChild(top, Rect::fromSize(10, 10, 100, 100));
    b.createChild(a, Rect::fromSize(10, 10, 30, 30)); // above a's own area
    hidden.createChild(top, Rect::fromSize(150, 10, 50, 50));
    hidden.hide();
    disabled.createChild(top, Rect::fromSize(150, 100, 50, 50));
    disabled.enable(false);
    struct Row {
        Point p;
        const ui::Window* expected;
    } rows[] = {
        {{5, 5}, &top},    {{15, 15}, &a},     {{25, 25}, &b},
        {{160, 20}, &top}, {{160, 110}, &top}, // hidden and disabled windows take nothing
        {{109, 109}, &a},  {{110, 110}, &top}, // right and bottom edges are outside
    };
    // A point inside the hidden or disabled rectangle falls through to top instead of stopping at
    // that child. 109 is a's last pixel and 110 the first one past it.
    for (const Row& r : rows) {
        EXPECT_EQ(top.childAt(r.p), r.expected) << r.p.x << "," << r.p.y;
    }
}

// Each Recorder is given a colour, and the snapshot samples show which window's colour ended up at
// each pixel of top's framebuffer.
TEST(Window, PaintingGoesParentFirstAndOnlyWhereInvalid) {
    UiHarness h;
    Recorder top("top", 0x0000FF), a("a", 0x00FF00), b("b", 0xFF0000);
    top.createTop(Rect::fromSize(0, 0, 200, 100));
    a.createChild(top, Rect::fromSize(10, 10, 50, 50));
    b.createChild(top, Rect::fromSize(100, 10, 50, 50));
    // The first pump paints every new window once.
    h.pump();
    EXPECT_EQ(top.paints, 1);
    EXPECT_EQ(a.paints, 1);
    EXPECT_EQ(b.paints, 1);
    gfx::Surface shot = h.snapshot(top);
    EXPECT_EQ(shot.colorAt(5, 5), 0x0000FFu);
    EXPECT_EQ(shot.colorAt(20, 20), 0x00FF00u);
    EXPECT_EQ(shot.colorAt(120, 20), 0xFF0000u);

    // Several invalidations before the loop turns make one pass; a's area is not touched.
    b.invalidate();
    // This rectangle lies inside b's whole area, so the two requests together still cover only b.
    b.invalidate(Rect{0, 0, 5, 5});
    // Read before the pump, so the check below counts exactly the presents made by this one pass.
    int presents = h.display().window(top.nativeWindow())->presents;
    h.pump();
    EXPECT_EQ(b.paints, 2);
    EXPECT_EQ(a.paints, 1);
    EXPECT_EQ(top.paints, 2); // the parent paints beneath b, clipped to it
    EXPECT_EQ(h.display().window(top.nativeWindow())->presents, presents + 1);

    // A child painting outside its rectangle is cut to it.
    b.color = 0x00FFFF;
    b.invalidate();
    h.pump();
    shot = h.snapshot(top);
    // b starts at x = 100, so column 99 must keep top's colour while column 100 takes b's new
    // colour.
    EXPECT_EQ(shot.colorAt(99, 20), 0x0000FFu);
    EXPECT_EQ(shot.colorAt(100, 20), 0x00FFFFu);
}

// a starts at 10..29 on both axes over black top. After the move its old area must show top again
// and its new area, 50..69, white.
TEST(Window, HidingAndMovingAChildRepaintsWhatWasBeneath) {
    UiHarness h;
    Recorder top("top", 0x000000), a("a", 0xFFFFFF);
    top.createTop(Rect::fromSize(0, 0, 100, 100));
    a.createChild(top, Rect::fromSize(10, 10, 20, 20));
    h.pump();
    a.moveTo({50, 50});
    h.pump();
    gfx::Surface shot = h.snapshot(top);
    EXPECT_EQ(shot.colorAt(15, 15), 0x000000u);
    EXPECT_EQ(shot.colorAt(55, 55), 0xFFFFFFu);
    // Hiding uncovers 55,55, so the pump must repaint top's black there.
    a.hide();
    h.pump();
    EXPECT_EQ(h.snapshot(top).colorAt(55, 55), 0x000000u);
}

TEST(Window, ChildRegionCutsPaintingAndInput) {
    UiHarness h;
    Recorder top("top", 0x000000), shaped("shaped", 0xFFFFFF);
    top.createTop(Rect::fromSize(0, 0, 100, 100));
    shaped.createChild(top, Rect::fromSize(10, 10, 40, 40));
    // An L: the left column and the bottom row of the child.
    gfx::Region l(Rect{0, 0, 10, 40});
    // Rect takes left, top, right and bottom here: the first part is child columns 0..9 for rows
    // 0..39, this part rows 30..39 across the full width of 40.
    l.unite(Rect{0, 30, 40, 40});
    ASSERT_TRUE(shaped.setRegion(l));
    // The refused call leaves the L in place, as the pixel checks after it show.
    EXPECT_FALSE(shaped.setRegion(gfx::Region())); // an empty region is refused
    h.pump();
    gfx::Surface shot = h.snapshot(top);
    // In top coordinates, 12,12 is child 2,2 in the left column; 30,15 is child 20,5, outside both
    // parts, so top shows through; 45,45 is child 35,35 in the bottom row.
    EXPECT_EQ(shot.colorAt(12, 12), 0xFFFFFFu);
    EXPECT_EQ(shot.colorAt(30, 15), 0x000000u);
    EXPECT_EQ(shot.colorAt(45, 45), 0xFFFFFFu);
    // This click lands on child 20,5, outside the region, so input goes to top just as painting
    // does.
    h.click(top, {30, 15});
    EXPECT_EQ(shaped.count(ui::msg::LButtonDown), 0);
    EXPECT_EQ(top.count(ui::msg::LButtonDown), 1);
    h.click(top, {12, 12});
    EXPECT_EQ(shaped.count(ui::msg::LButtonDown), 1);
}

TEST(Window, DestroyedWindowsDropMessagesAndCanBeCreatedAgain) {
    UiHarness h;
    Recorder top, child;
    top.createTop(Rect::fromSize(0, 0, 100, 100));
    child.createChild(top, Rect::fromSize(0, 0, 10, 10));
    ui::WindowHandle first = child.handle();
    ui::WindowHandle topHandle = top.handle();
    // Queued before the destroy; the pump afterwards must drop it, while Destroy itself still
    // reaches child exactly once.
    child.post(0x0400);
    top.destroyWindow(); // takes the child with it
    EXPECT_FALSE(child.exists());
    EXPECT_EQ(child.parent(), nullptr);
    // The old handle no longer resolves, and posting to it reports failure instead of queueing.
    EXPECT_EQ(ui::Window::fromHandle(first), nullptr);
    EXPECT_FALSE(core::postMessage(first, 0x0400));
    h.pump();
    EXPECT_EQ(child.count(0x0400), 0);
    EXPECT_EQ(child.count(ui::msg::Destroy), 1);
    // The destroyed top level's native window is gone from the headless display.
    EXPECT_EQ(h.display().window(top.nativeWindow()), std::nullopt);

    // The same Recorder can create again and gets a fresh handle, not the old one.
    ASSERT_TRUE(top.createTop(Rect::fromSize(0, 0, 100, 100)));
    EXPECT_NE(top.handle(), topHandle);
    EXPECT_TRUE(h.display().window(top.nativeWindow()).has_value());
}

TEST(Window, DestroyingAnOwnerTakesItsOwnedWindows) {
    UiHarness h;
    Recorder owner, owned;
    owner.createTop(Rect::fromSize(0, 0, 100, 100));
    // owned is its own top-level window with owner passed as its owner; destroying owner takes it
    // too.
    owned.createTop(Rect::fromSize(10, 10, 50, 50), "owned", &owner);
    EXPECT_EQ(owned.owner(), &owner);
    owner.destroyWindow();
    EXPECT_FALSE(owned.exists());
}

TEST(Window, FindsTopLevelWindowsByTitleAndCentresOnOwner) {
    // The screen is 1000x800. Two windows share the title WARN, and the later-created warn2 is the
    // one found.
    UiHarness h({1000, 800});
    Recorder main, warn1, warn2;
    main.createTop(Rect::fromSize(100, 100, 400, 300), "Main");
    warn1.createTop(Rect::fromSize(0, 0, 100, 50), "WARN", &main);
    warn2.createTop(Rect::fromSize(0, 0, 100, 50), "WARN", &main);
    EXPECT_EQ(h.desktop().findWindow("Main"), &main);
    EXPECT_EQ(h.desktop().findWindow("WARN"), &warn2); // the highest one
    EXPECT_EQ(h.desktop().findWindow("none"), nullptr);
    // main's centre is 100+200, 100+150 = 300,250. warn1 is 100x50, so its left is 300−50 = 250
    // and its top 250−25 = 225.
    warn1.centerOn();
    EXPECT_EQ(warn1.rect(), Rect::fromSize(250, 225, 100, 50));
    // Kept on the screen.
    main.moveTo({-300, 700});
    // main now centres at -100,850, which would put warn1 at left -150 and bottom 875; it is
    // pulled in to left 0 and bottom 800, the screen edges.
    warn1.centerOn();
    EXPECT_EQ(warn1.rect().left, 0);
    EXPECT_EQ(warn1.rect().bottom, 800);
}

// The program's identity carries 32 and 16 pixel icons. Every top-level window gets the
// application class, a window with its own icon keeps only that icon, and the pop-up gets no role
// and no icons.
TEST(Window, RolesFindWindowsAndTheProgramsIconsAndClassReachEveryTopLevelWindow) {
    UiHarness h;
    std::vector<gfx::Surface> icons;
    for (int side : {32, 16}) {
        icons.emplace_back(side, side);
        icons.back().fill(0xFF2040A0);
    }
    h.desktop().setApplicationIdentity("program", "org.example.Program", std::move(icons));
    Recorder main, question, own, menu;
    main.setRole("Main_Identity"); // before creation, as dialogs do
    main.createTop(Rect::fromSize(0, 0, 200, 100), "Program");
    question.createTop(Rect::fromSize(0, 0, 100, 50), "Program \u2013 Question", &main);
    // Set after creation, unlike main's role, and it must still reach the display.
    question.setRole("WARN");
    own.setIcon(gfx::Surface(8, 8));
    own.createTop(Rect::fromSize(0, 0, 50, 50), "Own");
    ui::CreateParams popup;
    popup.rect = Rect::fromSize(0, 0, 40, 40);
    popup.popup = true;
    menu.create(popup);

    EXPECT_EQ(h.desktop().findWindowByRole("Main_Identity"), &main);
    EXPECT_EQ(h.desktop().findWindowByRole("WARN"), &question);
    EXPECT_EQ(h.desktop().findWindowByRole("Program"), nullptr) << "a title is no role";
    const std::vector<gfx::Size> sizes{{32, 32}, {16, 16}};
    const struct {
        const char* name;
        const Recorder& window;
        std::string role;
        std::vector<gfx::Size> iconSizes;
    } rows[] = {
        {"main", main, "Main_Identity", sizes},
        {"owned", question, "WARN", sizes},
        {"own icon", own, "", {{8, 8}}},
        {"pop-up", menu, "", {}},
    };
    for (const auto& r : rows) {
        const auto info = h.display().window(r.window.nativeWindow());
        ASSERT_TRUE(info.has_value()) << r.name;
        EXPECT_EQ(info->role, r.role) << r.name;
        EXPECT_EQ(info->iconSizes, r.iconSizes) << r.name;
        EXPECT_EQ(info->applicationClass, "org.example.Program") << r.name;
    }
}

// Each setter acts on the live window, then the display's record is read once to see that every
// change reached it.
TEST(Window, TopLevelStateReachesTheDisplay) {
    UiHarness h;
    Recorder w;
    w.createTop(Rect::fromSize(10, 20, 64, 48), "State");
    auto native = w.nativeWindow();
    w.setTitle("Renamed");
    w.setTopmost(true);
    gfx::Surface icon(16, 16);
    icon.fill(0xFFFF0000);
    w.setIcon(std::move(icon));
    ASSERT_TRUE(w.setRegion(gfx::Region(Rect{0, 0, 32, 48})));
    w.setLayered(120, 0x00FF00);
    w.minimize();
    auto info = h.display().window(native);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->title, "Renamed");
    EXPECT_TRUE(info->topmost);
    EXPECT_TRUE(info->hasIcon);
    EXPECT_TRUE(info->minimized);
    EXPECT_EQ(info->alpha, 120);
    EXPECT_EQ(info->colorKey, std::optional<gfx::SysColor>(0x00FF00));
    EXPECT_EQ(info->shape, std::optional<gfx::Region>(gfx::Region(Rect{0, 0, 32, 48})));
    EXPECT_TRUE(w.isMinimized());
    // Restoring clears the minimized flag on the display as well.
    w.restore();
    EXPECT_FALSE(h.display().window(native)->minimized);
}

} // namespace
} // namespace lumetta::test
