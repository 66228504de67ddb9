#pragma once

#include "lighting/model/Color.h"
#include "lighting/model/CustomParams.h"
#include "lighting/model/EffectCode.h"
#include "lighting/model/EffectSettings.h"

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetta::ctl {

enum class ExitCode : int {
    DONE = 0,
    KEYBOARD_ERROR = 1,
    USAGE_ERROR = 2,
    NO_KEYBOARD = 3,
    CONFIGURATOR_RUNNING = 4, // or another lumetta-ctl: another program holds the keyboard
    // Ctrl-C or a termination request: the keyboard was put back, nothing was written.
    INTERRUPTED = 130,
};

// What the command line asks for.
struct CtlOptions {
    enum class Command {
        LIST,
        INFO,
        READ,
        WRITE,
        SWITCH,
        DOCTOR,
        EFFECT,
        KEYS,
        PRESET,
        LIST_EFFECTS,
        LIST_KEYS,
        HELP,
        VERSION,
        INVALID
    };
    Command command = Command::INVALID;
    std::optional<std::filesystem::path> dir;
    bool force = false;
    // Profiles as users count them, 1 to 6.
    std::optional<int> profile;
    // effect: the effect and the settings given for it.
    EffectCode effect = EffectCode::NONE;
    EffectSettings settings;
    // keys and preset: the customization memory as users count them, 1 or 2.
    std::optional<int> memory;
    // keys: key names as printed on the keys, with their colours, in the order given.
    std::vector<std::pair<std::string, Color>> keyColors;
    // preset: WASD, ARROWS or PALETTE.
    PresetKind preset = PresetKind::CUSTOM;
    // The keyboard's command node as list prints it, when several are attached.
    std::optional<std::string> device;
    // list, info, list-effects and list-keys: one JSON document instead of lines.
    bool json = false;
    // Program log and debugger output to standard error.
    bool debug = false;
    std::string error;
};

// Parses the arguments after the program name.
CtlOptions parseCtlOptions(std::span<const std::string_view> args);

// The words the effect's page shows on its direction buttons, in the order of their values;
// empty for an effect without a direction.
std::span<const std::string_view> directionWords(EffectCode effect);

// Whether the command changes what the keyboard holds or runs.
bool changesKeyboard(CtlOptions::Command command);

std::string ctlUsage();

} // namespace lumetta::ctl
