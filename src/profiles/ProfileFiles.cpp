/*
 * Maps profile records and the current-profile setting onto INI files below a profile base folder,
 * and makes that folder tree. Reading is lenient: a missing or unreadable file or value gives
 * defaults. Each write starts from the file's present text (startFrom), applies an edit to it,
 * keeps an unusable file beside itself as ".damaged" (setAside) and then replaces the file
 * durably, so keys this code does not write survive. saveProfileStore prepares every file before
 * it replaces any of them, and hands all replacements over in one call.
 */
#include "profiles/ProfileFiles.h"

#include "platform/os/DurableFile.h"
#include "platform/os/UniqueFd.h"
#include "platform/os/Utf16.h"
#include "platform/os/XdgFolders.h"
#include "profiles/IniFile.h"
#include "profiles/ProfileFileCheck.h"
#include "profiles/StructValue.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace lumetta {

namespace fs = std::filesystem;

namespace {

constexpr std::u16string_view SECTION_NAME = u"NAME";
constexpr std::u16string_view KEY_NAME = u"PROFILE_NAME";
constexpr std::u16string_view KEY_PICTURE = u"PROFILE_NAME_PIC";
constexpr std::u16string_view SECTION_EFFECT = u"EFFECT";
constexpr std::u16string_view KEY_SELECT = u"SELECT_EFFECT";
constexpr std::u16string_view KEY_BASE = u"BASE_LAYER";
constexpr std::u16string_view KEY_MULTI = u"MULTILAYER";
constexpr std::u16string_view KEY_STATUS = u"SYSTEM_STATUS";
constexpr std::u16string_view SECTION_SETTING = u"Setting";
constexpr std::u16string_view KEY_PROFILE = u"Profile";

// A view of an object's own bytes, used to decode struct values into records and encode them out
// again.
template <typename T> std::span<std::uint8_t> bytesOf(T& block) {
    return {reinterpret_cast<std::uint8_t*>(&block), sizeof block};
}

template <typename T> std::span<const std::uint8_t> bytesOf(const T& block) {
    return {reinterpret_cast<const std::uint8_t*>(&block), sizeof block};
}

// Zeroes the whole field, then copies at most 259 characters and the terminator.
void copyName(char16_t (&field)[PROFILE_NAME_UNITS], std::u16string_view text) {
    // The zero fill leaves no unit of a longer earlier name behind and gives the terminator.
    std::memset(field, 0, sizeof field);
    const std::u16string_view kept = os::cutUtf16(text, PROFILE_NAME_UNITS - 1);
    std::copy(kept.begin(), kept.end(), field);
}

// A name field is meant to be terminated, but a record filled from elsewhere may not be.
std::u16string_view boundedName(const char16_t (&field)[PROFILE_NAME_UNITS]) {
    // Without a NUL the whole field, PROFILE_NAME_UNITS units, is taken as the name.
    std::size_t length = 0;
    while (length < PROFILE_NAME_UNITS && field[length] != u'\0') {
        ++length;
    }
    return {field, length};
}

void readRecord(const IniDocument& document, ProfileRecord& record) {
    // Missing values take defaults: an empty name and the CUSTOMIZE effect; the one stored effect
    // sets both the shown and the active effect.
    copyName(record.name, iniString(document, SECTION_NAME, KEY_NAME, u""));
    const auto effect = static_cast<EffectCode>(
        iniInt(document, SECTION_EFFECT, KEY_SELECT, static_cast<int>(EffectCode::CUSTOMIZE)));
    record.shownEffect = effect;
    record.activeEffect = effect;
    iniStruct(document, SECTION_EFFECT, KEY_BASE, bytesOf(record.baseLayer));
    iniStruct(document, SECTION_EFFECT, KEY_MULTI, bytesOf(record.multiLayer));
    iniStruct(document, SECTION_EFFECT, KEY_STATUS, bytesOf(record.systemStatus));
}

// Only the active effect is stored. Keys not written here, such as the picture name, stay as the
// file had them.
void writeRecord(IniDocument& document, const ProfileRecord& record) {
    document.set(SECTION_NAME, KEY_NAME, boundedName(record.name));
    document.set(SECTION_EFFECT, KEY_SELECT, iniIntText(static_cast<int>(record.activeEffect)));
    document.set(SECTION_EFFECT, KEY_BASE, encodeStructValue(bytesOf(record.baseLayer)));
    document.set(SECTION_EFFECT, KEY_MULTI, encodeStructValue(bytesOf(record.multiLayer)));
    document.set(SECTION_EFFECT, KEY_STATUS, encodeStructValue(bytesOf(record.systemStatus)));
}

// Where a write of one file starts from: the file's own text, or nothing when the file is to be
// replaced whole. A file that is there but cannot be read as one is first kept beside it, by a
// copy (a regular file, which the replacement then overwrites in place of a symbolic link's
// target) or by moving it (a folder, a pipe, a device: nothing can be written over them).
struct WriteBase {
    enum class Aside { None, Copy, Move };
    IniDocument document;
    Aside aside = Aside::None;
    std::error_code error; // set: the file cannot be written at all
};

// Ok and readable: the text is the base. Ok but not well formed or not readable, or too large: the
// file is copied aside and the write starts from nothing. Missing: starts from nothing. A folder
// or an invalid argument: moved aside. Any other failure, or an empty path, sets error and nothing
// is written; a failure without a code is reported as io_error.
WriteBase startFrom(const fs::path& path) {
    WriteBase base;
    if (path.empty()) {
        base.error = std::make_error_code(std::errc::no_such_file_or_directory);
        return base;
    }
    const os::FileContent content = os::readFileLimited(path, IniFile::MAX_FILE_BYTES);
    switch (content.status) {
    case os::FileContent::Status::Ok: {
        IniDocument document = IniDocument::fromBytes(content.bytes);
        if (document.wellFormed() && profileValuesReadable(document)) {
            base.document = std::move(document);
        } else {
            base.aside = WriteBase::Aside::Copy;
        }
        break;
    }
    case os::FileContent::Status::Missing:
        break;
    case os::FileContent::Status::TooLarge:
        base.aside = WriteBase::Aside::Copy;
        break;
    case os::FileContent::Status::Failed:
        if (content.error == std::errc::is_a_directory ||
            content.error == std::errc::invalid_argument) {
            base.aside = WriteBase::Aside::Move;
        } else {
            base.error = content.error ? content.error : std::make_error_code(std::errc::io_error);
        }
        break;
    }
    return base;
}

std::error_code lastError() {
    return {errno, std::generic_category()};
}

std::error_code flushFile(const fs::path& path) {
    // O_NOFOLLOW makes a symbolic link at the kept path fail with an error instead of syncing its
    // target.
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd || ::fsync(fd.get()) != 0) {
        return lastError();
    }
    return {};
}

// For a copy the old ".damaged" file is removed first, since copy_file with no options fails when
// the target exists; the copy is then synced before the original is replaced. A move is one
// rename.
std::error_code setAside(const fs::path& path, WriteBase::Aside aside) {
    const fs::path kept = damagedCopyPath(path);
    std::error_code error;
    switch (aside) {
    case WriteBase::Aside::None:
        return {};
    case WriteBase::Aside::Copy:
        fs::remove(kept, error);
        if (error) {
            return error;
        }
        fs::copy_file(path, kept, error);
        return error ? error : flushFile(kept);
    case WriteBase::Aside::Move:
        if (::rename(path.c_str(), kept.c_str()) != 0) {
            return lastError();
        }
        return {};
    }
    return {};
}

// The edit runs only when the file can be written, and the setting aside happens before the
// replacement, so the unusable content is kept before it is overwritten. The result holds at most
// one failure.
FilesWritten editFile(const fs::path& path, const std::function<void(IniDocument&)>& edit) {
    FilesWritten result;
    WriteBase base = startFrom(path);
    if (!base.error) {
        edit(base.document);
        base.error = setAside(path, base.aside);
    }
    if (!base.error) {
        base.error = os::replaceFileDurably(path, base.document.toBytes());
    }
    if (base.error) {
        result.failures.push_back({path, base.error});
    }
    return result;
}

bool isFolder(const fs::path& path) {
    // stat follows symbolic links, so a link to a folder counts as a folder.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

// One line per failure, "PATH: message", joined by newlines.
std::string describeWriteFailures(const std::vector<FileWriteFailure>& failures) {
    std::string text;
    for (const FileWriteFailure& failure : failures) {
        if (!text.empty()) {
            text += "\n";
        }
        text += failure.path.string() + ": " + failure.error.message();
    }
    return text;
}

// "Profile3.Prf" becomes "Profile3.Prf.damaged".
fs::path damagedCopyPath(const fs::path& path) {
    fs::path kept = path;
    kept += ".damaged";
    return kept;
}

// relative is appended to the folder as text, so it must start with '/'. A folder is made for each
// '/' after its first character, so only a relative path ending in '/' gets its last level:
// "/x/y/" makes "/x" and "/x/y". Failures of mkdir are ignored, and the path is returned either
// way.
fs::path ensureAppFolder(const fs::path& appData, std::string_view relative) {
    if (appData.empty()) {
        return {};
    }
    // The configuration folder itself is private when it has to be made here.
    if (!isFolder(appData)) {
        std::error_code ignored;
        // The parents get default permissions; only the configuration folder itself is made with
        // mode 0700.
        fs::create_directories(appData.parent_path(), ignored);
        ::mkdir(appData.c_str(), 0700);
    }
    const std::string base = appData.string();
    for (std::size_t slash = relative.find('/', 1); slash != std::string_view::npos;
         slash = relative.find('/', slash + 1)) {
        const fs::path level = base + std::string(relative.substr(0, slash));
        if (!isFolder(level)) {
            ::mkdir(level.c_str(), 0777);
        }
    }
    return fs::path(base + std::string(relative));
}

fs::path ensureProfileFolders() {
    return ensureProfileFolders(os::configHome());
}

// Makes the base folder and each side folder below it, and returns the base.
fs::path ensureProfileFolders(const fs::path& appData) {
    const fs::path base = ensureAppFolder(appData, PROFILE_BASE_RELATIVE);
    for (const std::string_view side : PROFILE_SIDE_FOLDERS) {
        ensureAppFolder(appData, std::string(PROFILE_BASE_RELATIVE) + std::string(side));
    }
    return base;
}

// Index 3 gives base/"Profile3.Prf"; the index is not checked here.
fs::path profileFilePath(const fs::path& base, int index) {
    if (base.empty()) {
        return {};
    }
    return base / ("Profile" + std::to_string(index) + ".Prf");
}

fs::path configFilePath(const fs::path& base) {
    return base.empty() ? fs::path() : base / "config.ini";
}

void readProfileFile(const fs::path& path, ProfileRecord& record) {
    // A file that cannot be loaded reads as an empty document, so every field takes its default.
    const auto document = IniFile(path).load();
    readRecord(document ? *document : IniDocument(), record);
}

void readProfileRecord(const IniDocument& document, ProfileRecord& record) {
    readRecord(document, record);
}

FilesWritten writeProfileFile(const fs::path& path, const ProfileRecord& record) {
    return editFile(path, [&](IniDocument& document) { writeRecord(document, record); });
}

void readProfilePicture(const fs::path& base, int index, ProfileStore& store) {
    // An index out of range leaves the store unchanged.
    if (index < 0 || index >= PROFILE_COUNT) {
        return;
    }
    const IniFile file(profileFilePath(base, index));
    copyName(store.pictureName[index], file.readString(SECTION_NAME, KEY_PICTURE, u""));
}

FilesWritten writeProfilePicture(const fs::path& base, int index, const ProfileStore& store) {
    if (index < 0 || index >= PROFILE_COUNT) {
        // An index out of range writes nothing and reports one failure with an empty path and
        // invalid_argument.
        return {{{fs::path(), std::make_error_code(std::errc::invalid_argument)}}};
    }
    return editFile(profileFilePath(base, index), [&](IniDocument& document) {
        document.set(SECTION_NAME, KEY_PICTURE, boundedName(store.pictureName[index]));
    });
}

FilesWritten writeProfileName(const fs::path& path, std::u16string_view name) {
    return editFile(path, [&](IniDocument& document) {
        // The name is cut to the same length that copyName keeps.
        document.set(SECTION_NAME, KEY_NAME, os::cutUtf16(name, PROFILE_NAME_UNITS - 1));
    });
}

// An empty base leaves the store unchanged. The current profile is the low 8 bits of the stored
// number, so 258 gives 2, and a missing value gives 0.
void loadProfileStore(const fs::path& base, ProfileStore& store) {
    if (base.empty()) {
        return;
    }
    store.currentProfile = static_cast<std::uint8_t>(
        IniFile(configFilePath(base)).readInt(SECTION_SETTING, KEY_PROFILE, 0) & 0xFF);
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        // One read of the file serves the record and its picture name.
        const auto document = IniFile(profileFilePath(base, i)).load();
        const IniDocument& values = document ? *document : IniDocument();
        readRecord(values, store.profiles[i]);
        copyName(store.pictureName[i], iniString(values, SECTION_NAME, KEY_PICTURE, u""));
    }
}

// Each file's new content is worked out before any file is replaced. A file that cannot be staged
// is reported and left out while the others are still written; the copies or moves aside happen
// during staging, before any replacement.
FilesWritten saveProfileStore(const fs::path& base, const ProfileStore& store) {
    FilesWritten result;
    if (base.empty()) {
        result.failures.push_back(
            {base, std::make_error_code(std::errc::no_such_file_or_directory)});
        return result;
    }
    std::vector<fs::path> paths;
    std::vector<std::vector<std::uint8_t>> contents;
    // The same sequence as editFile, except that the bytes are collected here instead of being
    // written one file at a time.
    auto stage = [&](const fs::path& path, auto&& edit) {
        WriteBase start = startFrom(path);
        if (!start.error) {
            edit(start.document);
            start.error = setAside(path, start.aside);
        }
        if (start.error) {
            result.failures.push_back({path, start.error});
            return;
        }
        paths.push_back(path);
        contents.push_back(start.document.toBytes());
    };
    stage(configFilePath(base), [&](IniDocument& document) {
        document.set(SECTION_SETTING, KEY_PROFILE, iniIntText(store.currentProfile));
    });
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        stage(profileFilePath(base, i), [&](IniDocument& document) {
            writeRecord(document, store.profiles[i]);
            document.set(SECTION_NAME, KEY_PICTURE, boundedName(store.pictureName[i]));
        });
    }
    std::vector<os::FileReplacement> replacements;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        replacements.push_back({paths[i], contents[i]});
    }
    fs::path failed;
    // A failure of the joint replacement is reported once, under the path the call names as
    // failed.
    if (const std::error_code error = os::replaceFilesDurably(replacements, &failed)) {
        result.failures.push_back({failed, error});
    }
    return result;
}

} // namespace lumetta
