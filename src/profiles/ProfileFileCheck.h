#pragma once

#include "profiles/IniDocument.h"

#include <filesystem>
#include <optional>
#include <string>

namespace lumetta {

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
// When the file passes and document is given, it receives the file's content.
std::optional<ProfileFileProblem> checkProfileFile(const std::filesystem::path& path,
                                                   IniDocument* document = nullptr);

// The lenient side: whether every one of the five values that a file holds can be read (struct
// values of their exact length with their checksum, the effect a number). Missing values and
// codes this program does not know are fine, since another version may have written them.
bool profileValuesReadable(const IniDocument& document);

// "PATH: [EFFECT] BASE_LAYER: wrong checksum".
std::string describeProblem(const std::filesystem::path& path, const ProfileFileProblem& problem);

} // namespace lumetta
