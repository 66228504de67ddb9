/*
 * Finds the user's home, configuration, desktop, runtime and program folders from the environment,
 * the password database, user-dirs.dirs and /proc. It returns an empty path when none can be
 * found. A value from the environment counts only when it is absolute. desktopFolder reads
 * user-dirs.dirs through readFileLimited and parses it with userDirFromText. It falls back to
 * Desktop in the home folder, then to the home folder itself.
 */
#include "platform/os/XdgFolders.h"

#include "platform/os/RegularFile.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace lumetta::os {

namespace fs = std::filesystem;

namespace {

// user-dirs.dirs is a handful of lines; anything far larger is not one.
constexpr std::size_t USER_DIRS_LIMIT = 1024 * 1024;

fs::path absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // A relative or empty value is treated as unset.
    if (value == nullptr || value[0] != '/') {
        return {};
    }
    return fs::path(value);
}

bool isFolder(const fs::path& path) {
    std::error_code error;
    return !path.empty() && fs::is_directory(path, error);
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// The value of a shell assignment as user-dirs.dirs writes it: quoted, with backslash escapes.
std::string unquote(const std::string& value) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
        return value;
    }
    std::string out;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size()) {
            ++i;
        }
        out.push_back(value[i]);
    }
    return out;
}

} // namespace

bool ensurePrivateFolder(const fs::path& path) {
    // An existing entry is accepted here and judged by the checks below.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info {};
    // lstat is used so that a symbolic link is not taken for the folder it points to. The folder
    // must belong to this user and have no group or other permission bits.
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 0077) == 0;
}

fs::path homeFolder() {
    fs::path home = absoluteFromEnv("HOME");
    if (!home.empty()) {
        return home;
    }
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* result = nullptr;
    // The password database is used only when HOME is unset or relative.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && result->pw_dir != nullptr && result->pw_dir[0] == '/') {
        return fs::path(result->pw_dir);
    }
    return {};
}

fs::path configHome() {
    fs::path config = absoluteFromEnv("XDG_CONFIG_HOME");
    if (!config.empty()) {
        return config;
    }
    const fs::path home = homeFolder();
    return home.empty() ? fs::path() : home / ".config";
}

fs::path userDirFromText(const std::string& text, const std::string& key, const fs::path& home) {
    std::istringstream lines(text);
    std::string line;
    fs::path found;
    while (std::getline(lines, line)) {
        line = trim(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const auto equals = line.find('=');
        // Lines without = and assignments to other keys are skipped. A later assignment to key
        // overrides an earlier one.
        if (equals == std::string::npos || trim(line.substr(0, equals)) != key) {
            continue;
        }
        std::string value = unquote(trim(line.substr(equals + 1)));
        // Only a leading $HOME is expanded, into home followed by the rest of the value. Without a
        // home folder the line is ignored.
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) {
                continue;
            }
            value = home.string() + value.substr(5);
        }
        // A relative result clears any earlier match.
        found = value.empty() || value[0] != '/' ? fs::path() : fs::path(value);
    }
    return found;
}

fs::path desktopFolder() {
    const fs::path home = homeFolder();
    const fs::path config = configHome();
    if (!config.empty()) {
        const FileContent file = readFileLimited(config / "user-dirs.dirs", USER_DIRS_LIMIT);
        if (file.status == FileContent::Status::Ok) {
            const std::string text(file.bytes.begin(), file.bytes.end());
            const fs::path desktop = userDirFromText(text, "XDG_DESKTOP_DIR", home);
            if (isFolder(desktop)) {
                return desktop;
            }
        }
    }
    if (!home.empty() && isFolder(home / "Desktop")) {
        return home / "Desktop";
    }
    return home;
}

fs::path runtimeFolder() {
    fs::path runtime = absoluteFromEnv("XDG_RUNTIME_DIR");
    if (!runtime.empty() && isFolder(runtime)) {
        return runtime;
    }
    // Without a usable XDG_RUNTIME_DIR, a folder under /tmp named by the user id is used, but only
    // if it is private.
    fs::path fallback = fs::path("/tmp") / ("lumetta-" + std::to_string(::getuid()));
    return ensurePrivateFolder(fallback) ? fallback : fs::path();
}

fs::path programFolder() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

} // namespace lumetta::os
