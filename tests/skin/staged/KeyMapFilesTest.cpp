// The key maps the build stages: every layout at every size must be one the LED page, the
// presets and the key-naming tools can rely on.
#include "StagedSkin.h"

#include "lighting/model/KeyMapLoader.h"
#include "platform/gfx/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace lumetta {
namespace {

using gfx::LoadedPicture;
using gfx::loadPictureFile;
using gfx::Surface;
using testing::keyboardLayouts;
using testing::sizeFolders;
using testing::sizePath;

// Key entries are numbered from 1: index 0 reads BUTTON_1 and index 9 reads BUTTON_10.
std::string keyEntry(int index) {
    return "BUTTON_" + std::to_string(index + 1);
}

// Rectangles are half-open. Keys whose edges only touch, with a.right == b.left, do not overlap.
bool overlap(const SkinRect& a, const SkinRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The product is taken in long long so that a large width times a large height cannot overflow
// int.
long long areaOf(const SkinRect& r) {
    return static_cast<long long>(r.Width()) * r.Height();
}

class KeyMapFiles : public ::testing::Test {
protected:
    // keys, names and the loader's arrays all share one index per key. origin is the
    // KEYBOARD/BUTTON_KEY_COLOR rectangle, which places key coordinates on the page and gives the
    // mask's size.
    struct Loaded {
        KeyMap map;
        XmlDoc doc;
        std::vector<SkinRect> keys; // relative to the origin
        std::vector<std::string> names;
        SkinRect origin;
    };

    // Loads through the program's own loader, then reads what the loader does not keep.
    static bool load(const testing::SizeFolder& size, const testing::KeyboardLayoutCase& layout,
                     Loaded& out) {
        // The loader fills out.map. Its own result is not checked here; the counts and arrays it
        // leaves are checked in the tests.
        KeyMapLoader loader(out.map);
        loader.loadKeyMap(layout.type, sizePath(size), nullptr);
        // The same file is read again for the rectangles and names, which the loader's map does
        // not hold.
        const auto file = keyMapFolder(sizePath(size), layout.type) / KEY_MAP_FILE;
        if (!testing::loadDocument(out.doc, file)) {
            ADD_FAILURE() << "cannot read " << file;
            return false;
        }
        out.origin = testing::rect(out.doc, "KEYBOARD", "BUTTON_KEY_COLOR");
        // The loop runs to the loader's keyCount, so a key the loader did not count is never read
        // here.
        for (int i = 0; i < out.map.keyCount; ++i) {
            out.keys.push_back(testing::rect(out.doc, "KEYBOARD", keyEntry(i)));
            out.names.push_back(testing::entryName(out.doc, "KEYBOARD", keyEntry(i)));
        }
        return true;
    }
};

TEST_F(KeyMapFiles, EveryLayoutHasItsKeysWithUniqueNamesAndLedsAndFullPaletteRange) {
    for (const auto& size : sizeFolders()) {
        for (const auto& layout : keyboardLayouts()) {
            SCOPED_TRACE(size.name + " layout " + std::to_string(layout.type));
            Loaded k;
            // load() has already added a failure, so the test moves on to the remaining layouts.
            if (!load(size, layout, k)) {
                continue;
            }
            EXPECT_EQ(k.map.keyCount, layout.keys);
            std::set<int> leds, rows, columns;
            std::set<std::string> names;
            for (int i = 0; i < k.map.keyCount; ++i) {
                SCOPED_TRACE(k.names[i]);
                // LED numbers must be at most 119 and distinct within one layout.
                EXPECT_LE(k.map.keyLed[i], 119);
                EXPECT_TRUE(leds.insert(k.map.keyLed[i]).second) << "LED used twice";
                EXPECT_FALSE(k.names[i].empty());
                EXPECT_TRUE(names.insert(k.names[i]).second) << "name used twice";
                // The LED section must name each BUTTON_n exactly as the KEYBOARD section does.
                EXPECT_EQ(testing::entryName(k.doc, "LED", keyEntry(i)), k.names[i]);
                rows.insert(k.map.keyRow[i]);
                columns.insert(k.map.keyColumn[i]);
            }
            // The rows must span exactly 1 to 6 with all six in use. The columns must span 1 to 24
            // with at least 20 distinct values.
            EXPECT_EQ(*rows.begin(), 1);
            EXPECT_EQ(*rows.rbegin(), 6);
            EXPECT_EQ(rows.size(), 6u);
            EXPECT_EQ(*columns.begin(), 1);
            EXPECT_EQ(*columns.rbegin(), 24);
            EXPECT_GE(columns.size(), 20u) << "the palette spreads over the whole width";
        }
    }
}

TEST_F(KeyMapFiles, PresetKeysCarryThePresetsLedsAndSitInTheirPaletteRows) {
    struct Case {
        const char* name;
        int led;
        int row;
    };
    // An LED of -1 means only the key's palette row is checked.
    const Case cases[] = {
        {"W", 0x0A, 3},  {"A", 0x05, 4},    {"S", 0x0C, 4},    {"D", 0x0D, 4},
        {"Up", 0x3D, 5}, {"Left", 0x3F, 6}, {"Down", 0x3E, 6}, {"Right", 0x46, 6},
        {"Esc", -1, 1},  {"F1", -1, 1},     {"Num 7", -1, 3},  {"Space", -1, 6},
    };
    for (const auto& size : sizeFolders()) {
        for (const auto& layout : keyboardLayouts()) {
            SCOPED_TRACE(size.name + " layout " + std::to_string(layout.type));
            Loaded k;
            if (!load(size, layout, k)) {
                continue;
            }
            for (const Case& c : cases) {
                SCOPED_TRACE(c.name);
                auto at = std::find(k.names.begin(), k.names.end(), c.name);
                // An ASSERT here returns from the whole test body. One missing name therefore
                // skips every remaining case, layout and size.
                ASSERT_NE(at, k.names.end());
                // The name's index is also the index into the loader's arrays.
                const auto i = at - k.names.begin();
                if (c.led >= 0) {
                    EXPECT_EQ(k.map.keyLed[i], c.led);
                }
                EXPECT_EQ(k.map.keyRow[i], c.row);
            }
        }
    }
}

// The only overlap is the tall ISO and JIS Enter's: its rectangle holds its upper part too, and
// with it the top-right corner of the key below that part, which keeps the overlap (the LED page
// gives it to the smaller key). Everything else stands apart.
TEST_F(KeyMapFiles, KeyRectanglesOverlapOnlyAtTheTallEntersCornerAndLieInsideTheKeyboardArea) {
    for (const auto& size : sizeFolders()) {
        XmlDoc buttons;
        ASSERT_TRUE(testing::loadDocument(buttons, sizePath(size) / "Buttons.xml")) << size.name;
        // RECT_KEYBOARD is in page coordinates. Each key is moved there by adding the origin's
        // left and top before it is compared.
        const SkinRect area = testing::rect(buttons, "LED", "RECT_KEYBOARD");
        // A zero-width area would make every bound check below meaningless, so the test stops for
        // this size.
        ASSERT_GT(area.Width(), 0) << size.name;
        for (const auto& layout : keyboardLayouts()) {
            SCOPED_TRACE(size.name + " layout " + std::to_string(layout.type));
            Loaded k;
            if (!load(size, layout, k)) {
                continue;
            }
            int overlaps = 0;
            // The loader's origin must be the same BUTTON_KEY_COLOR left edge that this test adds
            // to the keys.
            EXPECT_EQ(k.map.keyOrigin.x, k.origin.left);
            for (std::size_t i = 0; i < k.keys.size(); ++i) {
                const SkinRect& r = k.keys[i];
                SCOPED_TRACE(k.names[i]);
                EXPECT_GT(r.Width(), 0);
                EXPECT_GT(r.Height(), 0);
                EXPECT_GE(r.left + k.origin.left, area.left);
                EXPECT_GE(r.top + k.origin.top, area.top);
                EXPECT_LE(r.right + k.origin.left, area.right);
                EXPECT_LE(r.bottom + k.origin.top, area.bottom);
                // Starting j after i checks each pair of keys once, so one overlap is counted
                // once.
                for (std::size_t j = i + 1; j < k.keys.size(); ++j) {
                    if (!overlap(r, k.keys[j])) {
                        continue;
                    }
                    ++overlaps;
                    // Of the two overlapping keys, the one with the larger area must be the Enter.
                    const bool enterFirst = areaOf(r) > areaOf(k.keys[j]);
                    const SkinRect& big = enterFirst ? r : k.keys[j];
                    const SkinRect& small = enterFirst ? k.keys[j] : r;
                    EXPECT_EQ(k.names[enterFirst ? i : j], "Enter") << "overlaps " << k.names[j];
                    // The smaller key's top-right corner, inside the Enter's bottom-left one.
                    EXPECT_LT(small.left, big.left);
                    EXPECT_GT(small.top, big.top);
                    EXPECT_LT(small.right, big.right);
                    EXPECT_GE(small.bottom, big.bottom);
                }
            }
            // Layout type 1 has no overlapping keys; every other layout has exactly one overlap.
            EXPECT_EQ(overlaps, layout.type == 1 ? 0 : 1);
        }
    }
}

// The mask is in key coordinates: each key's rectangle shows its colour (strongest on the key
// top), nothing outside the keys does, and the LED page's own picture of the layout is there.
TEST_F(KeyMapFiles, MaskLightsTheKeysAndNothingElse) {
    for (const auto& size : sizeFolders()) {
        for (const auto& layout : keyboardLayouts()) {
            SCOPED_TRACE(size.name + " layout " + std::to_string(layout.type));
            Loaded k;
            if (!load(size, layout, k)) {
                continue;
            }
            const auto folder = keyMapFolder(sizePath(size), layout.type);
            EXPECT_TRUE(loadPictureFile(folder / "LED.jpg").ok());
            LoadedPicture mask = loadPictureFile(folder / "KeyboardMask.bmp");
            ASSERT_TRUE(mask.ok()) << mask.detail;
            const Surface& m = mask.surface;
            // The mask is exactly the origin's size, so key rectangles index it directly with no
            // offset.
            ASSERT_EQ(m.width(), k.origin.Width());
            ASSERT_EQ(m.height(), k.origin.Height());
            // owner holds, for each mask pixel, the index of the key that has it, or -1 for pixels
            // outside every key.
            std::vector<int> owner(std::size_t(m.width()) * m.height(), -1);
            // Larger keys first: where rectangles overlap, the smaller key has the pixels.
            std::vector<std::size_t> order(k.keys.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = i;
            }
            // Keys are sorted by descending area, and stable_sort keeps equal areas in file order.
            // Smaller keys are written later, so they overwrite the Enter's claim on the shared
            // corner.
            std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
                return areaOf(k.keys[a]) > areaOf(k.keys[b]);
            });
            for (std::size_t i : order) {
                const SkinRect& r = k.keys[i];
                ASSERT_LE(r.right, m.width());
                ASSERT_LE(r.bottom, m.height());
                // The red channel, bits 16 to 23, is tracked over the whole rectangle, including
                // any pixels a smaller key later takes.
                int lowest = 255, highest = 0;
                for (int y = r.top; y < r.bottom; ++y) {
                    for (int x = r.left; x < r.right; ++x) {
                        owner[std::size_t(y) * m.width() + x] = int(i);
                        const int red = (m.pixel(x, y) >> 16) & 0xFF;
                        lowest = std::min(lowest, red);
                        highest = std::max(highest, red);
                    }
                }
                EXPECT_GE(lowest, 1) << k.names[i] << ": no black inside a key";
                EXPECT_EQ(highest, 255) << k.names[i] << ": the key top shows its colour fully";
            }
            int lit = 0;
            for (int y = 0; y < m.height(); ++y) {
                for (int x = 0; x < m.width(); ++x) {
                    if (owner[std::size_t(y) * m.width() + x] < 0 &&
                        ((m.pixel(x, y) >> 16) & 0xFF)) {
                        ++lit;
                    }
                }
            }
            EXPECT_EQ(lit, 0) << "pixels between the keys that would take a colour";
            // The tall Enter's upper part, above the key whose corner its rectangle takes in, is
            // lit as fully as the rest of its top.
            const auto enter = std::find(k.names.begin(), k.names.end(), "Enter");
            ASSERT_NE(enter, k.names.end());
            const SkinRect& e = k.keys[std::size_t(enter - k.names.begin())];
            // This finds any other key that overlaps the Enter, which is the key whose corner the
            // Enter's rectangle takes in.
            const auto below = std::find_if(k.keys.begin(), k.keys.end(), [&](const SkinRect& r) {
                return &r != &e && overlap(r, e);
            });
            if (layout.type == 1) {
                EXPECT_EQ(below, k.keys.end());
                continue;
            }
            ASSERT_NE(below, k.keys.end());
            int lipTop = 0;
            // This scans one column midway between the Enter's left and the lower key's right,
            // from the Enter's top down to that key's top. For example, with e.left 100 and
            // below->right 140, it scans column 120.
            for (int y = e.top; y < below->top; ++y) {
                lipTop =
                    std::max(lipTop, int((m.pixel((e.left + below->right) / 2, y) >> 16) & 0xFF));
            }
            EXPECT_EQ(lipTop, 255) << "Enter's upper part takes the colour";
        }
    }
}

} // namespace
} // namespace lumetta
