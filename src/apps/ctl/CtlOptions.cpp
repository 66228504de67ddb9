/*
 * Turns the command-line words into a CtlOptions value, or into one holding only an error message.
 * Arguments pass through three stages: collect separates flags and value options from the plain
 * words, parseCtlOptions checks the command, its word count and which options fit it, and
 * readArguments with its per-command readers converts the values. Each stage returns the first
 * problem it finds as text, and an empty string means it succeeded. The command table and the
 * value-option table also supply the wording of the error messages, so their entries must stay in
 * step with ctlUsage.
 */
#include "apps/ctl/CtlOptions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>
#include <vector>

namespace lumetta::ctl {

namespace {

using Command = CtlOptions::Command;

// Every failure goes through here, so a failed parse keeps only the error; command stays INVALID
// and debug stays false even when --debug was given.
CtlOptions invalid(std::string error) {
    CtlOptions options;
    options.error = std::move(error);
    return options;
}

// The bad word in a message, quoted so that an empty or blank one still shows.
std::string quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

// Casting to unsigned char keeps std::tolower defined for bytes above 127; used for effect, preset
// and direction names, not for command names.
std::string lowered(std::string_view word) {
    std::string text(word);
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Separates with ", " and gives an empty string for no words, e.g. {"a","b"} gives "a, b".
template <typename Words> std::string joined(const Words& words) {
    std::string text;
    for (const auto& word : words) {
        text += (text.empty() ? "" : ", ") + std::string(word);
    }
    return text;
}

// Strips only spaces, not tabs, so "1,\t2,3" fails as a colour.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// Accepts a leading '-' but no '+', spaces or trailing text: "-3" gives -3, while "12abc", "" and
// values beyond int all give nullopt.
std::optional<int> decimal(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Profiles as users count them, so "0" and "7" are refused.
std::optional<int> profileNumber(std::string_view text) {
    const std::optional<int> value = decimal(text);
    if (!value || *value < 1 || *value > 6) {
        return std::nullopt;
    }
    return value;
}

// "R,G,B" with each part 0 to 255.
std::optional<Color> decimalColorValue(std::string_view text) {
    // The count check comes before the store, so a fourth part is refused rather than written past
    // the array: "1,2,3,4" fails on "4". Empty parts fail too, as in "1,,3" or "1,2,3,".
    std::array<std::uint8_t, 3> parts{};
    std::size_t count = 0;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        const std::optional<int> part = decimal(trimmed(text.substr(start, comma - start)));
        // A missing comma makes comma npos, and substr then takes the rest of the text.
        if (count == parts.size() || !part || *part < 0 || *part > 255) {
            return std::nullopt;
        }
        parts[count++] = static_cast<std::uint8_t>(*part);
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    // Fewer than three parts, as in "10,20", is refused here.
    if (count != parts.size()) {
        return std::nullopt;
    }
    return makeColor(parts[0], parts[1], parts[2]);
}

// Shared by the --color error message, so it has to match what colorValue accepts.
constexpr std::string_view COLOR_FORMS = "RRGGBB, #RRGGBB or R,G,B";

// "RRGGBB", "#RRGGBB" or "R,G,B" as people write colours, into the records' 0x00BBGGRR.
std::optional<Color> colorValue(std::string_view text) {
    // Any comma selects the decimal form, so "#1,2,3" reaches decimalColorValue with the '#' still
    // in place and fails there.
    if (text.find(',') != std::string_view::npos) {
        return decimalColorValue(text);
    }
    if (text.starts_with('#')) {
        text.remove_prefix(1);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // The length is checked after parsing, so both short input ("FFF") and long input ("FF00001")
    // fail. So does "0xFF00", because from_chars takes no prefix.
    if (text.size() != 6 || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // "#FF8000" parses to 0xFF8000, which gives red 0xFF, green 0x80 (the shift keeps the low
    // byte) and blue 0x00.
    return makeColor(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                     static_cast<std::uint8_t>(value));
}

// Ties a command word, as typed, to its enum value.
struct CommandName {
    std::string_view word;
    Command command;
};

// In the order the usage shows them.
constexpr CommandName COMMANDS[] = {
    {"list", Command::LIST},
    {"info", Command::INFO},
    {"read", Command::READ},
    {"write", Command::WRITE},
    {"switch", Command::SWITCH},
    {"effect", Command::EFFECT},
    {"keys", Command::KEYS},
    {"preset", Command::PRESET},
    {"list-effects", Command::LIST_EFFECTS},
    {"list-keys", Command::LIST_KEYS},
    {"doctor", Command::DOCTOR},
};

// Lists the words for the unknown-command message, in table order.
std::string commandList() {
    std::vector<std::string_view> words;
    for (const CommandName& entry : COMMANDS) {
        words.push_back(entry.word);
    }
    return joined(words);
}

// Compares exactly, with no lowering, so "LIST" is an unknown command.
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
    // The wording for the misplaced-option message; it must name the same commands as the commands
    // list by hand.
    std::string_view goesWith;
};

// Built once, on the first call, as a function-local static, and shared by collect and
// misplacedOption.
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
        {"--device",
         {Command::INFO, Command::READ, Command::WRITE, Command::SWITCH, Command::EFFECT,
          Command::KEYS, Command::PRESET, Command::LIST_KEYS},
         "info, read, write, switch, effect, keys, preset and list-keys"},
    };
    return options;
}

// The result of collect. words[0] is the command word, and every entry in words and values is a
// view into the caller's args, so those args must outlive the parse.
struct Collected {
    std::vector<std::string_view> words;
    // Keyed by the canonical option name ("--colour" is stored as "--color"); giving an option
    // twice keeps the last value.
    std::map<std::string_view, std::string_view> values;
    bool force = false;
    bool random = false;
    bool debug = false;
    bool json = false;
    bool help = false;
    bool version = false;
};

// Splits options ("--dir DIR", "--dir=DIR", flags) from the words; returns an error or empty.
std::string collect(std::span<const std::string_view> args, Collected& out) {
    // --help, --version and the flags are recognised anywhere, before or after the command. An
    // unknown option still ends the parse here, before help is looked at.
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
        // Rebuilt on each pass because it holds pointers into out. A flag with a value, such as
        // "--force=1", misses this table and is then reported as an unknown option.
        const std::pair<std::string_view, bool*> flags[] = {{"--force", &out.force},
                                                            {"--random", &out.random},
                                                            {"--debug", &out.debug},
                                                            {"--json", &out.json}};
        if (const auto flag = std::find_if(std::begin(flags), std::end(flags),
                                           [&](const auto& f) { return f.first == arg; });
            flag != std::end(flags)) {
            *flag->second = true;
            continue;
        }
        // A lone "-" counts as a word. Every other argument starting with '-' is treated as an
        // option, so a word such as "-1" is reported as an unknown option.
        if (!arg.starts_with("-") || arg.size() == 1) {
            out.words.push_back(arg);
            continue;
        }
        // For "--dir=DIR" this is "--dir"; without an '=' it is the whole argument.
        const std::string_view typed = arg.substr(0, arg.find('='));
        // Both spellings of the colour option are at home here.
        const std::string_view name = typed == "--colour" ? "--color" : typed;
        const bool known = std::any_of(valueOptions().begin(), valueOptions().end(),
                                       [&](const ValueOption& o) { return o.name == name; });
        if (!known) {
            return "unknown option " + quoted(typed) + " (see --help)";
        }
        std::optional<std::string_view> value;
        // The "=" form takes what follows the '=', which may be empty, as in "--dir=".
        if (typed.size() < arg.size()) {
            value = arg.substr(typed.size() + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        }
        // Both a trailing option with nothing after it and an empty value end up here; the message
        // uses the spelling that was typed.
        if (!value || value->empty()) {
            return std::string(typed) + " needs a value";
        }
        out.values[name] = *value;
    }
    return {};
}

// Checks that every option given goes with the command.
std::string misplacedOption(const Collected& raw, Command command) {
    // Options are checked in table order, so when several are misplaced only the first one in the
    // table is reported. --debug goes with every command and is not checked.
    for (const ValueOption& option : valueOptions()) {
        if (raw.values.contains(option.name) &&
            std::find(option.commands.begin(), option.commands.end(), command) ==
                option.commands.end()) {
            return std::string(option.name) + " goes only with " + std::string(option.goesWith);
        }
    }
    // These flags have no table entry, so each one's commands are spelled out here.
    if (raw.force && command != Command::READ && command != Command::WRITE) {
        return "--force goes only with read and write";
    }
    if (raw.random && command != Command::EFFECT) {
        return "--random goes only with effect";
    }
    if (raw.json && command != Command::LIST && command != Command::INFO &&
        command != Command::LIST_EFFECTS && command != Command::LIST_KEYS) {
        return "--json goes only with list, info, list-effects and list-keys";
    }
    return {};
}

std::vector<std::string_view> effectNames() {
    std::vector<std::string_view> names;
    for (const NamedEffect& effect : namedEffects()) {
        names.push_back(effect.name);
    }
    return names;
}

// Callers make sure words holds at least the command word.
std::string wordCountError(Command command, const std::vector<std::string_view>& words) {
    const std::size_t count = words.size();
    // The first word the command has no place for.
    const auto extra = [&](std::size_t wanted) {
        return "too many words for " + std::string(words[0]) + ": " + quoted(words[wanted]);
    };
    // For example, "switch 3 4" has three words and gives: too many words for switch: "4".
    switch (command) {
    case Command::SWITCH:
        return count == 2 ? "" : count == 1 ? "switch needs one profile number, 1 to 6" : extra(2);
    case Command::EFFECT:
        return count == 2   ? ""
               : count == 1 ? "effect needs one effect name; effects: " + joined(effectNames())
                            : extra(2);
    case Command::PRESET:
        return count == 2   ? ""
               : count == 1 ? "preset needs one of wasd, arrows, palette"
                            : extra(2);
    case Command::KEYS:
        // keys has no upper limit: every word after the command is one NAME=COLOUR pair.
        return count >= 2 ? "" : "keys needs at least one NAME=RRGGBB";
    default:
        // Every other command takes no words beyond its own name.
        return count == 1 ? "" : extra(1);
    }
}

// Links an effect to its direction words; the position of each word is the direction value it
// stands for.
struct DirectionNames {
    EffectCode effect;
    std::span<const std::string_view> words;
};

// As the effect pages caption their direction buttons.
constexpr std::string_view WAVE_DIRECTIONS[] = {"right", "left", "down", "up"};
constexpr std::string_view SNAKE_DIRECTIONS[] = {"forward", "back"};
// Only these two effects have direction words; directionWords returns an empty span for any other
// effect.
constexpr DirectionNames DIRECTIONS[] = {{EffectCode::COLOR_WAVE, WAVE_DIRECTIONS},
                                         {EffectCode::GAME_SNAKE, SNAKE_DIRECTIONS}};

// The options an effect takes, as list-effects shows them.
std::string takenOptions(EffectCode code) {
    // Lists the option names in a fixed order, whatever order they were given in; maxDirection
    // below zero means the effect takes no direction.
    const SettingsTaken taken = settingsTaken(code);
    std::vector<std::string_view> names;
    for (const auto& [takes, name] :
         {std::pair{taken.color, "--color"}, std::pair{taken.background, "--background"},
          std::pair{taken.random, "--random"}, std::pair{taken.speed, "--speed"},
          std::pair{taken.maxDirection >= 0, "--direction"},
          std::pair{taken.percent, "--percent"}}) {
        if (takes) {
            names.push_back(name);
        }
    }
    // An effect that takes nothing is described as "no settings" rather than with an empty list.
    return names.empty() ? "no settings" : joined(names);
}

// The model's complaint, with the word that was given and what would have fitted.
std::string explained(std::string problem, EffectCode code, const Collected& raw) {
    // Adds hints to a problem by matching the opening and closing wording of the model's messages,
    // so this depends on that wording staying the same.
    const std::string_view name = effectName(code);
    if (problem.ends_with(" does not go with " + std::string(name))) {
        return problem + "; " + std::string(name) + " takes " + takenOptions(code);
    }
    // Given --speed 9 and a problem starting "--speed must be", the result is that problem
    // followed by ", not \"9\"". The value is shown only when the user gave that option.
    for (const std::string_view option : {"--speed", "--percent", "--direction"}) {
        if (!problem.starts_with(std::string(option) + " must be")) {
            continue;
        }
        if (option == "--direction") {
            problem += " (or " + joined(directionWords(code)) + ")";
        }
        if (const auto value = raw.values.find(option); value != raw.values.end()) {
            problem += ", not " + quoted(value->second);
        }
    }
    return problem;
}

std::optional<int> directionValue(EffectCode code, std::string_view text) {
    // A number is taken as it stands, with no check against the effect's words: "7" for the wave
    // is left for the model to judge.
    if (const std::optional<int> number = decimal(text)) {
        return number;
    }
    const std::span<const std::string_view> words = directionWords(code);
    // Names ignore case: "Left" for the wave is lowered to "left" and gives 1.
    const auto found = std::find(words.begin(), words.end(), lowered(text));
    if (found == words.end()) {
        return std::nullopt;
    }
    return static_cast<int>(found - words.begin());
}

std::string readEffect(const Collected& raw, CtlOptions& options) {
    // The word count has already been checked, so words[1] exists.
    const auto code = effectNamed(lowered(raw.words[1]));
    if (!code) {
        return "unknown effect " + quoted(raw.words[1]) + "; effects: " + joined(effectNames());
    }
    options.effect = *code;
    EffectSettings& settings = options.settings;
    for (const auto& [name, target] :
         {std::pair{"--color", &settings.color}, std::pair{"--background", &settings.background}}) {
        if (const auto value = raw.values.find(name); value != raw.values.end()) {
            *target = colorValue(value->second);
            if (!*target) {
                return std::string(name) + " needs a colour " + std::string(COLOR_FORMS) +
                       " (0 to 255 each), not " + quoted(value->second);
            }
        }
    }
    // Only the form is checked here. Any range limit comes from settingsProblems below.
    for (const auto& [name, target] :
         {std::pair{"--speed", &settings.speed}, std::pair{"--percent", &settings.percent}}) {
        if (const auto value = raw.values.find(name); value != raw.values.end()) {
            *target = decimal(value->second);
            if (!*target) {
                return std::string(name) + " needs a number, not " + quoted(value->second);
            }
        }
    }
    if (const auto value = raw.values.find("--direction"); value != raw.values.end()) {
        const std::span<const std::string_view> words = directionWords(*code);
        settings.direction = directionValue(*code, value->second);
        // Only an effect with direction words gets this message. For the wave, whose four words
        // give "0 to 3", "--direction sideways" is refused here.
        if (!settings.direction && !words.empty()) {
            return "--direction " + quoted(value->second) + " does not fit " +
                   std::string(effectName(*code)) + "; directions: " + joined(words) +
                   " (or 0 to " + std::to_string(words.size() - 1) + ")";
        }
        if (!settings.direction) {
            // Any word is wrong here; the model says why.
            settings.direction = 0;
        }
    }
    // The flag can only switch random on; leaving it out does not clear any default the settings
    // already hold.
    if (raw.random) {
        settings.random = true;
    }
    // Only the first problem is reported, with hints added by explained.
    const std::vector<std::string> problems = settingsProblems(*code, settings);
    return problems.empty() ? "" : explained(problems.front(), *code, raw);
}

std::string readKeys(const Collected& raw, CtlOptions& options) {
    // Every pair is converted in order, so duplicate names are kept and the first bad pair stops
    // the parse.
    for (std::size_t i = 1; i < raw.words.size(); ++i) {
        const std::string_view word = raw.words[i];
        // The last '=' splits, so that a key named "=" can be painted too.
        const auto eq = word.rfind('=');
        // With no '=' at all the word is refused; with one, the colour is whatever follows the
        // last '='.
        const auto color =
            eq == std::string_view::npos ? std::nullopt : colorValue(word.substr(eq + 1));
        // eq == 0 means an empty key name, as in "=FF0000"; "==FF0000" gives the key name "=".
        if (eq == 0 || !color) {
            return "keys takes NAME=RRGGBB (or NAME=#RRGGBB, NAME=R,G,B), not " + quoted(word);
        }
        // The key name is kept as typed, without lowering.
        options.keyColors.emplace_back(std::string(word.substr(0, eq)), *color);
    }
    return {};
}

std::string readPreset(const Collected& raw, CtlOptions& options) {
    // Matched without regard to case, so "WASD" and "wasd" select the same preset.
    const std::string name = lowered(raw.words[1]);
    if (name == "wasd") {
        options.preset = PresetKind::WASD;
    } else if (name == "arrows") {
        options.preset = PresetKind::ARROWS;
    } else if (name == "palette") {
        options.preset = PresetKind::PALETTE;
    } else {
        return "unknown preset " + quoted(raw.words[1]) + "; presets: wasd, arrows, palette";
    }
    return {};
}

// The command's own words and options, once the command is known to take them.
std::string readArguments(const Collected& raw, CtlOptions& options) {
    // Required options are checked before any value is converted, so "read" with a bad --device
    // value but no --dir reports the missing --dir.
    const Command command = options.command;
    // Copied into an owned string, because the view points into the caller's arguments.
    if (const auto device = raw.values.find("--device"); device != raw.values.end()) {
        options.device = std::string(device->second);
    }
    // switch returns early. misplacedOption has already refused --profile and --memory with it,
    // and words[1] exists because the count was checked.
    if (command == Command::SWITCH) {
        options.profile = profileNumber(raw.words[1]);
        return options.profile ? ""
                               : "the profile number must be 1 to 6, not " + quoted(raw.words[1]);
    }
    // write may leave out --dir; the usage text gives the configurator's profile folder as the
    // default.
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
            return "the profile number must be 1 to 6, not " + quoted(profile->second);
        }
    }
    if (const auto memory = raw.values.find("--memory"); memory != raw.values.end()) {
        options.memory = decimal(memory->second);
        // A value that is not a number gives nullopt, which also differs from 1 and 2, so "x"
        // lands here as well.
        if (options.memory != 1 && options.memory != 2) {
            return "the memory number must be 1 or 2, not " + quoted(memory->second);
        }
    }
    if (const auto dir = raw.values.find("--dir"); dir != raw.values.end()) {
        options.dir = std::filesystem::path(dir->second);
    }
    // These flags were already checked against the command by misplacedOption, so they can be
    // copied as they are.
    options.force = raw.force;
    options.json = raw.json;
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

// The checks run in a fixed order: collect, then help or version, then the command word, the word
// count, option placement and finally the values. The first error found is the one returned.
CtlOptions parseCtlOptions(std::span<const std::string_view> args) {
    Collected raw;
    if (std::string error = collect(args, raw); !error.empty()) {
        return invalid(error);
    }
    CtlOptions options;
    options.debug = raw.debug;
    // --help wins over --version, and both skip all later checks, so "--help bogus" still shows
    // the help. debug is kept in this case.
    if (raw.help || raw.version) {
        options.command = raw.help ? Command::HELP : Command::VERSION;
        return options;
    }
    if (raw.words.empty()) {
        return invalid("no command given");
    }
    const auto command = commandNamed(raw.words[0]);
    if (!command) {
        return invalid("unknown command " + quoted(raw.words[0]) + "; commands: " + commandList());
    }
    options.command = *command;
    // The word count is checked before option placement, so "switch --dir x" reports the missing
    // profile number first.
    for (const std::string& error :
         {wordCountError(*command, raw.words), misplacedOption(raw, *command)}) {
        if (!error.empty()) {
            return invalid(error);
        }
    }
    if (std::string error = readArguments(raw, options); !error.empty()) {
        return invalid(error);
    }
    return options;
}

// Shared by the effect parser and the headers' callers, so both see the same order of words.
std::span<const std::string_view> directionWords(EffectCode effect) {
    for (const DirectionNames& entry : DIRECTIONS) {
        if (entry.effect == effect) {
            return entry.words;
        }
    }
    return {};
}

// read only takes data from the keyboard and is not counted here, like list, info and doctor. Any
// command not listed, including HELP and INVALID, gives false.
bool changesKeyboard(CtlOptions::Command command) {
    switch (command) {
    case Command::WRITE:
    case Command::SWITCH:
    case Command::EFFECT:
    case Command::KEYS:
    case Command::PRESET:
        return true;
    default:
        return false;
    }
}

// Hand-written, so a change to the tables or checks above must be matched in this text.
std::string ctlUsage() {
    return "usage: lumetta-ctl [--debug] [--device PATH] COMMAND\n"
           "  list [--json]                 the keyboards found: device path, vendor:product,\n"
           "                                application or bootloader mode, layout type\n"
           "  info [--json]                 model, layout id, firmware and application version\n"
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
           "  effect NAME [--color COLOUR] [--background COLOUR] [--random] [--speed 0-6]\n"
           "         [--direction DIRECTION] [--percent 0-4] [--profile N]\n"
           "                                put the effect into the profile's list and run it\n"
           "                                with these settings; saved to the keyboard and to\n"
           "                                the profile's file (default: the current profile)\n"
           "  keys --memory 1|2 [--profile N] NAME=COLOUR ...\n"
           "                                paint keys of a customization memory by the names\n"
           "                                printed on them\n"
           "  preset wasd|arrows|palette --memory 1|2 [--profile N]\n"
           "                                fill a customization memory with a preset\n"
           "  list-effects [--json]         the effect names and the settings each takes\n"
           "  list-keys [--json]            the key names of the attached keyboard's layout\n"
           "  doctor                        what stands between you and the keyboard: its\n"
           "                                nodes and their permissions, the udev rule, the\n"
           "                                configurator; and what to do\n"
           "  --help, --version\n"
           "COLOUR is RRGGBB, #RRGGBB or R,G,B (0 to 255 each); --colour is --color.\n"
           "DIRECTION: wave right, left, down, up (or 0 to 3); snake forward, back (or 0, 1).\n"
           "Effect, preset and key names ignore case. --json prints one JSON document.\n"
           "--device PATH chooses the keyboard (a node as list prints it) when several are\n"
           "attached; a command that changes a keyboard refuses to guess.\n"
           "Profiles are numbered 1 to 6. The keyboard is always left on the profile it runs\n"
           "and in its normal mode, also after an error or Ctrl-C.\n"
           "Exit codes: 0 done, 1 keyboard error (no answer, unplugged, HID library or skin\n"
           "missing, no permission to open the keyboard), 2 usage error (also a damaged profile\n"
           "file, an unknown name or key, a value out of range, several keyboards and no\n"
           "--device), 3 no keyboard, 4 another program holds the keyboard (the configurator\n"
           "or another lumetta-ctl), 130 interrupted.\n";
}

} // namespace lumetta::ctl
