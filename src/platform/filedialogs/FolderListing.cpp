/*
 * Lists a folder's visible entries for the built-in dialog: every sub-folder, plus the regular
 * files that match a pattern of any filter. Results are sorted folders first, then by name
 * ignoring ASCII case. Names starting with a dot are left out. An error opening or reading the
 * folder ends the listing with what was gathered so far.
 */
#include "platform/filedialogs/FolderListing.h"

#include "platform/os/AsciiCase.h"

#include <algorithm>

namespace lumetta::filedialogs {

namespace {

bool matchesAny(const std::string& name, const std::vector<FileFilter>& filters) {
    // No filters means every file is listed.
    if (filters.empty()) {
        return true;
    }
    return std::ranges::any_of(filters, [&](const FileFilter& f) {
        return std::ranges::any_of(f.patterns,
                                   [&](const std::string& p) { return matchesPattern(name, p); });
    });
}

} // namespace

std::vector<FolderEntry> listFolder(const std::filesystem::path& folder,
                                    const std::vector<FileFilter>& filters) {
    std::vector<FolderEntry> entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(
        folder, std::filesystem::directory_options::skip_permission_denied, ec);
    // increment(ec) is used instead of ++ so a read error ends the loop rather than throwing; a
    // folder that cannot be opened gives an empty list.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name.front() == '.') {
            continue;
        }
        // A separate error code, so a failed status check drops only that entry and does not end
        // the loop.
        std::error_code kind;
        // Links count as what they lead to, as a user expects of a folder link.
        if (it->is_directory(kind)) {
            entries.push_back({std::move(name), true});
        } else if (it->is_regular_file(kind) && matchesAny(name, filters)) {
            entries.push_back({std::move(name), false});
        }
    }
    std::ranges::sort(entries, [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) {
            return a.folder;
        }
        const std::string la = os::asciiLower(a.name);
        const std::string lb = os::asciiLower(b.name);
        // Case-insensitive ties are broken by exact byte order, so "A" sorts before "a" and the
        // order stays fixed.
        return la != lb ? la < lb : a.name < b.name;
    });
    return entries;
}

} // namespace lumetta::filedialogs
