// What the configurator cannot start without: the three skin documents whole, and the main
// window's own pictures readable in the size folder.
#include "shell/startup/SkinCheck.h"

#include "platform/gfx/Surface.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace lumetta {
namespace {

namespace fs = std::filesystem;

// Ends in a slash so it joins straight into paths such as "Skins/1366x768/Main.jpg".
constexpr const char* SIZE = "1366x768/";

// Parent folders are made first, so a case can write anywhere. The stream is a temporary that
// closes at the end of the statement, so the file is complete before anything reads it.
void write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names three pictures for MAIN. The "no background named" case swaps this for an empty MAIN.
const std::string SKINS = "<root><MAIN><NORMAL>Main.jpg</NORMAL><OVER>Main_Over.jpg</OVER>"
                          "<MASK>Mask.bmp</MASK></MAIN></root>";

// A whole skin: the pictures are PNG files under the names the skin gives them (pictures are
// told by their content).
void makeSkin(const fs::path& program) {
    write(program / "Skins.xml", SKINS);
    write(program / "Strings.xml", "<root><MAIN><STR_TITLE>Lumetta</STR_TITLE></MAIN></root>");
    write(program / "Skins" / SIZE / "Buttons.xml",
          "<root><MAIN><BUTTON_CLOSE>,1,2,3,4,,FALSE</BUTTON_CLOSE></MAIN></root>");
    gfx::Surface picture(8, 6);
    for (const char* name : {"Main.jpg", "Main_Over.jpg", "Mask.bmp"}) {
        // If a save fails, the ASSERT ends only makeSkin. The test then carries on and reports
        // whatever damage it finds.
        ASSERT_TRUE(picture.savePng(program / "Skins" / SIZE / name));
    }
}

TEST(SkinCheck, NamesTheFirstFileTheMainWindowCannotDoWithout) {
    const std::string sizeFolder = std::string("Skins/") + SIZE;
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> damage;
        std::string file; // empty: the skin is whole
        std::string reason;
    };
    // Each case starts from a whole skin and damages one thing. `file` is the path that
    // findSkinDamage must name, relative to the program folder, and `reason` must appear within
    // its reason. For example, "missing Main.jpg" expects Skins/1366x768/Main.jpg with "cannot be
    // read: No such file or directory".
    const Case cases[] = {
        {"whole", [](const fs::path&) {}, "", ""},
        {"missing Main.jpg", [&](const fs::path& p) { fs::remove(p / sizeFolder / "Main.jpg"); },
         sizeFolder + "Main.jpg", "cannot be read: No such file or directory"},
        {"random Main_Over.jpg",
         [&](const fs::path& p) { write(p / sizeFolder / "Main_Over.jpg", "\x13\x37 no picture"); },
         sizeFolder + "Main_Over.jpg", "is damaged"},
        {"a folder for the mask",
         [&](const fs::path& p) {
             fs::remove(p / sizeFolder / "Mask.bmp");
             // A folder under the mask's name means the path exists but is not a regular file.
             fs::create_directory(p / sizeFolder / "Mask.bmp");
         },
         sizeFolder + "Mask.bmp", "cannot be read: not a regular file"},
        {"half Skins.xml",
         [](const fs::path& p) { write(p / "Skins.xml", SKINS.substr(0, SKINS.size() / 2)); },
         "Skins.xml", "is damaged"},
        {"random Strings.xml",
         [](const fs::path& p) { write(p / "Strings.xml", std::string("\x01\xF7\x80zq\x02", 6)); },
         "Strings.xml", "is damaged"},
        {"no Buttons.xml", [&](const fs::path& p) { fs::remove(p / sizeFolder / "Buttons.xml"); },
         sizeFolder + "Buttons.xml", "cannot be read: No such file or directory"},
        {"no background named",
         [](const fs::path& p) { write(p / "Skins.xml", "<root><MAIN></MAIN></root>"); },
         "Skins.xml", "names no background picture"},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder, so damage from one case never carries into the next.
        testing::TempFolder program("lumetta-skin-check");
        makeSkin(program.path());
        c.damage(program.path());
        SkinStore store;
        store.Load(program.path(), SIZE);
        const std::optional<SkinDamage> damage = findSkinDamage(store);
        if (c.file.empty()) {
            // gtest builds the streamed message only when the check fails. The dereference
            // therefore runs only if damage was found where none was expected.
            EXPECT_FALSE(damage) << c.name << ": " << damage->file << " " << damage->reason;
            continue;
        }
        ASSERT_TRUE(damage) << c.name;
        // Both paths are normalised, so spellings such as "a/./b" still compare equal.
        EXPECT_EQ(damage->file.lexically_normal(), (program.path() / c.file).lexically_normal())
            << c.name;
        EXPECT_NE(damage->reason.find(c.reason), std::string::npos)
            << c.name << ": " << damage->reason;
        // The user-facing text must contain the same full path.
        const std::string text = skinDamageText(*damage);
        EXPECT_NE(text.find((program.path() / c.file).lexically_normal().string()),
                  std::string::npos)
            << text;
    }
}

} // namespace
} // namespace lumetta
