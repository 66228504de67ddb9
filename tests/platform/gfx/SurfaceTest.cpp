/*
 * Tests for the pixel surface: conversion between system colours and stored premultiplied pixels,
 * bounds-checked access and cropping, copy-on-write sharing, weak handles with the seal flag, and
 * PNG round trips. Each test builds its own Surface values, so no state is shared between tests.
 * Sharing is exercised by making a second holder with share() or Weak::lock() and then writing
 * through one of the two holders.
 */
#include "platform/gfx/Surface.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Picture.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumetta::gfx {
namespace {

// Each case gives a system colour, an alpha and the stored pixel expected. The stored form keeps
// alpha in the top byte and the system colour's low byte in the third, so 0x00123456 becomes
// 0xFF563412. At alpha 128 every channel of white scales to 0x80, and alpha 0 gives an all-zero
// pixel.
TEST(Color, SystemColoursConvertAtTheEdge) {
    struct Case {
        SysColor color;
        std::uint8_t alpha;
        Pixel stored;
    };
    const Case cases[] = {
        {0x000000FF, 255, 0xFFFF0000}, // red is the low byte of a system colour
        {0x0000FF00, 255, 0xFF00FF00}, {0x00FF0000, 255, 0xFF0000FF},
        {0x00123456, 255, 0xFF563412}, {0x00FFFFFF, 128, 0x80808080}, // premultiplied
        {0x000000FF, 0, 0x00000000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelFromSysColor(c.color, c.alpha), c.stored) << std::hex << c.color;
        // The reverse check runs only for the opaque cases; a translucent round trip is checked
        // separately below.
        if (c.alpha == 255) {
            EXPECT_EQ(sysColorFromPixel(c.stored), c.color) << std::hex << c.color;
        }
    }
    // Even at alpha 64 the round trip must give back the original colour exactly, so converting a
    // pixel back has to undo the premultiplication.
    EXPECT_EQ(sysColorFromPixel(pixelFromSysColor(0x00204080, 64)), 0x00204080u);
}

// A side of zero, a negative side or a side above kMaxSurfaceSide gives an empty surface instead
// of a failure.
TEST(Surface, SizesAccessAndCrop) {
    EXPECT_TRUE(Surface(0, 5).empty());
    EXPECT_TRUE(Surface(5, -1).empty());
    EXPECT_TRUE(Surface(kMaxSurfaceSide + 1, 1).empty());
    Surface s(3, 2);
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(s.pixel(1, 1), 0u); // starts transparent
    s.setPixel(2, 1, 0xFF112233);
    s.setPixel(3, 1, 0xFFFFFFFF); // outside: ignored
    s.setPixel(-1, 0, 0xFFFFFFFF);
    EXPECT_EQ(s.pixel(2, 1), 0xFF112233u);
    EXPECT_EQ(s.pixel(3, 1), 0u);
    // colorAt returns the system colour form, so the stored 0xFF112233 reads back as 0x00332211
    // with the alpha dropped.
    EXPECT_EQ(s.colorAt(2, 1), 0x00332211u);

    // The crop keeps the requested 3 by 3 size although only columns 1 and 2 of rows 0 and 1 lie
    // inside the 3 by 2 source. Part (1, 1) is source (2, 1); part (2, 1) and part (0, 2) map
    // outside the source and come out transparent.
    Surface part = s.crop(Rect{1, 0, 4, 3}); // partly outside
    ASSERT_EQ(part.size(), (Size{3, 3}));
    EXPECT_EQ(part.pixel(1, 1), 0xFF112233u);
    EXPECT_EQ(part.pixel(2, 1), 0u);
    EXPECT_EQ(part.pixel(0, 2), 0u);
    // A rectangle of zero width, or any crop of an empty surface, yields an empty surface.
    EXPECT_TRUE(s.crop(Rect{2, 2, 2, 5}).empty());
    EXPECT_TRUE(Surface().crop(Rect{0, 0, 2, 2}).empty());

    // clone gives independent pixels at once, unlike share below, so writing the copy leaves the
    // source's (0, 0) transparent.
    Surface copy = s.clone();
    copy.setPixel(0, 0, 0xFF000000);
    EXPECT_EQ(s.pixel(0, 0), 0u);
}

// Every way of writing pixels gives a shared surface its own copy first, whichever holder
// writes.
TEST(Surface, SharedPixelsAreCopiedOnTheFirstWrite) {
    // Every writer changes pixel (1, 1); only fill also overwrites (0, 0).
    struct Writer {
        const char* name;
        std::function<void(Surface&)> write;
    };
    const Writer writers[] = {
        {"setPixel", [](Surface& s) { s.setPixel(1, 1, 0xFF0000FF); }},
        {"row", [](Surface& s) { s.row(1)[1] = 0xFF0000FF; }},
        {"fill", [](Surface& s) { s.fill(0xFF0000FF); }},
        {"painter",
         [](Surface& s) {
             Painter(s).fill({1, 1, 2, 2}, 0x00FF0000);
         }},
    };
    // Each writer runs once through the original and once through the share, on a tiny buffer and
    // on a larger one.
    for (const Size size : {Size{3, 3}, Size{600, 400}}) { // small and large pictures
        for (const Writer& w : writers) {
            for (const bool throughShare : {false, true}) {
                SCOPED_TRACE(std::string(w.name) + (throughShare ? " through the share" : "") +
                             " " + std::to_string(size.width));
                Surface original(size.width, size.height);
                ASSERT_FALSE(original.empty());
                original.setPixel(0, 0, 0xFF00FF00);
                Surface share = original.share();
                // Right after share() both holders point at the same native pixels, and the
                // original reports itself as shared.
                EXPECT_EQ(share.native(), original.native()) << "one copy of the pixels";
                EXPECT_TRUE(original.shared());
                Surface& writer = throughShare ? share : original;
                Surface& reader = throughShare ? original : share;
                w.write(writer);
                EXPECT_NE(writer.pixel(1, 1), 0u);
                EXPECT_EQ(reader.pixel(1, 1), 0u) << "the other holder saw the write";
                // Writers other than fill must leave (0, 0) as it was before the share, which
                // proves the private copy carried the old contents over.
                EXPECT_EQ(writer.pixel(0, 0),
                          w.name == std::string("fill") ? 0xFF0000FFu : 0xFF00FF00u);
                EXPECT_EQ(reader.pixel(0, 0), 0xFF00FF00u);
                // Once the writer has taken its own copy, the reader is the sole holder of the old
                // pixels and no longer reports sharing.
                EXPECT_FALSE(reader.shared());
            }
        }
    }
}

// A weak handle tracks the pixels without keeping them alive: lock() gives a new holder while any
// holder lives, and an empty surface afterwards. The seal stays with the pixels that were sealed.
// A copy made on write starts unsealed, and an in-place write by the sole holder drops the seal.
TEST(Surface, WeakHandleAndSealFollowTheHolders) {
    Surface::Weak weak;
    {
        Surface s(2, 2);
        s.seal();
        weak = s.weak();
        Surface again = weak.lock();
        EXPECT_EQ(again.native(), s.native());
        EXPECT_TRUE(again.sealed());
        again.setPixel(0, 0, 0xFFFFFFFF); // shared: this holder gets a copy, the original stays
        EXPECT_TRUE(s.sealed());
        EXPECT_FALSE(again.sealed());
        s.setPixel(0, 0, 0xFFFFFFFF); // the only holder writes in place and the seal goes
        EXPECT_FALSE(s.sealed());
        EXPECT_FALSE(weak.lock().sealed());
    }
    EXPECT_TRUE(weak.lock().empty()) << "the pixels outlived their last holder";
}

// A surface with opaque, half-transparent and white pixels is encoded and loaded back, and every
// stored pixel, premultiplied alpha included, must match exactly. An empty surface encodes to no
// bytes, and saving into a folder that does not exist reports failure.
TEST(Surface, PngRoundTripKeepsPixelsAndAlpha) {
    Surface s(4, 2);
    s.setPixel(0, 0, pixelFromSysColor(0x0000FF));
    s.setPixel(1, 0, pixelFromSysColor(0x00FF00, 128));
    s.setPixel(2, 1, pixelFromSysColor(0xFFFFFF, 255));
    std::vector<std::uint8_t> png = s.encodePng();
    LoadedPicture back = loadPicture(png);
    ASSERT_TRUE(back.ok()) << back.detail;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(back.surface.pixel(x, y), s.pixel(x, y)) << x << "," << y;
        }
    }
    EXPECT_TRUE(Surface().encodePng().empty());
    EXPECT_FALSE(s.savePng("/nonexistent-folder/x.png"));
}

} // namespace
} // namespace lumetta::gfx
