#pragma once

#include "device/channel/CommandReport.h"

#include <string>
#include <vector>

namespace lumetta::testing {

// Short names of the lighting commands, so a test can state the order it expects.
inline std::string requestName(const CommandReport& r) {
    if (r.Command == 0x41) {
        return "mode " + std::to_string(r.SubCommand);
    }
    if (r.Command != 0x51) {
        return "other";
    }
    switch (r.SubCommand) {
    case 0x28:
        return "select " + std::to_string(r.Data[0]);
    case 0x2C:
        return "entries " + std::to_string(r.Index);
    case 0x30:
        return "memory " + std::to_string(r.Data[0]);
    case 0xA0:
        return "keymap";
    case 0xA8:
        return "colors";
    default:
        return "write";
    }
}

// Runs of the same name collapse to "name xN".
inline std::vector<std::string> requestNames(const std::vector<CommandReport>& requests) {
    std::vector<std::string> names;
    int run = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const std::string name = requestName(requests[i]);
        ++run;
        if (i + 1 < requests.size() && requestName(requests[i + 1]) == name) {
            continue;
        }
        names.push_back(run > 1 ? name + " x" + std::to_string(run) : name);
        run = 0;
    }
    return names;
}

} // namespace lumetta::testing
