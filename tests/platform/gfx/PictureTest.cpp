/*
 * Decodes pictures from bytes and files and checks the results. Each fixture, in BMP, PNG, ICO,
 * GIF and JPEG at several depths, is compared pixel by pixel against a model of a shared 4 x 3
 * pattern, within a per-format channel tolerance. Hand-patched or truncated copies of fixtures
 * must fail with one specific PictureError and an empty surface. Size and pixel-count limits are
 * also tested, and the size read from a header alone must equal the decoded size. Small helpers
 * read fixtures from the source tree and overwrite little-endian header fields.
 */
#include "platform/gfx/Picture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace lumetta::gfx {
namespace {

// Adjacent string literals join with the LUMETTA_SOURCE_DIR macro, so fixtures are found in the
// source tree whatever the working directory is.
const std::string kFixtures = LUMETTA_SOURCE_DIR "/tests/fixtures/pictures/";

// Reads the whole file as bytes. A file that fails to open gives an empty vector, because the
// stream's buffer reads as end of file at once.
std::vector<std::uint8_t> readFixture(const std::string& name) {
    std::ifstream in(kFixtures + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The 4 x 3 pattern every colour fixture shows (see make_pictures.py), as straight colours.
const SysColor kPattern[3][4] = {
    {sysColor(255, 0, 0), sysColor(0, 255, 0), sysColor(0, 0, 255), sysColor(255, 255, 255)},
    {sysColor(0, 0, 0), sysColor(255, 255, 0), sysColor(0, 255, 255), sysColor(255, 0, 255)},
    {sysColor(128, 128, 128), sysColor(0, 0, 128), sysColor(255, 128, 0), sysColor(255, 255, 255)},
};
// Per-pixel alpha for the PatternAlpha fixtures. It is indexed like kPattern, row y first.
const std::uint8_t kAlpha[3][4] = {{255, 128, 0, 255}, {64, 255, 255, 0}, {255, 255, 128, 255}};

// Selects which model of expected pixels a fixture is checked against in expected().
enum class Expect { Pattern, PatternAlpha, Mono, Gray, IconMask, RleDelta };

// Gives the wanted pixel at (x, y). Mono is a checkerboard, black where x + y is even: (0, 0) is
// black and (1, 0) is white. Gray steps by 85 across the columns (0, 85, 170, 255) and is the same
// in every row. IconMask clears (3, 0) and (0, 2) to 0 and keeps the pattern elsewhere. RleDelta
// has red at (0, 2) and (1, 2), blue at (2, 0), and 0 everywhere else.
Pixel expected(Expect kind, int x, int y) {
    SysColor c = kPattern[y][x];
    switch (kind) {
    case Expect::Pattern:
        return pixelFromSysColor(c);
    case Expect::PatternAlpha:
        return pixelFromSysColor(c, kAlpha[y][x]);
    case Expect::Mono:
        return (x + y) % 2 == 0 ? pixelFromSysColor(0) : pixelFromSysColor(0xFFFFFF);
    case Expect::Gray: {
        auto v = std::uint8_t(x * 85);
        return makePixel(255, v, v, v);
    }
    case Expect::IconMask:
        return (x == 3 && y == 0) || (x == 0 && y == 2) ? 0 : pixelFromSysColor(c);
    case Expect::RleDelta:
        if (y == 2 && x < 2) {
            return pixelFromSysColor(sysColor(255, 0, 0));
        }
        return y == 0 && x == 2 ? pixelFromSysColor(sysColor(0, 0, 255)) : 0;
    }
    // Not reached for any enumerator. It keeps the function from ending without a return value.
    return 0;
}

// Returns the largest absolute difference over the four 8-bit fields of a packed pixel. For
// example, 0xFF808080 against 0xFF7F8088 gives field differences 8, 0, 1 and 0, so the result is
// 8.
int channelDistance(Pixel a, Pixel b) {
    int worst = 0;
    for (int s = 0; s < 32; s += 8) {
        worst = std::max(worst, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    }
    return worst;
}

struct DecodeCase {
    const char* file;
    Expect expect;
    // The largest channelDistance allowed. It is 0 for lossless fixtures, 1 where alpha is stored,
    // 8 for 16-bit BMPs (their 5- or 6-bit channels lose low bits) and 12 or 24 for lossy JPEG.
    int tolerance;
};

TEST(LoadPicture, DecodesEveryFormatAndDepth) {
    const DecodeCase cases[] = {
        {"bmp1.bmp", Expect::Mono, 0},
        {"bmp4.bmp", Expect::Pattern, 0},
        {"bmp8.bmp", Expect::Pattern, 0},
        {"bmp8_topdown.bmp", Expect::Pattern, 0},
        {"bmp8_core.bmp", Expect::Pattern, 0},
        {"bmp16_555.bmp", Expect::Pattern, 8},
        {"bmp16_565.bmp", Expect::Pattern, 8},
        {"bmp24.bmp", Expect::Pattern, 0},
        {"bmp24_topdown.bmp", Expect::Pattern, 0},
        {"bmp24_core.bmp", Expect::Pattern, 0},
        {"bmp32_noalpha.bmp", Expect::Pattern, 0},
        {"bmp32_alpha.bmp", Expect::PatternAlpha, 1},
        {"bmp32_v5.bmp", Expect::PatternAlpha, 1},
        {"bmp_rle8.bmp", Expect::Pattern, 0},
        {"bmp_rle4.bmp", Expect::Pattern, 0},
        {"bmp_rle8_delta.bmp", Expect::RleDelta, 0},
        {"png_rgb.png", Expect::Pattern, 0},
        {"png_rgba.png", Expect::PatternAlpha, 1},
        {"png_palette.png", Expect::Pattern, 0},
        {"png_gray.png", Expect::Gray, 0},
        {"ico_mixed.ico", Expect::IconMask, 0},
        {"ico_alpha.ico", Expect::PatternAlpha, 1},
        {"ico_png.ico", Expect::PatternAlpha, 1},
        {"gif.gif", Expect::Pattern, 0},
        {"jpeg_rgb.jpg", Expect::Pattern, 12},
        {"jpeg_progressive.jpg", Expect::Pattern, 12},
        {"jpeg_cmyk.jpg", Expect::Pattern, 24},
    };
    // SCOPED_TRACE adds the file name to every failure in this iteration. A failed ASSERT leaves
    // the whole test, so the later cases are skipped.
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedPicture p = loadPicture(readFixture(c.file));
        ASSERT_TRUE(p.ok()) << p.detail;
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        ASSERT_EQ(p.surface.size(), (Size{4, 3}));
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                Pixel want = expected(c.expect, x, y);
                Pixel got = p.surface.pixel(x, y);
                EXPECT_LE(channelDistance(got, want), c.tolerance)
                    << "pixel (" << x << ", " << y << ") got " << std::hex << got << " want "
                    << want;
            }
        }
    }
}

// Checks that the GIF's transparent colour, white at (3, 0) in the pattern, decodes to 0 while
// other colours stay opaque. A greyscale JPEG must come out opaque with equal red, green and blue,
// and its black pixel must be within JPEG tolerance of black.
TEST(LoadPicture, GifTransparencyAndGreyJpeg) {
    LoadedPicture gif = loadPicture(readFixture("gif_transparent.gif"));
    ASSERT_TRUE(gif.ok()) << gif.detail;
    EXPECT_EQ(gif.surface.pixel(3, 0), 0u); // white was made transparent
    EXPECT_EQ(gif.surface.pixel(0, 0), pixelFromSysColor(sysColor(255, 0, 0)));
    EXPECT_EQ(gif.surface.pixel(1, 2), pixelFromSysColor(sysColor(0, 0, 128)));

    LoadedPicture grey = loadPicture(readFixture("jpeg_gray.jpg"));
    ASSERT_TRUE(grey.ok()) << grey.detail;
    Pixel p = grey.surface.pixel(0, 1); // black stays black, every pixel is grey and opaque
    EXPECT_LE(channelDistance(p, makePixel(255, 0, 0, 0)), 12);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            Pixel q = grey.surface.pixel(x, y);
            EXPECT_EQ(pixelAlpha(q), 255);
            EXPECT_TRUE(pixelRed(q) == pixelGreen(q) && pixelGreen(q) == pixelBlue(q));
        }
    }
}

// The misnamed copy has a .bmp name but PNG content. It must decode as PNG, with pattern blue at
// (2, 0).
TEST(LoadPicture, FormatComesFromContentNotName) {
    auto dir = std::filesystem::temp_directory_path() / "lumetta-gfx-picture-test";
    std::filesystem::create_directories(dir);
    auto misnamed = dir / "really-a-png.bmp";
    std::filesystem::copy_file(kFixtures + "png_rgb.png", misnamed,
                               std::filesystem::copy_options::overwrite_existing);
    LoadedPicture p = loadPictureFile(misnamed);
    EXPECT_TRUE(p.ok()) << p.detail;
    EXPECT_EQ(p.surface.colorAt(2, 0), sysColor(0, 0, 255));

    // Open failures keep the errno in systemError: ENOENT for a missing path, EISDIR for a folder.
    LoadedPicture missing = loadPictureFile(dir / "no-such-file.png");
    EXPECT_EQ(missing.error, PictureError::CannotOpen);
    EXPECT_EQ(missing.systemError, ENOENT);
    // A skin entry without a file name names the folder itself.
    LoadedPicture folder = loadPictureFile(dir);
    EXPECT_EQ(folder.error, PictureError::CannotOpen);
    EXPECT_EQ(folder.systemError, EISDIR);
    std::filesystem::remove_all(dir);
}

// Little-endian writers for hand-made headers.
void put16(std::vector<std::uint8_t>& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
// Writes a 32-bit value as two 16-bit halves, low half first, giving four little-endian bytes.
void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// Returns a fixture copy with one field overwritten. bytes == 4 writes 32 bits; any other value
// writes only the low 16 bits of value.
std::vector<std::uint8_t> withChange(const char* file, std::size_t at, std::uint32_t value,
                                     int bytes = 4) {
    auto b = readFixture(file);
    if (bytes == 4) {
        put32(b, at, value);
    } else {
        put16(b, at, value);
    }
    return b;
}

// Keeps the first size bytes. Because of std::min, a size past the end leaves the file whole.
std::vector<std::uint8_t> truncated(const char* file, std::size_t size) {
    auto b = readFixture(file);
    b.resize(std::min(size, b.size()));
    return b;
}

// Turns a braced list into a vector so BadCase entries can be written inline.
std::vector<std::uint8_t> bytesOf(std::initializer_list<std::uint8_t> list) {
    return list;
}

// A PNG header chunk claiming a size, with a correct checksum and nothing after it.
std::vector<std::uint8_t> pngClaiming(std::uint32_t w, std::uint32_t h) {
    // After the 8-byte signature and the IHDR length and type, width and height sit big-endian at
    // 16 and 20. For w = 16385 the bytes are 00 00 40 01.
    auto b = readFixture("png_rgb.png");
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = std::uint8_t(w >> (24 - 8 * i));
        b[20 + i] = std::uint8_t(h >> (24 - 8 * i));
    }
    // CRC over type and data of IHDR (bytes 12..28).
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= b[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
        }
    }
    crc ^= 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        b[29 + i] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return b;
}

struct BadCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
    PictureError error;
};

// Each case must give exactly its error and an empty surface. The BMP cases patch known header
// fields: the pixel offset at 10, the header size at 14, width at 18, height at 22, depth at 28
// and compression at 30. 0x80000000 read as a signed height is INT_MIN, whose magnitude does not
// fit in a signed 32-bit int.
TEST(LoadPicture, RefusesBrokenAndOversizedInput) {
    const BadCase cases[] = {
        {"empty", {}, PictureError::UnknownFormat},
        {"text", bytesOf({'h', 'e', 'l', 'l', 'o'}), PictureError::UnknownFormat},
        {"bmp file header only", truncated("bmp24.bmp", 14), PictureError::Malformed},
        {"bmp pixels cut", truncated("bmp24.bmp", 70), PictureError::Malformed},
        {"bmp header size 7", withChange("bmp24.bmp", 14, 7), PictureError::Malformed},
        {"bmp depth 7", withChange("bmp24.bmp", 28, 7, 2), PictureError::Malformed},
        {"bmp width 0", withChange("bmp24.bmp", 18, 0), PictureError::Malformed},
        {"bmp rle8 at depth 24", withChange("bmp24.bmp", 30, 1), PictureError::Malformed},
        {"bmp jpeg inside", withChange("bmp24.bmp", 30, 4), PictureError::Malformed},
        {"bmp width 16385", withChange("bmp24.bmp", 18, 16385), PictureError::TooLarge},
        {"bmp height -2^31", withChange("bmp24.bmp", 22, 0x80000000u), PictureError::TooLarge},
        {"bmp pixel offset past end", withChange("bmp24.bmp", 10, 100000), PictureError::Malformed},
        {"png too wide", pngClaiming(16385, 1), PictureError::TooLarge},
        {"png too many pixels", pngClaiming(16384, 16385), PictureError::TooLarge},
        {"png cut after header", truncated("png_rgb.png", 33), PictureError::Malformed},
        {"jpeg cut", truncated("jpeg_rgb.jpg", 40), PictureError::Malformed},
        {"gif cut", truncated("gif.gif", 20), PictureError::Malformed},
        {"gif frame cut", truncated("gif.gif", 80), PictureError::Malformed},
        {"ico entry outside file", withChange("ico_alpha.ico", 18, 5000), PictureError::Malformed},
        {"ico zero-size entry", withChange("ico_alpha.ico", 14, 0), PictureError::Malformed},
    };
    // EXPECT rather than ASSERT lets every case run. The message names the error actually returned
    // and its detail.
    for (const BadCase& c : cases) {
        LoadedPicture p = loadPicture(c.bytes);
        EXPECT_EQ(p.error, c.error)
            << c.name << ": " << pictureErrorName(p.error) << " (" << p.detail << ")";
        EXPECT_TRUE(p.surface.empty()) << c.name;
    }
}

// The tests treat the two values as the largest side and the largest pixel count. The 4 x 3
// fixtures fail a side of 3 and fail 11 pixels against their 12. {4, 12} loads, so both limits are
// inclusive.
TEST(LoadPicture, LimitsAreChecked) {
    PictureLimits small{3, 100};
    EXPECT_EQ(loadPicture(readFixture("png_rgb.png"), small).error, PictureError::TooLarge);
    EXPECT_EQ(loadPicture(readFixture("bmp8.bmp"), small).error, PictureError::TooLarge);
    EXPECT_EQ(loadPicture(readFixture("gif.gif"), small).error, PictureError::TooLarge);
    EXPECT_EQ(loadPicture(readFixture("jpeg_rgb.jpg"), small).error, PictureError::TooLarge);
    PictureLimits fewPixels{16, 11};
    EXPECT_EQ(loadPicture(readFixture("bmp24.bmp"), fewPixels).error, PictureError::TooLarge);
    EXPECT_TRUE(loadPicture(readFixture("bmp24.bmp"), PictureLimits{4, 12}).ok());
}

TEST(LoadPicture, PaletteIndexPastPaletteReadsBlack) {
    // bmp8 has ten colours; point a pixel at entry 200.
    auto b = readFixture("bmp8.bmp");
    // Reads only the low 16 bits of the pixel-data offset, so the offset must be below 65536. The
    // file is bottom-up, so its first stored byte is the bottom-left pixel.
    std::size_t pixels = b[10] | (b[11] << 8);
    b[pixels] = 200; // bottom row, first pixel = picture (0, 2)
    LoadedPicture p = loadPicture(b);
    ASSERT_TRUE(p.ok()) << p.detail;
    // An index past the palette must give opaque black. The pixel next to it keeps its pattern
    // colour.
    EXPECT_EQ(p.surface.pixel(0, 2), makePixel(255, 0, 0, 0));
    EXPECT_EQ(p.surface.colorAt(1, 2), sysColor(0, 0, 128));
}

// A bottom-up palette bitmap of the given depth whose pixel (x, y) has index indexOf(x, y),
// with `colours` palette entries of grey level 10 * index.
std::vector<std::uint8_t> paletteBitmap(int bits, int width, int height, int colours,
                                        const std::function<unsigned(int, int)>& indexOf) {
    // Row bytes are rounded up to a 32-bit boundary. For example, depth 1 at width 9 gives (9 +
    // 31) / 32 * 4 = 4 bytes, and depth 4 at width 9 gives (36 + 31) / 32 * 4 = 8.
    const int stride = ((width * bits + 31) / 32) * 4;
    // The pixel data starts after the 14-byte file header, the 40-byte info header and 4 bytes per
    // palette entry.
    const int offset = 14 + 40 + 4 * colours;
    // The buffer is zero-filled so padding and unused bits read 0, and indexes can be ORed into
    // place. Compression at 30 stays 0 and the height is positive, so the bitmap is uncompressed
    // and bottom-up.
    std::vector<std::uint8_t> b(std::size_t(offset + stride * height), 0);
    const auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + i] = std::uint8_t(v >> (8 * i));
        }
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    // Sets 1 plane at offset 26, the depth at 28 and the number of used colours at 46.
    b[26] = 1;
    b[28] = std::uint8_t(bits);
    put32(46, std::uint32_t(colours));
    for (int i = 0; i < colours; ++i) {
        // Each entry is blue, green, red, then a reserved byte. The first three get the same level
        // and the reserved byte stays 0. With 9 colours the brightest level is 80.
        const auto level = std::uint8_t(10 * i);
        b[std::size_t(54 + 4 * i)] = b[std::size_t(55 + 4 * i)] = b[std::size_t(56 + 4 * i)] =
            level;
    }
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, picture row y is stored as file row height - 1 - y.
        const std::size_t row = std::size_t(offset + (height - 1 - y) * stride);
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel takes the high bits of its byte. At depth 4, x = 3 goes to byte 1
            // with shift 8 - 4 - 12 % 8 = 0, the low nibble. At depth 1, x = 2 gets shift 5.
            const unsigned shift = unsigned(8 - bits - (x * bits) % 8);
            b[row + std::size_t(x * bits / 8)] |= std::uint8_t(indexOf(x, y) << shift);
        }
    }
    return b;
}

// Every pixel of rows of any width, the last byte of a row partly used or not, at each palette
// depth; indexes past the palette read black.
TEST(LoadPicture, PaletteRowsOfEveryWidth) {
    // Depth 1 uses 2 colours, so every index is valid. Depths 4 and 8 use 9 colours, so indexes 9
    // and up fall past the palette. At depth 8 the index reaches 32 * 7 + 2 * 3 = 230.
    for (const int bits : {1, 4, 8}) {
        const unsigned mask = (1u << bits) - 1;
        const int colours = bits == 1 ? 2 : 9;
        const auto indexOf = [mask](int x, int y) { return unsigned(x * 7 + y * 3) & mask; };
        // The widths sit on both sides of byte and 32-bit boundaries, so partly used last bytes
        // and padding are both covered.
        for (const int width : {1, 3, 7, 8, 9, 13, 16, 17, 33}) {
            SCOPED_TRACE("depth " + std::to_string(bits) + " width " + std::to_string(width));
            const LoadedPicture p = loadPicture(paletteBitmap(bits, width, 3, colours, indexOf));
            ASSERT_TRUE(p.ok()) << p.detail;
            ASSERT_EQ(p.surface.size(), (Size{width, 3}));
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < width; ++x) {
                    const unsigned index = indexOf(x, y);
                    // For example, at depth 4, (1, 0) has index 7 and expects level 70, while (2,
                    // 0) has index 14, which is not below 9, so it expects black.
                    const auto level = std::uint8_t(index < unsigned(colours) ? 10 * index : 0);
                    ASSERT_EQ(p.surface.pixel(x, y), makePixel(255, level, level, level))
                        << x << "," << y;
                }
            }
        }
    }
}

// A page sizes itself from the header before it decodes its picture: the header's size must be
// the decoded one, for every format, and nothing for what does not decode.
TEST(LoadPicture, SizeFromTheHeaderIsTheDecodedSize) {
    for (const char* file :
         {"png_rgb.png", "png_palette.png", "jpeg_rgb.jpg", "jpeg_progressive.jpg", "jpeg_cmyk.jpg",
          "bmp24.bmp", "bmp8_topdown.bmp", "gif.gif", "ico_mixed.ico"}) {
        const auto bytes = readFixture(file);
        LoadedPicture decoded = loadPicture(bytes);
        ASSERT_TRUE(decoded.ok()) << file;
        const auto size = pictureSize(bytes);
        ASSERT_TRUE(size.has_value()) << file;
        EXPECT_EQ(*size, decoded.surface.size()) << file;
        // Reading the size from the file must give the same optional as reading it from the bytes.
        EXPECT_EQ(pictureFileSize(kFixtures + file), size) << file;
    }
    // No size may be reported for a header cut short, for bytes that are no picture, for a missing
    // file or for a folder path.
    auto truncated = readFixture("jpeg_rgb.jpg");
    truncated.resize(40);
    EXPECT_EQ(pictureSize(truncated), std::nullopt);
    EXPECT_EQ(pictureSize(std::vector<std::uint8_t>{'n', 'o'}), std::nullopt);
    EXPECT_EQ(pictureFileSize(kFixtures + "missing.png"), std::nullopt);
    EXPECT_EQ(pictureFileSize(kFixtures), std::nullopt);
}

} // namespace
} // namespace lumetta::gfx
