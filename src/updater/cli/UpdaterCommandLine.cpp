/*
 * Turns the argument vector into UpdaterOptions in two passes. The first pass reads "bin:", the
 * three word options, and the caller's path; the second looks for help everywhere except the
 * program's path and the caller's path. Every comparison is made on a lower-case copy.
 */
#include "updater/cli/UpdaterCommandLine.h"

#include "platform/os/AsciiCase.h"
#include "platform/os/DecimalNumber.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace lumetta {

namespace {

std::string lower(std::string_view text) {
    return os::asciiLower(text);
}

bool asksForHelp(std::string_view word) {
    const std::string text = lower(word);
    // The usual spellings of this system's programs ask for the same.
    return text.find("/?") != std::string::npos || text.find("/help") != std::string::npos ||
           text == "-h" || text == "--help";
}

} // namespace

UpdaterOptions parseUpdaterCommandLine(const std::vector<std::string>& argv) {
    UpdaterOptions options;
    if (argv.size() < 2) {
        return options;
    }
    // Index 0 is safe as "none" because both loops start at 1.
    std::size_t callerIndex = 0; // 0: none (the program itself is never a caller path)
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string word = lower(argv[i]);
        // Checked apart from the chain below, so it may stand inside any argument. For example,
        // "--bin:2" selects image 2, while "bin:12" or "bin:0" leaves ForcedImage at -1.
        if (const auto bin = word.find("bin:"); bin != std::string::npos) {
            const long image = os::readDecimal(std::string_view(word).substr(bin + 4));
            if (image >= 1 && image <= 9) {
                options.ForcedImage = static_cast<int>(image);
            }
        }
        // Silent also implies an automatic start.
        if (word == "-silent") {
            options.Silent = true;
            options.AutoStart = true;
        } else if (word == "-force") {
            options.Force = true;
        } else if (word == "true") {
            options.AutoStart = true;
            // The caller's path is taken as given, not lower-cased, and the next pass of the loop
            // still reads it as an option.
            if (i + 1 < argv.size()) {
                options.CallerPath = argv[i + 1];
                callerIndex = i + 1;
            }
        }
    }
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (i != callerIndex && asksForHelp(argv[i])) {
            options.helpRequested = true;
        }
    }
    return options;
}

std::vector<std::string> updaterHelpLines() {
    return {
        "\n\nMossgate Reflasher V1.00\n",
        "/?  \t\t:help Info\n",
        "bin:  \t\t:force to update the bin(layout),\n\t\t but still check the version. ex: "
        "bin:2\n",
        "-silent  \t:don't show ui and auto to update fw\n",
        "-force  \t:force to update fw (Ignore Ver)\n",
        "\n\nPlease press enter key to end\n",
    };
}

std::string updaterHelpText() {
    std::string text;
    for (const auto& line : updaterHelpLines()) {
        text += line;
    }
    return text;
}

} // namespace lumetta
