// keyboards.xml: the faults a key map must never ship with, and how LEDs and palette columns
// are handed out.
#include "Keyboards.h"

#include <gtest/gtest.h>

namespace skinforge {
namespace {

// Wraps the rows in one layout T that declares `keys` keys, all on a single line; that is why
// every problem is expected at keyboards.xml:1.
std::string board(const std::string& rows, int keys) {
    return R"(<keyboards unit="40"><layout name="T" keys=")" + std::to_string(keys) + R"(">)" +
           rows + "</layout></keyboards>";
}

TEST(Keyboards, ReportsEveryFaultWithItsLine) {
    struct Row {
        std::string rows;
        int keys;
        std::string problem;
    };
    // Each row breaks one rule. A at width 2 covers units 0 and 1, so B at x 1 overlaps it. LED
    // 120 lies past 119. A width of 1.1 units is not a whole number of quarters.
    const Row rows[] = {
        {R"(<row palette="1"><key name="A"/><key name="A"/></row>)", 2, "'A' is used twice"},
        {R"(<row palette="1"><key name="A" led="3"/><key name="B" led="3"/></row>)", 2,
         "LED 3 is given twice"},
        {R"(<row palette="1"><key name="A" led="120"/></row>)", 1, "not a number from 0 to 119"},
        {R"(<row palette="1"><key name="A" w="2"/><key name="B" x="1"/></row>)", 2,
         "'B' overlaps 'A'"},
        {R"(<row palette="1"><key name="A"/></row>)", 2, "declares 2 keys but has 1"},
        {R"(<row palette="7"><key name="A"/></row>)", 1, "palette row lies between 1 and 6"},
        {R"(<row palette="1"><key name="A,B"/></row>)", 1, "without commas"},
        {R"(<row palette="1"><key name="A" w="1.1"/></row>)", 1, "whole number of quarter"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> problems;
        parseKeyboards(board(row.rows, row.keys), "keyboards.xml", problems);
        ASSERT_FALSE(problems.empty()) << row.rows;
        EXPECT_NE(problems.front().find(row.problem), std::string::npos)
            << row.rows << "\n  got: " << problems.front();
        EXPECT_TRUE(problems.front().starts_with("keyboards.xml:1: ")) << problems.front();
    }
}

TEST(Keyboards, FreeLedsGoInReadingOrderAroundTheGivenOnesAndColumnsFollowTheCentre) {
    std::vector<std::string> problems;
    const Keyboards boards = parseKeyboards(
        board(R"(<row palette="1"><key name="A"/><key name="B" led="1"/><key name="C"/></row>
                 <row palette="2" y="1"><skip w="1"/><key name="D" w="2"/></row>)",
              4),
        "keyboards.xml", problems);
    ASSERT_TRUE(problems.empty()) << problems.front();
    const KeyboardLayout& t = boards.layouts.at("T");
    ASSERT_EQ(t.keys.size(), 4u);
    EXPECT_EQ(t.keys[0].led, 0);
    EXPECT_EQ(t.keys[1].led, 1);
    EXPECT_EQ(t.keys[2].led, 2);
    EXPECT_EQ(t.keys[3].led, 3);
    EXPECT_EQ(t.width, 12); // three units, in quarters
    // Columns move 8 per unit of centre: C's centre is 2 units right of A's and its column is 16
    // higher, while D's centre is 1.5 units right and its column is 12 higher.
    EXPECT_EQ(t.keys[0].column, 5); // centre at 0.5 of 3 units
    EXPECT_EQ(t.keys[2].column, 21); // centre at 2.5 of 3 units
    EXPECT_EQ(t.keys[3].column, 17); // centre at 2 of 3 units
    // D skips one unit, so its x is 4 quarters; its row is the palette row 2, not its y of 1.
    EXPECT_EQ(t.keys[3].x, 4);
    EXPECT_EQ(t.keys[3].row, 2);
}

} // namespace
} // namespace skinforge
