// The picture slider and the colour button on the headless display: positions from clicks and
// drags at both ends, thumb placement, the disabled look, and the swatch's coverage colouring.
#include "Recorder.h"
#include "UiHarness.h"

#include "skin/widgets/CColorBtn.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CreateSkinSlider.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

namespace lumetta::test {
namespace {

using gfx::Rect;

constexpr gfx::Pixel kTrack = 0xFF202020, kFilled = 0xFF2080F0, kDisabledTrack = 0xFF909090,
                     kThumb = 0xFFF0F0F0, kThumbHot = 0xFFFF0000;

gfx::Surface solid(gfx::Size size, gfx::Pixel pixel) {
    gfx::Surface s(size.width, size.height);
    s.fill(pixel);
    return s;
}

// A slider 200 wide with a 20-pixel thumb at x = 100 of its page, range 0..6.
struct SliderFixture {
    UiHarness h;
    Recorder page{"page"};
    CPngHSliderBar slider;
    explicit SliderFixture(int height = 30) {
        page.createTop(Rect::fromSize(0, 0, 400, 100));
        slider.Create(page, Rect::fromSize(100, 20, 200, height), 7);
        slider.SetThumbs(solid({20, 10}, kThumb), {}, solid({20, 10}, kThumbHot));
        slider.SetTracks(solid({200, height}, kTrack), solid({200, height}, kFilled),
                         solid({200, height}, kDisabledTrack));
        slider.SetRange(0, 6);
        h.pump();
        page.log.clear();
    }
    std::vector<int> moves() const {
        std::vector<int> out;
        for (const auto& m : page.log) {
            if (m.id == WM_SLIDER_MOVED) {
                EXPECT_EQ(m.lParam, 7);
                out.push_back(int(m.wParam));
            }
        }
        return out;
    }
};

TEST(PngHSliderBar, PositionFromPoint) {
    SliderFixture f;
    // L = 200 - 20 = 180; d = x - thumbWidth / 2.
    struct Row {
        int x, pos;
    };
    const Row rows[] = {
        {14, 0},  // d = 4 < 10: min
        {0, 0},   //
        {105, 3}, // d = 95: round(95 / 30)
        {54, 1},  // d = 44: 1.47 rounds down
        {55, 2},  // d = 45: 1.5 rounds up
        {190, 6}, // d = 180: max
        {250, 6}, // beyond the end
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f.slider.PosFromPoint({r.x, 5}), r.pos) << "x " << r.x;
    }
}

// Colour sliders: 256 values on the same 180-pixel track, steps far narrower than the thumb.
TEST(PngHSliderBar, ColourValuesFollowThePointerFromEndToEndOfTheTrack) {
    SliderFixture f;
    f.slider.SetRange(0, 255);
    struct Row {
        int x, pos;
    };
    const Row rows[] = {
        {5, 0},     // before the thumb's centre can go
        {10, 0},    // the centre at the track's start
        {11, 1},    // d = 1: 1.42
        {12, 3},    // d = 2: 2.83
        {21, 16},   // d = 11: 15.6, within half a thumb of the start
        {101, 129}, // d = 91: 128.9
        {189, 254}, // d = 179: 253.6
        {190, 255}, // the centre at the track's end
        {199, 255},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(f.slider.PosFromPoint({r.x, 5}), r.pos) << "x " << r.x;
    }
    // 180 pixels for 256 values: from one pixel to the next the value moves on by one or two,
    // never more, so no run of values is out of a drag's reach.
    for (int x = -5; x < 210; ++x) {
        const int step = f.slider.PosFromPoint({x + 1, 5}) - f.slider.PosFromPoint({x, 5});
        EXPECT_GE(step, 0) << "x " << x;
        EXPECT_LE(step, 2) << "x " << x;
    }
}

TEST(PngHSliderBar, PositionsAreHeldToTheRange) {
    SliderFixture f; // 0..6
    struct Row {
        int set, pos, thumbX;
    };
    const Row rows[] = {{7, 6, 180}, {255, 6, 180}, {-3, 0, 0}, {4, 4, 120}};
    for (const Row& r : rows) {
        f.slider.SetPos(r.set);
        EXPECT_EQ(f.slider.GetPos(), r.pos) << "set " << r.set;
        EXPECT_EQ(f.slider.ThumbPos().x, r.thumbX) << "set " << r.set;
    }
}

TEST(PngHSliderBar, ThumbPlacementAndAlignment) {
    struct Row {
        int pos;
        bool top;
        gfx::Point at;
    };
    const Row rows[] = {{0, false, {0, 20}},
                        {3, false, {90, 20}},
                        {6, false, {180, 20}},
                        {1, true, {30, 0}},
                        {5, true, {150, 0}}};
    SliderFixture f;
    for (const Row& r : rows) {
        f.slider.SetThumbTopAligned(r.top);
        f.slider.SetPos(r.pos);
        EXPECT_EQ(f.slider.ThumbPos(), r.at) << "pos " << r.pos;
    }
    f.slider.SetThumbTopAligned(false);
    f.slider.SetPos(3);
    f.h.pump();
    const gfx::Surface shot = f.h.snapshot(f.slider);
    EXPECT_EQ(shot.pixel(99, 5), kFilled) << "filled up to the thumb's centre";
    EXPECT_EQ(shot.pixel(100, 5), kTrack);
    EXPECT_EQ(shot.pixel(95, 25), kThumb);
    EXPECT_EQ(shot.pixel(95, 15), kFilled) << "above a bottom-aligned thumb";
}

TEST(PngHSliderBar, ClicksAndDragsReportWithoutMovingTheThumb) {
    SliderFixture f;
    f.h.click(f.slider, {190, 25});
    EXPECT_EQ(f.moves(), std::vector<int>{6});
    EXPECT_EQ(f.slider.GetPos(), 0) << "the parent moves the thumb";
    f.page.log.clear();

    f.h.press(f.slider, {5, 25});
    EXPECT_TRUE(f.slider.Hover());
    f.h.move(f.slider, {105, 25});
    f.h.move(f.slider, {106, 25});
    f.h.move(f.slider, {500, 25}); // far past the end, still captured
    EXPECT_EQ(f.slider.ThumbPos().x, 0);
    EXPECT_EQ(f.h.snapshot(f.slider).pixel(5, 25), kThumbHot) << "hot while dragging";
    f.h.release(f.slider, {-50, 25}); // before the start: min, reported although unchanged
    EXPECT_EQ(f.moves(), (std::vector<int>{3, 3, 6, 0}));
    EXPECT_FALSE(f.slider.Dragging());
    EXPECT_FALSE(f.slider.hasCapture());
}

TEST(PngHSliderBar, DisabledShowsTheDisabledTrackAndNoThumb) {
    SliderFixture f;
    f.slider.SetPos(3);
    f.slider.enable(false);
    f.h.pump();
    const gfx::Surface shot = f.h.snapshot(f.slider);
    EXPECT_EQ(shot.pixel(95, 25), kDisabledTrack);
    EXPECT_EQ(shot.pixel(5, 5), kDisabledTrack);
}

TEST(CreateSkinSlider, PlacesFromTheLayoutAndCutsTheTracks) {
    UiHarness h;
    Recorder page{"page"};
    page.createTop(Rect::fromSize(0, 0, 400, 200));
    gfx::Surface normal(400, 200), down(400, 200);
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 400; ++x) {
            normal.setPixel(x, y, gfx::makePixel(255, x & 0xFF, y, 1));
            down.setPixel(x, y, gfx::makePixel(255, x & 0xFF, y, 2));
        }
    }
    XmlDoc layout;
    layout.SetText(
        u"<r><LED><SLIDER_SPEED>SLIDER_SPEED,50,60,120,24,,FALSE</SLIDER_SPEED></LED></r>");
    SkinContext context;
    context.normal = &normal;
    context.down = &down;
    context.layout = &layout;
    context.dx = 5;
    CPngHSliderBar slider;
    CreateSkinSlider(slider, 12, context, u"LED", u"SLIDER_SPEED", 4, page, {}, false);
    EXPECT_EQ(slider.rect(), (Rect{55, 60, 175, 84}));
    EXPECT_EQ(slider.id(), 12);
    EXPECT_EQ(slider.GetMax(), 4);
    h.pump();
    EXPECT_EQ(h.snapshot(slider).pixel(119, 23), normal.pixel(174, 83));
    slider.SetPos(4); // full: the filled track everywhere
    h.pump();
    EXPECT_EQ(h.snapshot(slider).pixel(0, 0), down.pixel(55, 60));
    EXPECT_EQ(h.snapshot(slider).pixel(119, 23), down.pixel(174, 83));
}

TEST(ColorBtn, SwatchTakesCoverageFromTheShapesRedByte) {
    UiHarness h;
    Recorder page{"page"};
    page.createTop(Rect::fromSize(0, 0, 200, 100));
    CColorBtn button;
    button.Create(page, Rect::fromSize(10, 10, 40, 20));
    button.SetLookPicture(CBitmapBtn::Look::Normal, solid({40, 20}, 0xFF000000));
    gfx::Surface shape(8, 4);
    shape.fill(0xFF000000);
    shape.setPixel(1, 1, gfx::makePixel(255, 128, 7, 9));
    shape.setPixel(2, 1, gfx::makePixel(255, 255, 0, 0));
    shape.setPixel(3, 1, gfx::makePixel(255, 0, 50, 60)); // red 0: kept as it is
    button.SetSwatch(shape, {0, 0, 8, 4}, 4, 2);
    EXPECT_FALSE(button.ColorValid());
    button.SetSwatchColor(255, 0, 0);
    EXPECT_EQ(button.Swatch().pixel(1, 1), gfx::makePixel(128, 128, 0, 0));
    EXPECT_EQ(button.Swatch().pixel(2, 1), gfx::makePixel(255, 255, 0, 0));
    EXPECT_EQ(button.Swatch().pixel(3, 1), gfx::makePixel(255, 0, 50, 60));
    const auto* before = button.Swatch().native();
    button.SetSwatchColor(255, 0, 0);
    EXPECT_EQ(button.Swatch().native(), before) << "the same colour again does nothing";
    button.SetSwatchColor(10, 200, 255);
    EXPECT_EQ(button.Swatch().pixel(1, 1), gfx::makePixel(128, 5, 100, 128));
    h.pump();
    // Half coverage of (10, 200, 255) over the black look.
    EXPECT_EQ(h.snapshot(button).colorAt(5, 3), gfx::sysColor(5, 100, 128));
    button.SetShowSwatch(false);
    h.pump();
    EXPECT_EQ(h.snapshot(button).colorAt(5, 3), 0u);
}

} // namespace
} // namespace lumetta::test
