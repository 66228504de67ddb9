// Everything the configurator and its widgets look up in the skin, at every size: each
// (document, section, key) must give a value, each fixed file must be there, each rectangle must
// lie inside the picture it is cut from, and the built-in pictures must have their sizes.
// The table has the shape of a recording of lookups, so that the pages can replace it with the
// lookups they really make.
#include "StagedSkin.h"

#include "platform/gfx/Picture.h"
#include "skin/files/FunctionDisplayName.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"
#include "skin/resources/ConfiguratorResources.h"

#include <gtest/gtest.h>

#include <map>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using testing::sizeFolders;
using testing::sizePath;

// This picks which of the three documents a lookup reads. Strings and Skins are shared by all
// sizes, while Layout is each size's Buttons.xml.
enum class Doc { Strings, Skins, Layout };
// Text only needs a value. Rect must parse with a non-negative corner and a positive size. Number
// must parse to more than 0.
enum class Form { Text, Rect, Number };

// A row written without a form checks only that the value is not empty.
struct Lookup {
    Doc doc;
    std::string section;
    std::string key;
    Form form = Form::Text;
};

// Each of these nine pages is listed both as written and with the Multi_ prefix.
const std::vector<std::string>& effectPages() {
    static const std::vector<std::string> pages = {"StaticDlg", "BreathingDlg", "WaveDlg",
                                                   "SnakeDlg",  "RaindropDlg",  "ReactiveDlg",
                                                   "RippleDlg", "AuroraDlg",    "ColorCyclingDlg"};
    return pages;
}

// The controls each effect page creates, by page.
std::vector<std::string> effectPageKeys(const std::string& page) {
    // These three control groups are shared. Each page returns some of them in this order.
    const std::vector<std::string> colour = {"STR_COLOR", "BUTTON_CUSTOM_COLOR", "BUTTON_COLOR"};
    const std::vector<std::string> random = {"BUTTON_COLOR_RANDOM", "STR_SPEED", "SLIDER_SPEED"};
    const std::vector<std::string> background = {"STR_BACKGROUND_COLOR", "BUTTON_COLOR_BACKGROUND",
                                                 "BUTTON_COLOR_BACKGROUND_SET"};
    std::vector<std::string> keys;
    auto add = [&](const std::vector<std::string>& more) {
        keys.insert(keys.end(), more.begin(), more.end());
    };
    // ColorCyclingDlg returns its own four keys and none of the groups.
    if (page == "ColorCyclingDlg") {
        return {"STR_SPEED", "SLIDER_SPEED", "STR_PERCENT", "SLIDER_PERCENT"};
    }
    // Traced: StaticDlg stops after colour. BreathingDlg adds random. WaveDlg adds random and four
    // directions. Snake, Ripple and Aurora add random, background and two directions. RaindropDlg
    // adds random, background and percent. ReactiveDlg adds random and background.
    add(colour);
    if (page == "StaticDlg") {
        return keys;
    }
    add(random);
    if (page != "BreathingDlg" && page != "WaveDlg") {
        add(background);
    }
    if (page == "WaveDlg") {
        add({"STR_DIRECTION", "BUTTON_DIRECTION_1", "BUTTON_DIRECTION_2", "BUTTON_DIRECTION_3",
             "BUTTON_DIRECTION_4"});
    }
    if (page == "SnakeDlg" || page == "RippleDlg" || page == "AuroraDlg") {
        add({"BUTTON_DIRECTION_1", "BUTTON_DIRECTION_2"});
    }
    if (page == "RaindropDlg") {
        add({"STR_PERCENT", "SLIDER_PERCENT"});
    }
    return keys;
}

std::vector<Lookup> inventory() {
    using enum Doc;
    using enum Form;
    // Rows without a form are Text.
    std::vector<Lookup> rows = {
        {Strings, "GLOBAL", "FONT"},
        {Strings, "GLOBAL", "FONT_SIZE"},
        {Skins, "INFO", "SW_VERSION"},
        // main window
        {Skins, "MAIN", "NORMAL"},
        {Skins, "MAIN", "OVER"},
        {Skins, "MAIN", "DOWN"},
        {Skins, "MAIN", "DISABLE"},
        {Skins, "MAIN", "MASK"},
        {Layout, "MAIN", "BUTTON_MIN", Rect},
        {Layout, "MAIN", "BUTTON_CLOSE", Rect},
        {Layout, "MAIN", "BUTTON_LED", Rect},
        {Layout, "MAIN", "BUTTON_PROFILE", Rect},
        {Layout, "MAIN", "BUTTON_ABOUT", Rect},
        {Layout, "MAIN", "SUB_DLG", Number},
        {Layout, "MAIN", "SCROLL_BAR_ID", Number},
        {Strings, "MAIN", "BUTTON_LED"},
        {Strings, "MAIN", "BUTTON_PROFILE"},
        {Strings, "MAIN", "BUTTON_ABOUT"},
        {Strings, "MAIN", "STR_PROFILE"},
        {Skins, "BUTTON_LED_ICON", "ICON_NORMAL"},
        {Skins, "BUTTON_LED_ICON", "ICON_DOWN"},
        {Skins, "BUTTON_PROFILE_ICON", "ICON_NORMAL"},
        {Skins, "BUTTON_PROFILE_ICON", "ICON_DOWN"},
        {Skins, "BUTTON_ABOUT_ICON", "ICON_NORMAL"},
        {Skins, "BUTTON_ABOUT_ICON", "ICON_DOWN"},
        // LED page
        {Skins, "LED", "NORMAL"},
        {Skins, "LED", "OVER"},
        {Skins, "LED", "DOWN"},
        {Layout, "LED", "RECT_KEYBOARD", Rect},
        {Layout, "LED", "EDIT_R", Rect},
        {Layout, "LED", "EDIT_G", Rect},
        {Layout, "LED", "EDIT_B", Rect},
        {Layout, "LED", "EDIT_RGB", Rect},
        {Layout, "LED", "SLIDER_R", Rect},
        {Layout, "LED", "SLIDER_G", Rect},
        {Layout, "LED", "SLIDER_B", Rect},
        {Layout, "LED", "BUTTON_SEL_BRIGHTNESS", Rect},
        {Layout, "LED", "BUTTON_COLOR", Rect},
        {Layout, "LED", "SLIDER_RGB", Rect},
        {Layout, "LED", "BMP_SEL_LED_MODE", Rect},
        {Layout, "LED", "BMP_SEL_LED_ZONE", Rect},
        {Layout, "LED", "LIST_NAME", Rect},
        {Layout, "LED", "LIST_SUB_MODE_CHECK", Rect},
        {Layout, "LED", "LIST_FUNC", Rect},
        {Layout, "LED", "BUTTON_MODE_UP", Rect},
        {Layout, "LED", "BUTTON_MODE_DOWN", Rect},
        {Layout, "LED", "BUTTON_MODE_ADD", Rect},
        {Layout, "LED", "BUTTON_MODE_DEL", Rect},
        {Layout, "LED", "BUTTON_CM_1", Rect},
        {Layout, "LED", "BUTTON_CM_2", Rect},
        {Layout, "LED", "BUTTON_SEL_PROFILE", Rect},
        {Layout, "LED", "BUTTON_SAVE", Rect},
        {Layout, "LED", "SUB_DLG", Rect},
        {Layout, "LED", "SLIDER_HEIGHT", Number},
        {Layout, "LED", "STR_SELECT_PROFILE", Rect},
        {Layout, "LED", "STR_LED_MODE", Rect},
        {Layout, "LED", "STR_LED_ZONE", Rect},
        {Strings, "LED", "STR_SELECT_PROFILE"},
        {Strings, "LED", "STR_LED_MODE"},
        {Strings, "LED", "STR_LED_ZONE"},
        {Strings, "LED", "BUTTON_CM_1"},
        {Strings, "LED", "BUTTON_CM_2"},
        {Strings, "LED", "BUTTON_SAVE"},
        // multi-layer, customization, new effect
        {Skins, "MultiLayerDlg", "NORMAL"},
        {Layout, "MultiLayerDlg", "LIST_NAME", Rect},
        {Layout, "MultiLayerDlg", "LIST_SUB_MODE_CHECK", Rect},
        {Layout, "MultiLayerDlg", "BUTTON_MODE_ADD", Rect},
        {Layout, "MultiLayerDlg", "BUTTON_MODE_DEL", Rect},
        {Layout, "MultiLayerDlg", "SUB_DLG", Rect},
        {Layout, "MultiLayerDlg", "STR_MULTI_MODE", Rect},
        {Strings, "MultiLayerDlg", "STR_MULTI_MODE"},
        {Skins, "LED_CUSTOMIZATION", "NORMAL"},
        {Layout, "LED_CUSTOMIZATION", "BUTTON_WASD", Rect},
        {Layout, "LED_CUSTOMIZATION", "BUTTON_ARROW_KEY", Rect},
        {Layout, "LED_CUSTOMIZATION", "BUTTON_COLOR_PALETTE", Rect},
        {Layout, "LED_CUSTOMIZATION", "BUTTON_CUSTOM_COLOR", Rect},
        {Layout, "LED_CUSTOMIZATION", "STR_DEFAULT_SET", Rect},
        {Strings, "LED_CUSTOMIZATION", "STR_DEFAULT_SET"},
        {Skins, "NewEffectDlg", "NORMAL"},
        {Layout, "NewEffectDlg", "LIST_NAME", Rect},
        {Layout, "NewEffectDlg", "LIST_SUB_MODE_CHECK", Rect},
        {Layout, "NewEffectDlg", "BUTTON_NEW", Rect},
        {Layout, "NewEffectDlg", "BUTTON_CANCEL", Rect},
        // profile page
        {Skins, "PROFILE", "NORMAL"},
        {Layout, "PROFILE", "STR_INDEX", Rect},
        {Layout, "PROFILE", "STR_PROFILE_NAME", Rect},
        {Strings, "PROFILE", "STR_INDEX"},
        {Strings, "PROFILE", "STR_PROFILE_NAME"},
        {Layout, "PROFILE", "BUTTON_EXPORT", Rect},
        {Layout, "PROFILE", "BUTTON_IMPORT", Rect},
        {Layout, "PROFILE", "BUTTON_RENAME", Rect},
        {Layout, "PROFILE", "BUTTON_DEFAULT", Rect},
        {Skins, "BUTTON_EXPORT_ICON", "ICON_NORMAL"},
        {Skins, "BUTTON_IMPORT_ICON", "ICON_DOWN"},
        {Skins, "BUTTON_RENAME_ICON", "ICON_NORMAL"},
        {Skins, "BUTTON_DEFAULT_ICON", "ICON_DOWN"},
        // about page
        {Skins, "ABOUT", "NORMAL"},
        {Layout, "ABOUT", "BUTTON_FW_VER", Rect},
        {Layout, "ABOUT", "BUTTON_SW_VER", Rect},
        {Layout, "ABOUT", "BUTTON_MORE_INFO", Rect},
        {Layout, "ABOUT", "STR_FW_VER", Rect},
        {Layout, "ABOUT", "STR_SW_VER", Rect},
        {Layout, "ABOUT", "STR_MORE_INFO", Rect},
        {Strings, "ABOUT", "STR_FW_VER"},
        {Strings, "ABOUT", "STR_SW_VER"},
        {Strings, "ABOUT", "STR_MORE_INFO"},
        {Strings, "ABOUT", "BUTTON_MORE_INFO"},
        // loading, progress, overlay, no keyboard
        {Skins, "LOAD_KEYBOARD", "NORMAL"},
        {Skins, "LOAD_KEYBOARD", "OVER"},
        {Layout, "LOAD_KEYBOARD", "PROGRESS", Rect},
        {Skins, "LOADING", "NORMAL"},
        {Skins, "LOADING", "OVER"},
        {Layout, "LOADING", "PROGRESS", Rect},
        {Skins, "MASK", "NORMAL"},
        {Skins, "MASK", "MASK"},
        {Skins, "NO_KEYBOARD", "NORMAL"},
        {Layout, "NO_KEYBOARD", "STR_TITLE", Rect},
        {Layout, "NO_KEYBOARD", "STR_WARN", Rect},
        // pop-ups
        {Skins, "WarnDlg", "NORMAL"},
        {Skins, "WarnDlg", "MASK"},
        {Skins, "WarnDlg2", "NORMAL"},
        {Skins, "WarnDlg_OK", "NORMAL"},
        {Skins, "InfoDlg", "NORMAL"},
        {Layout, "WarnDlg", "BUTTON_OK", Rect},
        {Layout, "WarnDlg", "BUTTON_CANCEL", Rect},
        {Layout, "WarnDlg", "BUTTON_CLOSE", Rect},
        {Layout, "WarnDlg2", "BUTTON_OK", Rect},
        {Layout, "WarnDlg2", "BUTTON_CANCEL", Rect},
        {Layout, "WarnDlg_OK", "BUTTON_OK", Rect},
        {Layout, "InfoDlg", "BUTTON_OK", Rect},
        {Layout, "InfoDlg", "BUTTON_UPDATE", Rect},
        {Layout, "InfoDlg", "BUTTON_CLOSE", Rect},
        {Layout, "InfoDlg", "STR_VER_SW", Rect},
        {Layout, "InfoDlg", "STR_VER_FW", Rect},
        {Layout, "InfoDlg", "STR_VER_UPDATE", Rect},
        {Strings, "InfoDlg", "STR_VER_SW"},
        {Strings, "InfoDlg", "STR_VER_FW"},
        {Strings, "InfoDlg", "STR_VER_UPDATE"},
    };
    // Each of the six message sections needs STR_TITLE and STR_WARN, both as text in Strings.xml
    // and as a rectangle in Buttons.xml, which adds 24 rows.
    for (const char* message : {"NO_SAVE", "NO_KEYBOARD", "FW_UPDATES", "SET_DEFAULT",
                                "NAME_ERROR_WARN", "UPDATER_NOT_STARTED"}) {
        for (const char* key : {"STR_TITLE", "STR_WARN"}) {
            rows.push_back({Doc::Strings, message, key});
            rows.push_back({Doc::Layout, message, key, Form::Rect});
        }
    }
    for (int i = 1; i <= 6; ++i) {
        rows.push_back({Doc::Layout, "PROFILE", "BUTTON_PROFILE_" + std::to_string(i), Form::Rect});
    }
    // Each page, with and without Multi_, needs NORMAL and DOWN pictures and a rectangle for every
    // key. Keys starting with STR_ also need text.
    for (const std::string& page : effectPages()) {
        for (const std::string& prefix : {std::string(), std::string("Multi_")}) {
            rows.push_back({Doc::Skins, prefix + page, "NORMAL"});
            rows.push_back({Doc::Skins, prefix + page, "DOWN"});
            for (const std::string& key : effectPageKeys(page)) {
                rows.push_back({Doc::Layout, prefix + page, key, Form::Rect});
                if (key.starts_with("STR_")) {
                    rows.push_back({Doc::Strings, prefix + page, key});
                }
            }
        }
    }
    return rows;
}

const char* docName(Doc doc) {
    return doc == Doc::Strings ? "Strings.xml" : doc == Doc::Skins ? "Skins.xml" : "Buttons.xml";
}

// Where the pictures of a layout section lie: its own Skins.xml section and picture folder.
struct PictureOf {
    std::string skinSection;
    fs::path folder;
};

// Message sections use a pop-up's Skins section; NO_KEYBOARD is not in the map, so it keeps its
// own. The four pop-up sections take pictures from the program-wide Skins/PopDlg folder. Multi_
// sections use the size's Multi subfolder, and everything else the size folder.
PictureOf pictureOf(const std::string& section, const testing::SizeFolder& size) {
    static const std::map<std::string, std::string> messages = {
        {"NO_SAVE", "WarnDlg"},
        {"FW_UPDATES", "WarnDlg"},
        {"SET_DEFAULT", "WarnDlg2"},
        {"NAME_ERROR_WARN", "WarnDlg_OK"},
        {"UPDATER_NOT_STARTED", "WarnDlg_OK"}};
    const auto message = messages.find(section);
    const std::string own = message == messages.end() ? section : message->second;
    if (own == "WarnDlg" || own == "WarnDlg2" || own == "WarnDlg_OK" || own == "InfoDlg") {
        return {own, testing::stagedProgram() / "Skins" / "PopDlg"};
    }
    if (own.starts_with("Multi_")) {
        return {own, sizePath(size) / "Multi"};
    }
    return {own, sizePath(size)};
}

class SkinInventory : public ::testing::Test {
protected:
    // Strings.xml and Skins.xml sit at the program level, not in a size folder. An ASSERT failure
    // in SetUp ends the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(testing::loadDocument(strings, testing::stagedProgram() / "Strings.xml"));
        ASSERT_TRUE(testing::loadDocument(skins, testing::stagedProgram() / "Skins.xml"));
    }
    XmlDoc strings;
    XmlDoc skins;
};

TEST_F(SkinInventory, EveryLookupFindsAValueAtEverySize) {
    const std::vector<Lookup> rows = inventory();
    for (const auto& size : sizeFolders()) {
        XmlDoc layout;
        ASSERT_TRUE(testing::loadDocument(layout, sizePath(size) / "Buttons.xml")) << size.name;
        for (const Lookup& row : rows) {
            // The shared documents are reused for every size, and only the layout document is
            // reloaded per size.
            XmlDoc& doc = row.doc == Doc::Strings ? strings
                          : row.doc == Doc::Skins ? skins
                                                  : layout;
            // Values come back as UTF-8. They are converted to UTF-16 before the skin's own
            // parsers read them.
            const std::string value = testing::value(doc, row.section, row.key);
            SCOPED_TRACE(size.name + " " + docName(row.doc) + " " + row.section + "/" + row.key);
            EXPECT_FALSE(value.empty());
            if (row.form == Form::Number) {
                EXPECT_GT(SkinNumber(Utf8ToUtf16(value)), 0);
            }
            if (row.form == Form::Rect) {
                const SkinRect r = ParseSkinRect(Utf8ToUtf16(value));
                EXPECT_GE(r.left, 0);
                EXPECT_GE(r.top, 0);
                EXPECT_GT(r.Width(), 0);
                EXPECT_GT(r.Height(), 0);
            }
            // ICON_ values are file names in the size's Icon folder, and only their existence is
            // checked. Other Skins values, except INFO's version, must decode as pictures in the
            // folder pictureOf gives.
            if (row.doc == Doc::Skins && (row.key.starts_with("ICON_"))) {
                EXPECT_TRUE(fs::is_regular_file(sizePath(size) / "Icon" / value)) << value;
            } else if (row.doc == Doc::Skins && row.section != "INFO") {
                const PictureOf p = pictureOf(row.section, size);
                EXPECT_TRUE(gfx::loadPictureFile(p.folder / value).ok()) << value;
            }
        }
    }
}

// A control cuts its looks from its dialog's pictures at its rectangle, so the rectangle must
// lie inside them.
TEST_F(SkinInventory, EveryRectangleLiesInsideItsPicture) {
    for (const auto& size : sizeFolders()) {
        XmlDoc layout;
        ASSERT_TRUE(testing::loadDocument(layout, sizePath(size) / "Buttons.xml")) << size.name;
        // Picture sizes are cached by path, so each picture is decoded once per size however many
        // rectangles use it.
        std::map<fs::path, std::pair<int, int>> sizes;
        for (const Lookup& row : inventory()) {
            if (row.doc != Doc::Layout || row.form != Form::Rect) {
                continue;
            }
            SCOPED_TRACE(size.name + " " + row.section + "/" + row.key);
            const PictureOf p = pictureOf(row.section, size);
            // Each rectangle is checked against its section's NORMAL picture only.
            const fs::path picture = p.folder / testing::value(skins, p.skinSection, "NORMAL");
            if (!sizes.contains(picture)) {
                gfx::LoadedPicture loaded = gfx::loadPictureFile(picture);
                ASSERT_TRUE(loaded.ok()) << picture;
                sizes[picture] = {loaded.surface.width(), loaded.surface.height()};
            }
            // Only the right and bottom edges are bounded here. The left and top edges are checked
            // to be non-negative in the lookup test.
            const auto [width, height] = sizes[picture];
            const SkinRect r = testing::rect(layout, row.section, row.key);
            EXPECT_LE(r.right, width);
            EXPECT_LE(r.bottom, height);
        }
    }
}

TEST_F(SkinInventory, FixedFilesAreThereAtEverySize) {
    // The names are checked exactly as listed, including "Silder.png".
    const char* files[] = {"CheckR.jpg", "Checked.jpg",     "SubMenu.jpg",
                           "Silder.png", "SpeedSlider.png", "ColorMask.bmp"};
    for (const auto& size : sizeFolders()) {
        for (const char* file : files) {
            EXPECT_TRUE(gfx::loadPictureFile(sizePath(size) / file).ok())
                << size.name << " " << file;
        }
    }
    // Fonts are shared by all sizes and only need to exist in the program's Fonts folder.
    for (const char* file :
         {"HeroicCondensed-Medium.otf", "HeroicCondensed-Book.otf", "NotoSans-Regular_3.ttf"}) {
        EXPECT_TRUE(fs::is_regular_file(testing::stagedProgram() / "Fonts" / file)) << file;
    }
}

// A list's rows and scroll bar are ITEM_NUM rows of ITEM_HEIGHT: the list's rectangle and the
// row pictures cut for it must be whole rows of that height, or the last row and the bar run past
// the list at the scaled sizes.
TEST_F(SkinInventory, ListsAndTheirRowPicturesAreWholeRowsAtEverySize) {
    struct Row {
        const char* section;
        const char* key;
        // A null value skips the picture checks and tests only the list's own rectangle.
        const char* rowPicture; // the picture the list's rows are cut from, or none
        bool pictureIsTheList;  // the picture is exactly as high as the list
    };
    // LED/LIST_NAME appears twice so that both of its row pictures are checked.
    const Row rows[] = {
        {"LED", "LIST_NAME", "CheckR.jpg", true},
        {"LED", "LIST_NAME", "Checked.jpg", true},
        {"LED", "LIST_FUNC", "SubMenu.jpg", true},
        {"MultiLayerDlg", "LIST_NAME", "CheckR.jpg", false},
        {"NewEffectDlg", "LIST_NAME", nullptr, false},
    };
    for (const auto& size : sizeFolders()) {
        XmlDoc layout;
        ASSERT_TRUE(testing::loadDocument(layout, sizePath(size) / "Buttons.xml")) << size.name;
        for (const Row& row : rows) {
            SCOPED_TRACE(size.name + " " + row.section + "/" + row.key);
            const auto number = [&](const char16_t* attribute) {
                // ITEM_NUM and ITEM_HEIGHT are attributes of the list's entry, not part of its
                // value.
                return int(SkinNumber(SkinAttribute(layout, Utf8ToUtf16(row.section),
                                                    Utf8ToUtf16(row.key), attribute)));
            };
            const int rows = number(u"ITEM_NUM"), rowHeight = number(u"ITEM_HEIGHT");
            ASSERT_GT(rows, 0);
            ASSERT_GT(rowHeight, 0);
            // For example, with ITEM_NUM 8 and ITEM_HEIGHT 30 the list must be 240 high, and its
            // row picture's height must be a multiple of 30.
            EXPECT_EQ(testing::rect(layout, row.section, row.key).Height(), rows * rowHeight);
            if (!row.rowPicture) {
                continue;
            }
            const gfx::LoadedPicture picture =
                gfx::loadPictureFile(sizePath(size) / row.rowPicture);
            ASSERT_TRUE(picture.ok()) << row.rowPicture;
            EXPECT_EQ(picture.surface.height() % rowHeight, 0) << row.rowPicture;
            if (row.pictureIsTheList) {
                EXPECT_EQ(picture.surface.height(), rows * rowHeight) << row.rowPicture;
            } else {
                EXPECT_GE(picture.surface.height(), rows * rowHeight) << row.rowPicture;
            }
        }
    }
}

TEST_F(SkinInventory, EveryEffectAndKeyFunctionHasADisplayName) {
    int named = 0;
    // The whole range is scanned inclusively. Only the ids for which FunctionDisplayKey gives a
    // key must have a name in Strings.xml.
    for (std::uint32_t id = 0x1000; id <= 0x2100; ++id) {
        if (!FunctionDisplayKey(id)) {
            continue;
        }
        EXPECT_FALSE(FunctionDisplayName(strings, id).empty()) << std::hex << id;
        ++named;
    }
    // This bound keeps the test from passing when FunctionDisplayKey accepts almost nothing.
    EXPECT_GT(named, 80);
}

TEST(ConfiguratorResources, ScrollBarPartsArrowAndIconHaveTheirSizes) {
    struct Case {
        const char* type;
        int id;
        int width;
        int height;
    };
    // Each built-in resource is found by its type and id and must decode to exactly the listed
    // width and height.
    for (const Case& c :
         {Case{"BMP", 131, 324, 108}, Case{"BMP", 133, 117, 39}, Case{"BMP", 134, 162, 54},
          Case{"BMP", 136, 12, 16}, Case{"ICO", 128, 256, 256}}) {
        SCOPED_TRACE(c.id);
        const auto bytes = findConfiguratorResource(c.type, c.id);
        // An empty result means the resource was not found, and the test stops before decoding.
        ASSERT_FALSE(bytes.empty());
        gfx::LoadedPicture picture = gfx::loadPicture(bytes);
        ASSERT_TRUE(picture.ok()) << picture.detail;
        EXPECT_EQ(picture.surface.width(), c.width);
        EXPECT_EQ(picture.surface.height(), c.height);
    }
}

} // namespace
} // namespace lumetta
