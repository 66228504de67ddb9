/*
 * Exercises RubberBand alone over the area 100,50 to 300,150. A band starts only on begin, and
 * only inside the area when selecting is allowed. move then follows the pointer with a normalised
 * rectangle, or ignores the point. end tells a selection apart from a click, and covers tells
 * which key rectangles the band overlaps. Each table pairs inputs with expected results, and begin
 * must come before move and end.
 */
#include "lighting/keys/RubberBand.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

using gfx::Point;
using gfx::Rect;
using Move = RubberBand::Move;

// The right and bottom edges are exclusive: a press at 299,149 starts but 300 or 150 does not.
const Rect AREA{100, 50, 300, 150};

TEST(RubberBand, StartsOnlyInsideTheAreaAndWhenAllowed) {
    struct Row {
        Point press;
        bool allowed;
        bool starts;
    };
    const Row rows[] = {
        {{150, 60}, true, true},   {{100, 50}, true, true}, {{299, 149}, true, true},
        {{300, 60}, true, false},  {{99, 60}, true, false}, {{150, 150}, true, false},
        {{150, 60}, false, false},
    };
    for (const Row& row : rows) {
        RubberBand band(AREA);
        EXPECT_EQ(band.begin(SelectionMode::PAINT, row.press, row.allowed), row.starts)
            << row.press.x << "," << row.press.y;
        EXPECT_EQ(band.active(), row.starts);
    }
}

TEST(RubberBand, RectangleFollowsThePointerAndFreezesOutside) {
    RubberBand band(AREA);
    ASSERT_TRUE(band.begin(SelectionMode::CLEAR, {200, 100}, true));
    EXPECT_EQ(band.mode(), SelectionMode::CLEAR);

    struct Step {
        Point to;
        bool allowed;
        Move result;
        Rect rect;
    };
    // The steps run in order on one band, each from the state the step before left.
    const Step steps[] = {
        {{200, 100}, true, Move::AT_ANCHOR, {200, 100, 200, 100}},
        {{250, 130}, true, Move::MOVED, {200, 100, 250, 130}},
        {{150, 70}, true, Move::MOVED, {150, 70, 200, 100}},   // normalised up and left
        {{350, 70}, true, Move::IGNORED, {150, 70, 200, 100}}, // outside: keeps the last point
        {{150, 10}, true, Move::IGNORED, {150, 70, 200, 100}},
        {{299, 149}, false, Move::IGNORED, {150, 70, 200, 100}}, // selecting no longer allowed
        {{299, 149}, true, Move::MOVED, {200, 100, 299, 149}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(band.move(step.to, step.allowed), step.result) << step.to.x << "," << step.to.y;
        EXPECT_EQ(band.rect(), step.rect) << step.to.x << "," << step.to.y;
    }
    // end returns true here because the band has both width and height.
    EXPECT_TRUE(band.end());
    EXPECT_FALSE(band.active());
    // Once ended, the band ignores moves.
    EXPECT_EQ(band.move({210, 110}, true), Move::IGNORED);
}

TEST(RubberBand, PressAndReleaseOnOnePointIsAClick) {
    RubberBand band(AREA);
    ASSERT_TRUE(band.begin(SelectionMode::PAINT, {120, 60}, true));
    band.move({160, 90}, true);
    band.move({120, 60}, true);
    EXPECT_FALSE(band.end());

    // Without width or height the band covers nothing: its release is a click as well.
    for (const Point to : {Point{180, 60}, Point{120, 110}}) {
        // 180,60 gives no height and 120,110 gives no width, so each release counts as a click.
        ASSERT_TRUE(band.begin(SelectionMode::PAINT, {120, 60}, true));
        EXPECT_EQ(band.move(to, true), Move::MOVED);
        EXPECT_FALSE(band.end()) << to.x << "," << to.y;
    }

    // end without any begin is a click too.
    RubberBand never(AREA);
    EXPECT_FALSE(never.end());
}

TEST(RubberBand, NewPressDropsTheOldSelection) {
    RubberBand band(AREA);
    ASSERT_TRUE(band.begin(SelectionMode::PAINT, {120, 60}, true));
    band.move({160, 90}, true);
    // A press outside the area returns false and also drops the band already under way.
    EXPECT_FALSE(band.begin(SelectionMode::CLEAR, {20, 20}, true));
    EXPECT_FALSE(band.active());
    EXPECT_FALSE(band.end());
}

TEST(RubberBand, CoversKeysItIntersects) {
    RubberBand band(AREA);
    ASSERT_TRUE(band.begin(SelectionMode::PAINT, {150, 80}, true));
    band.move({180, 100}, true);
    struct Row {
        Rect key;
        bool covered;
    };
    // Rectangles are half-open, so a key ending at 150,80 only touches the band starting there,
    // and a key starting at 180,100 begins where the band ends.
    const Row rows[] = {
        {{140, 70, 151, 81}, true},                                // overlaps one pixel
        {{140, 70, 150, 80}, false},                               // touches the corner only
        {{180, 100, 190, 110}, false}, {{160, 85, 170, 95}, true}, // inside
        {{100, 50, 300, 150}, true},                               // around
        {{200, 60, 220, 70}, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(band.covers(row.key), row.covered) << row.key.left << "," << row.key.top;
    }
    // A band without height covers nothing.
    band.move({180, 80}, true);
    EXPECT_FALSE(band.covers({140, 70, 190, 110}));
}

} // namespace
} // namespace lumetta
