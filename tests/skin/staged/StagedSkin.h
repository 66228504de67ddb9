// The staged skin as the tests read it: its size folders and layouts, and small readers over
// the program's own skin code.
#pragma once

#include "skin/files/SkinRect.h"
#include "skin/files/XmlDoc.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumetta::testing {

struct SizeFolder {
    std::string name; // "1366x768"
    double scale;     // of the base size
};

struct KeyboardLayoutCase {
    int type;           // as the keyboard reports it
    std::string folder; // under the size folder: "", "EU", "JP"
    int keys;
};

const std::vector<SizeFolder>& sizeFolders();
const std::vector<KeyboardLayoutCase>& keyboardLayouts();

std::filesystem::path stagedProgram();
std::filesystem::path sizePath(const SizeFolder& size);

// Loads and parses a skin document; false when it cannot be read.
bool loadDocument(XmlDoc& doc, const std::filesystem::path& path);
std::string value(XmlDoc& doc, const std::string& section, const std::string& key);
SkinRect rect(XmlDoc& doc, const std::string& section, const std::string& key);
// Field 1 of a control entry: everything before the first comma.
std::string entryName(XmlDoc& doc, const std::string& section, const std::string& key);

} // namespace lumetta::testing
