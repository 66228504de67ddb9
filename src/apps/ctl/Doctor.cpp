/*
 * Diagnoses why the tool cannot use the keyboard and prints one piece of advice, returning the
 * matching exit code. keyboardNodes walks the hidraw nodes, keeps those with the keyboard's vendor
 * and its application or bootloader product id, and records whether each is the command interface
 * and whether this user may open it. runDoctor prints each node, then where the udev rule file was
 * found and whether the configurator holds its instance lock. It then picks the most pressing
 * problem in a fixed order: no command node, no permission, bootloader mode, configurator running.
 */
#include "apps/ctl/Doctor.h"

#include "device/access/KeyboardAccess.h"
#include "device/channel/CUSBDriver.h"
#include "device/channel/LayoutType.h"
#include "platform/hid/HidrawDeviceInfo.h"
#include "platform/os/InstanceLock.h"
#include "shell/startup/ConfiguratorStartup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetta::ctl {

namespace {

namespace fs = std::filesystem;

struct Node {
    hid::HidrawDeviceInfo info;
    bool command = false; // the command interface, not the boot keyboard
    bool bootloader = false;
    // Whether this user may both read and write the node.
    bool usable = false;
    std::string access;
};

// "owner 0 group 0 mode 0600" says at a glance whether a rule ever touched the node.
std::string nodeAccess(const fs::path& path, bool& usable) {
    // errno is saved straight after access() because the later stat and snprintf calls may change
    // it before strerror reads it.
    usable = ::access(path.c_str(), R_OK | W_OK) == 0;
    const int error = errno;
    struct stat status {};
    std::string owner;
    if (::stat(path.c_str(), &status) == 0) {
        char text[64];
        // A node no rule has touched prints as " (owner 0, group 0, mode 0600)". When stat fails,
        // this part is simply left out.
        std::snprintf(text, sizeof text, " (owner %u, group %u, mode %04o)",
                      static_cast<unsigned>(status.st_uid), static_cast<unsigned>(status.st_gid),
                      static_cast<unsigned>(status.st_mode & 07777));
        owner = text;
    }
    return (usable ? "can be opened" : std::string("cannot be opened: ") + std::strerror(error)) +
           owner;
}

std::vector<Node> keyboardNodes() {
    std::vector<Node> nodes;
    for (hid::HidrawDeviceInfo& info : hid::enumerateHidraw(hid::HidrawRoots::fromEnvironment())) {
        const bool bootloader = info.productId == BOOTLOADER_PRODUCT_ID;
        if (info.vendorId != KEYBOARD_VENDOR_ID ||
            (info.productId != APPLICATION_PRODUCT_ID && !bootloader)) {
            continue;
        }
        Node node;
        node.bootloader = bootloader;
        // One matching top-level collection is enough to mark the node as the command interface.
        for (const hid::TopLevelCollection& collection : info.descriptor.collections) {
            node.command = node.command || (collection.usagePage == COMMAND_USAGE_PAGE &&
                                            collection.usage == COMMAND_USAGE);
        }
        // Runs before info is moved into the node, because it reads info's device path.
        node.access = nodeAccess(info.devicePath, node.usable);
        node.info = std::move(info);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::optional<fs::path> installedRule() {
    for (const fs::path& folder : udevRuleFolders()) {
        std::error_code ignored;
        // The first folder in udevRuleFolders' order wins; a filesystem error counts as "not
        // there".
        if (fs::exists(folder / std::string(UDEV_RULE_FILE), ignored)) {
            return folder / std::string(UDEV_RULE_FILE);
        }
    }
    return std::nullopt;
}

void describe(std::ostream& out, const Node& node) {
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", node.info.vendorId, node.info.productId);
    out << "keyboard node: " << node.info.devicePath.string() << "  " << ids << "  "
        << (node.bootloader ? "bootloader" : "application") << "  "
        << (node.command ? "command interface" : "key input interface");
    // No layout is shown for the bootloader or when the version is unknown.
    if (node.info.version && !node.bootloader) {
        out << "  layout " << layoutTypeOf(*node.info.version);
    }
    out << "\n  " << node.access << "\n";
}

} // namespace

std::vector<fs::path> udevRuleFolders() {
    // A colon-separated list with empty entries skipped, so "/a::/b" gives /a and /b. A value made
    // only of colons gives no folders at all.
    if (const char* path = std::getenv("LUMETTA_UDEV_RULES_PATH"); path && *path) {
        std::vector<fs::path> folders;
        std::stringstream list(path);
        std::string folder;
        while (std::getline(list, folder, ':')) {
            if (!folder.empty()) {
                folders.emplace_back(folder);
            }
        }
        return folders;
    }
    return {"/etc/udev/rules.d", "/run/udev/rules.d", "/usr/local/lib/udev/rules.d",
            "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
}

ExitCode runDoctor(std::ostream& out) {
    const std::vector<Node> nodes = keyboardNodes();
    const Node* command = nullptr;
    for (const Node& node : nodes) {
        describe(out, node);
        // Takes the first command node, but switches to a later one that cannot be opened, so a
        // permission problem on any command node is what gets reported.
        if (node.command && (!command || (command->usable && !node.usable))) {
            command = &node;
        }
    }
    if (nodes.empty()) {
        out << "keyboard node: none found\n";
    }
    const std::optional<fs::path> rule = installedRule();
    out << "udev rule: "
        << (rule ? rule->string() : std::string(UDEV_RULE_FILE) + " is not installed") << "\n";
    const os::InstanceLock lock = os::InstanceLock::acquire(CONFIGURATOR_INSTANCE_NAME);
    // Busy means another process holds the configurator's instance lock.
    const bool configuratorRuns = lock.state() == os::InstanceLock::State::Busy;
    out << "configurator: " << (configuratorRuns ? "running" : "not running") << "\n";

    out << "what to do: ";
    // The checks run in a fixed order, so only the first problem found is advised and sets the
    // exit code.
    if (!command) {
        out << "plug the keyboard in"
            << (nodes.empty() ? "" : " (only its key input interface is there)") << "\n";
        return ExitCode::NO_KEYBOARD;
    }
    if (!command->usable) {
        out << permissionMessage(command->info.devicePath) << "\n";
        return ExitCode::KEYBOARD_ERROR;
    }
    if (command->bootloader) {
        out << "the keyboard waits in its bootloader; update its firmware with the updater\n";
        return ExitCode::KEYBOARD_ERROR;
    }
    if (configuratorRuns) {
        out << "the configurator holds the keyboard; close it before using lumetta-ctl's "
               "keyboard commands\n";
        return ExitCode::CONFIGURATOR_RUNNING;
    }
    // The rule hint appears only when no rule file was found, because this user's access alone
    // proves nothing for other users.
    out << "nothing, the keyboard is ready"
        << (rule ? "" : " (for this user; install the udev rule for the others)") << "\n";
    return ExitCode::DONE;
}

} // namespace lumetta::ctl
