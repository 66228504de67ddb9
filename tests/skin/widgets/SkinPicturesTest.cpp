// A control's picture that is missing or does not decode leaves its look empty and is named once
// on standard error.
#include "skin/widgets/SkinPictures.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace lumetta {
namespace {

namespace fs = std::filesystem;

// The search resumes one character after each match, so overlapping matches each count:
// occurrences("aaa", "aa") is 2.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Each path is loaded twice with standard error captured, so a message printed once per load would
// be caught.
TEST(SkinPictures, AMissingOrUndecodablePictureIsNamedOnceOnStandardError) {
    testing::TempFolder folder("lumetta-skin-pictures");
    // The file exists but holds text, so it fails at decoding rather than at opening.
    std::ofstream(folder / "Bad.png", std::ios::binary) << "not a picture at all";
    ASSERT_TRUE(gfx::Surface(4, 4).savePng(folder / "Good.png"));
    const struct {
        const char* name;
        fs::path path;
        bool loads;
        std::string named; // the words that follow the path, or empty: nothing said
    } cases[] = {
        {"missing", folder / "Gone.jpg", false, "cannot be used: No such file or directory"},
        {"undecodable", folder / "Bad.png", false, "cannot be used: it is not a picture"},
        {"good", folder / "Good.png", true, ""},
        {"none named", folder.path() / "", false, ""},
    };
    for (const auto& c : cases) {
        gfx::Surface picture;
        ::testing::internal::CaptureStderr();
        const int first = LoadPictureFile(c.path, picture);
        const int second = LoadPictureFile(c.path, picture);
        const std::string said = ::testing::internal::GetCapturedStderr();
        // Success means both calls return 0; a failure must also leave the surface empty.
        EXPECT_EQ(first == 0 && second == 0, c.loads) << c.name;
        EXPECT_EQ(picture.empty(), !c.loads) << c.name;
        if (c.named.empty()) {
            EXPECT_EQ(said, "") << c.name;
            continue;
        }
        // The message has the form "<path> <words>" and appears once across both loads.
        EXPECT_EQ(occurrences(said, c.path.string() + " " + c.named), 1u) << c.name << ": " << said;
        // A single newline means the second load added no line of its own.
        EXPECT_EQ(occurrences(said, "\n"), 1u) << c.name << ": " << said;
    }
}

} // namespace
} // namespace lumetta
