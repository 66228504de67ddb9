/*
 * Turns a key-map document into a list of key names indexed by key and looks keys up in that list.
 * readKeyNames gets the key count from readKeyMap and takes each key's name from the first
 * comma-separated field of its KEYBOARD entry. loadKeyNames does the same from the layout's
 * key-map file. keyIndexNamed matches names loosely, and paintKey writes one key of a
 * customization memory.
 */
#include "lighting/model/KeyNames.h"

#include "lighting/model/KeyMapLoader.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"
#include "skin/files/XmlDoc.h"

#include <algorithm>

namespace lumetta {

namespace {

// Builds the entry key for a 1-based key number by widening each ASCII digit, so 12 gives
// "BUTTON_12".
std::u16string buttonKey(int number) {
    std::u16string key = u"BUTTON_";
    for (char digit : std::to_string(number)) {
        key.push_back(static_cast<char16_t>(digit));
    }
    return key;
}

// Drops spaces and lowers only ASCII capitals; every other byte passes unchanged, so "Num 7" and
// "nUM7" both fold to "num7".
std::string folded(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') {
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return out;
}

} // namespace

std::vector<std::string> readKeyNames(XmlDoc& document) {
    KeyMap map;
    readKeyMap(document, map, nullptr);
    std::vector<std::string> names;
    // Key index k reads entry k+1 because the entries are numbered from 1.
    for (int key = 0; key < map.keyCount; ++key) {
        // The name is the entry's first field, which the rectangle parser passes over.
        const std::u16string entry = SkinValue(document, u"KEYBOARD", buttonKey(key + 1));
        // With no comma, find returns npos and substr keeps the whole entry as the name.
        names.push_back(Utf16ToUtf8(std::u16string_view(entry).substr(0, entry.find(u','))));
    }
    return names;
}

std::vector<std::string> loadKeyNames(const std::filesystem::path& sizeFolder, int layoutType) {
    XmlDoc document;
    if (!document.LoadFromFile(keyMapFolder(sizeFolder, layoutType) / KEY_MAP_FILE)) {
        return {};
    }
    document.ParseText();
    return readKeyNames(document);
}

int keyIndexNamed(const std::vector<std::string>& names, std::string_view name) {
    const std::string wanted = folded(name);
    // A name that folds to nothing, being empty or all spaces, matches no key, not even a key
    // whose own name is empty.
    if (wanted.empty()) {
        return -1;
    }
    const auto found = std::find_if(names.begin(), names.end(),
                                    [&](const std::string& key) { return folded(key) == wanted; });
    // When two names fold alike, the first index wins.
    return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

void paintKey(CustomParams& memory, int keyIndex, Color color) {
    // An out-of-range index changes nothing, not even the memory's preset kind.
    if (keyIndex < 0 || keyIndex >= MAX_KEYS) {
        return;
    }
    memory.presetKind = PresetKind::CUSTOM;
    memory.keyColor[keyIndex] = color;
    memory.keyLit[keyIndex] = 1;
}

} // namespace lumetta
