#include "platform/gfx/PictureCache.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace lumetta::gfx {
namespace {

class PictureCacheTest : public ::testing::Test {
protected:
    // A picture of `size` whose pixel (0, 0) is `corner`, written as PNG to `name`.
    std::filesystem::path write(const std::string& name, Size size, Pixel corner) {
        Surface s(size.width, size.height);
        s.fill(0xFF808080);
        s.setPixel(0, 0, corner);
        const std::filesystem::path path = folder / name;
        EXPECT_TRUE(s.savePng(path));
        return path;
    }

    testing::TempFolder folder{"lumetta-picture-cache"};
    PictureCache cache;
};

TEST_F(PictureCacheTest, AFileIsDecodedOnceAndItsPixelsShared) {
    const auto path = write("thumb.png", {8, 6}, 0xFFFF0000);
    LoadedPicture first = cache.load(path);
    LoadedPicture second = cache.load(folder.path() / "." / "thumb.png");
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(cache.decodes(path), 1u);
    EXPECT_EQ(cache.stats().shares, 1u);
    EXPECT_EQ(first.surface.native(), second.surface.native()) << "two copies of one picture";

    // A holder that writes gets its own copy: neither the other holder nor a later load sees it.
    first.surface.setPixel(0, 0, 0xFF0000FF);
    EXPECT_EQ(second.surface.pixel(0, 0), 0xFFFF0000u);
    LoadedPicture third = cache.load(path);
    EXPECT_EQ(third.surface.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(cache.decodes(path), 1u);
}

// The only holder of a large picture writes into it in place (a page drawing its captions onto
// its background): the cache must not hand those pixels out as the file's any more.
TEST_F(PictureCacheTest, APictureWrittenInPlaceIsNotHandedOutAgain) {
    const auto path = write("page.png", {400, 300}, 0xFFFF0000);
    LoadedPicture held = cache.load(path);
    held.surface.setPixel(0, 0, 0xFF0000FF);
    LoadedPicture again = cache.load(path);
    EXPECT_EQ(again.surface.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(held.surface.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(cache.decodes(path), 2u);
}

TEST_F(PictureCacheTest, LargePicturesGoWithTheirLastHolderSmallOnesStay) {
    const auto large = write("large.png", {400, 300}, 0xFFFF0000);
    const auto small = write("small.png", {16, 16}, 0xFFFF0000);
    cache.load(large);
    cache.load(small);
    EXPECT_TRUE(cache.load(small).surface.shared()) << "the cache let the small one go";
    cache.load(large);
    EXPECT_EQ(cache.decodes(small), 1u);
    EXPECT_EQ(cache.decodes(large), 2u) << "a dropped large picture stayed in memory";
}

TEST_F(PictureCacheTest, AChangedFileIsReadAgain) {
    const auto path = write("changes.png", {8, 6}, 0xFFFF0000);
    LoadedPicture before = cache.load(path);
    write("changes.png", {9, 6}, 0xFF00FF00);
    LoadedPicture after = cache.load(path);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.surface.size(), (Size{9, 6}));
    EXPECT_EQ(after.surface.pixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(before.surface.pixel(0, 0), 0xFFFF0000u) << "an earlier holder keeps its picture";
    EXPECT_EQ(cache.decodes(path), 2u);
}

TEST_F(PictureCacheTest, FailuresAreReportedEveryTime) {
    const auto missing = folder / "missing.png";
    for (int i = 0; i < 2; ++i) {
        LoadedPicture loaded = cache.load(missing);
        EXPECT_EQ(loaded.error, PictureError::CannotOpen);
        EXPECT_EQ(loaded.systemError, ENOENT);
        EXPECT_TRUE(loaded.surface.empty());
    }
    EXPECT_EQ(cache.load(folder.path()).error, PictureError::CannotOpen);
    const auto broken = folder / "broken.png";
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("not a picture", f);
    std::fclose(f);
    EXPECT_EQ(cache.load(broken).error, PictureError::UnknownFormat);
    EXPECT_EQ(cache.load(broken).error, PictureError::UnknownFormat);
    // Once the file is a picture, it loads.
    write("broken.png", {4, 4}, 0xFFFF0000);
    EXPECT_TRUE(cache.load(broken).ok());
}

} // namespace
} // namespace lumetta::gfx
