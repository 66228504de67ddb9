#include "apps/ctl/CtlOptions.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <vector>

namespace lumetta::ctl {

namespace {

using Command = CtlOptions::Command;

CtlOptions invalid(std::string error) {
    CtlOptions options;
    options.error = std::move(error);
    return options;
}

std::optional<int> decimal(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<int> profileNumber(std::string_view text) {
    const std::optional<int> value = decimal(text);
    if (!value || *value < 1 || *value > 6) {
        return std::nullopt;
    }
    return value;
}

// "RRGGBB" (or "#RRGGBB") as people write colours, into the records' 0x00BBGGRR.
std::optional<Color> colorValue(std::string_view text) {
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (text.size() != 6 || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return makeColor(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value));
}

struct CommandName {
    std::string_view word;
    Command command;
};

constexpr CommandName COMMANDS[] = {
    {"list", Command::LIST},           {"info", Command::INFO},
    {"read", Command::READ},           {"write", Command::WRITE},
    {"switch", Command::SWITCH},       {"doctor", Command::DOCTOR},
    {"effect", Command::EFFECT},       {"keys", Command::KEYS},
    {"preset", Command::PRESET},       {"list-effects", Command::LIST_EFFECTS},
    {"list-keys", Command::LIST_KEYS},
};

std::optional<Command> commandNamed(std::string_view word) {
    for (const CommandName& entry : COMMANDS) {
        if (entry.word == word) {
            return entry.command;
        }
    }
    return std::nullopt;
}

// Options that take a value, and the commands each goes with.
struct ValueOption {
    std::string_view name;
    std::vector<Command> commands;
    std::string_view goesWith;
};

const std::vector<ValueOption>& valueOptions() {
    static const std::vector<ValueOption> options = {
        {"--dir", {Command::READ, Command::WRITE}, "read and write"},
        {"--profile",
         {Command::WRITE, Command::EFFECT, Command::KEYS, Command::PRESET},
         "write, effect, keys and preset"},
        {"--memory", {Command::KEYS, Command::PRESET}, "keys and preset"},
        {"--color", {Command::EFFECT}, "effect"},
        {"--background", {Command::EFFECT}, "effect"},
        {"--speed", {Command::EFFECT}, "effect"},
        {"--direction", {Command::EFFECT}, "effect"},
        {"--percent", {Command::EFFECT}, "effect"},
    };
    return options;
}

struct Collected {
    std::vector<std::string_view> words;
    std::map<std::string_view, std::string_view> values;
    bool force = false;
    bool random = false;
    bool debug = false;
    bool help = false;
    bool version = false;
};

// Splits options ("--dir DIR", "--dir=DIR", flags) from the words; returns an error or empty.
std::string collect(std::span<const std::string_view> args, Collected& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        if (arg == "--version") {
            out.version = true;
            continue;
        }
        if (arg == "--force" || arg == "--random" || arg == "--debug") {
            (arg == "--force" ? out.force : arg == "--random" ? out.random : out.debug) = true;
            continue;
        }
        if (!arg.starts_with("-") || arg.size() == 1) {
            out.words.push_back(arg);
            continue;
        }
        const std::string_view name = arg.substr(0, arg.find('='));
        const bool known = std::any_of(valueOptions().begin(), valueOptions().end(),
                                       [&](const ValueOption& o) { return o.name == name; });
        if (!known) {
            return "unknown option " + std::string(arg);
        }
        std::optional<std::string_view> value;
        if (name.size() < arg.size()) {
            value = arg.substr(name.size() + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        if (!value || value->empty()) {
            return std::string(name) + " needs a value";
        }
        out.values[name] = *value;
    }
    return {};
}

// Checks that every option given goes with the command.
std::string misplacedOption(const Collected& raw, Command command) {
    for (const ValueOption& option : valueOptions()) {
        if (raw.values.contains(option.name) &&
            std::find(option.commands.begin(), option.commands.end(), command) ==
                option.commands.end()) {
            return std::string(option.name) + " goes only with " + std::string(option.goesWith);
        }
    }
    if (raw.force && command != Command::READ && command != Command::WRITE) {
        return "--force goes only with read and write";
    }
    if (raw.random && command != Command::EFFECT) {
        return "--random goes only with effect";
    }
    return {};
}

std::string wordCountError(Command command, std::string_view word, std::size_t words) {
    switch (command) {
    case Command::SWITCH:
        return words == 2 ? "" : "switch needs one profile number, 1 to 6";
    case Command::EFFECT:
        return words == 2 ? "" : "effect needs one effect name (see list-effects)";
    case Command::PRESET:
        return words == 2 ? "" : "preset needs one of wasd, arrows, palette";
    case Command::KEYS:
        return words >= 2 ? "" : "keys needs at least one NAME=RRGGBB";
    default:
        return words == 1 ? "" : "too many words for " + std::string(word);
    }
}

std::string readEffect(const Collected& raw, CtlOptions& options) {
    const auto code = effectNamed(raw.words[1]);
    if (!code) {
        return "unknown effect " + std::string(raw.words[1]) + " (see list-effects)";
    }
    options.effect = *code;
    EffectSettings& settings = options.settings;
    for (const auto& [name, target] :
         {std::pair{"--color", &settings.color}, std::pair{"--background", &settings.background}}) {
        if (const auto value = raw.values.find(name); value != raw.values.end()) {
            *target = colorValue(value->second);
            if (!*target) {
                return std::string(name) + " needs a colour RRGGBB, not " +
                       std::string(value->second);
            }
        }
    }
    for (const auto& [name, target] :
         {std::pair{"--speed", &settings.speed}, std::pair{"--direction", &settings.direction},
          std::pair{"--percent", &settings.percent}}) {
        if (const auto value = raw.values.find(name); value != raw.values.end()) {
            *target = decimal(value->second);
            if (!*target) {
                return std::string(name) + " needs a number, not " + std::string(value->second);
            }
        }
    }
    if (raw.random) {
        settings.random = true;
    }
    const std::vector<std::string> problems = settingsProblems(*code, settings);
    return problems.empty() ? "" : problems.front();
}

std::string readKeys(const Collected& raw, CtlOptions& options) {
    for (std::size_t i = 1; i < raw.words.size(); ++i) {
        const std::string_view word = raw.words[i];
        // The last '=' splits, so that a key named "=" can be painted too.
        const auto eq = word.rfind('=');
        const auto color =
            eq == std::string_view::npos ? std::nullopt : colorValue(word.substr(eq + 1));
        if (eq == 0 || !color) {
            return "keys takes NAME=RRGGBB, not " + std::string(word);
        }
        options.keyColors.emplace_back(std::string(word.substr(0, eq)), *color);
    }
    return {};
}

std::string readPreset(const Collected& raw, CtlOptions& options) {
    const std::string_view name = raw.words[1];
    if (name == "wasd") {
        options.preset = PresetKind::WASD;
    } else if (name == "arrows") {
        options.preset = PresetKind::ARROWS;
    } else if (name == "palette") {
        options.preset = PresetKind::PALETTE;
    } else {
        return "unknown preset " + std::string(name) + "; wasd, arrows or palette";
    }
    return {};
}

// The command's own words and options, once the command is known to take them.
std::string readArguments(const Collected& raw, CtlOptions& options) {
    const Command command = options.command;
    if (command == Command::SWITCH) {
        options.profile = profileNumber(raw.words[1]);
        return options.profile ? "" : "the profile number must be 1 to 6";
    }
    if (command == Command::READ && !raw.values.contains("--dir")) {
        return "read needs --dir DIR";
    }
    if ((command == Command::KEYS || command == Command::PRESET) &&
        !raw.values.contains("--memory")) {
        return std::string(command == Command::KEYS ? "keys" : "preset") + " needs --memory 1|2";
    }
    if (const auto profile = raw.values.find("--profile"); profile != raw.values.end()) {
        options.profile = profileNumber(profile->second);
        if (!options.profile) {
            return "the profile number must be 1 to 6";
        }
    }
    if (const auto memory = raw.values.find("--memory"); memory != raw.values.end()) {
        options.memory = decimal(memory->second);
        if (options.memory != 1 && options.memory != 2) {
            return "the memory number must be 1 or 2";
        }
    }
    if (const auto dir = raw.values.find("--dir"); dir != raw.values.end()) {
        options.dir = std::filesystem::path(dir->second);
    }
    options.force = raw.force;
    switch (command) {
    case Command::EFFECT:
        return readEffect(raw, options);
    case Command::KEYS:
        return readKeys(raw, options);
    case Command::PRESET:
        return readPreset(raw, options);
    default:
        return {};
    }
}

} // namespace

CtlOptions parseCtlOptions(std::span<const std::string_view> args) {
    Collected raw;
    if (std::string error = collect(args, raw); !error.empty()) {
        return invalid(error);
    }
    CtlOptions options;
    options.debug = raw.debug;
    if (raw.help || raw.version) {
        options.command = raw.help ? Command::HELP : Command::VERSION;
        return options;
    }
    if (raw.words.empty()) {
        return invalid("no command given");
    }
    const auto command = commandNamed(raw.words[0]);
    if (!command) {
        return invalid("unknown command " + std::string(raw.words[0]));
    }
    options.command = *command;
    for (const std::string& error : {wordCountError(*command, raw.words[0], raw.words.size()),
                                     misplacedOption(raw, *command)}) {
        if (!error.empty()) {
            return invalid(error);
        }
    }
    if (std::string error = readArguments(raw, options); !error.empty()) {
        return invalid(error);
    }
    return options;
}

std::string ctlUsage() {
    return "usage: lumetta-ctl [--debug] COMMAND\n"
           "  list                          the keyboards found: device path, vendor:product,\n"
           "                                application or bootloader mode, layout type\n"
           "  info                          model, layout id, firmware and application version\n"
           "  read --dir DIR [--force]      read all six profiles into Profile0.Prf ...\n"
           "                                Profile5.Prf and config.ini in DIR (--force replaces\n"
           "                                existing files)\n"
           "  write [--dir DIR] [--profile N] [--force]\n"
           "                                write the profile files (default: the configurator's\n"
           "                                profile folder) to the keyboard, all six or profile "
           "N;\n"
           "                                a damaged file is refused before anything is sent\n"
           "                                (--force writes what the files hold, with defaults\n"
           "                                for what cannot be read)\n"
           "  switch N                      make profile N current on the keyboard\n"
           "  effect NAME [--color RRGGBB] [--background RRGGBB] [--random] [--speed 0-6]\n"
           "         [--direction N] [--percent 0-4] [--profile N]\n"
           "                                put the effect into the profile's list and run it\n"
           "                                with these settings; saved to the keyboard and to\n"
           "                                the profile's file (default: the current profile)\n"
           "  keys --memory 1|2 [--profile N] NAME=RRGGBB ...\n"
           "                                paint keys of a customization memory by the names\n"
           "                                printed on them\n"
           "  preset wasd|arrows|palette --memory 1|2 [--profile N]\n"
           "                                fill a customization memory with a preset\n"
           "  list-effects                  the effect names and the settings each takes\n"
           "  list-keys                     the key names of the attached keyboard's layout\n"
           "  doctor                        what stands between you and the keyboard: its\n"
           "                                nodes and their permissions, the udev rule, the\n"
           "                                configurator; and what to do\n"
           "  --help, --version\n"
           "Profiles are numbered 1 to 6. The keyboard is always left on the profile it runs\n"
           "and in its normal mode, also after an error or Ctrl-C.\n"
           "Exit codes: 0 done, 1 keyboard error (no answer, unplugged, HID library or skin\n"
           "missing, no permission to open the keyboard), 2 usage error (also a damaged profile\n"
           "file, an unknown name or key, a value out of range), 3 no keyboard, 4 another\n"
           "program holds the keyboard (the configurator or another lumetta-ctl),\n"
           "130 interrupted.\n";
}

} // namespace lumetta::ctl
