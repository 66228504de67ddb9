/*
 * Tests the control tool's parts that need no real device: command-line parsing into CtlOptions,
 * JSON string escaping, the text progress bar, and reading the firmware description from a
 * simulated keyboard. Most tests are tables of input and expected result checked in one loop, so a
 * new case is one more row.
 */
#include "apps/ctl/CtlOptions.h"
#include "apps/ctl/FirmwareDescription.h"
#include "apps/ctl/JsonText.h"
#include "apps/ctl/ProgressBar.h"

#include "InProcessKeyboard.h"
#include "ScriptedCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumetta::ctl {
namespace {

using Command = CtlOptions::Command;

// Takes a vector so each row's words can be written as a braced list.
CtlOptions parse(std::vector<std::string_view> args) {
    return parseCtlOptions(args);
}

// The rows show several rules. Options may come before the command ("--force read", "--debug
// switch 6"). "--dir=out" and "--dir out" are the same. A dir value with a space stays one value.
// "-h" after a command still asks for help.
TEST(CtlOptions, CommandsAndTheirOptions) {
    const struct {
        std::vector<std::string_view> args;
        Command command;
        std::string dir;
        int profile; // 0: none
        bool force;
    } rows[] = {
        {{"list"}, Command::LIST, "", 0, false},
        {{"info"}, Command::INFO, "", 0, false},
        {{"read", "--dir", "out"}, Command::READ, "out", 0, false},
        {{"read", "--dir=out", "--force"}, Command::READ, "out", 0, true},
        {{"--force", "read", "--dir", "a b"}, Command::READ, "a b", 0, true},
        {{"write"}, Command::WRITE, "", 0, false},
        {{"write", "--profile", "6", "--dir", "d"}, Command::WRITE, "d", 6, false},
        {{"write", "--force"}, Command::WRITE, "", 0, true},
        {{"switch", "1"}, Command::SWITCH, "", 1, false},
        {{"--debug", "switch", "6"}, Command::SWITCH, "", 6, false},
        {{"--help"}, Command::HELP, "", 0, false},
        {{"read", "-h"}, Command::HELP, "", 0, false},
        {{"--version"}, Command::VERSION, "", 0, false},
    };
    // An absent dir or profile is compared as "" or 0, so a row cannot tell an absent option from
    // those values.
    for (const auto& row : rows) {
        const CtlOptions options = parse(row.args);
        // Rows share one loop, so the trace names the failing row by its first word and shows any
        // parse error.
        SCOPED_TRACE(std::string(row.args[0]) + " " + options.error);
        EXPECT_EQ(options.command, row.command);
        EXPECT_EQ(options.dir.value_or("").string(), row.dir);
        EXPECT_EQ(options.profile.value_or(0), row.profile);
        EXPECT_EQ(options.force, row.force);
    }
}

// Each row must come out INVALID with exactly this error text, so any change of wording in the
// parser fails here. The rows cover missing values, out-of-range numbers (profile 1 to 6, memory 1
// or 2, speed 0 to 6), options given to commands they do not go with, and directions that belong
// to another effect. The error for "--colour" names "--color".
TEST(CtlOptions, UsageErrorsSayWhatIsWrong) {
    const struct {
        std::vector<std::string_view> args;
        std::string error;
    } rows[] = {
        {{}, "no command given"},
        {{"frob"},
         "unknown command \"frob\"; commands: list, info, read, write, switch, effect, keys, "
         "preset, list-effects, list-keys, doctor"},
        {{"read"}, "read needs --dir DIR"},
        {{"read", "--dir"}, "--dir needs a value"},
        {{"read", "--dir="}, "--dir needs a value"},
        {{"switch"}, "switch needs one profile number, 1 to 6"},
        {{"switch", "0"}, "the profile number must be 1 to 6, not \"0\""},
        {{"switch", "7"}, "the profile number must be 1 to 6, not \"7\""},
        {{"switch", "2x"}, "the profile number must be 1 to 6, not \"2x\""},
        {{"write", "--profile", "-1"}, "the profile number must be 1 to 6, not \"-1\""},
        {{"info", "--dir", "x"}, "--dir goes only with read and write"},
        {{"switch", "1", "--force"}, "--force goes only with read and write"},
        {{"read", "--dir", "x", "--profile", "2"},
         "--profile goes only with write, effect, keys and preset"},
        {{"list", "extra"}, "too many words for list: \"extra\""},
        {{"switch", "1", "2"}, "too many words for switch: \"2\""},
        {{"list", "--frob"}, "unknown option \"--frob\" (see --help)"},
        {{"list", "--directory=x"}, "unknown option \"--directory\" (see --help)"},
        {{"effect", "sparkl"},
         "unknown effect \"sparkl\"; effects: static, breathing, wave, snake, raindrop, "
         "reactive, ripple, aurora, color-cycle, multilayer, off"},
        {{"preset", "rainbow", "--memory", "1"},
         "unknown preset \"rainbow\"; presets: wasd, arrows, palette"},
        {{"keys", "--memory", "3", "W=ff0000"}, "the memory number must be 1 or 2, not \"3\""},
        {{"effect", "wave", "--direction", "sideways"},
         "--direction \"sideways\" does not fit wave; directions: right, left, down, up (or 0 "
         "to 3)"},
        {{"effect", "snake", "--direction", "up"},
         "--direction \"up\" does not fit snake; directions: forward, back (or 0 to 1)"},
        {{"effect", "wave", "--direction", "4"},
         "--direction must be 0 to 3 (or right, left, down, up), not \"4\""},
        {{"effect", "ripple", "--speed", "9"}, "--speed must be 0 to 6, not \"9\""},
        {{"effect", "static", "--speed", "3"},
         "--speed does not go with static; static takes --color"},
        {{"effect", "off", "--direction", "up"},
         "--direction does not go with off; off takes no settings"},
        {{"effect", "wave", "--colour", "12,34"},
         "--color needs a colour RRGGBB, #RRGGBB or R,G,B (0 to 255 each), not \"12,34\""},
        {{"effect", "wave", "--color", "256,0,0"},
         "--color needs a colour RRGGBB, #RRGGBB or R,G,B (0 to 255 each), not \"256,0,0\""},
        {{"keys", "--memory", "1", "W=red"},
         "keys takes NAME=RRGGBB (or NAME=#RRGGBB, NAME=R,G,B), not \"W=red\""},
        {{"switch", "1", "--json"}, "--json goes only with list, info, list-effects and list-keys"},
        {{"list", "--device", "/dev/hidraw1"},
         "--device goes only with info, read, write, switch, effect, keys, preset and list-keys"},
    };
    // The trace is set before parsing, so a failing row is named by the error it expected.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        const CtlOptions options = parse(row.args);
        EXPECT_EQ(options.command, Command::INVALID);
        EXPECT_EQ(options.error, row.error);
    }
}

// What people type for effects, directions, colours and names, and what it comes to.
TEST(CtlOptions, EffectSettingsInTheFormsPeopleWriteThem) {
    // Effect names, direction names and hex colours match without regard to case, and both
    // "--colour" and "--color" are accepted. Colours may be written RRGGBB, #RRGGBB or R,G,B, with
    // spaces allowed after the commas. Direction names map to numbers in their listed order, e.g.
    // wave "left" is 1 and snake "back" is 1.
    const struct {
        std::vector<std::string_view> args;
        EffectCode effect;
        std::optional<Color> color;
        std::optional<int> direction;
    } rows[] = {
        {{"effect", "static", "--color", "ff8000"}, EffectCode::STATIC, makeColor(255, 128, 0), {}},
        {{"effect", "static", "--color", "#FF8000"},
         EffectCode::STATIC,
         makeColor(255, 128, 0),
         {}},
        {{"effect", "static", "--color", "255,128,0"},
         EffectCode::STATIC,
         makeColor(255, 128, 0),
         {}},
        {{"effect", "static", "--colour", "0, 16, 255"},
         EffectCode::STATIC,
         makeColor(0, 16, 255),
         {}},
        {{"effect", "Static", "--colour=#0a0B0c"}, EffectCode::STATIC, makeColor(10, 11, 12), {}},
        {{"effect", "WAVE", "--direction", "right"}, EffectCode::COLOR_WAVE, {}, 0},
        {{"effect", "wave", "--direction", "Left"}, EffectCode::COLOR_WAVE, {}, 1},
        {{"effect", "wave", "--direction", "down"}, EffectCode::COLOR_WAVE, {}, 2},
        {{"effect", "wave", "--direction=UP"}, EffectCode::COLOR_WAVE, {}, 3},
        {{"effect", "wave", "--direction", "2"}, EffectCode::COLOR_WAVE, {}, 2},
        {{"effect", "snake", "--direction", "forward"}, EffectCode::GAME_SNAKE, {}, 0},
        {{"effect", "snake", "--direction", "Back"}, EffectCode::GAME_SNAKE, {}, 1},
        {{"effect", "Color-Cycle"}, EffectCode::COLOR_CYCLE, {}, {}},
    };
    for (const auto& row : rows) {
        const CtlOptions options = parse(row.args);
        SCOPED_TRACE(std::string(row.args.back()) + " " + options.error);
        // ASSERT ends the whole test at the first row that does not parse as an effect, before its
        // settings are compared.
        ASSERT_EQ(options.command, Command::EFFECT);
        EXPECT_EQ(options.effect, row.effect);
        EXPECT_EQ(options.settings.color, row.color);
        EXPECT_EQ(options.settings.direction, row.direction);
    }

    // A key name may hold a space ("Num 7"), and the NAME=COLOUR words keep their order in
    // keyColors.
    const CtlOptions keys = parse({"keys", "--memory", "1", "W=0,0,255", "Num 7=#00FF00"});
    ASSERT_EQ(keys.command, Command::KEYS) << keys.error;
    ASSERT_EQ(keys.keyColors.size(), 2u);
    EXPECT_EQ(keys.keyColors[0].second, makeColor(0, 0, 255));
    EXPECT_EQ(keys.keyColors[1].second, makeColor(0, 255, 0));

    // Preset names match without regard to case too: "WASD" selects the preset listed as "wasd".
    const CtlOptions preset = parse({"preset", "WASD", "--memory", "2"});
    EXPECT_EQ(preset.preset, PresetKind::WASD) << preset.error;

    // --device takes its value either as the next word or after "=", and goes with info and switch
    // alike.
    const CtlOptions chosen = parse({"info", "--json", "--device", "/dev/hidraw5"});
    ASSERT_EQ(chosen.command, Command::INFO) << chosen.error;
    EXPECT_TRUE(chosen.json);
    EXPECT_EQ(chosen.device.value_or(""), "/dev/hidraw5");
    EXPECT_EQ(parse({"switch", "2", "--device=/dev/hidraw5"}).device.value_or(""), "/dev/hidraw5");
}

TEST(JsonText, StringsStayValidWhateverTheyCarry) {
    const struct {
        std::string text;
        std::string json;
    } rows[] = {
        {"LUMETTA-SIM-0001", "\"LUMETTA-SIM-0001\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {"tab\tline\nnul" + std::string(1, '\0') + "\x1f\x7f",
         "\"tab\\tline\\nnul\\u0000\\u001f\\u007f\""},
        {"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB9",
         "\"Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x8E\xB9\""},
        {"\xFF\xC3(\xE2\x82\xC0\x80\xED\xA0\x80",
         "\"\\ufffd\\ufffd(\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\\ufffd\""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(jsonString(row.text), row.json);
    }
}

// With a width of 10, 42 percent draws 4 of the 10 marks, and the percentage is right-aligned in
// three columns. 130 is drawn as 100.
TEST(ProgressBar, DrawsTheWholeNumberPercentage) {
    const struct {
        int percent;
        std::string line;
    } rows[] = {
        {0, "Reading [----------]   0%"},
        {42, "Reading [####------]  42%"},
        {100, "Reading [##########] 100%"},
        {130, "Reading [##########] 100%"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(progressLine("Reading", row.percent, 10), row.line);
    }
}

TEST(FirmwareDescription, VersionRecordTextStopsAtItsLengthOrTerminator) {
    // Builds a record block: the length little-endian in the first four bytes, then the text as
    // UTF-16LE from byte 4. Writing stops before the block's end, and the rest stays zero.
    auto record = [](std::uint32_t length, std::u16string text) {
        FirmwareRecordBlock block{};
        for (int i = 0; i < 4; ++i) {
            block[i] = static_cast<std::uint8_t>(length >> (8 * i));
        }
        for (std::size_t i = 0; i < text.size() && 4 + 2 * i + 1 < block.size(); ++i) {
            block[4 + 2 * i] = static_cast<std::uint8_t>(text[i]);
            block[5 + 2 * i] = static_cast<std::uint8_t>(text[i] >> 8);
        }
        return block;
    };
    // The length counts bytes. 26 covers all 12 units of the text, 6 gives three units "V1.", and
    // 1000 stops at the zero terminator after "V1.02".
    EXPECT_EQ(versionRecordText(record(26, u"V1.2 build 5")), u"V1.2 build 5");
    EXPECT_EQ(versionRecordText(record(6, u"V1.2 build 5")), u"V1.");
    EXPECT_EQ(versionRecordText(record(1000, u"V1.02")), u"V1.02");
    // An all-0xFF block gives empty text.
    FirmwareRecordBlock erased;
    erased.fill(0xFF);
    EXPECT_EQ(versionRecordText(erased), u"");
}

TEST(FirmwareDescription, ReadsAsTheAboutPageDoesWithRetries) {
    testing::InProcessKeyboard keyboard;
    int failuresLeft = 3;
    testing::ScriptedCatalogue flaky;
    // failuresLeft-- > 0 holds for 3, 2 and 1, so exactly the first three exchanges answer 1
    // before the simulated keyboard takes over.
    flaky.answer = [&](CommandReport& r) { return failuresLeft-- > 0 ? 1 : keyboard.Transact(r); };
    const auto description = readFirmwareDescription(flaky);
    ASSERT_TRUE(description);
    EXPECT_EQ(description->model, "LUMETTA-SIM-0001");
    EXPECT_EQ(description->layoutId, 1);
    EXPECT_EQ(description->versionText, u"V1.2 build 5");
    EXPECT_EQ(description->applicationVersion.value_or(""), "1.2 build 5");
    // One sleep per failed exchange: three failures give three sleeps, and the read still
    // succeeds.
    EXPECT_EQ(flaky.sleeps.size(), 3u);

    testing::ScriptedCatalogue dead;
    // Every exchange answers 1, so the reader gives up and returns nothing.
    dead.answer = [](CommandReport&) { return 1; };
    EXPECT_FALSE(readFirmwareDescription(dead));
    EXPECT_EQ(dead.sleeps.size(), 15u) << "fifteen tries of the first step, then it stops";
}

} // namespace
} // namespace lumetta::ctl
