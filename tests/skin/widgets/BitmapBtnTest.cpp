// Picture buttons on the headless display: which look each state shows, check mode, auto-repeat,
// hover by capture, looks cut at the button's rectangle, and mask regions.
#include "Recorder.h"
#include "UiHarness.h"

#include "platform/ui/Tooltip.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CreateSkinButton.h"
#include "skin/widgets/SkinMessages.h"
#include "skin/widgets/SkinPictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lumetta::test {
namespace {

using gfx::Rect;
using Look = CBitmapBtn::Look;

// Four distinct pixels, one per look, so sampling one pixel of a snapshot tells which look the
// button drew.
constexpr gfx::Pixel kNormal = 0xFF101010, kOver = 0xFF20A020, kDown = 0xFF2020A0,
                     kDisabled = 0xFF808080;

gfx::Surface solid(gfx::Size size, gfx::Pixel pixel) {
    gfx::Surface s(size.width, size.height);
    s.fill(pixel);
    return s;
}

// A 60 by 30 button at (20, 20) in a 200 by 100 top-level parent, each look a solid fill; pumping
// lets creation messages settle, and clearing the parent's log afterwards leaves only what a test
// causes.
struct ButtonFixture {
    UiHarness h;
    Recorder parent{"parent"};
    CBitmapBtn button;
    ButtonFixture() {
        parent.createTop(Rect::fromSize(40, 40, 200, 100));
        button.Create(parent, Rect::fromSize(20, 20, 60, 30));
        button.SetLookPicture(Look::Normal, solid({60, 30}, kNormal));
        button.SetLookPicture(Look::Over, solid({60, 30}, kOver));
        button.SetLookPicture(Look::Down, solid({60, 30}, kDown));
        button.SetLookPicture(Look::Disabled, solid({60, 30}, kDisabled));
        h.pump();
        parent.log.clear();
    }
    // Samples the centre of the 60 by 30 button, which every solid look covers.
    gfx::Pixel shown() { return h.snapshot(button).pixel(30, 15); }
    // Counts Command messages the parent received with this wParam; each match adds the bool as 0
    // or 1.
    int commands(ui::WParam wParam) const {
        int n = 0;
        for (const auto& m : parent.log) {
            n += m.id == ui::msg::Command && m.wParam == wParam;
        }
        return n;
    }
};

// Hover is the button's own tracking; the look table is driven here without a pointer.
struct HoverableBtn : CBitmapBtn {
    using CBitmapBtn::SetHover;
};

TEST(BitmapBtn, LookTables) {
    struct Row {
        bool checkMode, inverseHover, hover, checked, pressed, disabled;
        Look look;
    };
    // Fields are checkMode, inverseHover, hover, checked, pressed, disabled, then the expected
    // look; inverse hover swaps Normal and Over, and a checked button shows Down unless disabled.
    const Row rows[] = {
        {false, false, false, false, false, false, Look::Normal},
        {false, false, true, false, false, false, Look::Over},
        {false, false, false, true, false, false, Look::Down},
        {false, false, false, false, true, false, Look::Down},
        {false, false, false, false, false, true, Look::Disabled},
        {false, false, true, false, false, true, Look::Over}, // hover wins over disabled
        {false, true, false, false, false, false, Look::Over},
        {false, true, true, false, false, false, Look::Normal},
        {false, true, false, false, false, true, Look::Disabled},
        {true, false, false, true, false, true, Look::Disabled},
        {true, false, false, true, false, false, Look::Down},
        {true, false, true, false, false, false, Look::Over},
        {true, false, false, false, true, false, Look::Down},
        {true, false, false, false, false, false, Look::Normal},
    };
    // One button serves every row; each row sets all four flags and builds a fresh draw state, so
    // flags from an earlier row don't carry over.
    HoverableBtn button;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        button.SetCheckMode(r.checkMode);
        button.SetInverseHover(r.inverseHover);
        button.SetHover(r.hover);
        button.SetChecked(r.checked);
        ui::PushButton::DrawState state;
        state.pressed = r.pressed;
        state.disabled = r.disabled;
        EXPECT_EQ(button.ChooseLook(state).look, r.look) << "row " << i;
    }
}

TEST(BitmapBtn, EverySetterThatChangesThePictureRepaints) {
    constexpr gfx::Pixel kOther = 0xFFC0C000;
    struct Row {
        const char* setter;
        std::function<void(CBitmapBtn&)> apply;
        gfx::Point at;
        gfx::Pixel shown;
    };
    // SetDrawFrame is sampled at the corner (0, 0), where the frame shows; the other setters
    // change the whole look, so the centre is sampled.
    const std::vector<Row> rows = {
        {"SetChecked", [](CBitmapBtn& b) { b.SetChecked(true); }, {30, 15}, kDown},
        {"SetInverseHover", [](CBitmapBtn& b) { b.SetInverseHover(true); }, {30, 15}, kOver},
        {"SetLookPicture",
         [&](CBitmapBtn& b) {
             b.SetLookPicture(Look::Normal, solid({60, 30}, kOther));
         },
         {30, 15},
         kOther},
        {"SetDrawFrame",
         [](CBitmapBtn& b) { b.SetDrawFrame(true); },
         {0, 0},
         gfx::pixelFromSysColor(0x00009B)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setter);
        ButtonFixture f;
        // Proves the sampled pixel differs before the setter, so the later match can only come
        // from a repaint the setter caused.
        ASSERT_NE(f.h.snapshot(f.button).pixel(r.at.x, r.at.y), r.shown);
        r.apply(f.button);
        EXPECT_EQ(f.h.snapshot(f.button).pixel(r.at.x, r.at.y), r.shown);
    }
}

TEST(BitmapBtn, HoverCapturesAndShowsTheOverLookUntilThePointerLeaves) {
    ButtonFixture f;
    EXPECT_EQ(f.shown(), kNormal);
    // Points are in the target window's coordinates: (10, 10) lies inside the 60 by 30 button.
    f.h.move(f.button, {10, 10});
    EXPECT_TRUE(f.button.GetHover());
    EXPECT_TRUE(f.button.hasCapture());
    EXPECT_EQ(f.shown(), kOver);
    // (150, 80) in the parent is outside the button's span of 20 to 80 by 20 to 50; the button
    // holds capture while hovered, so it sees this move and drops both hover and capture.
    f.h.move(f.parent, {150, 80});
    EXPECT_FALSE(f.button.GetHover());
    EXPECT_FALSE(f.button.hasCapture());
    EXPECT_EQ(f.shown(), kNormal);
    // Every move reached the parent in its own coordinates.
    bool forwarded = false;
    for (const auto& m : f.parent.log) {
        // Button point (10, 10) plus the button's origin (20, 20) gives the parent point (30, 30).
        forwarded |= m.id == ui::msg::MouseMove && ui::unpackPoint(m.lParam) == gfx::Point{30, 30};
    }
    EXPECT_TRUE(forwarded);
}

TEST(BitmapBtn, CheckModeFlipsOnEachClickAndReportsTheToggle) {
    ButtonFixture f;
    f.button.SetCheckMode(true);
    f.h.click(f.button, {10, 10});
    EXPECT_TRUE(f.button.GetChecked());
    EXPECT_EQ(f.commands(SKIN_CMD_TOGGLED), 1);
    EXPECT_EQ(f.commands(ui::makeWParam(0, ui::notify::Clicked)), 0);
    // Moving off clears hover, so the Down look now comes from the checked state alone.
    f.h.move(f.parent, {150, 80});
    EXPECT_EQ(f.shown(), kDown);
    f.h.click(f.button, {10, 10});
    EXPECT_FALSE(f.button.GetChecked());
    EXPECT_EQ(f.commands(SKIN_CMD_TOGGLED), 2);
}

TEST(BitmapBtn, AutoRepeatPostsWhileHeldAndStopsAtTheRelease) {
    ButtonFixture f;
    f.button.SetAutoRepeat(true);
    f.h.press(f.button, {10, 10});
    f.h.advance(std::chrono::milliseconds(1000));
    const int held = f.commands(SKIN_CMD_REPEAT);
    EXPECT_GE(held, 9);
    EXPECT_LE(held, 10);
    // After the release another 500 ms adds no repeat, and the release alone produces exactly one
    // Clicked notification.
    f.h.release(f.button, {10, 10});
    f.h.advance(std::chrono::milliseconds(500));
    EXPECT_EQ(f.commands(SKIN_CMD_REPEAT), held);
    EXPECT_EQ(f.commands(ui::makeWParam(0, ui::notify::Clicked)), 1);
}

TEST(BitmapBtn, TheUpdatersButtonWaitsLongerForTheFirstRepeatAndKeepsQuietOnPress) {
    UiHarness h;
    Recorder parent{"parent"};
    parent.createTop(Rect::fromSize(40, 40, 200, 100));
    CUpdaterBitmapBtn button;
    button.Create(parent, Rect::fromSize(20, 20, 60, 30));
    button.SetAutoRepeat(true);
    h.pump();
    parent.log.clear();
    // Nothing reaches the parent within the first 250 ms of the press, neither a repeat nor a
    // WM_BUTTON_LEFT_DOWN.
    h.press(button, {5, 5});
    h.advance(std::chrono::milliseconds(250));
    int repeats = 0, leftDowns = 0;
    for (const auto& m : parent.log) {
        repeats += m.id == ui::msg::Command && m.wParam == SKIN_CMD_REPEAT;
        leftDowns += m.id == WM_BUTTON_LEFT_DOWN;
    }
    EXPECT_EQ(repeats, 0);
    EXPECT_EQ(leftDowns, 0);
    h.advance(std::chrono::milliseconds(100));
    // The log is cumulative, so the count restarts and rescans it: by 350 ms in all, exactly one
    // repeat has been posted.
    repeats = 0;
    for (const auto& m : parent.log) {
        repeats += m.id == ui::msg::Command && m.wParam == SKIN_CMD_REPEAT;
    }
    EXPECT_EQ(repeats, 1);
    h.release(button, {5, 5});
}

// The tip's pop-up window is made when the pointer first comes, not when the tip is set (a page
// of a hundred key buttons sets a hundred tips before anything is shown); the last tip set is the
// one shown.
TEST(BitmapBtn, TheTipsWindowIsMadeWhenThePointerFirstComes) {
    using namespace std::chrono_literals;
    ButtonFixture f;
    // Rescans the desktop's top-level windows on each call, so it reflects tooltip windows made
    // since the last call.
    const auto tips = [&] {
        std::vector<ui::Tooltip*> found;
        for (ui::Window* w : f.h.desktop().topLevelWindows()) {
            if (auto* tip = dynamic_cast<ui::Tooltip*>(w)) {
                found.push_back(tip);
            }
        }
        return found;
    };
    f.button.SetTooltipText("first");
    // Two tips set before any hover still make no window; only the last text is kept.
    f.button.SetTooltipText("#FF0000");
    EXPECT_TRUE(tips().empty());
    f.h.move(f.button, {5, 5});
    f.h.move(f.button, {6, 6});
    f.h.advance(700ms);
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips()[0]->shownText(), "#FF0000");
    // (190, 90) in the parent is outside the button, so the pointer leaves before the text
    // changes.
    f.h.move(f.parent, {190, 90});
    f.h.advance(700ms);
    f.button.SetTooltipText("second");
    f.h.move(f.button, {5, 5});
    f.h.move(f.button, {6, 6});
    f.h.advance(700ms);
    // Still one window after the second hover: the window made on first hover shows the new text
    // rather than a second being made.
    ASSERT_EQ(tips().size(), 1u);
    EXPECT_EQ(tips()[0]->shownText(), "second");
}

TEST(BitmapBtn, KeysNeverPressIt) {
    ButtonFixture f;
    f.button.setFocus();
    f.h.key(display::key::Space);
    f.h.key(display::key::Return);
    EXPECT_EQ(f.commands(ui::makeWParam(0, ui::notify::Clicked)), 0);
}

TEST(CreateSkinButton, CutsEachLookAtTheButtonsRectangle) {
    UiHarness h;
    Recorder parent{"parent"};
    parent.createTop(Rect::fromSize(0, 0, 400, 300));
    // x and y are masked to a byte, so columns 256 apart share a value; the region read, 100 to
    // 159 by 50 to 79, stays unique.
    gfx::Surface over(400, 300);
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            over.setPixel(x, y, gfx::makePixel(255, x & 0xFF, y & 0xFF, 7));
        }
    }
    XmlDoc layout;
    // The entry reads name, left, top, width, height: (100, 50) with size 60 by 30 gives the
    // rectangle (100, 50)-(160, 80).
    layout.SetText(u"<root><MAIN><BUTTON_A>BUTTON_A,100,50,60,30,,FALSE</BUTTON_A></MAIN></root>");
    SkinContext context;
    context.over = &over;
    context.layout = &layout;
    CBitmapBtn button;
    const SkinRect r =
        CreateSkinButton(button, u"MAIN", u"BUTTON_A", context, parent, {.textFormat = 2});
    EXPECT_EQ(button.rect(), (Rect{100, 50, 160, 80}));
    EXPECT_EQ(r.Width(), 60);
    ASSERT_EQ(button.LookPicture(Look::Over).size(), (gfx::Size{60, 30}));
    // Corner pixels of the Over look match the source at (100, 50) and (159, 79), so the cut
    // starts at the button's origin and spans its size.
    EXPECT_EQ(button.LookPicture(Look::Over).pixel(0, 0), over.pixel(100, 50));
    EXPECT_EQ(button.LookPicture(Look::Over).pixel(59, 29), over.pixel(159, 79));
    EXPECT_TRUE(button.LookPicture(Look::Normal).empty())
        << "a missing picture leaves the look empty";

    // The group list ends with nullptr; SelectInGroup returns the matched index, 0 here, and
    // checks that button, while a window not in the group gives -1.
    CBitmapBtn* group[] = {&button, nullptr};
    EXPECT_EQ(SelectInGroup(&button, group), 0);
    EXPECT_EQ(button.GetTextFormat(), 2);
    EXPECT_TRUE(button.GetChecked());
    EXPECT_EQ(SelectInGroup(&parent, group), -1);
}

TEST(RegionFromMask, NonWhitePixelsOnly) {
    // An empty surface yields no region at all, while an all-white mask yields a present but empty
    // region; one non-white pixel gives bounds (0, 0, 1, 1).
    EXPECT_FALSE(RegionFromMask(gfx::Surface{}).has_value());
    auto white = RegionFromMask(solid({8, 8}, 0xFFFFFFFF));
    ASSERT_TRUE(white);
    EXPECT_TRUE(white->empty());
    auto dot = RegionFromMask(solid({1, 1}, 0xFF000000));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->bounds(), (Rect{0, 0, 1, 1}));
}

} // namespace
} // namespace lumetta::test
