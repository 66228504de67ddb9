/*
 * Tests waveGradient, which colours a key by its column. With white, the colour blends from blue
 * at column 1 through green at column 8 to red at column 22, and other colours give other blends.
 * Any column past WAVE_LAST_COLUMN repeats that column's colour.
 */
#include "lighting/preview/WaveGradient.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

// Thirty keys with key i in column i, so every column from 0 to 29 is occupied by one key.
KeyMap columnsMap() {
    KeyMap map;
    map.keyCount = 30;
    for (int key = 0; key < 30; ++key) {
        map.keyColumn[key] = static_cast<std::uint8_t>(key); // key i sits in column i
    }
    return map;
}

TEST(WaveGradient, BlendsBlueGreenRedAcrossTheColumns) {
    struct Row {
        Color color;
        int column;
        Color expected;
    };
    // Column 15 sits half way between 8 and 22, where white shows (127, 127, 0) between green and
    // red.
    const Row rows[] = {
        {COLOR_WHITE, 1, makeColor(0, 0, 255)},
        {COLOR_WHITE, 8, makeColor(0, 255, 0)},
        {COLOR_WHITE, 15, makeColor(127, 127, 0)},
        {COLOR_WHITE, 22, makeColor(255, 0, 0)},
        {makeColor(100, 50, 200), 4, makeColor(0, 21, 114)},
        {makeColor(100, 50, 200), 11, makeColor(21, 39, 0)},
        // Past the last blended column a key shows that column's colour, never wrapped bytes.
        {COLOR_WHITE, 23, makeColor(255, 0, 0)},
        {makeColor(100, 50, 200), 24, makeColor(100, 0, 0)},
        {COLOR_BLACK, 8, COLOR_BLACK},
    };
    const KeyMap map = columnsMap();
    for (const Row& row : rows) {
        EXPECT_EQ(waveGradient(row.color, row.column, map), row.expected)
            << "colour " << std::hex << row.color << std::dec << " column " << row.column;
    }
}

TEST(WaveGradient, ColumnsPastTheBlendShowTheLastColumn) {
    const KeyMap map = columnsMap();
    for (const Color color : {COLOR_WHITE, makeColor(10, 200, 90)}) {
        for (int column = WAVE_LAST_COLUMN + 1; column < 30; ++column) {
            EXPECT_EQ(waveGradient(color, column, map), waveGradient(color, WAVE_LAST_COLUMN, map))
                << "column " << column;
        }
    }
}

} // namespace
} // namespace lumetta
