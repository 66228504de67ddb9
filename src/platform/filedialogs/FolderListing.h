#pragma once

#include "platform/filedialogs/FileFilter.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumetta::filedialogs {

struct FolderEntry {
    std::string name; // no folder
    bool folder = false;
    friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// What the built-in dialog offers in a folder: its sub-folders, then the files that match any
// pattern of the filters (every file without filters), each group sorted by name without regard
// to case. Hidden entries (a leading dot) are left out; an unreadable folder lists nothing.
std::vector<FolderEntry> listFolder(const std::filesystem::path& folder,
                                    const std::vector<FileFilter>& filters);

} // namespace lumetta::filedialogs
