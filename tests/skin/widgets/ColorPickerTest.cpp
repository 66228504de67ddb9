// The colour maths and the three linked picker windows on the headless display: conversions,
// gradients, dragging, keys, and the coupling through WM_COLOR_CHANGED with one report per change.
#include "Recorder.h"
#include "UiHarness.h"

#include "platform/display/Key.h"
#include "skin/widgets/ColorConversion.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/ColorPickerMode.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/GTColorWellWnd.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Rect;

TEST(ColorConversion, PickerColoursByModeAndPoint) {
    struct Row {
        int mode, z, x, y, xRange, yRange;
        gfx::SysColor expected;
    };
    // Mode 3 reads z as hue in tenths of a degree, x as saturation and y as value over their
    // ranges; red sits in the low byte, so mode 0's z 10, x 30, y 20 gives red 0x0A, green 0x14,
    // blue 0x1E.
    const Row rows[] = {
        {3, 1200, 1000, 1000, 1000, 1000, 0x0000FF00}, // 120 degrees: pure green
        {3, 1200, 1000, 0, 1000, 1000, 0x00000000},    // no value: black whatever the rest
        {3, 2400, 350, 0, 1000, 1000, 0x00000000},     //
        {3, 3599, 0, 500, 1000, 1000, 0x007F7F7F},     // grey 0.5 rounds down: ceil(127.5 - 0.5)
        {3, 0, 1000, 1000, 1000, 1000, 0x000000FF},    // red
        {3, 600, 1000, 1000, 1000, 1000, 0x0000FFFF},  // yellow
        {3, 1800, 500, 1000, 1000, 1000, 0x00FFFF7F},  // half-saturated cyan
        {0, 255, 255, 255, 255, 255, 0x00FFFFFF},      // mode 0: red z, blue x, green y
        {0, 255, 0, 0, 255, 255, 0x000000FF},          //
        {0, 10, 30, 20, 255, 255, 0x001E140A},         //
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        EXPECT_EQ(PickerColor(r.mode, r.z, r.x, r.y, r.xRange, r.yRange), r.expected)
            << "row " << i;
    }
}

TEST(ColorConversion, TakingAColourRoundsHueSaturationAndValueUp) {
    struct Row {
        int mode;
        gfx::SysColor color;
        PickerPoint expected;
    };
    // Pure green maps to hue 1200 with full saturation and value; black maps to all zeros, hue
    // included.
    const Row rows[] = {
        {3, 0x0000FF00, {1200, 1000, 1000}},
        {3, 0x00000000, {0, 0, 0}},
        {3, 0x00808080, {0, 0, 502}}, // 128 / 255 = 0.50196 rounds up
        {3, 0x000000FF, {0, 1000, 1000}},
        {3, 0x00FF0080, {2702, 1000, 1000}}, // 270.12 degrees: 2701.2 tenths round up
        {0, 0x00302010, {0x10, 0x30, 0x20}},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const PickerPoint p = PickerPointOf(rows[i].mode, rows[i].color, 1000, 1000);
        const PickerPoint want = rows[i].expected;
        // Mode 0 works in byte steps, so its row is checked against ranges of 255; the point taken
        // with ranges of 1000 is not used for it.
        if (rows[i].mode == 0) {
            const PickerPoint q = PickerPointOf(0, rows[i].color, 255, 255);
            EXPECT_EQ(q.z, want.z) << "row " << i;
            EXPECT_EQ(q.x, want.x) << "row " << i;
            EXPECT_EQ(q.y, want.y) << "row " << i;
            continue;
        }
        EXPECT_EQ(p.z, want.z) << "row " << i;
        EXPECT_EQ(p.x, want.x) << "row " << i;
        EXPECT_EQ(p.y, want.y) << "row " << i;
    }
    // Every colour survives the trip through hue, saturation and value.
    for (gfx::SysColor c : {0x00123456u, 0x00FEDCBAu, 0x00010203u, 0x00FF8000u}) {
        // Converting to a point and back must land within 2 of each original channel; the shifts
        // 0, 8 and 16 pick out the three bytes.
        const PickerPoint p = PickerPointOf(3, c, 1000, 1000);
        const gfx::SysColor back = PickerColor(3, p.z, p.x, p.y, 1000, 1000);
        for (int shift : {0, 8, 16}) {
            EXPECT_NEAR(int((back >> shift) & 0xFF), int((c >> shift) & 0xFF), 2) << std::hex << c;
        }
    }
}

// A page with the three pickers linked as the LED page links them.
struct Picker {
    UiHarness h;
    Recorder page{"page"};
    GTColorSelectorWnd selector;
    GTColorSliderWnd slider;
    GTColorWellWnd well;
    // Links run selector to slider, selector to well, and slider to selector; mode 3 uses ranges
    // of 1000 for saturation and value, every other mode 255.
    explicit Picker(int mode = 3) {
        page.createTop(Rect::fromSize(10, 10, 400, 300));
        selector.Create(Rect::fromSize(10, 10, 206, 206), page);
        slider.Create(Rect::fromSize(10, 230, 260, 24), page);
        well.Create(Rect::fromSize(280, 10, 60, 40), page);
        selector.LinkSlider(&slider);
        selector.LinkWell(&well);
        slider.LinkSelector(&selector);
        if (mode == 3) {
            selector.SetMode(3, 1000, 1000);
            slider.SetMode(3);
        } else {
            selector.SetMode(mode, 255, 255);
            slider.SetMode(mode);
        }
        h.pump();
        page.log.clear();
        // The notice lives only while it is being sent: its colour is read then, not later.
        page.onMessage = [this](ui::MessageId id, ui::WParam, ui::LParam l) {
            if (id == WM_COLOR_CHANGED) {
                reported = reinterpret_cast<const ColorNotify*>(l)->color;
            }
        };
    }
    // Counts WM_COLOR_CHANGED messages in the page's log since it was last cleared.
    int reports() const { return page.count(WM_COLOR_CHANGED); }
    gfx::SysColor lastReported() const { return reported; }
    // Starts at a value none of the expected colours use, so a test reading it with no report made
    // sees a mismatch.
    gfx::SysColor reported = 0xFFFFFFFF;
};

TEST(ColorSelector, Mode0GradientRunsFromRedAtLowerLeftToWhiteAtUpperRight) {
    Picker p(0);
    // In mode 0 z is red, so this sets red to 255 across the whole field.
    p.selector.SetColor(0x000000FF); // z = 255
    p.h.pump();
    const gfx::Surface shot = p.h.snapshot(p.selector);
    const Rect f = p.selector.Field();
    // x is blue and y is green: upper right has both at 255 with red, giving white; upper left has
    // red and green only.
    EXPECT_EQ(shot.colorAt(f.right - 1, f.top), 0x00FFFFFFu);
    EXPECT_EQ(shot.colorAt(f.left, f.bottom - 1), 0x000000FFu)
        << "lower left, inside the marker ring";
    EXPECT_EQ(shot.colorAt(f.left, f.top), 0x0000FFFFu) << "upper left: red and green";
}

TEST(ColorSelector, DraggingMovesThePointAndEveryChangeReachesSliderWellAndPageOnce) {
    Picker p;
    p.slider.SetValue(1200);
    p.selector.SetColor(0x0000FF00);
    p.page.log.clear();
    const Rect f = p.selector.Field();
    struct Step {
        gfx::Point at;
        int x, y;
    };
    // The field is 200 pixels square; its first and last pixels are the ends of the ranges:
    // x = ceil((cx - left) * 1000 / 199), y = ceil((bottom - 1 - cy) * 1000 / 199), clamped.
    const Step steps[] = {
        {{f.left + 50, f.bottom - 100}, 252, 498},
        {{f.left + 51, f.bottom - 100}, 257, 498},
        {{f.right + 40, f.top - 40}, 1000, 1000},
        {{f.left - 5, f.bottom + 5}, 0, 0},
    };
    // Worked: 50 pixels in gives ceil(50000 / 199) = 252; 99 rows up from the last row gives
    // ceil(99000 / 199) = 498; the press itself reports once.
    p.h.press(p.selector, steps[0].at);
    EXPECT_TRUE(p.selector.Dragging());
    EXPECT_EQ(p.selector.cursorAt(steps[0].at), ui::Cursor::Cross);
    int expectedReports = 1;
    EXPECT_EQ(p.reports(), expectedReports);
    for (std::size_t i = 1; i < std::size(steps); ++i) {
        // The third and fourth steps lie outside the field and clamp to 1000, 1000 and 0, 0; each
        // step changes the point, so each adds one report and updates the well.
        p.h.move(p.selector, steps[i].at);
        EXPECT_EQ(p.selector.X(), steps[i].x) << "step " << i;
        EXPECT_EQ(p.selector.Y(), steps[i].y) << "step " << i;
        EXPECT_EQ(p.reports(), ++expectedReports) << "step " << i;
        EXPECT_EQ(p.well.Color(), p.selector.Color()) << "step " << i;
        EXPECT_EQ(p.lastReported(), p.selector.Color()) << "step " << i;
    }
    // Moving without a change reports nothing; the release reports once more.
    p.h.move(p.selector, {f.left - 9, f.bottom + 9});
    EXPECT_EQ(p.reports(), expectedReports);
    p.h.release(p.selector, {f.left - 9, f.bottom + 9});
    EXPECT_FALSE(p.selector.Dragging());
    EXPECT_EQ(p.reports(), expectedReports + 1);
    // Value 0 at the bottom makes the colour black whatever the hue and saturation.
    EXPECT_EQ(p.selector.Color(), 0x00000000u);
    EXPECT_EQ(p.selector.cursorAt({1, 1}), ui::Cursor::Arrow);
}

TEST(ColorSelector, TheFieldsCornersAndEdgesGiveThePureColours) {
    struct Row {
        int mode;
        gfx::SysColor fixed; // the colour that sets the fixed component
        double fx, fy;       // where in the field: 0 left or bottom, 1 right or top
        gfx::SysColor expected;
        const char* what;
    };
    const Row rows[] = {
        {3, 0x000000FF, 1, 1, 0x000000FF, "hue 0, upper right: red"},
        {3, 0x000000FF, 0, 1, 0x00FFFFFF, "upper left: white"},
        {3, 0x000000FF, 0, 0, 0x00000000, "lower left: black"},
        {3, 0x000000FF, 1, 0, 0x00000000, "lower right: black"},
        {3, 0x000000FF, 0.5, 0, 0x00000000, "the bottom edge is black"},
        {3, 0x0000FF00, 1, 1, 0x0000FF00, "hue 120, upper right: green"},
        {0, 0x000000FF, 0, 0, 0x000000FF, "red 255, lower left: red"},
        {0, 0x000000FF, 1, 1, 0x00FFFFFF, "upper right: white"},
        {0, 0x000000FF, 0, 1, 0x0000FFFF, "upper left: yellow"},
        {0, 0x000000FF, 1, 0, 0x00FF00FF, "lower right: magenta"},
        {0, 0x00000000, 0, 0, 0x00000000, "red 0, lower left: black"},
    };
    for (const Row& r : rows) {
        Picker p(r.mode);
        p.selector.SetColor(r.fixed);
        const Rect f = p.selector.Field();
        // Maps 0 to 1 onto the first and last pixels, rounded: fx 0.5 on a 200-pixel field lands
        // at left + 100.
        const gfx::Point at{f.left + int(r.fx * (f.width() - 1) + 0.5),
                            f.bottom - 1 - int(r.fy * (f.height() - 1) + 0.5)};
        p.h.click(p.selector, at);
        EXPECT_EQ(p.selector.Color(), r.expected) << r.what;
        EXPECT_EQ(p.lastReported(), r.expected) << r.what;
    }
}

TEST(ColorSlider, DraggingTheHueSetsTheSelectorsZAndReportsOnceThroughTheSelector) {
    Picker p;
    p.selector.SetPoint(1000, 1000);
    p.page.log.clear();
    // Shrunk by 2 pixels per side; a press at its left end reads value 0.
    const Rect bar = p.slider.Bar().inflated(-2, -2);
    const int y = bar.top + 3;
    p.h.press(p.slider, {bar.left, y});
    EXPECT_EQ(p.slider.Value(), 0);
    // A third of the way along: about 120 degrees, green.
    p.h.move(p.slider, {bar.left + (bar.width() - 1) / 3, y});
    // A third of the way along is about 1200 tenths; the tolerance of 10 allows for pixel
    // rounding.
    EXPECT_NEAR(p.slider.Value(), 1200, 10);
    EXPECT_EQ(p.selector.Z(), p.slider.Value());
    EXPECT_EQ(p.selector.Color(), PickerColor(3, p.slider.Value(), 1000, 1000, 1000, 1000));
    EXPECT_EQ(gfx::sysGreen(p.selector.Color()), 255);
    EXPECT_EQ(p.well.Color(), p.selector.Color());
    // 50 pixels past the right end clamps to the top of the hue range, 3599.
    p.h.move(p.slider, {bar.right + 50, y});
    EXPECT_EQ(p.slider.Value(), 3599);
    p.h.release(p.slider, {bar.right + 50, y});
    // Press at 0 changed nothing (the value was 0); two moves and the release: three reports,
    // all from the selector.
    EXPECT_EQ(p.reports(), 3);
    for (const auto& m : p.page.log) {
        if (m.id == WM_COLOR_CHANGED) {
            // Every report carries the selector's control id as wParam, none the slider's.
            EXPECT_EQ(m.wParam, ui::WParam(GTColorSelectorWnd::kControlId));
        }
    }
    // A selector change moves the slider without a report of its own.
    p.selector.SetColor(0x00FF0000); // blue: 240 degrees
    EXPECT_EQ(p.slider.Value(), 2400);
    EXPECT_EQ(p.reports(), 4);
}

TEST(ColorSlider, RgbSliderGradientFollowsTheSelectorsOtherTwoComponents) {
    Picker p(0);
    // In mode 0 x is blue and y is green, so the slider holds green 100 and blue 200 and varies
    // only red from 0 to 255.
    p.selector.SetPoint(200, 100); // blue 200, green 100
    p.h.pump();
    EXPECT_EQ(p.slider.ColorAt(0), gfx::sysColor(0, 100, 200));
    EXPECT_EQ(p.slider.ColorAt(255), gfx::sysColor(255, 100, 200));
    const Rect bar = p.slider.Bar().inflated(-2, -2);
    const gfx::Surface shot = p.h.snapshot(p.slider);
    // The first and last columns of the shrunk bar in the snapshot show the same two end colours.
    EXPECT_EQ(shot.colorAt(bar.left, bar.top + 2), gfx::sysColor(0, 100, 200));
    EXPECT_EQ(shot.colorAt(bar.right - 1, bar.top + 2), gfx::sysColor(255, 100, 200));
}

TEST(ColorPicker, KeysMoveOnlyWhenEnabled) {
    Picker p(0);
    p.selector.setFocus();
    p.h.key(display::key::Prior);
    EXPECT_EQ(p.selector.X(), 0) << "keyboard input is off by default";
    EXPECT_EQ(p.reports(), 0);
    p.selector.SetKeyboardEnabled(true);
    struct Row {
        int key, x, y;
    };
    // Prior sets both to 255, Left steps x down by 1, Next gives x 255 with y 0, Home gives x 0
    // with y 255, End both 0; Up and Down at their limits change nothing.
    const Row rows[] = {{display::key::Prior, 255, 255}, {display::key::Left, 254, 255},
                        {display::key::Up, 254, 255},    {display::key::Next, 255, 0},
                        {display::key::Down, 255, 0},    {display::key::Home, 0, 255},
                        {display::key::End, 0, 0}};
    for (const Row& r : rows) {
        p.h.key(r.key);
        EXPECT_EQ(p.selector.X(), r.x) << r.key;
        EXPECT_EQ(p.selector.Y(), r.y) << r.key;
    }
    EXPECT_EQ(p.reports(), 5) << "Up at the top and Down at the bottom change nothing";

    p.slider.setFocus();
    p.page.log.clear();
    // On the slider Next steps by 10 and Left by 1, and End goes to 255, which the link passes to
    // the selector's z; three changes, three reports.
    const int start = p.slider.Value();
    p.h.key(display::key::Next);
    EXPECT_EQ(p.slider.Value(), start + 10);
    p.h.key(display::key::Left);
    EXPECT_EQ(p.slider.Value(), start + 9);
    p.h.key(display::key::End);
    EXPECT_EQ(p.slider.Value(), 255);
    EXPECT_EQ(p.selector.Z(), 255);
    EXPECT_EQ(p.reports(), 3);
}

TEST(ColorPicker, ReversedSliderAndSilentControlId) {
    Picker p(0);
    p.slider.SetMode(0 | pickermode::Reversed);
    // Reversed shows 255 minus z, so z 0 reads as 255.
    EXPECT_EQ(p.slider.Value(), 255);
    p.slider.setFocus();
    p.h.key(display::key::Home); // value 0 stands for z = 255 - 0
    EXPECT_EQ(p.selector.Z(), 255);
    // With control id 0 the selector neither reports nor passes the colour to the well, so the two
    // differ after SetPoint.
    p.selector.setId(0);
    p.page.log.clear();
    p.selector.SetPoint(10, 10);
    EXPECT_EQ(p.reports(), 0) << "a picker with control id 0 sends nothing";
    EXPECT_NE(p.well.Color(), p.selector.Color());
}

} // namespace
} // namespace lumetta::test
