// The profile page on the headless display over the staged skin, with the simulated keyboard
// answering in process and a window standing in for the main window.
#include "InProcessKeyboard.h"
#include "Recorder.h"
#include "UiHarness.h"

#include "lighting/model/LayerDefaults.h"
#include "platform/display/Key.h"
#include "platform/filedialogs/FileDialogScript.h"
#include "platform/os/Utf16.h"
#include "profiles/ProfileFiles.h"
#include "profiles/page/CProfileDlg.h"
#include "profiles/page/ProfileMessages.h"
#include "skin/files/SkinStore.h"
#include "skin/widgets/WidgetMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <unistd.h>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using filedialogs::FileDialogScript;

std::u16string nameOf(const ProfileRecord& record) {
    return std::u16string(record.name);
}

// Clears every unit before copying, so a shorter name leaves no tail of the one it replaces; for
// example, writing "Work" over "Imported" does not leave "rted" behind.
void setName(ProfileRecord& record, std::u16string_view name) {
    std::fill(std::begin(record.name), std::end(record.name), u'\0');
    std::copy(name.begin(), name.end(), record.name);
}

// One call to the page's ask hook, as recorded by the fixture: the section and key of the question
// and whether it is shown over the overlay.
struct Question {
    std::u16string section, key;
    bool overlay;
};

// Each test starts from an empty work folder, the staged 1366x768 skin, a store whose current
// profile is profile 1 named "Work", a saved copy equal to it, and the page as a child of a
// recording window that receives its messages.
class ProfilePageTest : public ::testing::Test {
protected:
    ProfilePageTest() {
        // Removes anything left by an earlier run with the same process id before making the
        // folders the page writes into and starts its dialogs in.
        fs::remove_all(work);
        fs::create_directories(work / "profiles");
        fs::create_directories(work / "desktop");
        SkinStore::Process().Load(LUMETTA_STAGE_DIR, "1366x768/");
        // The scripted dialog answers live outside the fixture, so they are cleared here and again
        // in the destructor, or one test's unused answers would reach the next.
        FileDialogScript::clear();
        store = ProfileStore{};
        // Starts from the default profiles, then makes profile 1 current and gives it a name, so
        // captions can be checked both for a name and for a numbered default.
        resetProfileStore(store, true);
        store.currentProfile = 1;
        setName(store.profiles[1], u"Work");
        // A saved copy equal to the store means no unsaved change at the start; the rename tests
        // compare the two to tell whether a change waits for a save.
        saved = store;
        main.createTop(gfx::Rect::fromSize(0, 0, 1200, 700));
        page.skinFolder = "1366x768/";
        page.store = &store;
        page.savedStore = &saved;
        // As after an arrival: the keyboard has told how long its names are.
        keyboard.GetDeviceInfo();
        // Drops the request made just above, so tests see only the requests the page itself sends.
        keyboard.requests.clear();
        page.channel = &keyboard;
        page.profileBase = work / "profiles";
        page.startFolder = work / "desktop";
        // Records every question and returns the fixture's answer, 1 unless a test changes it; the
        // reset test shows that 2 declines and 1 confirms.
        page.ask = [this](std::u16string_view section, std::u16string_view key, bool overlay) {
            asked.push_back({std::u16string(section), std::u16string(key), overlay});
            return answer;
        };
        // Every pointer and hook is set before the page is created, so the captions checked
        // straight after construction already come from this store.
        page.CreateAsChild(ui::templates::EmptyChild, &main);
        page.show();
        // Delivers pending messages so tests begin from a drawn and settled page.
        h.pump();
    }
    ~ProfilePageTest() override {
        FileDialogScript::clear();
        fs::remove_all(work);
    }
    void click(const ui::Window& button) {
        // Clicks the middle of the button, then pumps so the messages the click causes reach the
        // main window before the test looks at its log.
        h.click(button, {button.size().width / 2, button.size().height / 2});
        h.pump();
    }
    void clickAction(int action) { click(page.actionButtons[action]); }
    // What the page told the main window, as (message, lParam) pairs.
    std::vector<std::pair<ui::MessageId, ui::LParam>> told() const {
        std::vector<std::pair<ui::MessageId, ui::LParam>> out;
        for (const auto& r : main.log) {
            if (r.id == WM_PROFILE_CHANGED || r.id == WM_PROFILE_RESET ||
                r.id == WM_SAVE_TO_DEVICE) {
                EXPECT_TRUE(r.id == WM_SAVE_TO_DEVICE || r.wParam == page.handle().value());
                out.emplace_back(r.id, r.lParam);
            }
        }
        return out;
    }
    // Opens the editor on the current profile, types (replacing the selected caption) and ends
    // the edit with the key.
    void rename(const std::string& typed, int endKey = display::key::Return) {
        clickAction(CProfileDlg::ACTION_RENAME);
        // An ASSERT in a helper returns only from the helper, so a test calling it goes on even
        // when no editor opened.
        ASSERT_NE(page.editor(), nullptr);
        h.type(typed);
        h.key(endKey);
        h.pump();
    }

    test::UiHarness h{{1400, 800}};
    // The process id in the folder name keeps two runs of the test binary from sharing files.
    fs::path work =
        fs::temp_directory_path() / ("lumetta-profile-page-" + std::to_string(getpid()));
    testing::InProcessKeyboard keyboard;
    ProfileStore store{};
    ProfileStore saved{};
    test::Recorder main{"main", 0x202020};
    CProfileDlg page;
    std::vector<Question> asked;
    int answer = 1;
};

TEST_F(ProfilePageTest, CaptionsShowNamesOrTheNumberedDefaultAndTheCurrentIsChecked) {
    const std::u16string defaultText = SkinStore::Process().StringValue(u"MAIN", u"STR_PROFILE");
    ASSERT_FALSE(defaultText.empty());
    // Buttons are numbered from one in their captions: index 2 reads the skin's profile text
    // followed by "3".
    EXPECT_EQ(page.profileButtons[2].GetText(), defaultText + u"3");
    EXPECT_EQ(page.profileButtons[1].GetText(), u"Work");
    for (int i = 0; i < 6; ++i) {
        // Only index 1 is checked, because the fixture made profile 1 current.
        EXPECT_EQ(page.profileButtons[i].GetChecked(), i == 1) << i;
    }
    // One table: every row is lettered and placed like the first, whose entry names the face
    // (and whose caption offset, also the editor's inset, would otherwise push its caption alone
    // out of line).
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(page.profileButtons[i].GetFontFace(), page.profileButtons[0].GetFontFace());
        EXPECT_EQ(page.profileButtons[i].GetFontSize(), page.profileButtons[0].GetFontSize());
        EXPECT_EQ(page.profileButtons[i].GetTextOffset(), page.profileButtons[0].GetTextOffset())
            << i;
    }
    // These insets come from the staged skin's table for the 1366x768 folder.
    EXPECT_EQ(page.editorInsetX, 24);
    EXPECT_EQ(page.editorInsetY, 20);
}

TEST_F(ProfilePageTest, ChoosingAProfileTellsTheMainWindowAndSendsNothing) {
    // The page sets the current profile itself; it does not wait for the main window.
    click(page.profileButtons[4]);
    EXPECT_EQ(store.currentProfile, 4);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(page.profileButtons[i].GetChecked(), i == 4) << i;
    }
    // Choosing the checked one again keeps it checked.
    click(page.profileButtons[4]);
    EXPECT_TRUE(page.profileButtons[4].GetChecked());
    using P = std::pair<ui::MessageId, ui::LParam>;
    // Each click sends a change with the chosen index as lParam, even when the profile was already
    // current.
    EXPECT_EQ(told(), (std::vector<P>{{WM_PROFILE_CHANGED, 4}, {WM_PROFILE_CHANGED, 4}}));
    EXPECT_TRUE(keyboard.requests.empty());
}

TEST_F(ProfilePageTest, RenamingKeepsTheNameEverywhereOrRefusesIt) {
    const std::u16string defaultText = SkinStore::Process().StringValue(u"MAIN", u"STR_PROFILE");
    // Each row renames one profile and states what the store, the saved copy, the profile file,
    // the keyboard and the main window hold afterwards.
    const struct Row {
        const char* what;
        int profile;
        std::string typed;
        int endKey;
        std::u16string expected; // the profile's name afterwards
        bool refused;
        bool otherChange = false; // the profile holds an unsaved change besides its name
        int switchTo = -1;        // the keyboard switches to this profile during the edit
    } rows[] = {
        {"plain name", 1, "Desk", display::key::Return, u"Desk", false},
        {"seventeen characters stop at sixteen", 1, "ABCDEFGHIJKLMNOPQ", display::key::Return,
         u"ABCDEFGHIJKLMNOP", false},
        {"a pair that fits in sixteen units", 1, "ABCDEFGHIJKLMN\U0001F3B9", display::key::Return,
         u"ABCDEFGHIJKLMN\U0001F3B9", false},
        {"a pair that would pass sixteen units is refused whole", 1, "ABCDEFGHIJKLMNO\U0001F3B9",
         display::key::Return, u"ABCDEFGHIJKLMNO", false},
        {"colon", 1, "a:b", display::key::Return, u"Work", true},
        {"vertical bar", 1, "x|y", display::key::Return, u"Work", true},
        {"backslash", 1, "a\\b", display::key::Return, u"Work", true},
        {"empty text changes nothing", 1, "", display::key::Return, u"Work", false},
        {"escape on an unnamed profile keeps the caption as its name", 3, "Other",
         display::key::Escape, defaultText + u"4", false},
        {"an unsaved change is not committed with the name", 1, "Desk", display::key::Return,
         u"Desk", false, true},
        {"a switch on the keyboard during the edit", 1, "Desk", display::key::Return, u"Desk",
         false, false, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row starts over from saved, with "Work" on profile 1 and the row's profile current;
        // the store is a copy, so the only unsaved change is the one the row adds.
        setName(saved.profiles[1], u"Work");
        saved.currentProfile = static_cast<std::uint8_t>(row.profile);
        store = saved;
        const std::u16string savedBefore = nameOf(saved.profiles[row.profile]);
        if (row.otherChange) {
            store.profiles[row.profile].activeEffect = EffectCode::BREATH;
        }
        page.refreshButtons();
        asked.clear();
        keyboard.requests.clear();
        // Puts the keyboard on profile 0 so that the check after the edit can show the rename did
        // not switch it.
        keyboard.state.currentProfile = 0;
        main.log.clear();
        // An empty profiles folder means any file found afterwards was written by this row.
        fs::remove_all(work / "profiles");
        fs::create_directories(work / "profiles");
        clickAction(CProfileDlg::ACTION_RENAME);
        ASSERT_NE(page.editor(), nullptr);
        // The switch is made as the main window would make it, in both the store and the saved
        // copy; the row expects the name to land on profile 1, where the edit began, and not on
        // profile 4.
        if (row.switchTo >= 0) {
            // As the main window does when the keyboard reports a switch.
            store.currentProfile = saved.currentProfile = static_cast<std::uint8_t>(row.switchTo);
            page.refreshButtons();
        }
        if (row.typed.empty()) {
            // Delete removes the selected caption, so the edit ends with empty text.
            h.key(display::key::Delete);
        } else {
            h.type(row.typed);
        }
        h.key(row.endKey);
        h.pump();
        EXPECT_EQ(page.editor(), nullptr) << "the editor closes either way";
        const ProfileRecord& record = store.profiles[row.profile];
        EXPECT_EQ(nameOf(record), row.expected);
        EXPECT_EQ(page.profileButtons[row.profile].GetText(), row.expected);
        // On the escape row, profile 3's caption differs from "Work", so keeping the caption as
        // its name counts as a change: it is written to disk and to the keyboard like any typed
        // name.
        const bool changed = !row.refused && row.expected != u"Work";
        // A rename is committed to the saved copy and to the keyboard's lasting memory only when
        // it is the profile's sole unsaved change.
        const bool committed = changed && !row.otherChange;
        // A rename that lasts is no unsaved change; one that waits for the save is.
        EXPECT_EQ(store == saved, !row.otherChange);
        EXPECT_EQ(nameOf(saved.profiles[row.profile]), committed ? row.expected : savedBefore);
        ProfileRecord onDisk{};
        readProfileFile(profileFilePath(work / "profiles", row.profile), onDisk);
        // The profile's file is written only when the name changed; otherwise no name is expected
        // to be read back.
        EXPECT_EQ(nameOf(onDisk), changed ? row.expected : u"");
        const auto& live = keyboard.state.profiles[row.profile];
        EXPECT_EQ(live.named, changed);
        EXPECT_EQ(keyboard.state.committed[row.profile].named, committed)
            << "the name lasts a power cycle only when committed";
        EXPECT_EQ(keyboard.state.currentProfile, 0) << "the keyboard runs the profile it ran";
        if (row.switchTo >= 0) {
            EXPECT_FALSE(keyboard.state.profiles[row.switchTo].named);
            EXPECT_NE(nameOf(store.profiles[row.switchTo]), row.expected);
        }
        if (changed) {
            // The keyboard's name field is copied as raw bytes into sixteen UTF-16 units, and only
            // the first expected.size() units are compared, so padding after the name does not
            // matter.
            std::u16string onKeyboard(16, u'\0');
            std::memcpy(onKeyboard.data(), live.name.data(), live.name.size());
            EXPECT_EQ(onKeyboard.substr(0, row.expected.size()), row.expected);
            EXPECT_EQ(main.count(WM_PROFILE_CHANGED), 1);
        } else {
            EXPECT_TRUE(keyboard.requests.empty());
            EXPECT_EQ(main.count(WM_PROFILE_CHANGED), 0);
        }
        // Only refused names raise a question: the name warning, not shown over the overlay.
        ASSERT_EQ(asked.size(), row.refused ? 1u : 0u);
        if (row.refused) {
            EXPECT_EQ(asked[0].section, u"WarnDlg_OK");
            EXPECT_EQ(asked[0].key, u"NAME_ERROR_WARN");
            EXPECT_FALSE(asked[0].overlay);
        }
        // Clears the keyboard's named flags so the next row's checks start from unnamed profiles.
        for (auto* profiles : {&keyboard.state.profiles, &keyboard.state.committed}) {
            for (auto& profile : *profiles) {
                profile.named = false;
            }
        }
    }
}

TEST_F(ProfilePageTest, ARenameTheDiskRefusesIsNamedAndStaysUnsaved) {
    std::vector<std::string> problems;
    page.tellProblem = [&](const std::string& text) { problems.push_back(text); };
    // A plain file sits where a folder is needed, so creating the profile file under it fails with
    // "not a directory".
    std::ofstream(work / "blocker") << "a file where a folder belongs";
    page.profileBase = work / "blocker" / "profiles";
    rename("Desk");
    EXPECT_EQ(nameOf(store.profiles[1]), u"Desk");
    // The name stays in the store but not in the saved copy, so it remains an unsaved change.
    EXPECT_EQ(nameOf(saved.profiles[1]), u"Work") << "closing must ask about the name";
    ASSERT_EQ(problems.size(), 1u);
    // The problem names the file and the system's message, joined by ": ".
    EXPECT_NE(problems[0].find(profileFilePath(page.profileBase, 1).string() + ": " +
                               std::make_error_code(std::errc::not_a_directory).message()),
              std::string::npos)
        << problems[0];
}

// The editor stands in for the current profile's button, which is checked: it keeps that look,
// on which its white text reads (the page's picture there is the light, unchecked face).
TEST_F(ProfilePageTest, TheRenameEditorKeepsTheCheckedLookUnderItsWhiteText) {
    const CBitmapBtn& button = page.profileButtons[1];
    ASSERT_TRUE(button.GetChecked());
    const gfx::Surface checked = h.snapshot(button);
    clickAction(CProfileDlg::ACTION_RENAME);
    ASSERT_NE(page.editor(), nullptr);
    h.type("Desk");
    const gfx::Surface editing = h.snapshot(*page.editor());
    ASSERT_EQ(editing.size(), checked.size());
    // At the right end, away from the text and the caret.
    const int x = checked.width() - 12;
    const int y = checked.height() / 2;
    EXPECT_EQ(editing.colorAt(x, y), checked.colorAt(x, y));
    int white = 0;
    for (int row = 0; row < editing.height(); ++row) {
        for (int col = 0; col < editing.width(); ++col) {
            const gfx::SysColor c = editing.colorAt(col, row);
            // Counts near-white pixels, those with every channel above 230; more than 20 of them
            // shows that typed text was drawn in white.
            white += std::min({gfx::sysRed(c), gfx::sysGreen(c), gfx::sysBlue(c)}) > 230 ? 1 : 0;
        }
    }
    EXPECT_GT(white, 20) << "the typed name is not drawn in white";
}

TEST_F(ProfilePageTest, ExportWritesACopyNamedAfterTheFile) {
    // A cancelled dialog comes first, so the second export is the request at index 1.
    FileDialogScript::push(std::nullopt);
    clickAction(CProfileDlg::ACTION_EXPORT);
    EXPECT_TRUE(fs::is_empty(work / "desktop")) << "a cancelled dialog writes nothing";

    // An unsaved change that the export must carry: it copies the store, not the saved profile.
    store.profiles[1].activeEffect = EffectCode::BREATH;
    FileDialogScript::push(work / "desktop" / "Desk");
    clickAction(CProfileDlg::ACTION_EXPORT);
    const auto requests = FileDialogScript::requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].kind, filedialogs::FileDialogRequest::Kind::Save);
    // The dialog proposes the profile's name, while the file takes its name from the path chosen.
    EXPECT_EQ(requests[1].proposedName, "Work");
    EXPECT_EQ(requests[1].folder, work / "desktop");
    EXPECT_TRUE(requests[1].confirmOverwrite);
    ASSERT_EQ(requests[1].filters.size(), 1u);
    EXPECT_EQ(requests[1].filters[0].patterns, std::vector<std::string>{"*.Prf"});

    ProfileRecord exported{};
    // The chosen path "Desk" has no extension, so the page adds ".Prf".
    ASSERT_TRUE(fs::exists(work / "desktop" / "Desk.Prf"));
    readProfileFile(work / "desktop" / "Desk.Prf", exported);
    EXPECT_EQ(nameOf(exported), u"Desk");
    EXPECT_EQ(exported.activeEffect, EffectCode::BREATH);
    EXPECT_EQ(nameOf(store.profiles[1]), u"Work") << "the page keeps the profile's name";
    EXPECT_TRUE(told().empty());
}

// The bytes of a whole profile file for the record, as an export writes them.
std::string profileFileBytes(const fs::path& scratch, const ProfileRecord& record) {
    const fs::path path = scratch / "whole.Prf";
    fs::remove(path);
    EXPECT_TRUE(writeProfileFile(path, record));
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(ProfilePageTest, ImportTakesOnlyASoundFileAndAsksForItsSave) {
    std::vector<std::string> problems;
    page.tellProblem = [&](const std::string& text) { problems.push_back(text); };
    ProfileRecord imported = store.profiles[0];
    imported.shownEffect = imported.activeEffect = EffectCode::RIPPLE;
    setName(imported, u"Imported");
    const std::string whole = profileFileBytes(work, imported);
    // Fifteen letters plus the pair would need 17 units, so an import is expected to keep only the
    // fifteen letters and drop the pair and the tail.
    setName(imported, u"ABCDEFGHIJKLMNO\U0001F3B9tail");
    const std::string longName = profileFileBytes(work, imported);
    // Text with a name section but no effect section.
    const std::string withoutEffect = "[NAME]\r\nPROFILE_NAME=Imported\r\n";
    const struct Row {
        const char* what;
        std::optional<std::string> content; // none: no such file
        std::u16string name;                // of the profile afterwards; "Work": refused
        std::string problem;                // what the refusal names
    } rows[] = {
        {"a whole profile file", whole, u"Imported", ""},
        {"a long name is cut to sixteen units, never inside a pair", longName, u"ABCDEFGHIJKLMNO",
         ""},
        {"a file without an effect", withoutEffect, u"Work", "[EFFECT] SELECT_EFFECT: missing"},
        {"a file cut short", whole.substr(0, whole.size() / 2), u"Work", "[EFFECT] "},
        {"a file that is not there", std::nullopt, u"Work", "does not exist"},
        {"a file that is no profile file", std::string("\x89PNG\r\n\x1a\n\0\0junk", 14), u"Work",
         "missing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A row is refused exactly when it names a problem.
        const bool refused = !row.problem.empty();
        main.log.clear();
        problems.clear();
        // Profile 1 is reset to "Work" with BREATH, and its slot file is removed, so each row's
        // results come from that row's import alone.
        setName(store.profiles[1], u"Work");
        store.profiles[1].shownEffect = store.profiles[1].activeEffect = EffectCode::BREATH;
        fs::remove(profileFilePath(work / "profiles", 1));
        const fs::path file = work / "desktop" / "In.Prf";
        fs::remove(file);
        if (row.content) {
            std::ofstream(file, std::ios::binary) << *row.content;
        }
        FileDialogScript::push(file);
        clickAction(CProfileDlg::ACTION_IMPORT);
        EXPECT_EQ(FileDialogScript::requests().back().kind,
                  filedialogs::FileDialogRequest::Kind::Open);
        EXPECT_EQ(nameOf(store.profiles[1]), row.name);
        // A refused import leaves the effect as BREATH; a sound one takes RIPPLE from the file.
        const EffectCode expected = refused ? EffectCode::BREATH : EffectCode::RIPPLE;
        EXPECT_EQ(store.profiles[1].shownEffect, expected);
        EXPECT_EQ(store.profiles[1].activeEffect, expected);
        // Only a sound import writes the profile's own file.
        EXPECT_EQ(fs::exists(profileFilePath(work / "profiles", 1)), !refused);
        using P = std::pair<ui::MessageId, ui::LParam>;
        if (refused) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
            EXPECT_NE(problems[0].find(row.problem), std::string::npos) << problems[0];
            EXPECT_TRUE(told().empty());
        } else {
            EXPECT_TRUE(problems.empty());
            ProfileRecord slot{};
            readProfileFile(profileFilePath(work / "profiles", 1), slot);
            EXPECT_EQ(nameOf(slot), row.name);
            // A sound import reports the change, then asks for the profile to be saved to the
            // device, both for profile 1.
            EXPECT_EQ(told(), (std::vector<P>{{WM_PROFILE_CHANGED, 1}, {WM_SAVE_TO_DEVICE, 1}}));
        }
    }
}

TEST_F(ProfilePageTest, ImportLandsOnTheProfileItBeganOnOrChangesNothing) {
    std::vector<std::string> problems;
    page.tellProblem = [&](const std::string& text) { problems.push_back(text); };
    ProfileRecord imported = store.profiles[0];
    imported.shownEffect = imported.activeEffect = EffectCode::RIPPLE;
    setName(imported, u"Imported");
    const fs::path file = work / "desktop" / "In.Prf";
    std::ofstream(file, std::ios::binary) << profileFileBytes(work, imported);
    const struct Row {
        const char* what;
        bool slotWritable;
        int switchTo; // the keyboard switches to this profile while the dialog is open
    } rows[] = {
        {"the keyboard switches while the dialog is open", true, 4},
        {"the profile's own file cannot be written", false, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        main.log.clear();
        problems.clear();
        store.currentProfile = 1;
        setName(store.profiles[1], u"Work");
        store.profiles[1].shownEffect = store.profiles[1].activeEffect = EffectCode::BREATH;
        const ProfileStore before = store;
        const fs::path blocker = work / "blocker";
        // The blocker is written on each row, but only the second row points the profile folder
        // under it.
        std::ofstream(blocker) << "a file where a folder belongs";
        page.profileBase = row.slotWritable ? work / "profiles" : blocker / "profiles";
        // Runs in place of the file dialog, so the switch happens while the page waits on the
        // dialog.
        page.runDialog = [&](const filedialogs::FileDialogRequest&) {
            if (row.switchTo >= 0) {
                store.currentProfile = static_cast<std::uint8_t>(row.switchTo);
                page.refreshButtons();
            }
            return std::optional<fs::path>(file);
        };
        clickAction(CProfileDlg::ACTION_IMPORT);
        using P = std::pair<ui::MessageId, ui::LParam>;
        if (row.slotWritable) {
            EXPECT_EQ(nameOf(store.profiles[1]), u"Imported");
            EXPECT_EQ(store.profiles[1].activeEffect, EffectCode::RIPPLE);
            // Profile 4, which became current during the dialog, keeps its old contents.
            EXPECT_TRUE(store.profiles[4] == before.profiles[4]);
            // The page switches back to profile 1, where the import began, and shows it checked.
            EXPECT_EQ(store.currentProfile, 1) << "the imported profile is the one shown";
            EXPECT_TRUE(page.profileButtons[1].GetChecked());
            EXPECT_EQ(told(), (std::vector<P>{{WM_PROFILE_CHANGED, 1}, {WM_SAVE_TO_DEVICE, 1}}));
            EXPECT_TRUE(problems.empty());
        } else {
            // When the slot file cannot be written, the store is left exactly as it was before the
            // import.
            EXPECT_TRUE(store == before) << "nothing changes";
            EXPECT_TRUE(told().empty());
            ASSERT_EQ(problems.size(), 1u);
            const fs::path slot = profileFilePath(page.profileBase, 1);
            EXPECT_NE(problems[0].find(slot.string() + ": " +
                                       std::make_error_code(std::errc::not_a_directory).message()),
                      std::string::npos)
                << problems[0];
        }
    }
}

TEST_F(ProfilePageTest, ExportProposesAFileNameAndSaysWhenItCannotWrite) {
    std::vector<std::string> problems;
    page.tellProblem = [&](const std::string& text) { problems.push_back(text); };
    EXPECT_EQ(CProfileDlg::exportFileName(u"a:b/c*d?\"e<f>g|h\\i"), "a_b_c_d__e_f_g_h_i");
    const std::string proposed = CProfileDlg::exportFileName(std::u16string(1000, u'\u00E9'));
    // The name plus ".Prf" must fit in 255 bytes. Each é is two UTF-8 bytes, so a cut at a
    // character boundary gives an even length of at most 250.
    EXPECT_LE(proposed.size() + 4, 255u) << "with .Prf it must fit a file name";
    EXPECT_EQ(proposed, os::utf16ToUtf8(std::u16string(proposed.size() / 2, u'\u00E9')))
        << "cut at a character boundary";

    // A name far too long for a file: the dialog gets one that fits, and the file is written.
    setName(store.profiles[1], std::u16string(259, u'n'));
    page.refreshButtons();
    fs::path proposedPath;
    page.runDialog = [&](const filedialogs::FileDialogRequest& request) {
        proposedPath = work / "desktop" / (request.proposedName + ".Prf");
        return std::optional<fs::path>(proposedPath);
    };
    clickAction(CProfileDlg::ACTION_EXPORT);
    EXPECT_TRUE(fs::exists(proposedPath));
    EXPECT_TRUE(problems.empty());

    // A final component of 300 letters plus ".Prf" is longer than a file name may be, so writing
    // fails with "file name too long".
    const fs::path tooLong = work / "desktop" / (std::string(300, 'x') + ".Prf");
    page.runDialog = [&](const filedialogs::FileDialogRequest&) {
        return std::optional<fs::path>(tooLong);
    };
    clickAction(CProfileDlg::ACTION_EXPORT);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find(tooLong.string() + ": " +
                               std::make_error_code(std::errc::filename_too_long).message()),
              std::string::npos)
        << problems[0];
    // Exports never report anything to the main window, whether they succeed or fail.
    EXPECT_TRUE(told().empty());
}

TEST_F(ProfilePageTest, ResetAsksOverTheOverlayAndOnlyAConfirmationResets) {
    // First declines with 2, then confirms with 1; the page asks both times.
    for (const int given : {2, 1}) {
        answer = given;
        clickAction(CProfileDlg::ACTION_DEFAULT);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].section, u"WarnDlg2");
    EXPECT_EQ(asked[0].key, u"SET_DEFAULT");
    EXPECT_TRUE(asked[0].overlay);
    using P = std::pair<ui::MessageId, ui::LParam>;
    // Only the confirmed reset is reported, carrying the current profile, 1.
    EXPECT_EQ(told(), (std::vector<P>{{WM_PROFILE_RESET, 1}}));
    // A reset tells only the main window; the page sends nothing to the keyboard itself.
    EXPECT_TRUE(keyboard.requests.empty());
}

} // namespace
} // namespace lumetta
