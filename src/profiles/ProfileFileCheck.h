#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace lumetta::ctl {

// What is wrong with a profile file that is about to go to the keyboard.
struct ProfileFileProblem {
    std::string key;  // "[EFFECT] BASE_LAYER", or empty for the file as a whole
    std::string what; // "wrong checksum", ...
};

// Reads the profile file at path strictly, as a file the configurator wrote: every one of the
// five values present, the name no longer than a profile holds, the effect one the keyboard
// knows, every struct value of its exact length with its checksum, and the effect lists of both
// layers made of known effects. The configurator's own reading is lenient and takes defaults for
// whatever it cannot read, which would send defaults to the keyboard without a word.
std::optional<ProfileFileProblem> checkProfileFile(const std::filesystem::path& path);

// "PATH: [EFFECT] BASE_LAYER: wrong checksum".
std::string describeProblem(const std::filesystem::path& path, const ProfileFileProblem& problem);

} // namespace lumetta::ctl
