/*
 * Checks how key names are read from the skin document and matched, and how painting one key
 * changes a custom memory. readKeyNames takes the first comma-separated field of each BUTTON_n
 * entry. keyIndexNamed then finds a name while ignoring case and spaces, and returns -1 when
 * nothing matches. paintKey lights a key, sets its colour and turns the preset into CUSTOM.
 */
#include "lighting/model/KeyNames.h"

#include "skin/files/XmlDoc.h"

#include <gtest/gtest.h>

namespace lumetta {
namespace {

TEST(KeyNames, NamesComeFromTheEntriesFirstFieldAndAreFoundLoosely) {
    XmlDoc document;
    document.SetText(u"<Buttons><KEYBOARD><KEY_NUM>5</KEY_NUM>"
                     u"<BUTTON_1>Esc,0,0,10,10,,0</BUTTON_1>"
                     u"<BUTTON_2>Num 7,10,0,10,10,label,8</BUTTON_2>"
                     u"<BUTTON_3>=,20,0,10,10,,9</BUTTON_3>"
                     u"<BUTTON_4>,30,0,10,10,,10</BUTTON_4>"
                     u"<BUTTON_5>F1,40,0,10,10,,11</BUTTON_5>"
                     u"</KEYBOARD></Buttons>");
    const std::vector<std::string> names = readKeyNames(document);
    // BUTTON_4 has an empty first field, so its name is "" and it still takes position 3; later
    // keys keep their positions.
    EXPECT_EQ(names, (std::vector<std::string>{"Esc", "Num 7", "=", "", "F1"}));
    const struct {
        const char* name;
        int index;
    } rows[] = {{"Esc", 0}, {"esc", 0}, {"num7", 1}, {"NUM 7", 1}, {"=", 2},
                {"F1", 4},  {"f 1", 4}, {"", -1},    {"F2", -1},   {"Num", -1}};
    // Neither "" nor "Num" finds anything, although entry 3 is named "" and "Num 7" starts with
    // "Num", so a match covers the whole name, not a prefix.
    for (const auto& row : rows) {
        EXPECT_EQ(keyIndexNamed(names, row.name), row.index) << row.name;
    }
}

TEST(KeyNames, PaintingAKeyLightsItAndEndsThePreset) {
    CustomParams memory{};
    memory.presetKind = PresetKind::WASD;
    paintKey(memory, 7, makeColor(9, 8, 7));
    EXPECT_EQ(memory.keyColor[7], makeColor(9, 8, 7));
    EXPECT_EQ(memory.keyLit[7], 1);
    EXPECT_EQ(memory.presetKind, PresetKind::CUSTOM);
    const CustomParams before = memory;
    // MAX_KEYS is one past the last valid index, so this and -1 both fall outside the key records.
    paintKey(memory, MAX_KEYS, 0);
    paintKey(memory, -1, 0);
    EXPECT_EQ(memory, before) << "keys outside the records change nothing";
}

} // namespace
} // namespace lumetta
