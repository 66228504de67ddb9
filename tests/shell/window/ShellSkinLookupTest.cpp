// Every skin lookup the configurator's own windows really make (main window, profile and about
// pages, the bands, the notice, every question, the firmware window, the overlay, the rename
// field), recorded at each size over the staged skin: each one must find its entry. Only the
// optional mask of a window may be missing.
#include "InProcessKeyboard.h"
#include "SkinLookupRecording.h"
#include "UiHarness.h"
#include "support/NoKeyboard.h"
#include "support/TempFolder.h"

#include "device/channel/HidlinkApi.h"
#include "shell/dialogs/CInfoDlg.h"
#include "shell/window/CConfigDlg.h"
#include "skin/files/SkinStore.h"
#include "skin/files/Utf16Text.h"
#include "skin/widgets/CDlgLoading.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>

namespace lumetta {
namespace {

namespace fs = std::filesystem;

// Caption sizes seen at one size folder: tab, profile action, profile row, more-information.
using CaptionSizes = std::array<int, 4>;

// The windows the configurator makes, each once, at the size the skin store was loaded for.
void useEveryWindow(test::UiHarness& h, const std::string& size, CaptionSizes& captions) {
    testing::TempFolder work{"lumetta-shell-lookups"};
    const testing::NoKeyboard noKeyboard;
    fs::create_directories(work.path() / "profiles");
    CConfigDlg::Settings settings;
    settings.programFolder = work.path();
    settings.programFile = work.path() / "Lumetta";
    settings.sizeFolder = size;
    settings.profileBase = work.path() / "profiles";
    RecordingMessageSink messages;
    settings.packageMessages = &messages;
    CConfigDlg window(linkedHidlinkApi(), settings);
    window.create(nullptr);
    window.show();
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!window.messageWindow() && std::chrono::steady_clock::now() < giveUp) {
        h.advance(std::chrono::milliseconds(20));
    }
    ASSERT_NE(window.messageWindow(), nullptr);
    window.showPage(CConfigDlg::PAGE_PROFILE);
    window.showPage(CConfigDlg::PAGE_ABOUT);
    window.profilePage.beginRename();
    h.pump();
    captions = {window.tabButtons[0].GetFontSize(),
                window.profilePage.actionButtons[0].GetFontSize(),
                window.profilePage.profileButtons[5].GetFontSize(),
                window.aboutPage.moreInfoButton.GetFontSize()};

    // The questions, the name error and the firmware window, as each is shown.
    const std::pair<const char16_t*, const char16_t*> questions[] = {
        {u"WarnDlg", u"NO_SAVE"},
        {u"WarnDlg", u"FW_UPDATES"},
        {u"WarnDlg2", u"SET_DEFAULT"},
        {u"WarnDlg_OK", u"NAME_ERROR_WARN"},
        {u"WarnDlg_OK", u"UPDATER_NOT_STARTED"}};
    for (const auto& [section, key] : questions) {
        CWarnDlg question;
        question.setSections(section, section);
        question.setMessageKey(key);
        question.create(&window);
        h.pump();
    }
    testing::InProcessKeyboard keyboard;
    CInfoDlg info(keyboard, LUMETTA_STAGE_DIR);
    info.messages = &messages;
    info.create(&window);
    CDlgLoading overlay;
    overlay.skinFolder = size;
    overlay.create(&window);
    h.pump();
}

// Lookups that may miss: a window's mask; the pressed and disabled pictures of the bands, which
// have no controls; and the string-file captions of buttons that have none of their own (the
// close crosses, the notice's and the name error's unused buttons) or whose captions the
// program sets (profile names, versions).
bool optional(const test::SkinLookup& lookup) {
    if (lookup.document == "Skins.xml") {
        const bool band = lookup.section == "LOADING" || lookup.section == "LOAD_KEYBOARD";
        return lookup.key == "MASK" || (band && (lookup.key == "DOWN" || lookup.key == "DISABLE"));
    }
    if (lookup.document != "Strings.xml") {
        return false;
    }
    return lookup.key == "BUTTON_CLOSE" || lookup.section == "NO_KEYBOARD" ||
           (lookup.section == "WarnDlg_OK" && lookup.key == "BUTTON_CANCEL") ||
           (lookup.section == "PROFILE" && lookup.key.starts_with("BUTTON_PROFILE_")) ||
           (lookup.section == "ABOUT" &&
            (lookup.key == "BUTTON_FW_VER" || lookup.key == "BUTTON_SW_VER"));
}

TEST(ShellSkinLookups, EveryLookupFindsItsEntryAtEverySize) {
    test::UiHarness h{{2600, 1700}};
    std::vector<CaptionSizes> captions;
    for (const char* size : {"1366x768/", "1800x1125/", "2500x1563/"}) {
        SCOPED_TRACE(size);
        SkinStore::Process().Load(LUMETTA_STAGE_DIR, size);
        const test::SkinLookupRecording recording;
        useEveryWindow(h, size, captions.emplace_back());
        recording.expectFound({{"Buttons.xml", "MAIN", "SUB_DLG"},
                               {"Skins.xml", "BUTTON_LED_ICON", "ICON_NORMAL"},
                               {"Buttons.xml", "PROFILE", "BUTTON_PROFILE_6"},
                               {"Skins.xml", "BUTTON_DEFAULT_ICON", "ICON_DOWN"},
                               {"Buttons.xml", "LOAD_KEYBOARD", "PROGRESS"},
                               {"Buttons.xml", "LOADING", "PROGRESS"},
                               {"Strings.xml", "NO_KEYBOARD", "STR_WARN"},
                               {"Strings.xml", "NAME_ERROR_WARN", "STR_TITLE"},
                               {"Buttons.xml", "InfoDlg", "BUTTON_UPDATE"},
                               {"Skins.xml", "MASK", "NORMAL"},
                               {"Buttons.xml", "ABOUT", "BUTTON_MORE_INFO"}});
        const std::string missing = recording.missing(optional);
        EXPECT_TRUE(missing.empty()) << "not found:\n" << missing;
    }
    // Captions grow with the pictures: the larger folders scale them as they scale the rest.
    ASSERT_EQ(captions.size(), 3u);
    for (std::size_t i = 0; i < captions[0].size(); ++i) {
        EXPECT_LT(captions[0][i], captions[1][i]) << "caption " << i;
        EXPECT_LT(captions[1][i], captions[2][i]) << "caption " << i;
    }
}

} // namespace
} // namespace lumetta
