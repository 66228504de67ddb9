/*
 * Turns the program's arguments into StartupOptions: each argument is lowered in ASCII and tried
 * in turn as the firmware-check word, the debug word, a "ui:" size choice, then a language name.
 * Anything else is ignored, and a later argument of the same kind overwrites an earlier one.
 */
#include "shell/startup/CommandLine.h"

#include "platform/os/AsciiCase.h"
#include "platform/os/DecimalNumber.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace lumetta {

namespace {

std::string lower(std::string_view text) {
    return os::asciiLower(text);
}

// Names are written in lower case because words are lowered before lookup; the first matching
// entry wins.
constexpr std::pair<std::string_view, std::uint8_t> LANGUAGES[] = {
    {"en", 0},        {"french", 1},   {"cs", 9},        {"ct", 12},        {"german", 2},
    {"italian", 3},   {"japan", 4},    {"korean", 5},    {"portuguese", 6}, {"brazil", 7},
    {"russian", 8},   {"spanish", 10}, {"thailand", 13}, {"malaysia", 14},  {"indonesia", 15},
    {"viet_nam", 16}, {"swedish", 11},
};

} // namespace

// Exact, case-sensitive match; an unknown word gives LANGUAGE_UNSET, which parseCommandLine reads
// as not a language.
std::uint8_t languageCode(const std::string& word) {
    for (const auto& [name, code] : LANGUAGES) {
        if (word == name) {
            return code;
        }
    }
    return LANGUAGE_UNSET;
}

StartupOptions parseCommandLine(const std::vector<std::string>& arguments) {
    StartupOptions options;
    for (const auto& argument : arguments) {
        const std::string word = lower(argument);
        if (word == "true") {
            options.firmwareCheck = true;
        } else if (word == "debug") {
            options.debug = true;
        } else if (const auto ui = word.find("ui:"); ui != std::string::npos) {
            options.sizeChoice = os::readDecimal(std::string_view(word).substr(ui + 3));
        } else if (const std::uint8_t code = languageCode(word); code != LANGUAGE_UNSET) {
            options.languageCode = code;
        }
    }
    return options;
}

} // namespace lumetta
