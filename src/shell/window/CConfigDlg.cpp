#include "shell/window/CConfigDlg.h"

#include "device/access/KeyboardAccess.h"
#include "device/channel/DeviceMessages.h"
#include "device/channel/LayoutType.h"
#include "lighting/model/KeyMapLoader.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/preview/LivePreview.h"
#include "platform/core/EventLoop.h"
#include "platform/gfx/Painter.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/Utf16.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "profiles/DebugLog.h"
#include "profiles/ProfileFiles.h"
#include "shell/window/NoticeText.h"
#include "shell/window/ShellMessages.h"
#include "skin/files/SkinRect.h"
#include "skin/files/SkinStore.h"
#include "skin/icons/SkinIcons.h"
#include "skin/text/SkinText.h"
#include "skin/widgets/CDlgLoading.h"
#include "skin/widgets/CreateSkinButton.h"

#include <cstdio>

namespace lumetta {

namespace {

// Programs and scripts know the main window by its role; people read its title.
constexpr const char* MAIN_ROLE = "Wrenfield_Lumetta_configure";
constexpr const char* MAIN_TITLE = "Lumetta";
constexpr auto CONNECT_DELAY = std::chrono::milliseconds(1);
constexpr auto READ_DELAY = std::chrono::milliseconds(1000);
constexpr int MESSAGE_WINDOWS_CLOSED = 3;
constexpr gfx::SysColor TAB_CAPTION = 0x00005A;
constexpr gfx::SysColor WHITE = 0xFFFFFF;
constexpr std::u16string_view TAB_KEYS[] = {u"BUTTON_LED", u"BUTTON_PROFILE", u"BUTTON_ABOUT"};
constexpr core::MessageId WM_FIRST_FRAME = core::msg::FirstUser + 0x7F0;
constexpr KeyboardIds KEYBOARD_IDS[] = {{0x04D9, 0x0203}, {0x04D9, 0x1203}};

} // namespace

CConfigDlg::CConfigDlg(const HidlinkApi& api, Settings settings)
    : firmwareCheckRequested(settings.firmwareCheckRequested), settings_(std::move(settings)),
      iapDriver_(api, 1) {
    SessionHooks hooks;
    hooks.dispatchPending = [] { core::EventLoop::pumpOne(); };
    hooks.progress = [this](int percent) {
        if (progressBand_ && progressBand_->handle()) {
            progressBand_->SetPercent(percent);
            progressBand_->update();
        }
    };
    hooks.showProfile = [this](int) {
        showLedProfile();
        refreshProfilePage();
    };
    if (debugLogEnabled()) {
        hooks.log = [](std::string_view text) { writeLogText(text); };
    }
    link_ = std::make_unique<KeyboardLink>(api, std::move(hooks));
    if (!settings_.blockedKeyboard) {
        settings_.blockedKeyboard = [] { return blockedKeyboardMessage(KEYBOARD_IDS); };
    }
    section = u"MAIN";
    skinFolder = settings_.sizeFolder;
    // The first frame needs only the normal picture; the others are read right after it.
    stateLooksLater = true;
    runQuestion = [this](CWarnDlg& question) {
        CDlgLoading overlay;
        overlay.popup = &question;
        overlay.skinFolder = settings_.sizeFolder;
        return overlay.runModal(this);
    };
    runMessage = [this](CWarnDlg& message) { return message.runModal(this); };
    runFirmwareWindow = [this](CInfoDlg& info) { return info.runModal(this); };
}

CConfigDlg::~CConfigDlg() {
    destroyWindow();
}

bool CConfigDlg::onInitDialog() {
    setTitle(MAIN_TITLE);
    setRole(MAIN_ROLE);
    writeLog("Ready Init");
    if (settings_.profileBase.empty()) {
        settings_.profileBase = ensureProfileFolders();
    }
    CBaseDlg::onInitDialog();
    writeLog("Ready Sub Dlg Init");
    subDialogTop = SkinNumber(SkinStore::Process().LayoutValue(section, u"SUB_DLG"));

    ProfileStore& profiles = store();
    profiles = ProfileStore{};
    resetProfileStore(profiles, true);
    loadProfileStore(settings_.profileBase, profiles);
    resetProfileStore(profiles, false);
    savedStore() = profiles;

    loadingWindow.skinFolder = settings_.sizeFolder;
    loadingWindow.loader = [this](int profile) { session().readProfilesFromKeyboard(profile); };
    loadingWindow.create(this);
    link_->setOwner(handle());
    iapDriver_.setOwner(handle());
    showBand(loadingWindow);
    destroyMessageWindow();
    hidePages(false);
    setTimer(CONNECT_TIMER, CONNECT_DELAY);
    // From here on the keyboard may be opened: a logout or Ctrl-C ends the program through its
    // own loop, so the keyboard is put back.
    signals_ = std::make_unique<core::TerminationSignals>(handle(), WM_END_REQUESTED);
    return true;
}

// The pages are hidden until the keyboard has been read (or is found missing), so they are made
// once the main window and the loading band are on the screen, right before the channels open.
void CConfigDlg::createPages() {
    if (ledPage.handle()) {
        return;
    }
    // The save's band is not needed before the pages are.
    progressWindow.skinFolder = settings_.sizeFolder;
    progressWindow.create(this);
    progressWindow.hide();
    // The LED page switches to the store's current profile when it is made, so it comes after
    // the store is filled.
    ProfileStore& profiles = store();
    ledPage.store = &profiles;
    ledPage.savedStore = &savedStore();
    ledPage.channel = &link_->channel();
    ledPage.profileBase = settings_.profileBase;
    ledPage.skinFolder = settings_.sizeFolder;
    ledPage.confirmPreset = [this] {
        return ask(u"WarnDlg2", u"SET_DEFAULT", true) == CWarnDlg::END_CONFIRMED;
    };
    ledPage.CreateAsChild(ui::templates::EmptyChild, this);
    ledPage.moveTo({0, subDialogTop});

    profilePage.skinFolder = settings_.sizeFolder;
    profilePage.store = &profiles;
    profilePage.savedStore = &savedStore();
    profilePage.channel = &link_->channel();
    profilePage.profileBase = settings_.profileBase;
    profilePage.ask = [this](std::u16string_view skinSection, std::u16string_view key,
                             bool overlay) { return ask(skinSection, key, overlay); };
    // The profile and about pages read their pictures when first shown: most runs never show
    // them, and start-up should not wait for them.
    profilePage.deferLooks = true;
    profilePage.CreateAsChild(ui::templates::EmptyChild, this);
    profilePage.moveTo({0, subDialogTop});
    aboutPage.skinFolder = settings_.sizeFolder;
    aboutPage.deferLooks = true;
    aboutPage.CreateAsChild(ui::templates::EmptyChild, this);
    aboutPage.moveTo({0, subDialogTop});
    showPage(currentPage);
    writeLog("Init Sub Dlg Success");

    // As they were before the pages came: nothing shown but the loading band.
    hidePages(false);
}

void CConfigDlg::CreateControls() {
    for (std::u16string_view key : TAB_KEYS) {
        PaintSkinIcon(*this, key);
    }
    CreateSkinButton(minButton, section, u"BUTTON_MIN", context, *this,
                     {.readText = false, .textFormat = 1});
    CreateSkinButton(closeButton, section, u"BUTTON_CLOSE", context, *this,
                     {.readText = false, .textFormat = 1});
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        CBitmapBtn& tab = tabButtons[i];
        tab.SetCheckMode(true);
        tab.SetCaptionColors({.normal = TAB_CAPTION, .hot = tab.GetCaptionColors().hot});
        tab.SetCaptionColors({.normal = tab.GetCaptionColors().normal, .hot = WHITE});
        CreateSkinButton(tab, section, TAB_KEYS[i], context, *this,
                         {.readText = true, .textFormat = 1});
    }
}

void CConfigDlg::showPage(int index) {
    currentPage = index;
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        const bool checked = static_cast<int>(i) == index;
        if (tabButtons[i].GetChecked() != checked) {
            tabButtons[i].SetChecked(checked);
        }
    }
    if (ledPage.handle()) {
        ledPage.show(index == PAGE_LED);
    }
    if (profilePage.handle()) {
        profilePage.show(index == PAGE_PROFILE);
    }
    if (aboutPage.handle()) {
        aboutPage.show(index == PAGE_ABOUT);
    }
}

int CConfigDlg::switchToProfile(int p) {
    return session().switchToProfile(p);
}

void CConfigDlg::hidePages(bool windowButtons) {
    for (ui::Window* page :
         {static_cast<ui::Window*>(&ledPage), static_cast<ui::Window*>(&profilePage),
          static_cast<ui::Window*>(&aboutPage)}) {
        if (page->handle()) {
            page->hide();
        }
    }
    minButton.show(windowButtons);
    closeButton.show(windowButtons);
    for (CBitmapBtn& tab : tabButtons) {
        tab.SetChecked(false);
        tab.enable(false);
    }
}

void CConfigDlg::showCurrentPage() {
    minButton.show();
    closeButton.show();
    for (CBitmapBtn& tab : tabButtons) {
        tab.enable(true);
    }
    showPage(currentPage);
}

void CConfigDlg::destroyMessageWindow() {
    if (messageWindow_) {
        messageWindow_->hide();
        messageWindow_.reset();
        noKeyboardShown = false;
        invalidate();
    }
}

void CConfigDlg::onTimer(ui::TimerId id) {
    if (id == CONNECT_TIMER) {
        killTimer(CONNECT_TIMER);
        LoadStateLooks();
        createPages();
        connect();
        return;
    }
    CBaseDlg::onTimer(id);
}

void CConfigDlg::connect() {
    noKeyboardShown = true;
    const bool commandOpened = link_->open();
    const bool bootloaderOpened = iapDriver_.Open();
    noDeviceLook = true;
    if (!commandOpened && !bootloaderOpened) {
        writeLog("Detect No Device");
        if (debugLogEnabled()) {
            ui::messageBox(this, "Detect No Device", "", ui::MessageBoxIcon::None);
        }
        const std::string blocked = settings_.blockedKeyboard();
        if (!blocked.empty()) {
            os::writeStandardError("Lumetta: " + blocked + "\n");
        }
        showNoKeyboard(blocked.empty() ? std::u16string() : noticeText(blocked));
        switchToProfile(store().currentProfile);
        return;
    }
    noKeyboardShown = false;
    if (!commandOpened) {
        switchToProfile(store().currentProfile);
    }
}

void CConfigDlg::showNoKeyboard(std::u16string extraText) {
    messageWindow_ = std::make_unique<CWarnDlg>();
    messageWindow_->setSections(u"NO_KEYBOARD", u"NO_KEYBOARD");
    messageWindow_->setMessageKey(u"NO_KEYBOARD");
    messageWindow_->extraText = std::move(extraText);
    messageWindow_->skinFolder = settings_.sizeFolder;
    messageWindow_->CreateAsChild(ui::templates::EmptyChild, this);
    messageWindow_->moveTo({0, size().height - messageWindow_->size().height});
    loadingWindow.hide();
    messageWindow_->show();
    hidePages(true);
    invalidate();
}

void CConfigDlg::showBand(CSkinBarDlg& band) {
    if (!band.handle()) {
        return;
    }
    band.moveTo(clientToScreen({0, size().height - band.size().height}));
    band.show();
    band.setTopmost(true);
    progressBand_ = &band;
}

int CConfigDlg::ask(std::u16string_view skinSection, std::u16string_view key, bool overlay) {
    CWarnDlg question;
    question.setSections(std::u16string(skinSection), std::u16string(skinSection));
    question.setMessageKey(std::u16string(key));
    // Both answers to the keyboard's return change something; neither is a way out.
    question.escapeDeclines = key != u"KEYBOARD_BACK";
    return overlay ? runQuestion(question) : runMessage(question);
}

void CConfigDlg::showLedProfile() {
    if (ledPage.handle()) {
        ledPage.switchProfile(store().currentProfile);
    }
}

void CConfigDlg::refreshProfilePage() {
    // The profile page follows too, so that its checked button is the profile the LED page and
    // the keyboard show.
    if (profilePage.handle()) {
        profilePage.refreshButtons();
    }
}

ui::LResult CConfigDlg::windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) {
    switch (id) {
    case WM_DEVICE_PLUG:
        onDevicePlug(wParam, lParam);
        return 0;
    case WM_DEVICE_EVENT:
        session().handleDeviceEvent(wParam);
        return 0;
    case WM_LOAD_DONE:
        onLoadDone(static_cast<int>(lParam));
        return 0;
    case WM_SAVE_TO_DEVICE:
        onSaveToDevice(lParam == 1, wParam != CLedDlg::SAVE_DISK_FAILED);
        return 0;
    case WM_PROFILE_RESET:
        onProfileReset(static_cast<int>(lParam));
        return 0;
    case WM_END_REQUESTED:
        endOnSignal();
        return 0;
    case ui::msg::SysCommand:
        if (wParam == ui::sc::Close) {
            requestClose();
            return 0;
        }
        return CBaseDlg::windowProc(id, wParam, lParam);
    case WM_FIRST_FRAME:
        std::fputs("presented\n", stdout);
        std::fflush(stdout);
        return 0;
    case WM_PROFILE_CHANGED:
        onProfileChanged(ui::WindowHandle(wParam));
        return 0;
    default:
        return CBaseDlg::windowProc(id, wParam, lParam);
    }
}

void CConfigDlg::onDevicePlug(ui::WParam channel, ui::LParam arrived) {
    writeLog("onDevicePlug: %s", arrived ? "OPEN" : "CLOSE");
    const bool connected = arrived != 0;
    if (channel == 0 && connected) {
        if (goneQuestionUp_) {
            // The user is still deciding about the keyboard that went; the answer decides what
            // this arrival does.
            arrivalWaiting_ = true;
            return;
        }
        // An arrival during a pass waits for it, or the set-up would interleave with it.
        session().afterPasses([this] { onKeyboardArrived(); });
        return;
    }
    if (channel == 0) {
        // The LED page's previews have no keyboard to go to any more.
        ledPage.killTimer(COLOR_CYCLE_TIMER);
        ledPage.killTimer(KEY_REPAINT_TIMER);
        if (!iapDriver_.isConnected() && !noKeyboardShown) {
            session().afterPasses([this] { onKeyboardGone(); });
        }
        return;
    }
    if (channel == 1 && connected) {
        if (showFirmwareInfo(iapDriver_) != CInfoDlg::END_UPDATE_CHOSEN) {
            post(ui::msg::Close);
        }
        return;
    }
    if (channel == 1 && !link_->channel().isConnected() && !noKeyboardShown) {
        post(ui::msg::Close);
    }
}

void CConfigDlg::onKeyboardArrived() {
    writeLog("GetFWVer: %s", "");
    aboutPage.readFirmwareVersion(link_->channel());
    {
        CInfoDlg check(link_->channel(), settings_.programFolder);
        check.messages = settings_.packageMessages;
        if (check.checkFirmware() == CInfoDlg::UPDATE_DUE) {
            firmwareCheckRequested = true;
        }
    }
    if (firmwareCheckRequested) {
        writeLog("Post Show Info");
        const int end = showFirmwareInfo(link_->channel());
        if (end == CInfoDlg::END_UPDATE_DECLINED || end == CInfoDlg::END_UPDATE_CHOSEN) {
            post(ui::msg::Close);
            return;
        }
        firmwareCheckRequested = false;
    }
    const int layoutType = layoutTypeOf(link_->channel().GetVersion());
    keyMapLoader().loadKeyMap(layoutType, settings_.programFolder / "Skins" / settings_.sizeFolder,
                              nullptr);
    ledPage.loadKeyMap(layoutType);
    // Changes kept while the keyboard was away go to it, or the keyboard's profiles replace
    // them: the user says which before either happens.
    bool writeKept = false;
    if (changesKept) {
        writeKept = ask(u"WarnDlg_Back", u"KEYBOARD_BACK", true) == CWarnDlg::END_CONFIRMED;
        if (!exists() || !link_->channel().isConnected()) {
            return;
        }
    }
    changesKept = false;
    keyboardGone = false;
    ledPage.channel = &link_->channel();
    profilePage.channel = &link_->channel();
    invalidate();
    session().setUpArrival();
    if (writeKept) {
        const FilesWritten written = saveProfileStore(settings_.profileBase, store());
        if (!written) {
            ui::messageBox(this,
                           "The profiles could not be written to disk:\n" +
                               describeWriteFailures(written.failures) +
                               "\nThe keyboard is written all the same; the disk copy was not "
                               "written, and the profiles count as unsaved.",
                           "Lumetta", ui::MessageBoxIcon::Error);
            if (!exists() || !link_->channel().isConnected()) {
                return;
            }
        }
        saveToKeyboard(false, static_cast<bool>(written));
        // No read follows to end the set-up: keyboard events may switch profiles again.
        session().setBusy(false);
        return;
    }
    arrivalReading_ = true;
    destroyMessageWindow();
    showBand(loadingWindow);
    hidePages(false);
    startRead(DeviceSession::ALL_PROFILES);
}

void CConfigDlg::onKeyboardGone() {
    // During the arrival's read the store holds what is being read, nothing of the user's.
    if (arrivalReading_ || store() == savedStore()) {
        post(ui::msg::Close);
        return;
    }
    goneQuestionUp_ = true;
    const bool end = ask(u"WarnDlg", u"NO_SAVE", true) == CWarnDlg::END_CONFIRMED;
    goneQuestionUp_ = false;
    if (!exists()) {
        return;
    }
    if (end) {
        arrivalWaiting_ = false;
        post(ui::msg::Close);
        return;
    }
    keyboardGone = true;
    changesKept = true;
    // Without their channel the pages preview nothing: a command to a missing keyboard would
    // wait out its answer time at every edit.
    ledPage.channel = nullptr;
    profilePage.channel = nullptr;
    invalidate();
    if (arrivalWaiting_) {
        arrivalWaiting_ = false;
        session().afterPasses([this] { onKeyboardArrived(); });
    }
}

void CConfigDlg::startRead(int profile) {
    loadingWindow.SetPercent(0);
    loadingWindow.profileIndex = profile;
    progressBand_ = &loadingWindow;
    loadingWindow.setTimer(CLoadingDlg::kLoadTimer, READ_DELAY);
}

void CConfigDlg::onProfileChanged(ui::WindowHandle sender) {
    // The LED page tells of a profile chosen on it; the profile page, an import or a reset of
    // a profile the LED page must show anew.
    if (sender != ledPage.handle()) {
        session().afterPasses([this] { showLedProfile(); });
    }
    refreshProfilePage();
}

void CConfigDlg::onLoadDone(int profile) {
    session().finishLoad(profile);
    if (profile == DeviceSession::ALL_PROFILES) {
        arrivalReading_ = false;
        if (ui::Desktop* desktop = ui::Desktop::current()) {
            if (ui::Window* message = desktop->findWindowByRole(WARN_DLG_ROLE)) {
                message->post(ui::msg::Close);
            }
        }
    } else {
        post(WM_PROFILE_CHANGED, handle().value(), profile);
    }
    loadingWindow.hide();
    showCurrentPage();
}

void CConfigDlg::onSaveToDevice(bool currentOnly, bool diskWritten) {
    session().afterPasses(
        [this, currentOnly, diskWritten] { saveToKeyboard(currentOnly, diskWritten); });
}

void CConfigDlg::saveToKeyboard(bool currentOnly, bool diskWritten) {
    progressWindow.SetPercent(0);
    showBand(progressWindow);
    destroyMessageWindow();
    // The tabs stay in sight, greyed as while reading: hidden, they would leave their bare
    // faces on the window's picture without their captions.
    hidePages(false);
    session().saveToKeyboard(
        currentOnly ? std::optional<int>(store().currentProfile) : std::nullopt, diskWritten);
    // A close asked for during the save has ended the window at the save's end.
    if (!exists()) {
        return;
    }
    progressWindow.hide();
    showCurrentPage();
}

void CConfigDlg::onProfileReset(int profile) {
    session().afterPasses([this, profile] {
        showBand(loadingWindow);
        destroyMessageWindow();
        hidePages(false);
        session().resetProfileOnKeyboard(profile);
        startRead(profile);
    });
}

int CConfigDlg::showFirmwareInfo(CommandCatalogue& channel) {
    writeLog("Ready Show Info");
    if (ui::Desktop* desktop = ui::Desktop::current()) {
        if (ui::Window* message = desktop->findWindowByRole(WARN_DLG_ROLE)) {
            noKeyboardShown = false;
            message->post(ui::msg::Close);
        }
    }
    int end = CInfoDlg::END_NOTHING_TO_DO;
    {
        CInfoDlg info(channel, settings_.programFolder);
        info.messages = settings_.packageMessages;
        hide();
        end = runFirmwareWindow(info);
        show();
    }
    writeLog("Exit Show Info");
    if (end == CInfoDlg::END_UPDATE_CHOSEN) {
        if (startUpdater(updaterPathIn(settings_.programFolder), settings_.programFile,
                         startProgram)) {
            updaterStarted = true;
            post(ui::msg::Close);
        } else {
            // Closing now would leave the user with neither program: say so and stay.
            writeLog("Updater not started");
            ask(u"WarnDlg_OK", u"UPDATER_NOT_STARTED", false);
            end = CInfoDlg::END_NOTHING_TO_DO;
        }
    }
    return end;
}

void CConfigDlg::onCommand(int id, int code, ui::WindowHandle control) {
    if (control == minButton.handle()) {
        minimize();
        return;
    }
    if (control == closeButton.handle()) {
        session().afterPasses([this] { askAndClose(); });
        return;
    }
    for (std::size_t i = 0; i < tabButtons.size(); ++i) {
        if (control == tabButtons[i].handle()) {
            showPage(static_cast<int>(i));
            return;
        }
    }
    CBaseDlg::onCommand(id, code, control);
}

void CConfigDlg::closeMessageWindows() {
    ui::Desktop* desktop = ui::Desktop::current();
    if (!desktop) {
        return;
    }
    int closed = 0;
    for (ui::Window* window : desktop->topLevelWindows()) {
        if (closed < MESSAGE_WINDOWS_CLOSED && window->role() == WARN_DLG_ROLE) {
            window->post(ui::msg::Close);
            ++closed;
        }
    }
}

void CConfigDlg::requestClose() {
    // While a window of this one runs modally (a question, a file dialog) it is answered first,
    // as a disabled window takes no close on a desktop.
    if (!isEnabled()) {
        return;
    }
    session().afterPasses([this] { askAndClose(); });
}

void CConfigDlg::askAndClose() {
    // During the arrival's read the store holds what is being read, nothing of the user's.
    if (arrivalReading_ || store() == savedStore()) {
        post(ui::msg::Close);
        return;
    }
    if (ask(u"WarnDlg", u"NO_SAVE", true) == CWarnDlg::END_CONFIRMED) {
        post(ui::msg::Close);
    }
}

void CConfigDlg::endOnSignal() {
    // An open question is answered with its cancel first (posted ahead of the close, so its
    // modal run has returned before the window goes): a logout does not wait for a user.
    if (ui::Desktop* desktop = ui::Desktop::current()) {
        for (ui::Window* window : desktop->topLevelWindows()) {
            if (dynamic_cast<CWarnDlg*>(window) != nullptr && window->isVisible()) {
                window->post(ui::msg::Close);
            }
        }
    }
    post(ui::msg::Close);
}

void CConfigDlg::onClose() {
    // A close asked for during a pass waits for it, like every other request; the exit step at
    // the destruction is then the last thing the keyboard hears.
    if (session().ended()) {
        closeNow();
        return;
    }
    session().afterPasses([this] { closeNow(); });
}

void CConfigDlg::closeNow() {
    closeMessageWindows();
    destroyWindow();
}

void CConfigDlg::onDestroy() {
    signals_.reset();
    killTimer(CONNECT_TIMER);
    loadingWindow.killTimer(CLoadingDlg::kLoadTimer);
    CBaseDlg::onDestroy();
    link_->exit(updaterStarted, firmwareCheckRequested);
    writeLog("Destroy App");
}

void CConfigDlg::paint(gfx::Painter& painter) {
    CBaseDlg::paint(painter);
    if (settings_.reportFirstFrame && !firstFramePainted_) {
        firstFramePainted_ = true;
        // The frame reaches the screen right after painting; the message is handled after that.
        post(WM_FIRST_FRAME);
    }
}

void CConfigDlg::DrawSkin(gfx::Painter& painter) {
    if (noDeviceLook && messageWindow_) {
        const gfx::Surface& picture = messageWindow_->background;
        painter.copy(picture, {0, size().height - picture.height()});
    }
    if (keyboardGone) {
        DrawSkinString(painter, section, u"STR_KEYBOARD_GONE", 0, 0,
                       gfx::TextFormat::Right | gfx::TextFormat::VCenter |
                           gfx::TextFormat::SingleLine | gfx::TextFormat::EndEllipsis);
    }
}

} // namespace lumetta
