#pragma once

#include "platform/core/MessageNumber.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace lumetta::testing {

// What is wrong with a program's list of message numbers, one line a fault: a platform message
// at or above core::msg::FirstUser or one of the program's own below it, two messages that share
// a number without being listed as sharing it, a name listed twice, and a shared pair that names
// a message the list lacks or two messages that no longer share a number.
inline std::vector<std::string>
messageNumberFaults(std::span<const core::MessageNumber> platform,
                    std::span<const core::MessageNumber> own,
                    std::span<const core::SharedMessageNumber> shared = {}) {
    std::vector<std::string> faults;
    std::vector<core::MessageNumber> all;
    for (const auto& entry : platform) {
        if (entry.id >= core::msg::FirstUser) {
            faults.push_back(std::string(entry.name) + " lies at or above FirstUser");
        }
        all.push_back(entry);
    }
    for (const auto& entry : own) {
        if (entry.id < core::msg::FirstUser) {
            faults.push_back(std::string(entry.name) + " lies below FirstUser");
        }
        all.push_back(entry);
    }
    std::map<std::string_view, core::MessageId> byName;
    for (const auto& entry : all) {
        if (!byName.emplace(entry.name, entry.id).second) {
            faults.push_back(std::string(entry.name) + " is listed twice");
        }
    }
    auto planned = [&](std::string_view a, std::string_view b) {
        for (const auto& pair : shared) {
            if ((pair.first == a && pair.second == b) || (pair.first == b && pair.second == a)) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        for (std::size_t j = i + 1; j < all.size(); ++j) {
            if (all[i].id == all[j].id && all[i].name != all[j].name &&
                !planned(all[i].name, all[j].name)) {
                faults.push_back(std::string(all[i].name) + " and " + std::string(all[j].name) +
                                 " share " + std::to_string(all[i].id));
            }
        }
    }
    for (const auto& pair : shared) {
        const std::string both = std::string(pair.first) + " / " + std::string(pair.second);
        auto first = byName.find(pair.first);
        auto second = byName.find(pair.second);
        if (first == byName.end() || second == byName.end()) {
            faults.push_back("the shared pair " + both + " names a message the list lacks");
        } else if (first->second != second->second) {
            faults.push_back("the shared pair " + both + " no longer shares a number");
        }
    }
    return faults;
}

} // namespace lumetta::testing
