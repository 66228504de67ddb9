/*
 * Holds the process's three skin documents (skins, strings and a size-specific layout), loads each
 * from the program folder, and answers lookups and diagnostic lines from them. Every value
 * accessor reads its document through SkinValue, so a document that was never loaded or failed to
 * load answers with empty strings.
 */
#include "skin/files/SkinStore.h"

#include "skin/files/FunctionDisplayName.h"
#include "skin/files/SkinLookup.h"
#include "skin/files/Utf16Text.h"

namespace lumetta {
namespace {

// The index is built even after a failed read, so every document leaves here indexed.
void LoadDocument(XmlDoc& document, const std::filesystem::path& path) {
    if (document.LoadFromFile(path)) {
        document.ParseText();
    }
    // Pages read these documents hundreds of times; each lookup then costs two hash probes.
    document.IndexEntries();
}

// "1" when the document has any text, so an empty file reports 0 just like a missing one.
std::u16string Flag(const XmlDoc& document) {
    return document.Text().empty() ? u"0" : u"1";
}

} // namespace

SkinStore& SkinStore::Process() {
    static SkinStore store;
    return store;
}

// The layout lives one folder deeper, under SkinsFolder and the size folder, so each size has its
// own layout file.
void SkinStore::Load(const std::filesystem::path& programFolder, std::string_view sizeFolder) {
    programFolder_ = programFolder;
    sizeFolder_ = sizeFolder;
    LoadDocument(skins_, programFolder / SkinsFile);
    LoadDocument(strings_, programFolder / StringsFile);
    LoadDocument(layout_, programFolder / SkinsFolder / sizeFolder / LayoutFile);
}

bool SkinStore::EnsureStrings(const std::filesystem::path& programFolder) {
    if (!strings_.Text().empty()) {
        return true;
    }
    // File names are matched exactly on this system: try the shipped spelling, then the
    // lower-case one that older code asked for.
    LoadDocument(strings_, programFolder / StringsFile);
    if (strings_.Text().empty()) {
        LoadDocument(strings_, programFolder / "strings.xml");
    }
    return !strings_.Text().empty();
}

// Example: size folder "100" with skins and strings loaded but no layout gives "APP Load Info:
// Size=100 Skin=1 Str=1 Btn=0".
std::u16string SkinStore::LoadInfoLine() const {
    return u"APP Load Info: Size=" + Utf8ToUtf16(sizeFolder_) + u" Skin=" + Flag(skins_) +
           u" Str=" + Flag(strings_) + u" Btn=" + Flag(layout_);
}

std::u16string SkinStore::ExePathLine() const {
    std::string folder = programFolder_.string();
    // Ensures a trailing slash: "/opt/app" becomes "/opt/app/"; an empty folder stays empty.
    if (!folder.empty() && folder.back() != '/') {
        folder += '/';
    }
    return u"Exe Path: " + Utf8ToUtf16(folder);
}

std::u16string SkinStore::StringValue(std::u16string_view section, std::u16string_view key) {
    return SkinValue(strings_, section, key);
}

std::u16string SkinStore::SkinValueOf(std::u16string_view section, std::u16string_view key) {
    return SkinValue(skins_, section, key);
}

std::u16string SkinStore::LayoutValue(std::u16string_view section, std::u16string_view key) {
    return SkinValue(layout_, section, key);
}

std::u16string SkinStore::FunctionDisplayName(uint32_t id) {
    return lumetta::FunctionDisplayName(strings_, id);
}

} // namespace lumetta
