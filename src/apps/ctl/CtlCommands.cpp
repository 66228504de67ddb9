/*
 * Implements the lumetta-ctl commands that list, inspect, read, write, switch and recolour the
 * attached keyboards. runCtl first picks the target keyboard into the shared Context for the
 * commands that need one, then hands off to a run function. Every command that talks to the
 * keyboard goes through withKeyboard: it takes the two instance locks, pins the HID layer to a
 * node, loads the layer, opens and sets up a KeyboardLink, runs the work and then puts the
 * keyboard back. The lighting commands add changeProfile on top: it reads one profile, changes it,
 * and writes it to its file and then to the keyboard. Errors are printed by fail, which hands back
 * the ExitCode the command returns.
 */
#include "apps/ctl/CtlCommands.h"

#include "apps/ctl/Doctor.h"
#include "apps/ctl/FirmwareDescription.h"
#include "apps/ctl/Interrupt.h"
#include "apps/ctl/JsonText.h"
#include "apps/ctl/ProgressBar.h"
#include "device/access/KeyboardAccess.h"
#include "device/channel/HidlinkLibrary.h"
#include "device/channel/LayoutType.h"
#include "lighting/model/CustomPreset.h"
#include "lighting/model/EffectList.h"
#include "lighting/model/EffectSettings.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/KeyNames.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/model/ProfileEffect.h"
#include "platform/hid/HidrawDeviceInfo.h"
#include "platform/os/InstanceLock.h"
#include "platform/os/Utf16.h"
#include "platform/os/XdgFolders.h"
#include "profiles/ProfileFileCheck.h"
#include "profiles/ProfileFiles.h"
#include "shell/session/KeyboardLink.h"
#include "shell/startup/ConfiguratorStartup.h"
#include "skin/files/SizeFolder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace lumetta::ctl {

namespace {

namespace fs = std::filesystem;

// The lock every lumetta-ctl holds while it talks to the keyboard, beside the configurator's.
const std::string CTL_INSTANCE_NAME = "Wrenfield_Lumetta_ctl";
// Read by the HID layer when it starts: the one node it may take on.
constexpr const char* LAYER_DEVICE_VARIABLE = "HIDLINK_DEVICE";
// The mode putBack sets itself when the session never learned which profile the keyboard runs.
constexpr std::uint8_t NORMAL_MODE = 0;

// The keyboard a command talks to.
struct ChosenKeyboard {
    // Its command node; empty when none is attached.
    std::string path;
    // Layout type taken from the keyboard's version. It is nullopt when the version is unknown, or
    // when a named --device had no keyboard behind it when the command started.
    std::optional<int> layout;
    // Whether the HID layer must be kept to that node (several keyboards are attached, or the
    // user named one).
    bool restrict = false;
};

// Shared by every command of one run. The fields marked mutable let chooseKeyboard and
// ShownProgress update a Context that is passed around as const. The references must outlive the
// run, which holds because runCtl owns them for its whole call.
struct Context {
    const CtlOptions& options;
    const fs::path& programFolder;
    std::ostream& out;
    std::ostream& err;
    // Where the passes show their progress (none: nowhere).
    mutable ProgressBar* bar = nullptr;
    mutable ChosenKeyboard keyboard;
};

// Prints the prefixed message and returns the code unchanged, so callers can write `return
// fail(...)`.
ExitCode fail(const Context& context, ExitCode code, const std::string& message) {
    context.err << "lumetta-ctl: " << message << "\n";
    return code;
}

// A matching hidraw node. `bootloader` is true when its product id is the bootloader one, false
// when it is the application one.
struct FoundKeyboard {
    hid::HidrawDeviceInfo info;
    bool bootloader = false;
};

// Keyboards as the two channels' filters see them: our vendor, either product, and a
// collection on the command interface's usage page and usage.
std::vector<FoundKeyboard> findKeyboards() {
    // Nodes come from the hidraw roots the environment names. A node is kept only when both the
    // ids match and one of its top-level collections is the command collection.
    std::vector<FoundKeyboard> found;
    for (hid::HidrawDeviceInfo& info : hid::enumerateHidraw(hid::HidrawRoots::fromEnvironment())) {
        const bool application = info.productId == APPLICATION_PRODUCT_ID;
        const bool bootloader = info.productId == BOOTLOADER_PRODUCT_ID;
        if (info.vendorId != KEYBOARD_VENDOR_ID || (!application && !bootloader)) {
            continue;
        }
        for (const hid::TopLevelCollection& collection : info.descriptor.collections) {
            if (collection.usagePage == COMMAND_USAGE_PAGE && collection.usage == COMMAND_USAGE) {
                // Moving `info` out is fine because the loop leaves this node right after. The
                // break keeps a node with several matching collections from being listed more than
                // once.
                found.push_back({std::move(info), bootloader});
                break;
            }
        }
    }
    return found;
}

// nullopt when the node reported no version; otherwise layoutTypeOf maps the version to a layout
// type.
std::optional<int> layoutOf(const FoundKeyboard& keyboard) {
    if (!keyboard.info.version) {
        return std::nullopt;
    }
    return layoutTypeOf(*keyboard.info.version);
}

// One keyboard as list prints it.
std::string keyboardLine(const FoundKeyboard& keyboard) {
    // "%04x:%04x" needs nine characters plus the terminator, so 16 bytes leave room. Ids wider
    // than four hex digits are cut by snprintf rather than overflowing.
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", keyboard.info.vendorId, keyboard.info.productId);
    const std::optional<int> layout = layoutOf(keyboard);
    return keyboard.info.devicePath.string() + "  " + ids + "  " +
           (keyboard.bootloader ? "bootloader" : "application") + "  layout " +
           (layout ? std::to_string(*layout) : "unknown");
}

// Built by hand through jsonString. layout_type is the JSON null when the version is unknown, for
// example {"device":"/dev/hidraw3",...,"mode":"application","layout_type":null}.
std::string keyboardJson(const FoundKeyboard& keyboard) {
    const std::optional<int> layout = layoutOf(keyboard);
    return "{\"device\":" + jsonString(keyboard.info.devicePath.string()) +
           ",\"vendor_id\":" + std::to_string(keyboard.info.vendorId) +
           ",\"product_id\":" + std::to_string(keyboard.info.productId) +
           ",\"mode\":" + (keyboard.bootloader ? "\"bootloader\"" : "\"application\"") +
           ",\"layout_type\":" + (layout ? std::to_string(*layout) : "null") + "}";
}

// Lists both application and bootloader keyboards, and needs no lock or HID library.
ExitCode runList(const Context& context) {
    const std::vector<FoundKeyboard> keyboards = findKeyboards();
    if (context.options.json) {
        std::string items;
        for (const FoundKeyboard& keyboard : keyboards) {
            // The comma goes before every item except the first.
            items += (items.empty() ? "" : ",") + keyboardJson(keyboard);
        }
        // Scripts get their document also when it is empty; the exit code still tells.
        context.out << "{\"keyboards\":[" << items << "]}\n";
    }
    // With --json the empty document has already been printed, and the error still goes to err
    // with NO_KEYBOARD.
    if (keyboards.empty()) {
        return fail(context, ExitCode::NO_KEYBOARD, "no keyboard found");
    }
    if (!context.options.json) {
        for (const FoundKeyboard& keyboard : keyboards) {
            context.out << keyboardLine(keyboard) << "\n";
        }
    }
    return ExitCode::DONE;
}

// Each keyboard goes on its own indented line after a newline, so the block can be appended
// straight to an error message.
std::string keyboardLines(const std::vector<FoundKeyboard>& keyboards) {
    std::string lines;
    for (const FoundKeyboard& keyboard : keyboards) {
        lines += "\n  " + keyboardLine(keyboard);
    }
    return lines;
}

// lexically_normal does not touch the file system: "/dev/./hidraw3" matches "/dev/hidraw3", but a
// symlink to the node does not.
bool samePath(const fs::path& node, std::string_view given) {
    return node.lexically_normal() == fs::path(given).lexically_normal();
}

// Which keyboard the command talks to: the one named with --device, else the only one. With
// several attached and none named, a command that changes a keyboard refuses to guess; one that
// only reads takes the first and says so.
ExitCode chooseKeyboard(const Context& context) {
    // --device is matched against all keyboards, bootloader ones included, so naming one in its
    // bootloader gets its own message. Without --device only application keyboards are candidates.
    const std::vector<FoundKeyboard> found = findKeyboards();
    std::vector<FoundKeyboard> running;
    std::copy_if(found.begin(), found.end(), std::back_inserter(running),
                 [](const FoundKeyboard& keyboard) { return !keyboard.bootloader; });
    ChosenKeyboard& chosen = context.keyboard;
    if (const std::optional<std::string>& wanted = context.options.device) {
        const auto match = std::find_if(found.begin(), found.end(), [&](const FoundKeyboard& k) {
            return samePath(k.info.devicePath, *wanted);
        });
        // A named path that matches nothing is refused only when some keyboard is attached. With
        // none attached, the path is kept for the HID layer below.
        if (match == found.end() && !found.empty()) {
            return fail(context, ExitCode::USAGE_ERROR,
                        "no keyboard at \"" + *wanted +
                            "\" (nothing was changed); keyboards:" + keyboardLines(found));
        }
        if (match == found.end()) {
            // The keyboard command says there is none; one that comes meanwhile must be that.
            chosen = {*wanted, std::nullopt, true};
            return ExitCode::DONE;
        }
        if (match->bootloader) {
            return fail(context, ExitCode::NO_KEYBOARD,
                        "the keyboard at " + *wanted +
                            " is in its bootloader; update its firmware with the updater first");
        }
        chosen = {match->info.devicePath.string(), layoutOf(*match), true};
        return ExitCode::DONE;
    }
    // No running keyboard leaves `chosen` empty and still returns DONE. The later open fails, and
    // noKeyboard then reports a bootloader keyboard or none.
    if (running.empty()) {
        return ExitCode::DONE;
    }
    // With one keyboard, restrict stays false. With several, the read-only command proceeds on the
    // first one and the HID layer is pinned to it.
    chosen = {running.front().info.devicePath.string(), layoutOf(running.front()),
              running.size() > 1};
    if (running.size() > 1) {
        const std::string count = std::to_string(running.size()) + " keyboards are attached";
        // With several attached and no --device, a changing command refuses here, before anything
        // is locked or sent.
        if (changesKeyboard(context.options.command)) {
            return fail(context, ExitCode::USAGE_ERROR,
                        count + "; choose one with --device PATH (nothing was changed):" +
                            keyboardLines(found));
        }
        context.err << "lumetta-ctl: " << count << "; using " << chosen.path
                    << " (choose one with --device PATH)\n";
    }
    return ExitCode::DONE;
}

// Works out why the link found nothing and returns the matching code. A blocked node comes first
// (KEYBOARD_ERROR), then any bootloader keyboard, and only then plain "no keyboard found".
ExitCode noKeyboard(const Context& context) {
    // The HID layer passes over nodes it may not open; a keyboard behind one is no "no keyboard".
    const KeyboardIds ids[] = {{KEYBOARD_VENDOR_ID, APPLICATION_PRODUCT_ID},
                               {KEYBOARD_VENDOR_ID, BOOTLOADER_PRODUCT_ID}};
    // blockedKeyboardMessage returns an empty string when nothing is blocked; any other text is
    // the whole error.
    if (const std::string blocked = blockedKeyboardMessage(ids); !blocked.empty()) {
        return fail(context, ExitCode::KEYBOARD_ERROR, blocked);
    }
    for (const FoundKeyboard& keyboard : findKeyboards()) {
        if (keyboard.bootloader) {
            return fail(context, ExitCode::NO_KEYBOARD,
                        "the keyboard is in its bootloader (" + keyboard.info.devicePath.string() +
                            "); update its firmware with the updater first");
        }
    }
    return fail(context, ExitCode::NO_KEYBOARD, "no keyboard found");
}

// Loads the key map of the keyboard's layout from the skin beside the program; every size
// folder carries the same keys and LEDs, so the first one that has the layout will do.
bool loadKeyMapFor(const Context& context, int layoutType) {
    // The size folders are tried in the order small, medium, large. The check is only whether the
    // key map file exists; the first folder that has it is loaded.
    const fs::path skins = context.programFolder / "Skins";
    for (std::string_view size : {SizeFolderSmall, SizeFolderMedium, SizeFolderLarge}) {
        const fs::path sizeFolder = skins / std::string(size);
        std::error_code ignored;
        if (fs::is_regular_file(keyMapFolder(sizeFolder, layoutType) / KEY_MAP_FILE, ignored)) {
            keyMapLoader().loadKeyMap(layoutType, sizeFolder, nullptr);
            return true;
        }
    }
    // fail is called only for its message here. The caller turns the false into KEYBOARD_ERROR.
    fail(context, ExitCode::KEYBOARD_ERROR,
         "the skin is missing: no key map (" + std::string(KEY_MAP_FILE) + ") for layout " +
             std::to_string(layoutType) + " in any size folder of " + skins.string() +
             "; nothing was written");
    return false;
}

// The exit step, taken also after a command that timed out: back to the profile the keyboard
// runs (when it is known) and to its normal mode, each command waiting for its own answer.
// Whether it got through is said after an error, and turns a success into an error.
ExitCode putBack(const Context& context, KeyboardLink& link, ExitCode code) {
    // The session's profile is taken before exit runs, so the range check below judges what the
    // session knew at the end of the work.
    const int profile = link.session().deviceProfile();
    int result = link.exit();
    if (profile < 0 || profile >= PROFILE_COUNT) {
        // The profile it runs was never read: the session's exit step leaves the mode alone
        // then, yet the set-up may have switched it to preview.
        result = link.channel().SetMode(NORMAL_MODE);
    }
    // Success is quiet after DONE or INTERRUPTED. After any other error the user is told the
    // keyboard was restored, so they know the error did not leave it in preview.
    if (result == 0) {
        if (code != ExitCode::DONE && code != ExitCode::INTERRUPTED) {
            context.err << "lumetta-ctl: the keyboard is back in its normal mode\n";
        }
        return code;
    }
    context.err << "lumetta-ctl: the keyboard did not confirm that it is back in its normal "
                   "mode; if its lighting stays as previewed, unplug it and plug it in again\n";
    // A failed restore turns a DONE into KEYBOARD_ERROR; an existing error code is kept as it is.
    return code == ExitCode::DONE ? ExitCode::KEYBOARD_ERROR : code;
}

// The part every keyboard command shares: the configurator must not be running, the HID layer
// must load, a keyboard must answer. The link's end puts the keyboard back.
ExitCode withKeyboard(const Context& context, const std::function<ExitCode(KeyboardLink&)>& work) {
    // Our own lock first, so that a second lumetta-ctl is told what really holds the keyboard.
    const os::InstanceLock own = os::InstanceLock::acquire(CTL_INSTANCE_NAME);
    // Both locks are locals, so they are held until withKeyboard returns, across the work and
    // putBack.
    if (own.state() == os::InstanceLock::State::Busy) {
        return fail(context, ExitCode::CONFIGURATOR_RUNNING,
                    "another lumetta-ctl holds the keyboard; wait for it to end (nothing was "
                    "changed)");
    }
    const os::InstanceLock lock = os::InstanceLock::acquire(CONFIGURATOR_INSTANCE_NAME);
    if (lock.state() == os::InstanceLock::State::Busy) {
        return fail(context, ExitCode::CONFIGURATOR_RUNNING,
                    "the configurator holds the keyboard; close it first (nothing was changed)");
    }
    // Only set when the keyboard must be pinned. Otherwise the variable is left as the environment
    // gave it.
    if (context.keyboard.restrict) {
        // Before the layer is loaded: it reads this when its instance starts.
        ::setenv(LAYER_DEVICE_VARIABLE, context.keyboard.path.c_str(), 1);
    }
    // Loaded from the program's own folder. A failure returns the library's own error text.
    const HidlinkLibrary library =
        HidlinkLibrary::load(context.programFolder / HidlinkLibrary::FILE_NAME);
    if (!library.loaded()) {
        return fail(context, ExitCode::KEYBOARD_ERROR, library.error());
    }
    SessionHooks hooks;
    // The progress hook reaches whichever bar ShownProgress has installed, and shows nothing while
    // context.bar is null.
    hooks.progress = [&context](int percent) {
        if (context.bar) {
            context.bar->show(percent);
        }
    };
    // Lets long passes stop early when an interrupt has been requested. The commands then check
    // interruptRequested() themselves to pick the INTERRUPTED message.
    hooks.stopRequested = [] { return interruptRequested(); };
    KeyboardLink::TextSink debugOutput;
    // Both debug sinks go to err only with --debug. Without it they stay empty.
    if (context.options.debug) {
        hooks.log = [&context](std::string_view text) { context.err << text << "\n"; };
        debugOutput = [&context](std::string_view text) { context.err << text << std::flush; };
    }
    KeyboardLink link(library.api(), std::move(hooks), std::move(debugOutput));
    // An open failure goes to noKeyboard to explain why.
    if (!link.open()) {
        return noKeyboard(context);
    }
    // work runs only after setUp succeeds. Either way the result goes through the unplug check and
    // then putBack, so the keyboard is restored also after a failed set-up.
    const ExitCode code =
        link.setUp() ? work(link)
                     : fail(context, ExitCode::KEYBOARD_ERROR, "the keyboard does not answer");
    // An unplugged keyboard skips putBack, since there is nothing left to restore.
    if (link.keyboardLeft()) {
        if (code != ExitCode::DONE && code != ExitCode::INTERRUPTED) {
            context.err << "lumetta-ctl: the keyboard was unplugged\n";
        }
        return code;
    }
    return putBack(context, link, code);
}

// The passes' progress goes to `bar` while this lives.
class ShownProgress {
public:
    // Installs `bar` as the target of the progress hook. Declared after its bar, it is destroyed
    // first, so the hook never sees a bar that is gone.
    ShownProgress(const Context& context, ProgressBar& bar) : context_(context) {
        context_.bar = &bar;
    }
    ~ShownProgress() { context_.bar = nullptr; }
    ShownProgress(const ShownProgress&) = delete;
    ShownProgress& operator=(const ShownProgress&) = delete;

private:
    const Context& context_;
};

// Runs `pass`, stores its return value in `result`, and counts the channel commands that failed
// during it. For example, a counter of 3 before and 5 after returns 2. Callers treat a nonzero
// count as failure even when `result` is 0.
std::uint64_t failuresDuring(KeyboardLink& link, const std::function<int()>& pass, int& result) {
    const std::uint64_t before = link.channel().failedCommands();
    result = pass();
    return link.channel().failedCommands() - before;
}

// A fresh store for the attached keyboard: its key map, then every record at its defaults.
bool prepareStore(const Context& context, KeyboardLink& link) {
    // Needs the skin's key map for the attached layout before the store is reset, so a missing
    // skin fails before any profile is read.
    if (!loadKeyMapFor(context, layoutTypeOf(link.channel().GetVersion()))) {
        return false;
    }
    // Replaced with a value-initialized store, so nothing from an earlier pass on this link
    // carries over.
    link.store() = ProfileStore{};
    resetProfileStore(link.store(), true);
    return true;
}

// Paths for profile indexes 0 to PROFILE_COUNT-1, in order.
std::vector<fs::path> profileFiles(const fs::path& dir) {
    std::vector<fs::path> files;
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        files.push_back(profileFilePath(dir, i));
    }
    return files;
}

ExitCode runRead(const Context& context) {
    // read dereferences --dir directly, so it has no default folder like write.
    const fs::path dir = *context.options.dir;
    std::vector<fs::path> files = profileFiles(dir);
    files.push_back(configFilePath(dir));
    std::error_code ignored;
    // The config file is part of the set too. Any existing file refuses the command without
    // --force, before the keyboard is locked.
    for (const fs::path& file : files) {
        if (fs::exists(file, ignored) && !context.options.force) {
            return fail(context, ExitCode::USAGE_ERROR,
                        file.string() + " exists; add --force to replace the profile files");
        }
    }
    return withKeyboard(context, [&](KeyboardLink& link) {
        if (!prepareStore(context, link)) {
            return ExitCode::KEYBOARD_ERROR;
        }
        ProgressBar bar("Reading profiles");
        ShownProgress shown(context, bar);
        int result = 0;
        const auto failures = failuresDuring(
            link,
            [&] { return link.session().readProfilesFromKeyboard(DeviceSession::ALL_PROFILES); },
            result);
        bar.finish();
        // Checked before `result`, because an interrupted pass also reports failure and should get
        // the interrupted message.
        if (interruptRequested()) {
            return fail(context, ExitCode::INTERRUPTED, "interrupted; nothing was written");
        }
        if (result != 0 || failures != 0) {
            return fail(context, ExitCode::KEYBOARD_ERROR,
                        "the keyboard did not answer every request; nothing was written");
        }
        std::error_code error;
        // The creation error is not reported here; if the folder cannot be made, saveProfileStore
        // fails below.
        fs::create_directories(dir, error);
        // Picture names are the configurator's own: files that are replaced keep theirs.
        for (int i = 0; i < PROFILE_COUNT; ++i) {
            readProfilePicture(dir, i, link.store());
        }
        if (!saveProfileStore(dir, link.store())) {
            return fail(context, ExitCode::KEYBOARD_ERROR,
                        "cannot write the profile files in " + dir.string());
        }
        context.out << "read six profiles into " << dir.string() << "\n";
        return ExitCode::DONE;
    });
}

// Empty when configHome gives nothing, which runWrite turns into a usage error.
fs::path defaultProfileFolder() {
    const fs::path config = os::configHome();
    if (config.empty()) {
        return {};
    }
    // The first character of PROFILE_BASE_RELATIVE is dropped before the join. A part starting
    // with a separator would otherwise replace `config` entirely under operator/.
    return config / std::string(PROFILE_BASE_RELATIVE.substr(1));
}

ExitCode runWrite(const Context& context) {
    const fs::path dir = context.options.dir.value_or(defaultProfileFolder());
    if (dir.empty()) {
        return fail(context, ExitCode::USAGE_ERROR, "no profile folder known; give --dir DIR");
    }
    // --profile is 1-based and `only` is 0-based, so --profile 3 gives 2. Without --profile, every
    // profile is checked and written.
    const std::optional<int> only =
        context.options.profile ? std::optional<int>(*context.options.profile - 1) : std::nullopt;
    std::error_code ignored;
    for (int i = 0; i < PROFILE_COUNT; ++i) {
        if (only && *only != i) {
            continue;
        }
        const fs::path file = profileFilePath(dir, i);
        // A missing file is refused even with --force. --force skips only the content check below.
        if (!fs::is_regular_file(file, ignored)) {
            return fail(context, ExitCode::USAGE_ERROR, file.string() + " does not exist");
        }
        // Every file is read and checked before anything is sent: a damaged one would go to
        // the keyboard as defaults.
        if (context.options.force) {
            continue;
        }
        if (const auto problem = checkProfileFile(file)) {
            return fail(context, ExitCode::USAGE_ERROR,
                        describeProblem(file, *problem) +
                            "; nothing was sent (--force writes what the files hold)");
        }
    }
    return withKeyboard(context, [&](KeyboardLink& link) {
        if (!prepareStore(context, link)) {
            return ExitCode::KEYBOARD_ERROR;
        }
        ProfileStore& store = link.store();
        // The files are loaded over the fresh store, and resetProfileStore then runs again with
        // false.
        loadProfileStore(dir, store);
        resetProfileStore(store, false);
        // Writing never switches the keyboard: the pass ends on the profile it runs.
        int current = link.session().deviceProfile();
        if (current < 0) {
            std::uint8_t value = 0;
            link.channel().GetProfile(value);
            current = value < PROFILE_COUNT ? value : 0;
        }
        // Setting currentProfile keeps the save pass on the running profile, as the comment above
        // requires.
        store.currentProfile = static_cast<std::uint8_t>(current);

        ProgressBar bar(only ? "Writing profile" : "Writing profiles");
        ShownProgress shown(context, bar);
        int result = 0;
        const auto failures = failuresDuring(
            link, [&] { return link.session().saveToKeyboard(only); }, result);
        bar.finish();
        if (interruptRequested()) {
            // A write pass cut short leaves the profiles written so far on the keyboard, so this
            // message differs from read's "nothing was written".
            return fail(context, ExitCode::INTERRUPTED,
                        "interrupted; the profiles written so far are on the keyboard");
        }
        if (result != 0 || failures != 0) {
            return fail(context, ExitCode::KEYBOARD_ERROR,
                        "the keyboard did not answer every request");
        }
        context.out << (only ? "wrote profile " + std::to_string(*only + 1) : "wrote six profiles")
                    << " from " << dir.string() << "\n";
        return ExitCode::DONE;
    });
}

ExitCode runSwitch(const Context& context) {
    // Converts the 1-based --profile to the 0-based index the keyboard takes, so 1 becomes 0.
    const int target = *context.options.profile - 1;
    return withKeyboard(context, [&](KeyboardLink& link) {
        int result = link.channel().SelectProfile(static_cast<std::uint8_t>(target));
        std::uint8_t current = 0;
        // The two results are OR-ed, so a failure of either command fails the switch. The
        // read-back must also equal the target.
        result |= link.channel().GetProfile(current);
        if (result != 0 || current != target) {
            return fail(context, ExitCode::KEYBOARD_ERROR,
                        "the keyboard did not switch to profile " + std::to_string(target + 1));
        }
        // Records the new profile as the running one, so putBack's exit step treats it as the
        // profile to stay on.
        link.session().setDeviceProfile(target);
        context.out << "profile " << target + 1 << " is current\n";
        return ExitCode::DONE;
    });
}

ExitCode runInfo(const Context& context) {
    return withKeyboard(context, [&](KeyboardLink& link) {
        const auto description =
            readFirmwareDescription(link.channel(), 15, [] { return interruptRequested(); });
        if (interruptRequested()) {
            return fail(context, ExitCode::INTERRUPTED, "interrupted");
        }
        if (!description) {
            return fail(context, ExitCode::KEYBOARD_ERROR,
                        "the keyboard did not give its firmware information");
        }
        // The layout type comes from the version, while the firmware description supplies the
        // model, layout id and version texts.
        const int layout = layoutTypeOf(link.channel().GetVersion());
        const std::string version = os::utf16ToUtf8(description->versionText);
        if (context.options.json) {
            const auto& application = description->applicationVersion;
            // device is null when no node was chosen, which happens when no --device was given and
            // no keyboard was found at start.
            context.out << "{\"device\":"
                        << (context.keyboard.path.empty() ? "null"
                                                          : jsonString(context.keyboard.path))
                        << ",\"model\":" << jsonString(description->model)
                        << ",\"layout_id\":" << description->layoutId
                        << ",\"layout_type\":" << layout
                        << ",\"firmware_version\":" << jsonString(version)
                        << ",\"application_version\":"
                        << (application ? jsonString(*application) : "null") << "}\n";
            return ExitCode::DONE;
        }
        // Without an application version, the plain output prints "none".
        context.out << "model: " << description->model << "\n"
                    << "layout id: " << description->layoutId << "\n"
                    << "layout type: " << layout << "\n"
                    << "firmware version: " << version << "\n"
                    << "application version: " << description->applicationVersion.value_or("none")
                    << "\n";
        return ExitCode::DONE;
    });
}

// The key names of the attached keyboard's layout, found without a word to the keyboard, so
// that a name it lacks is refused before anything is sent. Empty with the exit code set.
std::vector<std::string> attachedKeyNames(const Context& context, ExitCode& code) {
    // The layout comes from chooseKeyboard. Without one, noKeyboard picks the code and message,
    // and no keyboard command is sent.
    const std::optional<int> layout = context.keyboard.layout;
    if (!layout) {
        code = noKeyboard(context);
        return {};
    }
    const fs::path skins = context.programFolder / "Skins";
    // Same size-folder order as loadKeyMapFor. The first folder whose names list is not empty
    // wins.
    for (std::string_view size : {SizeFolderSmall, SizeFolderMedium, SizeFolderLarge}) {
        std::vector<std::string> names = loadKeyNames(skins / std::string(size), *layout);
        if (!names.empty()) {
            code = ExitCode::DONE;
            return names;
        }
    }
    // code is set on every return path, so callers check it rather than the list.
    code = fail(context, ExitCode::KEYBOARD_ERROR,
                "no key map for layout " + std::to_string(*layout) + " under " + skins.string());
    return {};
}

// The one profile a lighting command changes, as the configurator changes it: read from the
// keyboard, changed, written to its profile file and to the keyboard, which stays on the
// profile it runs. `change` may refuse (usage error) before anything is written.
ExitCode changeProfile(const Context& context, KeyboardLink& link,
                       const std::function<ExitCode(ProfileRecord&, std::string&)>& change) {
    // The store is reset, so only the profile read below holds keyboard data.
    if (!prepareStore(context, link)) {
        return ExitCode::KEYBOARD_ERROR;
    }
    // Works out which profile the keyboard runs, the same way runWrite does, with out-of-range
    // answers falling back to 0.
    int current = link.session().deviceProfile();
    if (current < 0) {
        std::uint8_t value = 0;
        link.channel().GetProfile(value);
        current = value < PROFILE_COUNT ? value : 0;
    }
    // Without --profile, the profile being changed is the running one.
    const int p = context.options.profile ? *context.options.profile - 1 : current;
    int result = 0;
    auto failures = failuresDuring(
        link, [&] { return link.session().readProfilesFromKeyboard(p); }, result);
    if (interruptRequested()) {
        return fail(context, ExitCode::INTERRUPTED, "interrupted; nothing was written");
    }
    if (result != 0 || failures != 0) {
        return fail(context, ExitCode::KEYBOARD_ERROR,
                    "the keyboard did not answer every request; nothing was written");
    }
    ProfileStore& store = link.store();
    // Keeps the later save on the running profile, even when p is a different one.
    store.currentProfile = static_cast<std::uint8_t>(current);
    std::string done;
    // A refusal from `change` returns before the file or the keyboard is touched.
    if (const ExitCode code = change(store.profiles[p], done); code != ExitCode::DONE) {
        return code;
    }

    // The configurator's profile folder. An empty path means no configuration home could be found.
    const fs::path dir = ensureProfileFolders();
    if (dir.empty()) {
        return fail(context, ExitCode::KEYBOARD_ERROR,
                    "no configuration folder known (set HOME); nothing was written");
    }
    // Reads the existing picture name first, so writing the picture keeps it.
    readProfilePicture(dir, p, store);
    // The file is written before the keyboard. A keyboard failure after this point leaves the file
    // changed and the keyboard not.
    if (!writeProfileFile(profileFilePath(dir, p), store.profiles[p]) ||
        !writeProfilePicture(dir, p, store)) {
        return fail(context, ExitCode::KEYBOARD_ERROR,
                    "cannot write " + profileFilePath(dir, p).string());
    }
    failures = failuresDuring(
        link, [&] { return link.session().saveToKeyboard(p); }, result);
    if (result != 0 || failures != 0) {
        return fail(context, ExitCode::KEYBOARD_ERROR, "the keyboard did not answer every request");
    }
    // `done` is the summary text that the change callback filled in.
    context.out << "profile " << p + 1 << ": " << done << "\n";
    return ExitCode::DONE;
}

ExitCode runEffect(const Context& context) {
    const CtlOptions& options = context.options;
    return withKeyboard(context, [&](KeyboardLink& link) {
        return changeProfile(context, link, [&](ProfileRecord& profile, std::string& done) {
            LayerRecord& base = profile.baseLayer;
            // An effect missing from the base layer's list is inserted at the place
            // effectAddPosition picks relative to the active effect. An effect already in the list
            // just gets its settings and becomes the chosen one.
            if (effectListIndex(base, options.effect) < 0) {
                const int position =
                    effectAddPosition(base, effectListIndex(base, profile.activeEffect));
                // A full list refuses before anything is written, because changeProfile returns on
                // any code other than DONE.
                if (!insertEffect(base, options.effect, position)) {
                    return fail(context, ExitCode::USAGE_ERROR,
                                "the profile's list is full (11 effects); nothing was written");
                }
            }
            applyEffectSettings(base, options.effect, options.settings);
            chooseEffect(profile, options.effect);
            done = "runs " + std::string(effectName(options.effect));
            return ExitCode::DONE;
        });
    });
}

// Memory 2 selects custom2; every other value selects custom1.
CustomParams& memoryOf(ProfileRecord& profile, int memory) {
    return memory == 2 ? profile.baseLayer.custom2 : profile.baseLayer.custom1;
}

ExitCode runKeys(const Context& context) {
    const CtlOptions& options = context.options;
    ExitCode code = ExitCode::DONE;
    // Key names are resolved before the keyboard is opened. A single unknown name refuses the
    // whole command, and nothing is sent.
    const std::vector<std::string> names = attachedKeyNames(context, code);
    if (code != ExitCode::DONE) {
        return code;
    }
    std::vector<std::pair<int, Color>> keys;
    for (const auto& [name, color] : options.keyColors) {
        const int index = keyIndexNamed(names, name);
        if (index < 0) {
            return fail(context, ExitCode::USAGE_ERROR,
                        "this keyboard's layout has no key \"" + name + "\" (see list-keys)");
        }
        // Index and colour pairs keep the order of the options, so a key named twice ends up with
        // the later colour.
        keys.emplace_back(index, color);
    }
    return withKeyboard(context, [&](KeyboardLink& link) {
        return changeProfile(context, link, [&](ProfileRecord& profile, std::string& done) {
            for (const auto& [index, color] : keys) {
                // The --memory value is dereferenced here directly.
                paintKey(memoryOf(profile, *options.memory), index, color);
            }
            // Counts the pairs given, including repeats. For example, one pair gives "painted 1
            // key of memory 2".
            done = "painted " + std::to_string(keys.size()) + " key" +
                   (keys.size() == 1 ? "" : "s") + " of memory " + std::to_string(*options.memory);
            return ExitCode::DONE;
        });
    });
}

ExitCode runPreset(const Context& context) {
    const CtlOptions& options = context.options;
    return withKeyboard(context, [&](KeyboardLink& link) {
        return changeProfile(context, link, [&](ProfileRecord& profile, std::string& done) {
            CustomParams& memory = memoryOf(profile, *options.memory);
            memory.presetKind = options.preset;
            // keyMap() holds the map that prepareStore loaded inside changeProfile, so it matches
            // the attached layout.
            fillCustomPreset(memory, keyMap());
            done = "memory " + std::to_string(*options.memory) + " holds the preset";
            return ExitCode::DONE;
        });
    });
}

// For example, rangeJson(true, 6) gives {"min":0,"max":6} and rangeJson(false, 6) gives null.
std::string rangeJson(bool takes, int max) {
    return takes ? "{\"min\":0,\"max\":" + std::to_string(max) + "}" : "null";
}

std::string effectJson(const NamedEffect& effect) {
    const SettingsTaken taken = settingsTaken(effect.code);
    // direction stays null for effects without a direction setting (maxDirection below 0).
    // Otherwise it carries the range and the words for the directions.
    std::string direction = "null";
    if (taken.maxDirection >= 0) {
        std::string words;
        for (const std::string_view word : directionWords(effect.code)) {
            words += (words.empty() ? "" : ",") + jsonString(word);
        }
        direction = "{\"min\":0,\"max\":" + std::to_string(taken.maxDirection) + ",\"words\":[" +
                    words + "]}";
    }
    const auto flag = [](bool value) { return value ? "true" : "false"; };
    // The speed range 0 to 6 and the percent range 0 to 4 match the ranges the plain listing
    // prints.
    return "{\"name\":" + jsonString(effect.name) + ",\"color\":" + flag(taken.color) +
           ",\"background\":" + flag(taken.background) + ",\"random\":" + flag(taken.random) +
           ",\"speed\":" + rangeJson(taken.speed, 6) + ",\"direction\":" + direction +
           ",\"percent\":" + rangeJson(taken.percent, 4) + "}";
}

ExitCode runListEffects(const Context& context) {
    if (context.options.json) {
        std::string items;
        for (const NamedEffect& effect : namedEffects()) {
            items += (items.empty() ? "" : ",") + effectJson(effect);
        }
        context.out << "{\"effects\":[" << items << "]}\n";
        return ExitCode::DONE;
    }
    for (const NamedEffect& effect : namedEffects()) {
        const SettingsTaken taken = settingsTaken(effect.code);
        std::string line(effect.name);
        // The name is padded to a 14-character column, followed by the options the effect takes.
        line.resize(14, ' ');
        line += taken.color ? " --color" : "";
        line += taken.background ? " --background" : "";
        line += taken.random ? " --random" : "";
        line += taken.speed ? " --speed 0-6" : "";
        line +=
            taken.maxDirection >= 0 ? " --direction 0-" + std::to_string(taken.maxDirection) : "";
        line += taken.percent ? " --percent 0-4" : "";
        // Trims the padding again, so an effect that takes no settings prints its bare name.
        while (line.ends_with(' ')) {
            line.pop_back();
        }
        context.out << line << "\n";
    }
    return ExitCode::DONE;
}

ExitCode runListKeys(const Context& context) {
    ExitCode code = ExitCode::DONE;
    // Reads no keyboard; only the layout picked at start and the skin's files are used.
    const std::vector<std::string> names = attachedKeyNames(context, code);
    if (code != ExitCode::DONE) {
        return code;
    }
    if (context.options.json) {
        std::string items;
        for (const std::string& name : names) {
            // Empty names are skipped and not printed.
            if (!name.empty()) {
                items += (items.empty() ? "" : ",") + jsonString(name);
            }
        }
        // The layout is set here, because attachedKeyNames returns DONE only when it was present.
        context.out << "{\"layout_type\":" << *context.keyboard.layout << ",\"keys\":[" << items
                    << "]}\n";
        return code;
    }
    for (const std::string& name : names) {
        if (!name.empty()) {
            context.out << name << "\n";
        }
    }
    return code;
}

} // namespace

ExitCode runCtl(const CtlOptions& options, const fs::path& programFolder, std::ostream& out,
                std::ostream& err) {
    // The progress bar starts unset and the keyboard starts empty until chooseKeyboard fills it.
    const Context context{options, programFolder, out, err, nullptr, {}};
    switch (options.command) {
    case CtlOptions::Command::INFO:
    case CtlOptions::Command::READ:
    case CtlOptions::Command::WRITE:
    case CtlOptions::Command::SWITCH:
    case CtlOptions::Command::EFFECT:
    case CtlOptions::Command::KEYS:
    case CtlOptions::Command::PRESET:
    case CtlOptions::Command::LIST_KEYS:
        // Only the commands that talk to a keyboard or need its layout choose one. list,
        // list-effects, doctor and help skip this step, and list does its own search.
        if (const ExitCode code = chooseKeyboard(context); code != ExitCode::DONE) {
            return code;
        }
        break;
    default:
        break;
    }
    switch (options.command) {
    case CtlOptions::Command::LIST:
        return runList(context);
    case CtlOptions::Command::INFO:
        return runInfo(context);
    case CtlOptions::Command::READ:
        return runRead(context);
    case CtlOptions::Command::WRITE:
        return runWrite(context);
    case CtlOptions::Command::SWITCH:
        return runSwitch(context);
    case CtlOptions::Command::EFFECT:
        return runEffect(context);
    case CtlOptions::Command::KEYS:
        return runKeys(context);
    case CtlOptions::Command::PRESET:
        return runPreset(context);
    case CtlOptions::Command::LIST_EFFECTS:
        return runListEffects(context);
    case CtlOptions::Command::LIST_KEYS:
        return runListKeys(context);
    case CtlOptions::Command::DOCTOR:
        return runDoctor(out);
    case CtlOptions::Command::HELP:
        out << ctlUsage();
        return ExitCode::DONE;
    case CtlOptions::Command::VERSION:
    // VERSION and INVALID end here and reach the lines below, which print options.error and the
    // usage text as a usage error.
    case CtlOptions::Command::INVALID:
        break;
    }
    err << "lumetta-ctl: " << options.error << "\n" << ctlUsage();
    return ExitCode::USAGE_ERROR;
}

} // namespace lumetta::ctl
