/*
 * Finds the hidraw nodes of known keyboards that this user cannot open, and explains the fix.
 * blockedKeyboardNodes walks enumerateHidraw and keeps the nodes whose ids match and that carry a
 * command-interface collection. It then tests each of them with access(). blockedKeyboardMessage
 * turns the first blocked node into permissionMessage's text.
 */
#include "device/access/KeyboardAccess.h"

#include "platform/hid/HidrawDeviceInfo.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace lumetta {

namespace {

// The command interface of the keyboard, as every channel's filter names it.
constexpr std::uint16_t COMMAND_PAGE = 0xFF00;
constexpr std::uint16_t COMMAND_USAGE = 0x01;

// A node is wanted only when its vendor and product pair is in `ids` and one of its top-level
// collections has page 0xFF00 and usage 0x01. An empty `ids` wants no node.
bool wanted(const hid::HidrawDeviceInfo& info, std::span<const KeyboardIds> ids) {
    const bool known = std::any_of(ids.begin(), ids.end(), [&](const KeyboardIds& id) {
        return id.vendorId == info.vendorId && id.productId == info.productId;
    });
    if (!known) {
        return false;
    }
    return std::any_of(info.descriptor.collections.begin(), info.descriptor.collections.end(),
                       [](const hid::TopLevelCollection& collection) {
                           return collection.usagePage == COMMAND_PAGE &&
                                  collection.usage == COMMAND_USAGE;
                       });
}

} // namespace

std::vector<std::filesystem::path> blockedKeyboardNodes(const hid::HidrawRoots& roots,
                                                        std::span<const KeyboardIds> ids) {
    std::vector<std::filesystem::path> blocked;
    for (const hid::HidrawDeviceInfo& info : hid::enumerateHidraw(roots)) {
        if (!wanted(info, ids)) {
            continue;
        }
        // access() asks with the real user, which is who runs the programs; only a refusal
        // counts, a node that has just gone away is no permission problem.
        if (::access(info.devicePath.c_str(), R_OK | W_OK) != 0 &&
            (errno == EACCES || errno == EPERM)) {
            blocked.push_back(info.devicePath);
        }
    }
    return blocked;
}

std::string blockedKeyboardMessage(std::span<const KeyboardIds> ids,
                                   const hid::HidrawRoots& roots) {
    const std::vector<std::filesystem::path> blocked = blockedKeyboardNodes(roots, ids);
    // Only the first blocked node is reported, in the order enumerateHidraw returns the nodes.
    return blocked.empty() ? std::string() : permissionMessage(blocked.front());
}

std::string permissionMessage(const std::filesystem::path& node) {
    // The name is copied into a std::string because a string_view cannot be joined with +.
    const std::string rule(UDEV_RULE_FILE);
    return "the keyboard's device node " + node.string() +
           " cannot be opened: permission denied.\n"
           "Install the udev rule " +
           rule +
           ": the package puts it in /usr/lib/udev/rules.d/;\n"
           "from the sources, copy packaging/udev/" +
           rule +
           " into /etc/udev/rules.d/. Then run\n"
           "  sudo udevadm control --reload-rules && sudo udevadm trigger\n"
           "or plug the keyboard in again. The rule gives the keyboard to the user logged in at\n"
           "the computer; from a remote login, use sudo.";
}

} // namespace lumetta
