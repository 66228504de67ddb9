// Loading the three skin documents from a program folder, the log lines, the string document's
// reload, and the size folder choice.
#include "skin/files/SkinStore.h"
#include "skin/files/SizeFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace lumetta {
namespace {

using namespace std::string_literals;

// Each test gets its own program folder under the temp directory. The process id keeps test
// processes that run at once from sharing it. Only the Skins/1366x768 size folder is created, so
// any other size finds no layout document.
class SkinStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("skinstore-test-" + std::to_string(::getpid()));
        // Only the small size folder exists. A load with SizeFolderLarge therefore finds Skins.xml
        // and Strings.xml at the top but no Buttons.xml, which gives the Btn=0 seen later.
        std::filesystem::create_directories(folder_ / "Skins" / "1366x768");
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    void Write(const std::filesystem::path& relative, const std::string& bytes) {
        // The bytes are written in binary mode so that the UTF-16 document keeps its byte order
        // mark and zero bytes exactly. The temporary stream closes, and so flushes, at the end of
        // the statement, before any load reads the file.
        std::ofstream(folder_ / relative, std::ios::binary) << bytes;
    }

    std::filesystem::path folder_;
};

TEST_F(SkinStoreTest, LoadsTheThreeDocuments) {
    // Skins.xml is built as UTF-16 little-endian: the FF FE byte order mark, then each ASCII
    // character followed by a zero byte. Load must detect this and decode it to give "1.2".
    std::string skins = "\xFF\xFE"s;
    // The string comes from an "s" literal, so the loop covers only its characters and adds no
    // trailing NUL character.
    for (char c : "<root><INFO><SW_VERSION>1.2</SW_VERSION></INFO></root>"s) {
        skins += c;
        skins += '\0';
    }
    Write("Skins.xml", skins);
    // The escaped backslashes put a literal backslash-r-backslash-n into the file. The expectation
    // for STR_TITLE gets that same text back, so loading does not turn it into a line break.
    Write("Strings.xml", "<root><MAIN><STR_TITLE>Hello\\r\\nWorld</STR_TITLE></MAIN>"
                         "<FUNC_LIST><OFF>Off</OFF></FUNC_LIST></root>");
    Write("Skins/1366x768/Buttons.xml", "<root><MAIN><BUTTON_OK>B,1,2,3,4,,0</BUTTON_OK>"
                                        "</MAIN></root>");
    SkinStore store;
    store.Load(folder_, SizeFolderSmall);
    EXPECT_EQ(store.SkinValueOf(u"INFO", u"SW_VERSION"), u"1.2");
    EXPECT_EQ(store.StringValue(u"MAIN", u"STR_TITLE"), u"Hello\\r\\nWorld");
    EXPECT_EQ(store.LayoutValue(u"MAIN", u"BUTTON_OK"), u"B,1,2,3,4,,0");
    // Load must also leave the layout document's entry index built, not only return the right
    // values.
    EXPECT_TRUE(store.Layout().Entries().Built()) << "pages look up from the index";
    // Strings.xml has only one FUNC_LIST entry, OFF, so the expected "Off" is read from that
    // section.
    EXPECT_EQ(store.FunctionDisplayName(0x100F), u"Off");
    // The line names the chosen size folder and gives 1 or 0 for each of the three documents, in
    // the order skin, string, layout.
    EXPECT_EQ(store.LoadInfoLine(), u"APP Load Info: Size=1366x768/ Skin=1 Str=1 Btn=1");
    // The exe path line is the folder given to Load followed by a trailing slash.
    EXPECT_EQ(store.ExePathLine(), u"Exe Path: " + std::u16string(folder_.u16string()) + u"/");

    SkinStore other;
    // This uses the same folder with the large size. The shared documents still load, but
    // Skins/2500x1563 does not exist, so the layout count is 0 and layout lookups give an empty
    // string.
    other.Load(folder_, SizeFolderLarge);
    EXPECT_EQ(other.LoadInfoLine(), u"APP Load Info: Size=2500x1563/ Skin=1 Str=1 Btn=0");
    EXPECT_EQ(other.LayoutValue(u"MAIN", u"BUTTON_OK"), u"");
}

TEST_F(SkinStoreTest, StringDocumentReloadsWhileEmpty) {
    SkinStore store;
    store.Load(folder_, SizeFolderSmall);
    // Nothing has been written yet, so all three counts are 0.
    EXPECT_EQ(store.LoadInfoLine(), u"APP Load Info: Size=1366x768/ Skin=0 Str=0 Btn=0");
    // EnsureStrings with no argument retries the folder remembered from Load. It returns false
    // while Strings.xml is missing.
    EXPECT_FALSE(store.EnsureStrings());

    Write("Strings.xml", "<root><GLOBAL><FONT>Heroic</FONT></GLOBAL></root>");
    // Once the file exists, the same call loads it and returns true.
    EXPECT_TRUE(store.EnsureStrings());
    EXPECT_EQ(store.StringValue(u"GLOBAL", u"FONT"), u"Heroic");

    Write("Strings.xml", "<root><GLOBAL><FONT>Changed</FONT></GLOBAL></root>");
    // The string document already has text, so this call returns true without reading the file
    // again. The old value stays although the file changed.
    EXPECT_TRUE(store.EnsureStrings());
    EXPECT_EQ(store.StringValue(u"GLOBAL", u"FONT"), u"Heroic") << "loaded once it has text";
}

TEST_F(SkinStoreTest, LowerCaseStringFileIsFoundToo) {
    Write("strings.xml", "<root><GLOBAL><FONT_SIZE>12</FONT_SIZE></GLOBAL></root>");
    SkinStore store;
    // The overload that takes a folder works without any Load. It still finds the document when
    // the file is named in lower case.
    EXPECT_TRUE(store.EnsureStrings(folder_));
    EXPECT_EQ(store.StringValue(u"GLOBAL", u"FONT_SIZE"), u"12");
}

// The folder is chosen by comparing both screen dimensions with each folder's size, and a forced
// value replaces the screen test entirely.
TEST(SizeFolder, ChoosesByScreenOrForcedValue) {
    struct Case {
        int width, height;
        std::optional<int> forced;
        std::string_view folder;
    };
    // 2500x1563 is large, but 2500x1562 falls to 1800x1125, so both dimensions must reach the
    // folder's size. 2560x1440 and 1920x1080 fail on height alone. Forced 0, 1 and 2 pick large,
    // middle and small even on a 3840x2160 screen, and -1 gives the small folder.
    const std::vector<Case> cases = {
        {3840, 2160, std::nullopt, "2500x1563/"},
        {2500, 1563, std::nullopt, "2500x1563/"},
        {2560, 1440, std::nullopt, "1800x1125/"},
        {2500, 1562, std::nullopt, "1800x1125/"},
        {1800, 1125, std::nullopt, "1800x1125/"},
        {1920, 1080, std::nullopt, "1366x768/"},
        {1366, 768, std::nullopt, "1366x768/"},
        {800, 600, std::nullopt, "1366x768/"},
        {800, 600, 0, "2500x1563/"},
        {3840, 2160, 1, "1800x1125/"},
        {3840, 2160, 2, "1366x768/"},
        {3840, 2160, -1, "1366x768/"},
    };
    for (const Case& c : cases) {
        // The trace shows only the screen size. Forced cases repeat screen sizes, so the failing
        // folder value tells them apart.
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(ChooseSizeFolder(c.width, c.height, c.forced), c.folder);
    }
}

} // namespace
} // namespace lumetta
