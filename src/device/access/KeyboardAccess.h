#pragma once

#include "platform/hid/HidrawRoots.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta {

// The udev rule that gives the user at the computer the keyboard's nodes.
inline constexpr std::string_view UDEV_RULE_FILE = "70-lumetta.rules";

struct KeyboardIds {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
};

// The nodes of keyboards that the programs' filters would take (one of `ids`, a collection on
// the command interface's usage page and usage) but that this user cannot open for reading and
// writing. The HID layer skips such nodes silently; this is how the programs learn why.
std::vector<std::filesystem::path> blockedKeyboardNodes(const hid::HidrawRoots& roots,
                                                        std::span<const KeyboardIds> ids);

// permissionMessage of the first blocked node, or empty when every attached keyboard of `ids`
// can be opened (or none is attached). What a program says when its channel found no keyboard:
// lumetta-ctl's error, the silent updater's standard error, the configurator's standard error
// and the extra text of its "no keyboard" message.
std::string
blockedKeyboardMessage(std::span<const KeyboardIds> ids,
                       const hid::HidrawRoots& roots = hid::HidrawRoots::fromEnvironment());

// What to tell the user about a node from blockedKeyboardNodes: the node, the rule and the fix,
// in a few lines without a final line break.
std::string permissionMessage(const std::filesystem::path& node);

} // namespace lumetta
