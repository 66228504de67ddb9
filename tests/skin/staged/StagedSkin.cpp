/*
 * Holds the staged skin's size and keyboard-layout tables as function-local statics built on first
 * call, forms paths under the stage directory named by LUMETTA_STAGE_DIR, and reads skin values by
 * converting UTF-8 section and key names to UTF-16 for the program's own lookup.
 */
#include "StagedSkin.h"

#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"

namespace lumetta::testing {

const std::vector<SizeFolder>& sizeFolders() {
    static const std::vector<SizeFolder> sizes = {
        {"1366x768", 1.0}, {"1800x1125", 1.3}, {"2500x1563", 1.8}};
    return sizes;
}

const std::vector<KeyboardLayoutCase>& keyboardLayouts() {
    static const std::vector<KeyboardLayoutCase> layouts = {
        {1, "", 104}, {2, "EU", 105}, {3, "JP", 109}};
    return layouts;
}

std::filesystem::path stagedProgram() {
    return LUMETTA_STAGE_DIR;
}

std::filesystem::path sizePath(const SizeFolder& size) {
    return stagedProgram() / "Skins" / size.name;
}

bool loadDocument(XmlDoc& doc, const std::filesystem::path& path) {
    // ParseText runs only when LoadFromFile succeeded, since && short-circuits.
    return doc.LoadFromFile(path) && doc.ParseText();
}

std::string value(XmlDoc& doc, const std::string& section, const std::string& key) {
    return Utf16ToUtf8(SkinValue(doc, Utf8ToUtf16(section), Utf8ToUtf16(key)));
}

SkinRect rect(XmlDoc& doc, const std::string& section, const std::string& key) {
    return ParseSkinRect(SkinValue(doc, Utf8ToUtf16(section), Utf8ToUtf16(key)));
}

std::string entryName(XmlDoc& doc, const std::string& section, const std::string& key) {
    const std::string text = value(doc, section, key);
    // With no comma, find gives npos and substr keeps the whole text: "OK,1,2" gives "OK", and
    // "OK" gives "OK".
    return text.substr(0, text.find(','));
}

} // namespace lumetta::testing
