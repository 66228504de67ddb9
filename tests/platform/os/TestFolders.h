/*
 * Test helpers that point per-user environment variables at a temporary folder for the life of an
 * object, and read or write whole files as raw bytes. ScopedEnv records a variable's earlier value
 * when built and restores it, or removes the variable, when destroyed. TempHome holds a TempFolder
 * followed by three ScopedEnv members. Members are built in declaration order and destroyed in
 * reverse, so the folder exists before the variables name it and outlives their restoration.
 */
#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace lumetta::testing {

// Sets (or, with nullopt, removes) an environment variable until the object goes.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
        // getenv returns null for an unset variable, and old_ then stays empty. The destructor
        // therefore removes the variable instead of setting it to an empty string.
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        set(value);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() { set(old_); }

private:
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

// Points every per-user folder the programs use at a temporary home, so tests never touch the
// real user's files.
class TempHome {
public:
    // The initialisers read folder_, which works only because folder_ is declared before the
    // ScopedEnv fields; reordering the fields would use it before it is built.
    TempHome()
        : home_("HOME", folder_.path().string()),
          config_("XDG_CONFIG_HOME", (folder_.path() / ".config").string()),
          runtime_("XDG_RUNTIME_DIR", (folder_.path() / "run").string()) {
        // Only the runtime folder is created here; the .config folder is named but not made.
        std::filesystem::create_directories(folder_.path() / "run");
    }
    const std::filesystem::path& path() const { return folder_.path(); }
    std::filesystem::path config() const { return folder_.path() / ".config"; }
    std::filesystem::path runtime() const { return folder_.path() / "run"; }

private:
    TempFolder folder_;
    ScopedEnv home_;
    ScopedEnv config_;
    ScopedEnv runtime_;
};

inline std::vector<unsigned char> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads bytes until end of stream; a file that cannot be opened yields an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    // trunc drops any earlier contents. The size comes from the string, not a terminator, so
    // embedded zero bytes are written too.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace lumetta::testing
