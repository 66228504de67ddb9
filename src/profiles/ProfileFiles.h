#pragma once

#include "lighting/model/ProfileRecord.h"
#include "lighting/model/ProfileStore.h"
#include "profiles/IniDocument.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace lumetta {

// The base folder below the application-data folder, and the three folders created beside the
// profiles for other programs of the family.
inline constexpr std::string_view PROFILE_BASE_RELATIVE = "/Wrenfield/Lumetta/";
inline constexpr std::string_view PROFILE_SIDE_FOLDERS[] = {"Macros/", "Profiles/", "MousePads/"};

// appData + relative, after making sure that every folder level of relative exists (relative
// starts and ends with "/"). Creation failures are not reported here: the files below simply
// cannot be written then. Empty when appData is empty.
std::filesystem::path ensureAppFolder(const std::filesystem::path& appData,
                                      std::string_view relative);

// At start-up: the base folder below $XDG_CONFIG_HOME (or ~/.config) with its three side
// folders ensured. Empty when no configuration folder is known; every pass below then does
// nothing.
std::filesystem::path ensureProfileFolders();
std::filesystem::path ensureProfileFolders(const std::filesystem::path& appData);

// "Profile<i>.Prf" and "config.ini" in the base folder.
std::filesystem::path profileFilePath(const std::filesystem::path& base, int index);
std::filesystem::path configFilePath(const std::filesystem::path& base);

// A file that could not be written, and the system's reason.
struct FileWriteFailure {
    std::filesystem::path path;
    std::error_code error;
};

// The outcome of a write of profile files: true when every file was written.
struct FilesWritten {
    std::vector<FileWriteFailure> failures;
    explicit operator bool() const { return failures.empty(); }
};

// One line per failure: "PATH: reason".
std::string describeWriteFailures(const std::vector<FileWriteFailure>& failures);

// The name a damaged profile file is kept under when a write replaces it.
std::filesystem::path damagedCopyPath(const std::filesystem::path& path);

// The five values of one profile file. Reading leaves every part of the record whose value is
// missing or unreadable at what it held, except the name (empty when missing) and the effect
// (CUSTOMIZE when missing, in both effect fields). A name longer than 259 characters is cut
// there. Writing keeps every other key of an existing file, unless that file cannot be read as
// one (not text, a value that cannot be read, too large, a folder): such a file is set aside
// under damagedCopyPath and replaced whole, since merging into it would keep and grow its junk.
void readProfileFile(const std::filesystem::path& path, ProfileRecord& record);
void readProfileRecord(const IniDocument& document, ProfileRecord& record);
FilesWritten writeProfileFile(const std::filesystem::path& path, const ProfileRecord& record);

// PROFILE_NAME_PIC of profile file index, to and from pictureName[index].
void readProfilePicture(const std::filesystem::path& base, int index, ProfileStore& store);
FilesWritten writeProfilePicture(const std::filesystem::path& base, int index,
                                 const ProfileStore& store);

// Only PROFILE_NAME, for renaming.
FilesWritten writeProfileName(const std::filesystem::path& path, std::u16string_view name);

// "config.ini" and the six profile files. Saving writes each file once, durably; it names every
// file that could not be written (the files that could be prepared are written all the same).
void loadProfileStore(const std::filesystem::path& base, ProfileStore& store);
FilesWritten saveProfileStore(const std::filesystem::path& base, const ProfileStore& store);

} // namespace lumetta
