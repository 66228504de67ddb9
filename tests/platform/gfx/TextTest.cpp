/*
 * Tests text layout and drawing with the shipped sans face: how font heights map to cells, how
 * face names resolve, that equal specs share one font, measuring and drawing under each format
 * flag, caret offsets, the layout cache, the warm-up thread and fonts registered for the process.
 * Drawing tests paint black text on white surfaces and judge the result by the box of non-white
 * pixels or against a stored reference image. The layout cache and the font registry are
 * process-wide, so tests that count cached layouts pick texts or sizes that no earlier run has
 * used.
 */
#include "platform/gfx/Text.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/PrivateFonts.h"
#include "platform/gfx/TextEngine.h"
#include "platform/gfx/TextWarmUp.h"

#include "support/PixelDiff.h"
#include "support/ReferenceImages.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace lumetta::gfx {
namespace {

using enum TextFormat;

constexpr SysColor kWhite = sysColor(255, 255, 255);
constexpr SysColor kBlack = sysColor(0, 0, 0);
constexpr SysColor kRed = sysColor(255, 0, 0);

// One set of reference images serves the whole process; it is built on first use from the folder
// in the source tree.
const test::ReferenceImages& references() {
    static test::ReferenceImages refs(LUMETTA_SOURCE_DIR "/tests/platform/gfx/references");
    return refs;
}

// Every test asks for fonts through this helper, so equal height and weight arguments request the
// same font.
Font sans(int height = 16, int weight = 400) {
    return Font::create("DejaVu Sans", height, weight);
}

// The box of pixels that differ from the background.
Rect inkBounds(const Surface& s, Pixel background) {
    // The box starts empty and grows by a one-pixel box for each differing pixel, so it stays
    // empty when nothing was drawn; every pixel of the surface is compared.
    Rect ink;
    for (int y = 0; y < s.height(); ++y) {
        for (int x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) != background) {
                ink = ink.united(Rect{x, y, x + 1, y + 1});
            }
        }
    }
    return ink;
}

// Draws black text with the given font and flags into a fresh white surface, 100 by 40 by default,
// and returns it for pixel checks.
Surface drawn(const std::string& text, Rect rect, TextFormat flags, Size size = {100, 40},
              const Font& font = sans()) {
    Surface s(size.width, size.height);
    s.fill(pixelFromSysColor(kWhite));
    Painter p(s);
    p.setFont(font);
    p.setTextColor(kBlack);
    p.drawText(text, rect, flags);
    return s;
}

// A positive height is taken as the cell height: ascent plus descent equals it, and one measured
// line is exactly that tall.
TEST(Font, PositiveHeightIsTheCellNegativeTheEm) {
    for (int h : {10, 12, 14, 16, 20, 27, 40}) {
        Font f = sans(h);
        EXPECT_EQ(f.cellHeight(), h) << "height " << h;
        EXPECT_EQ(f.ascent() + f.descent(), f.cellHeight());
        EXPECT_EQ(measureText(f, "Hg", Rect{0, 0, 200, 100}, SingleLine).height, h) << h;
    }
    // An em of 20 pixels has a cell about 1.16 times taller in this face.
    Font em = sans(-20);
    EXPECT_GE(em.cellHeight(), 22);
    EXPECT_LE(em.cellHeight(), 25);
    // A default Font has a 16-pixel cell.
    EXPECT_EQ(Font().cellHeight(), 16);
}

// Each case names a face and whether it should be found. A request by family name reports the
// family as it was spelled. A full name, with or without spaces, reports the face's own family. A
// face that is not found reports the requested name.
TEST(Font, FacesResolveByFamilyFullNameOrFallBack) {
    struct Case {
        const char* face;
        bool found;
        const char* family;
    };
    const Case cases[] = {
        {"DejaVu Sans", true, "DejaVu Sans"},
        {"dejavu sans", true, "dejavu sans"},
        {"DejaVu Sans Bold", true, "DejaVu Sans"},
        {"DejaVuSans-Bold", true, "DejaVu Sans"},
        {"No Such Face 4711", false, "No Such Face 4711"},
    };
    for (const Case& c : cases) {
        Font f = Font::create(c.face, 16);
        EXPECT_EQ(f.faceFound(), c.found) << c.face;
        EXPECT_EQ(f.family(), c.family) << c.face;
        // A missing face still lays text out with the fallback.
        EXPECT_GT(measureText(f, "Text", Rect{0, 0, 200, 40}, SingleLine).width, 0) << c.face;
    }
    // A full face name picks that face: bold by name is as wide as bold by weight.
    int byName =
        measureText(Font::create("DejaVu Sans Bold", 16), "Wide text", {0, 0, 400, 40}, SingleLine)
            .width;
    // Widths are compared because the bold face lays the same text out wider; equal widths show
    // that the full name picked the same bold face as weight 700.
    int byWeight = measureText(sans(16, 700), "Wide text", {0, 0, 400, 40}, SingleLine).width;
    int regular = measureText(sans(16, 400), "Wide text", {0, 0, 400, 40}, SingleLine).width;
    EXPECT_EQ(byName, byWeight);
    EXPECT_GT(byWeight, regular);
}

TEST(Font, EqualSpecsShareOneFont) {
    // The id identifies the shared font object, so it matches for equal height and weight and
    // differs when either one changes.
    EXPECT_EQ(sans(14).id(), sans(14).id());
    EXPECT_NE(sans(14).id(), sans(15).id());
    EXPECT_NE(sans(14, 400).id(), sans(14, 700).id());
}

// The warm-up lays a line out in each face on its own thread, in the process's text engine; text
// drawn meanwhile comes out as it does without one.
TEST(Font, AWarmUpReadiesTheFacesWhileTextIsDrawn) {
    // One engine instance backs all text in the process, so its cache count also sees layouts made
    // on the warm-up's thread.
    detail::TextEngine& engine = detail::TextEngine::instance();
    const Surface before = drawn("Warm", {0, 0, 100, 40}, Left | Top, {100, 40}, sans(17));
    // Sizes no earlier run laid out, so that the warm-up's lines are new to the cache.
    static int run = 0;
    // Each repetition of the test bumps run, giving heights 30, 31 and so on, so the two faces'
    // lines are not already cached.
    const int height = 30 + run++;
    const std::size_t layoutsBefore = engine.cachedLayouts();
    {
        const TextWarmUp warmUp(
            {FontSpec{"DejaVu Sans", height, 700}, FontSpec{"DejaVu Sans", height}});
        // This is drawn while the warm-up may still be working, and with a tolerance of 0 not one
        // pixel may differ from the picture drawn before it. It reuses the layout the first
        // drawing cached, so it adds nothing to the count.
        const Surface meanwhile = drawn("Warm", {0, 0, 100, 40}, Left | Top, {100, 40}, sans(17));
        const test::PixelDiff diff = test::comparePixels(meanwhile, before, 0);
        EXPECT_EQ(diff.differing, 0) << diff.describe();
    }
    // The count is checked after the warm-up's scope has ended: one new line for each of the two
    // FontSpecs, bold and regular.
    EXPECT_EQ(engine.cachedLayouts(), layoutsBefore + 2) << "one line laid out per face";
    // The bold font at the warmed size still honours its positive height as the cell.
    EXPECT_EQ(Font::create("DejaVu Sans", height, 700).cellHeight(), height);
}

// One measuring case: text, layout rectangle and flags, and a predicate on the measured extent
// given the font's cell height.
struct MeasureCase {
    const char* name;
    std::string text;
    Rect rect;
    TextFormat flags;
    std::function<bool(TextExtent, int cell)> check;
};

TEST(Text, MeasuresWithEveryFlag) {
    Font f = sans(16);
    // Reference widths for the whole sentence and for "File", each laid out on one line with room
    // to spare; several cases compare against them.
    int wide = measureText(f, "The quick brown fox", {0, 0, 1000, 100}, SingleLine).width;
    int file = measureText(f, "File", {0, 0, 1000, 100}, SingleLine).width;
    ASSERT_GT(wide, 100);
    // CR LF, a lone CR and a lone LF each end a line, and SingleLine ignores them all. Text wraps
    // only under WordBreak. An ellipsis cuts a line to the width and, with wrapping, keeps only
    // the lines that fit the height: 36 pixels hold two 16-pixel lines. An ampersand hides itself
    // unless NoPrefix is set, and a doubled one shows once.
    const MeasureCase cases[] = {
        {"one line",
         "The quick brown fox",
         {0, 0, 1000, 100},
         Left,
         [&](TextExtent e, int cell) { return e.height == cell && e.width == wide; }},
        {"CR LF breaks lines",
         "one\r\ntwo",
         {0, 0, 200, 100},
         Left,
         [](TextExtent e, int cell) { return e.height == 2 * cell; }},
        {"lone CR and LF break too",
         "a\nb\rc",
         {0, 0, 200, 100},
         Left,
         [](TextExtent e, int cell) { return e.height == 3 * cell; }},
        {"single line ignores breaks",
         "one\r\ntwo",
         {0, 0, 200, 100},
         SingleLine,
         [](TextExtent e, int cell) { return e.height == cell; }},
        {"no word break: one long line",
         "The quick brown fox",
         {0, 0, 60, 100},
         Left,
         [&](TextExtent e, int cell) { return e.height == cell && e.width == wide; }},
        {"word break wraps inside the width",
         "The quick brown fox",
         {0, 0, 60, 100},
         WordBreak,
         [](TextExtent e, int cell) { return e.height >= 3 * cell && e.width <= 60; }},
        {"word break ignored on a single line",
         "The quick brown fox",
         {0, 0, 60, 100},
         WordBreak | SingleLine,
         [](TextExtent e, int cell) { return e.height == cell; }},
        {"end ellipsis cuts to the width",
         "The quick brown fox",
         {0, 0, 60, 100},
         SingleLine | EndEllipsis,
         [](TextExtent e, int cell) { return e.height == cell && e.width <= 60 && e.width > 30; }},
        {"ellipsis on wrapped text keeps the lines that fit",
         "The quick brown fox jumps over",
         {0, 0, 60, 36},
         WordBreak | EndEllipsis,
         [](TextExtent e, int cell) { return e.height == 2 * cell && e.width <= 60; }},
        {"prefix is hidden",
         "&File",
         {0, 0, 200, 40},
         SingleLine,
         [&](TextExtent e, int) { return e.width == file; }},
        {"no prefix shows the ampersand",
         "&File",
         {0, 0, 200, 40},
         SingleLine | NoPrefix,
         [&](TextExtent e, int) { return e.width > file; }},
        {"double ampersand shows one",
         "A&&B",
         {0, 0, 200, 40},
         SingleLine,
         [&](TextExtent e, int) {
             // Measured with NoPrefix so that "A&B" shows the single ampersand the doubled form
             // should produce.
             return e.width ==
                    measureText(sans(16), "A&B", {0, 0, 200, 40}, SingleLine | NoPrefix).width;
         }},
        {"empty text",
         "",
         {0, 0, 200, 40},
         WordBreak,
         [](TextExtent e, int) { return e == TextExtent{}; }},
    };
    // On failure each case reports its name, the measured size and the cell height.
    for (const MeasureCase& c : cases) {
        TextExtent e = measureText(f, c.text, c.rect, c.flags);
        EXPECT_TRUE(c.check(e, f.cellHeight()))
            << c.name << ": " << e.width << " x " << e.height << " (cell " << f.cellHeight() << ")";
    }
}

// Each alignment flag is judged by where the ink of "HHH" lands in a 100 by 40 box, with a few
// pixels of slack for side bearings and the face's ascent. Horizontal centring compares left plus
// right with 100, and vertical centring compares top plus bottom with 40.
TEST(Text, PlacesTextByAlignmentFlags) {
    const Pixel white = pixelFromSysColor(kWhite);
    Rect box{0, 0, 100, 40};
    struct Case {
        const char* name;
        TextFormat flags;
        std::function<bool(Rect ink)> check;
    };
    const Case cases[] = {
        {"left top", SingleLine, [](Rect i) { return i.left <= 2 && i.top <= 6; }},
        {"centre", SingleLine | Center,
         [](Rect i) { return std::abs((i.left + i.right) - 100) <= 3; }},
        {"right", SingleLine | Right, [](Rect i) { return i.right >= 97 && i.right <= 100; }},
        {"vertical centre", SingleLine | VCenter,
         [](Rect i) { return std::abs((i.top + i.bottom) - 40) <= 4; }},
        {"bottom", SingleLine | Bottom, [](Rect i) { return i.bottom >= 34 && i.bottom <= 40; }},
    };
    for (const Case& c : cases) {
        Rect ink = inkBounds(drawn("HHH", box, c.flags), white);
        EXPECT_FALSE(ink.empty()) << c.name;
        EXPECT_TRUE(c.check(ink)) << c.name << ": ink " << ink.left << "," << ink.top << " - "
                                  << ink.right << "," << ink.bottom;
    }
}

// Two lines centred in an 80-pixel box must leave equal space above and below, within 3 pixels.
// Their ink must also be as tall as when drawn from the top, which shows the lines move as one
// block.
TEST(Text, CentresSeveralLinesAsABlock) {
    const Pixel white = pixelFromSysColor(kWhite);
    Rect box{0, 0, 100, 80};
    Rect top = inkBounds(drawn("HH\r\nHH", box, WordBreak | Center, {100, 80}), white);
    Rect centred =
        inkBounds(drawn("HH\r\nHH", box, WordBreak | Center | VCenter, {100, 80}), white);
    EXPECT_LE(top.top, 6);
    int above = centred.top;
    int below = 80 - centred.bottom;
    EXPECT_LE(std::abs(above - below), 3) << above << " above, " << below << " below";
    EXPECT_EQ(centred.height(), top.height()); // the block moved as a whole
}

TEST(Text, ClipsToTheRectangleUnlessAskedNotTo) {
    const Pixel white = pixelFromSysColor(kWhite);
    Rect small{10, 10, 30, 30};
    // Clipped drawing leaves no ink outside the 20-pixel box; with NoClip the same text runs past
    // x 40.
    Rect clipped = inkBounds(drawn("Wide words here", small, SingleLine), white);
    EXPECT_EQ(clipped.intersected(small), clipped);
    Rect free = inkBounds(drawn("Wide words here", small, SingleLine | NoClip), white);
    EXPECT_GT(free.right, 40);
}

// CalcRect returns the text's height, two 16-pixel lines here, and draws no pixels. It moves the
// rectangle's bottom from 5 to 37 and sets its width to the text measured within the rectangle's
// own 90 by 30 size.
TEST(Text, CalculateOnlyDrawsNothingAndReturnsTheExtent) {
    Surface s(100, 40);
    s.fill(pixelFromSysColor(kWhite));
    Painter p(s);
    p.setFont(sans(16));
    Rect r{5, 5, 95, 35};
    int height = p.drawText("one\r\ntwo", r, CalcRect);
    EXPECT_EQ(height, 32);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.bottom, 37);
    EXPECT_EQ(r.width(), measureText(sans(16), "one\r\ntwo", {0, 0, 90, 30}, Left).width);
    EXPECT_TRUE(inkBounds(s, pixelFromSysColor(kWhite)).empty());
}

// Red text on white: antialiased edges blend only toward white, so every pixel keeps full red, and
// the bold strokes must reach pure red somewhere.
TEST(Text, ColourAndBackground) {
    Surface s(60, 20);
    s.fill(pixelFromSysColor(kWhite));
    Painter p(s);
    p.setFont(sans(16, 700));
    p.setTextColor(kRed);
    p.drawText("III", Rect{0, 0, 60, 20}, SingleLine);
    bool pureRed = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 60; ++x) {
            SysColor c = s.colorAt(x, y);
            pureRed = pureRed || c == kRed;
            EXPECT_EQ(sysRed(c), 255) << "only shades between white and red";
        }
    }
    EXPECT_TRUE(pureRed);
    EXPECT_EQ(s.colorAt(59, 19), kWhite); // transparent background by default

    // With a background colour the box of the drawn line is filled, reaching (0, 1) beside the
    // glyph, while the corner outside the line stays white.
    p.setTextBackground(kBlack);
    p.drawText("i", Rect{0, 0, 60, 20}, SingleLine);
    EXPECT_EQ(s.colorAt(0, 1), kBlack); // the line's box is filled
    EXPECT_EQ(s.colorAt(59, 19), kWhite);
}

// Ten cells on one sheet cover alignment, wrapping, ellipsis and the prefix underline. After all
// the text is drawn, each cell is framed one pixel outside its rectangle, and the sheet is
// compared with the stored reference.
TEST(Text, SheetOfFlagsMatchesReference) {
    Surface s(320, 200);
    s.fill(pixelFromSysColor(kWhite));
    Painter p(s);
    p.setFont(sans(14));
    p.setTextColor(kBlack);
    struct Cell {
        Rect rect;
        const char* text;
        TextFormat flags;
    };
    const Cell cells[] = {
        {{4, 4, 104, 24}, "Left", SingleLine | VCenter},
        {{108, 4, 208, 24}, "Centre", SingleLine | VCenter | Center},
        {{212, 4, 312, 24}, "Right", SingleLine | VCenter | Right},
        {{4, 30, 104, 90}, "Words that wrap onto lines", WordBreak},
        {{108, 30, 208, 90}, "Words that wrap, centred", WordBreak | Center | VCenter},
        {{212, 30, 312, 90}, "Two\r\nlines", Center | VCenter},
        {{4, 96, 104, 116}, "An ellipsis at the end", SingleLine | EndEllipsis | VCenter},
        {{108, 96, 208, 132}, "Wrapped and cut off with an ellipsis", WordBreak | EndEllipsis},
        {{212, 96, 312, 116}, "&Underlined", SingleLine | VCenter},
        {{4, 140, 312, 196}, "Bottom right", SingleLine | Bottom | Right},
    };
    for (const Cell& c : cells) {
        p.drawText(c.text, c.rect, c.flags);
    }
    for (const Cell& c : cells) {
        p.frame(c.rect.inflated(1, 1), sysColor(200, 200, 255));
    }
    // Text rendering may shift by a pixel between font library versions; allow for it.
    EXPECT_TRUE(references().matches(s, "text_flags", {8, 40}));
}

// The first measure caches the caption, so drawing it three times adds nothing; measuring and
// drawing use one cache.
TEST(Text, LayoutsAreCached) {
    auto& engine = detail::TextEngine::instance();
    Font f = sans(13);
    measureText(f, "cached caption 1", {0, 0, 80, 20}, SingleLine);
    std::size_t before = engine.cachedLayouts();
    Surface s(80, 20);
    Painter p(s);
    p.setFont(f);
    for (int i = 0; i < 3; ++i) {
        p.drawText("cached caption 1", Rect{0, 0, 80, 20}, SingleLine);
    }
    EXPECT_EQ(engine.cachedLayouts(), before);
    // A caption no earlier run of this test has laid out, so that it holds when repeated.
    static int runs = 0;
    p.drawText("new caption " + std::to_string(++runs), Rect{0, 0, 80, 20}, SingleLine);
    EXPECT_EQ(engine.cachedLayouts(), before + 1);
}

// Offsets go by code point, not by byte. Four characters of 1, 2, 3 and 1 bytes give five offsets,
// rising from 0 to the full line width, and empty text has only the offset 0.
TEST(Text, CaretOffsetsFollowCodePoints) {
    Font f = sans(16);
    std::vector<int> offsets = caretOffsets(f, "aé€b"); // 1, 2, 3 and 1 bytes
    ASSERT_EQ(offsets.size(), 5u);
    EXPECT_EQ(offsets.front(), 0);
    for (std::size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_GT(offsets[i], offsets[i - 1]);
    }
    EXPECT_EQ(offsets.back(), measureText(f, "aé€b", {0, 0, 500, 40}, SingleLine).width);
    EXPECT_EQ(caretOffsets(f, ""), std::vector<int>{0});
}

// A copy of the shipped text face renamed, so that it exists only once registered.
std::filesystem::path renamedFont(const std::filesystem::path& folder) {
    // An unreadable source face gives an empty path, which the caller reports as the fonts not
    // being staged.
    const std::filesystem::path source = LUMETTA_FONTS_DIR "/NotoSans-Regular_3.ttf";
    std::ifstream in(source, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.empty()) {
        return {};
    }
    // Each match is replaced in place, and the search resumes one byte further on. Every
    // replacement is as long as the text it replaces (9 and 8 bytes), so the file keeps its size
    // and its internal offsets stay valid.
    auto replaceAll = [&bytes](const std::string& from, const std::string& to) {
        for (std::size_t at = bytes.find(from); at != std::string::npos;
             at = bytes.find(from, at + 1)) {
            bytes.replace(at, from.size(), to);
        }
    };
    // Putting a zero byte before each character gives the UTF-16 big-endian form of ASCII text, so
    // names stored that way in the font file are replaced as well.
    auto utf16be = [](const std::string& s) {
        std::string out;
        for (char c : s) {
            out += '\0';
            out += c;
        }
        return out;
    };
    for (auto [from, to] : {std::pair<std::string, std::string>{"Noto Sans", "Lumo Test"},
                            {"NotoSans", "LumoTest"}}) {
        replaceAll(from, to);
        replaceAll(utf16be(from), utf16be(to));
    }
    std::filesystem::create_directories(folder);
    auto target = folder / "LumoTest.ttf";
    std::ofstream(target, std::ios::binary) << bytes;
    return target;
}

// Registration is counted per file: the scoped PrivateFont and the extra addPrivateFont each count
// once. The face therefore stays findable after the scope ends and goes only when the second
// registration is removed. Adding or removing a file that does not exist fails.
TEST(PrivateFonts, RegisterAndUnregisterForTheProcess) {
    const testing::TempFolder folder("lumetta-gfx-font");
    const auto file = renamedFont(folder.path());
    ASSERT_FALSE(file.empty()) << "the shipped fonts are not staged";
    EXPECT_FALSE(Font::create("Lumo Test", 16).faceFound());
    EXPECT_FALSE(addPrivateFont(folder / "missing.ttf"));
    EXPECT_FALSE(removePrivateFont(folder / "missing.ttf"));
    {
        PrivateFont registered(file);
        ASSERT_TRUE(registered.ok());
        EXPECT_TRUE(Font::create("Lumo Test", 16).faceFound());
        // Counted: a second registration keeps the face after the first goes.
        EXPECT_TRUE(addPrivateFont(file));
    }
    EXPECT_TRUE(Font::create("Lumo Test", 16).faceFound());
    EXPECT_TRUE(removePrivateFont(file));
    EXPECT_FALSE(Font::create("Lumo Test", 16).faceFound());
}

} // namespace
} // namespace lumetta::gfx
