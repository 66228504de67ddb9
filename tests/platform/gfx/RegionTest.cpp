/*
 * Checks Region set operations by sampling membership on a small grid of '#' and '.' rows, so
 * results do not depend on how the region splits into rectangles. It also covers point and
 * rectangle queries, translation, and copy and move independence. regionFromPicture is tested on
 * hand-built masks for which pixels count and how many rectangles remain after equal rows merge.
 * regionFromPictureFile must give the same region as regionFromPicture applied to the decoded
 * file, and nothing for a cut or missing file.
 */
#include "platform/gfx/Region.h"
#include "platform/gfx/Picture.h"
#include "platform/gfx/Surface.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace lumetta::gfx {
namespace {

// Pixels of a region on a small grid, one string per row ('#' in, '.' out), for messages and
// for checking against a model independent of the rectangle layout.
std::vector<std::string> picture(const Region& r, int w = 8, int h = 6) {
    // Samples contains() at every integer point. The default 8 x 6 grid matches the expected rows
    // in SetOperations.
    std::vector<std::string> rows;
    for (int y = 0; y < h; ++y) {
        std::string row;
        for (int x = 0; x < w; ++x) {
            row += r.contains(Point{x, y}) ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

// Joins the rows with newlines so a failing comparison prints the grid.
std::string joined(const std::vector<std::string>& rows) {
    std::string s;
    for (const auto& r : rows) {
        s += r + "\n";
    }
    return s;
}

enum class Op { Unite, Intersect, Subtract };

struct OpCase {
    const char* name;
    std::vector<Rect> a;
    std::vector<Rect> b;
    Op op;
    std::vector<std::string> expected;
};

// Rects are {left, top, right, bottom} with right and bottom excluded, so {0, 0, 2, 2} covers two
// columns of two rows. An empty expected list means the result must be empty with a default Rect
// as its bounds. Rects that share only a corner do not intersect, and a zero-width rect adds
// nothing to a union.
TEST(Region, SetOperations) {
    const OpCase cases[] = {
        {"disjoint union",
         {{0, 0, 2, 2}},
         {{4, 1, 6, 3}},
         Op::Unite,
         {"##......", "##..##..", "....##..", "........", "........", "........"}},
        {"overlapping union",
         {{0, 0, 3, 3}},
         {{2, 2, 5, 4}},
         Op::Unite,
         {"###.....", "###.....", "#####...", "..###...", "........", "........"}},
        {"intersection",
         {{0, 0, 3, 3}},
         {{2, 2, 5, 4}},
         Op::Intersect,
         {"........", "........", "..#.....", "........", "........", "........"}},
        {"empty intersection", {{0, 0, 2, 2}}, {{2, 2, 4, 4}}, Op::Intersect, {}},
        {"hole",
         {{0, 0, 5, 5}},
         {{1, 1, 4, 4}},
         Op::Subtract,
         {"#####...", "#...#...", "#...#...", "#...#...", "#####...", "........"}},
        {"subtract all", {{1, 1, 3, 3}}, {{0, 0, 4, 4}}, Op::Subtract, {}},
        {"subtract nothing",
         {{1, 1, 3, 2}},
         {},
         Op::Subtract,
         {"........", ".##.....", "........", "........", "........", "........"}},
        {"union with empty rect",
         {{1, 1, 3, 2}},
         {{5, 5, 5, 9}},
         Op::Unite,
         {"........", ".##.....", "........", "........", "........", "........"}},
    };
    // Only a is changed by the operation; b is its operand.
    for (const OpCase& c : cases) {
        Region a = Region::fromRects(c.a);
        Region b = Region::fromRects(c.b);
        switch (c.op) {
        case Op::Unite:
            a.unite(b);
            break;
        case Op::Intersect:
            a.intersect(b);
            break;
        case Op::Subtract:
            a.subtract(b);
            break;
        }
        std::vector<std::string> want = c.expected;
        // An empty expectation is replaced by six blank rows for the grid comparison.
        if (want.empty()) {
            want.assign(6, "........");
            EXPECT_TRUE(a.empty()) << c.name;
            EXPECT_EQ(a.bounds(), Rect{}) << c.name;
        }
        EXPECT_EQ(joined(picture(a)), joined(want)) << c.name;
    }
}

// contains(Rect) holds only when the rect is fully covered, so {3, 2, 7, 4} fails by one column. A
// rect touching only at the excluded corner does not intersect. Bounds span both pieces.
// Translating by (-2, 1) moves them to {0, 3, 4, 5} and {8, 11, 9, 12}, which stay 2 rects.
TEST(Region, PointAndRectangleTestsAndTranslation) {
    Region r(Rect{2, 2, 6, 4});
    r.unite(Rect{10, 10, 11, 11});
    EXPECT_TRUE(r.contains(Point{2, 2}));
    EXPECT_FALSE(r.contains(Point{6, 2})); // right edge is outside
    EXPECT_FALSE(r.contains(Point{2, 4})); // bottom edge is outside
    EXPECT_TRUE(r.contains(Rect{3, 2, 6, 4}));
    EXPECT_FALSE(r.contains(Rect{3, 2, 7, 4}));
    EXPECT_TRUE(r.intersects(Rect{5, 3, 20, 20}));
    EXPECT_FALSE(r.intersects(Rect{6, 4, 10, 10}));
    EXPECT_EQ(r.bounds(), (Rect{2, 2, 11, 11}));
    r.translate(-2, 1);
    EXPECT_TRUE(r.contains(Point{0, 3}));
    EXPECT_TRUE(r.contains(Point{8, 11}));
    EXPECT_EQ(r.rectCount(), 2);

    // Emptying the copy must leave the original untouched. The moved-to region keeps the copy's
    // (empty) contents.
    Region copy = r;
    copy.subtract(Rect{0, 0, 100, 100});
    EXPECT_TRUE(copy.empty());
    EXPECT_FALSE(r.empty()); // copies are independent
    Region moved = std::move(copy);
    EXPECT_TRUE(moved.empty());
}

// Builds a picture from rows: '#' black, '.' white, 'g' almost white, 't' transparent,
// 'w' white at half alpha.
Surface mask(const std::vector<std::string>& rows) {
    // The width comes from the first row, so all rows must be the same length. Any character not
    // handled below, including 't', gives a transparent 0.
    Surface s(int(rows[0].size()), int(rows.size()));
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            Pixel p = 0;
            switch (rows[std::size_t(y)][std::size_t(x)]) {
            case '#':
                p = pixelFromSysColor(0);
                break;
            case '.':
                p = pixelFromSysColor(0xFFFFFF);
                break;
            case 'g':
                p = pixelFromSysColor(sysColor(255, 254, 255));
                break;
            case 'w':
                p = pixelFromSysColor(0xFFFFFF, 128);
                break;
            default:
                p = 0;
            }
            s.setPixel(x, y, p);
        }
    }
    return s;
}

struct MaskCase {
    const char* name;
    std::vector<std::string> mask;
    std::vector<std::string> region; // expected membership, same layout
    // Merged counts: "ring" gives 4, one rect for the top row, two for the middle and one for the
    // bottom, since the top and bottom rows are not adjacent. "two columns" gives 2, each column
    // merged over its three rows.
    int rects;                       // rectangles after merging equal rows
};

TEST(Region, FromPicture) {
    const MaskCase cases[] = {
        {"all white", {"...", "..."}, {"...", "..."}, 0},
        {"one black pixel", {"#"}, {"#"}, 1},
        {"almost white counts", {".g.", "..."}, {".#.", "..."}, 1},
        {"transparent and half-alpha white are outside", {"t#w", "#tw"}, {".#.", "#.."}, 2},
        {"solid block merges rows", {"###", "###", "###"}, {"###", "###", "###"}, 1},
        {"two columns", {"#.#", "#.#", "#.#"}, {"#.#", "#.#", "#.#"}, 2},
        {"ring", {"####", "#..#", "####"}, {"####", "#..#", "####"}, 4},
        {"staircase", {"#..", ".#.", "..#"}, {"#..", ".#.", "..#"}, 3},
    };
    for (const MaskCase& c : cases) {
        Region r = regionFromPicture(mask(c.mask));
        int w = int(c.mask[0].size());
        int h = int(c.mask.size());
        EXPECT_EQ(joined(picture(r, w, h)), joined(c.region)) << c.name;
        EXPECT_EQ(r.rectCount(), c.rects) << c.name;
        // The region's bounds must lie within the picture.
        EXPECT_TRUE(r.bounds().intersected(Rect{0, 0, w, h}) == r.bounds()) << c.name;
    }
    EXPECT_TRUE(regionFromPicture(Surface()).empty());
}

// A file gives the region its decoded pixels give, whether its rows are read one at a time
// (palette bitmaps, bottom-up or top-down, with the white they hold) or it is decoded whole; a
// file that cannot be read or decoded gives none.
TEST(Region, FromPictureFileAsFromItsPixels) {
    // Covers palette bitmaps, bottom-up and top-down, as well as formats decoded whole.
    const std::filesystem::path fixtures = LUMETTA_SOURCE_DIR "/tests/fixtures/pictures";
    for (const char* name : {"bmp1.bmp", "bmp4.bmp", "bmp8.bmp", "bmp8_topdown.bmp",
                             "bmp8_core.bmp", "bmp24.bmp", "bmp_rle8.bmp", "png_rgba.png"}) {
        SCOPED_TRACE(name);
        const LoadedPicture decoded = loadPictureFile(fixtures / name);
        ASSERT_TRUE(decoded.ok());
        const std::optional<Region> fromFile = regionFromPictureFile(fixtures / name);
        ASSERT_TRUE(fromFile.has_value());
        const Region expected = regionFromPicture(decoded.surface);
        // A non-empty region keeps the equality from passing trivially.
        EXPECT_FALSE(expected.empty());
        EXPECT_TRUE(*fromFile == expected) << joined(picture(*fromFile, 4, 3)) << "instead of\n"
                                           << joined(picture(expected, 4, 3));
    }
    testing::TempFolder folder("lumetta-region-file");
    // Writes a changed copy of a fixture into the temporary folder and returns its path.
    const auto variant = [&](const char* fixture, const char* name,
                             const std::function<void(std::vector<char>&)>& change) {
        std::ifstream in(fixtures / fixture, std::ios::binary);
        std::vector<char> bytes(std::istreambuf_iterator<char>(in), {});
        change(bytes);
        std::ofstream(folder.path() / name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        return folder.path() / name;
    };
    // The first row in the file all black: the bottom row of a bottom-up file, the top row of a
    // top-down one, so that a row put in the wrong place shows.
    const std::pair<const char*, char> firstRowBlack[] = {{"bmp1.bmp", 0},
                                                          {"bmp8_topdown.bmp", char(200)}};
    for (const auto& [fixture, black] : firstRowBlack) {
        SCOPED_TRACE(fixture);
        const auto file = variant(fixture, "changed.bmp", [black](std::vector<char>& b) {
            // Takes the low 16 bits of the pixel-data offset, as in PictureTest. Four bytes cover
            // the first stored row of these 4-pixel-wide files.
            const std::size_t pixels = std::uint8_t(b[10]) | std::uint8_t(b[11]) << 8;
            std::fill_n(b.begin() + std::ptrdiff_t(pixels), 4, black);
        });
        const std::optional<Region> fromFile = regionFromPictureFile(file);
        ASSERT_TRUE(fromFile.has_value());
        const Region expected = regionFromPicture(loadPictureFile(file).surface);
        EXPECT_TRUE(*fromFile == expected) << joined(picture(*fromFile, 4, 3)) << "instead of\n"
                                           << joined(picture(expected, 4, 3));
    }
    // Drops the last 6 bytes, or the whole file if it is shorter. A short row must give no region
    // rather than a partial one.
    const auto cut = variant("bmp8.bmp", "cut.bmp", [](std::vector<char>& b) {
        // The last row cut short.
        b.erase(b.end() - std::min<std::ptrdiff_t>(6, std::ssize(b)), b.end());
    });
    EXPECT_FALSE(regionFromPictureFile(cut).has_value());
    EXPECT_FALSE(regionFromPictureFile(folder.path() / "missing.bmp").has_value());
}

} // namespace
} // namespace lumetta::gfx
