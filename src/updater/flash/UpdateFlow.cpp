/*
 * Drives a keyboard update from the dialog's thread. Channel reports arrive as WM_CHANNEL_STATE
 * and lead to reading the keyboard's information through the application or the bootloader
 * channel. startUpdate then takes one of several routes: it flashes at once, sends the keyboard
 * into its bootloader and waits on TIMER_BOOTLOADER_WAIT, or flashes a multi-target keyboard
 * through its firmware once it answers GetWritePointer. Flashing runs on a worker thread against a
 * copy of the state in flashState_, and that thread reaches the dialog only through posted
 * messages and timers. onFlashFinished joins the thread before copying its results back into
 * state_. Channel reports that arrive while flashing_ is set are only remembered, then replayed
 * afterwards by a reposted WM_CHANNEL_STATE.
 */
#include "updater/flash/UpdateFlow.h"

#include "device/channel/TextFormat.h"
#include "platform/core/Window.h"
#include "platform/os/DebugOutput.h"
#include "updater/cli/UpdaterCommandLine.h"
#include "updater/flash/Retry.h"
#include "updater/flash/UpdateRefusal.h"
#include "updater/flash/UpdaterMessages.h"
#include "updater/package/ImageSelection.h"

#include <algorithm>
#include <cctype>

namespace lumetta::flash {

namespace {

using std::chrono::milliseconds;

// Every pause here goes through timing_.sleep; the target retries in scanTargets and
// selectConfiguredTarget use noPause instead.
constexpr milliseconds REPOST_PAUSE{1};
constexpr milliseconds BEFORE_FLASH{100};
constexpr milliseconds ENTER_RETRY_PAUSE{500};
constexpr milliseconds AFTER_ENTER{500};
constexpr milliseconds POLL_PAUSE{1000};
// Number of GetWritePointer tries in pollWritePointer, spaced POLL_PAUSE apart.
constexpr int POINTER_POLLS = 20;
// Short delay before the dialog's own result timer fires after a flash that is not silent.
constexpr milliseconds RESULT_TIMER{10};
// Targets are numbered in a byte (SubDeviceIndex); a larger count from a keyboard is noise.
constexpr std::uint32_t MOST_TARGETS = 256;

// Passed to retry where tries follow each other with no wait; its argument is ignored.
void noPause(milliseconds) {}

UserMessage errorMessage(std::string text) {
    return UserMessage{std::move(text), "Error", MessageIcon::Error};
}

// Gives major.minor.build, e.g. 1, 2, 345 becomes "1.2.345"; the bytes go through to_string, so
// they print as numbers and not as characters.
std::string versionText(std::uint8_t major, std::uint8_t minor, std::uint32_t build) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build);
}

// Completes the phrase "the update failed while ..." in flashOnThread. Both pointer steps share
// one phrase, and None or any unlisted value falls through to "flashing".
const char* stepName(FlashStep step) {
    switch (step) {
    case FlashStep::ReadInfo:
        return "reading the keyboard's information";
    case FlashStep::CheckImage:
        return "checking the image against the keyboard";
    case FlashStep::Erase:
        return "erasing";
    case FlashStep::FirmwarePointer:
    case FlashStep::VersionPointer:
        return "setting the write pointer";
    case FlashStep::WriteFirmware:
        return "writing the firmware";
    case FlashStep::Checksum:
        return "comparing the checksum";
    case FlashStep::WriteVersion:
        return "writing the version area";
    case FlashStep::VerifyVersion:
        return "verifying the version area";
    case FlashStep::Restart:
        return "restarting the keyboard";
    case FlashStep::None:
        break;
    }
    return "flashing";
}

} // namespace

// Both channels are built on the same api, and the reason sink defaults to standard error.
UpdateFlow::UpdateFlow(const HidlinkApi& api, const FirmwarePackage& package, UpdaterView& view,
                       core::WindowHandle dialog, FlashTiming timing)
    : package_(package), view_(view), dialog_(dialog), timing_(std::move(timing)),
      application_(api), bootloader_(api),
      reasonOutput_([](std::string_view text) { os::writeStandardError(text); }) {
    // Both channel types are handled through their common UpdaterChannel base, so they get the
    // same owner window and settle time.
    for (UpdaterChannel* channel : {static_cast<UpdaterChannel*>(&application_),
                                    static_cast<UpdaterChannel*>(&bootloader_)}) {
        channel->setOwner(dialog_);
        channel->setSettleTime(timing_.settle);
    }
}

UpdateFlow::~UpdateFlow() {
    // Joining first means the flashing thread can no longer post or touch members; the wait timer
    // is then removed so it cannot fire after the flow is gone.
    flashThread_.join();
    core::killTimer(dialog_, TIMER_BOOTLOADER_WAIT);
}

void UpdateFlow::setDebugOutput(const UpdaterChannel::TextSink& sink) {
    application_.setDebugOutput(sink);
    bootloader_.setDebugOutput(sink);
}

bool UpdateFlow::open() {
    // The image is chosen from the package header alone, honouring ForcedImage. Each channel is
    // made active just before it is opened, and both are opened even when the first finds a
    // keyboard.
    state_.SelectedImage = selectImage(package_.header, std::nullopt, state_.ForcedImage);
    view_.setImageName(shownImageName(package_.header, state_.SelectedImage));
    const PackageHeader& header = package_.header;
    application_.SetActive();
    const bool application = application_.Open(header.AppVendorId, header.AppProductId);
    bootloader_.SetActive();
    const bool bootloader = bootloader_.Open(header.BootVendorId, header.BootProductId);
    return application || bootloader;
}

// lParam carries a flag for WM_CHANNEL_STATE (ready) and WM_FLASH_FINISHED (buttons enabled);
// wParam of WM_FLASH_PROGRESS is the position. Other timers are left to the dialog.
bool UpdateFlow::handleMessage(core::MessageId id, core::WParam wParam, core::LParam lParam) {
    switch (id) {
    case WM_CHANNEL_STATE:
        onChannelState(lParam != 0);
        return true;
    case WM_FLASH_PROGRESS:
        view_.setProgress(static_cast<int>(wParam));
        return true;
    case WM_FLASH_FINISHED:
        onFlashFinished(lParam != 0);
        return true;
    case core::msg::Timer:
        if (wParam != TIMER_BOOTLOADER_WAIT) {
            return false;
        }
        // The wait timer is killed on its first tick. It only counts as a failure when no flash
        // began in the meantime.
        core::killTimer(dialog_, TIMER_BOOTLOADER_WAIT);
        if (awaitingBootloader_ && !flashing_) {
            bootloaderNotReached();
        }
        return true;
    default:
        return false;
    }
}

// ready is the report's lParam. With no keyboard on either channel, the repost counter is reset
// and the controls are updated. A not-ready report with a keyboard present is ignored, and a ready
// one goes to the application or the bootloader path.
void UpdateFlow::onChannelState(bool ready) {
    // The flashing thread has the keyboard to itself; a keyboard that turns up meanwhile is
    // looked at once it is done.
    if (flashing_) {
        // The flag is sticky: one ready report during the flash is enough, and later not-ready
        // ones do not clear it.
        readyWhileFlashing_ = readyWhileFlashing_ || ready;
        return;
    }
    const bool application = application_.isConnected();
    const bool bootloader = bootloader_.isConnected();
    if (!application && !bootloader) {
        // Resetting here gives the next changeover its full RetryCount of reposts.
        reposts_ = 0;
        if (!ready) {
            view_.setKeyboardVersionText({});
        }
        view_.setControls(busy(), false);
        return;
    }
    if (!ready) {
        return;
    }
    view_.setProgress(0);
    if (application && bootloader) {
        // Both at once happens only for a moment while a keyboard changes over; wait for it
        // to settle, a limited number of times.
        if (reposts_ < state_.RetryCount) {
            // With RetryCount 3, reposts 1 to 3 are queued and a fourth report that still sees
            // both channels is dropped, until a report with no keyboard resets the count.
            ++reposts_;
            core::postMessage(dialog_, WM_CHANNEL_STATE, 0, 1);
            timing_.sleep(REPOST_PAUSE);
        }
        return;
    }
    if (application) {
        onApplicationReady();
    } else {
        onBootloaderReady();
    }
}

void UpdateFlow::onApplicationReady() {
    // Target 0 stays in place when scanning finds no target with a fitting image.
    state_.Target = 0;
    if (package_.header.SubDeviceScan == 1) {
        scanTargets();
    } else {
        selectConfiguredTarget();
    }
    // AutoStart is cleared before startUpdate so that a later ready report does not start a second
    // update.
    state_.UpdateRequested = false;
    view_.setControls(false, true);
    if (state_.AutoStart) {
        state_.AutoStart = false;
        startUpdate();
    }
}

// Reads the target count with RetryCount tries; if that fails, it reads the information of
// whatever target is current. Otherwise it selects each target in turn and reads its information,
// stopping at the first for which an image was chosen. Only the success of GetTarget is checked
// here, not the index it returns.
void UpdateFlow::scanTargets() {
    std::uint32_t count = 0;
    if (!retry(state_.RetryCount, noPause, milliseconds(0),
               [&] { return application_.GetTargetCount(count) == 0; })) {
        runGetInfo(application_);
        return;
    }
    // A garbled count of 70000, for example, scans only 256 targets.
    count = std::min(count, MOST_TARGETS);
    for (std::uint32_t target = 0; target < count; ++target) {
        const bool selected = retry(state_.RetryCount, noPause, milliseconds(0), [&] {
            std::uint32_t current = 0;
            return application_.SelectTarget(target) == 0 && application_.GetTarget(current) == 0;
        });
        if (!selected) {
            continue;
        }
        runGetInfo(application_);
        if (state_.SelectedImage >= 0) {
            state_.Target = target;
            return;
        }
    }
}

// Selection is tried only when the keyboard reports more targets than SubDeviceIndex, and it only
// succeeds when GetTarget reads the same index back. For example, index 1 with a count of 1 skips
// selection. The information is read whether or not selection worked.
void UpdateFlow::selectConfiguredTarget() {
    state_.Target = package_.header.SubDeviceIndex;
    std::uint32_t count = 0;
    if (application_.GetTargetCount(count) == 0 && count > state_.Target) {
        retry(state_.RetryCount, noPause, milliseconds(0), [&] {
            std::uint32_t current = 0;
            return application_.SelectTarget(state_.Target) == 0 &&
                   application_.GetTarget(current) == 0 && current == state_.Target;
        });
    }
    runGetInfo(application_);
}

void UpdateFlow::onBootloaderReady() {
    state_.Target = 0;
    // Controls are reset only when no update is pending or awaited; otherwise they are left as
    // they are.
    if (!state_.UpdateRequested && !awaitingBootloader_) {
        view_.setControls(false, true);
    }
    runGetInfo(bootloader_);
    // The keyboard may have shown up under its firmware's ids on its way to the bootloader,
    // which clears UpdateRequested; the update the user asked for still stands.
    if (state_.UpdateRequested || state_.AutoStart || awaitingBootloader_) {
        state_.AutoStart = false;
        if (state_.SelectedImage < 0) {
            // Nothing in the package fits this keyboard: its flash is not touched.
            state_.UpdateRequested = false;
            stopAwaitingBootloader();
            view_.setControls(false, true);
            refuseWithoutImage();
            return;
        }
        if (refusedImage()) {
            state_.UpdateRequested = false;
            stopAwaitingBootloader();
            view_.setControls(false, true);
            return;
        }
        view_.setControls(true, false);
        timing_.sleep(BEFORE_FLASH);
        startFlashThread(bootloader_);
    }
    // Cleared on every bootloader report, including after the thread starts; from then on
    // flashing_ alone keeps busy() true.
    state_.UpdateRequested = false;
}

void UpdateFlow::runGetInfo(UpdaterChannel& channel) {
    // GetInfo fills state_ and returns display text only when it has some; without it, the view
    // keeps its previous text.
    const auto display = GetInfo(channel, package_.header, state_, timing_.sleep);
    if (display) {
        view_.setKeyboardVersionText(display->versionText);
        view_.setImageName(display->imageName);
    }
}

// The checks run in order: nothing is done while busy, the slot must be in range, the image must
// not be empty, the version must pass, and refusedImage must pass. Only then is the keyboard
// touched. If the bootloader is present, flashing starts now. A single-target keyboard in its
// firmware is told to enter its bootloader and is awaited. A multi-target one is flashed through
// its firmware channel. With no keyboard at all, the flow just waits.
void UpdateFlow::startUpdate() {
    if (flashing_ || awaitingBootloader_) {
        return;
    }
    const int selected = state_.SelectedImage;
    if (selected < 0 || selected >= IMAGE_SLOTS) {
        refuseWithoutImage();
        return;
    }
    const auto slot = static_cast<std::size_t>(selected);
    // Both the header's length and the loaded bytes must be non-empty.
    if (package_.header.Images[slot].FirmwareLength == 0 || package_.firmware[slot].empty()) {
        if (state_.Silent) {
            exitWith(UPDATER_EXIT_NO_IMAGE,
                     "slot " + std::to_string(selected) + " of the firmware package is empty");
        } else {
            view_.show(errorMessage(formatText("Image %d: Empty Bin File!", selected)));
        }
        return;
    }
    const KeyboardVersion keyboard = applicationVersion(state_.AppInfo);
    // A keyboard already at the image's version is refused, because isPackageNewer must hold,
    // unless Force or ForcedImage is set or the keyboard has no valid version.
    const bool allowed = state_.Force || state_.ForcedImage != NO_FORCED_IMAGE ||
                         hasNoValidVersion(keyboard) ||
                         isPackageNewer(package_.header.Images[slot], keyboard);
    if (!allowed) {
        if (state_.Silent) {
            const ImageEntry& image = package_.header.Images[slot];
            exitWith(UPDATER_EXIT_ALREADY_CURRENT,
                     "the keyboard's firmware " +
                         versionText(keyboard.major, keyboard.minor, keyboard.build) +
                         " is not older than the package's " +
                         versionText(image.VersionMajor, image.VersionMinor, image.VersionBuild) +
                         " (-force flashes it anyway)");
        } else {
            view_.showRefused();
        }
        return;
    }
    // Everything that can be known to be wrong is refused before the keyboard is changed.
    if (refusedImage()) {
        return;
    }
    if (bootloader_.isConnected()) {
        startFlashThread(bootloader_);
    } else if (application_.isConnected() && state_.Target == 0) {
        if (!sendEnterBootloader()) {
            bootloaderNotReached();
            return;
        }
        awaitBootloader();
    } else if (application_.isConnected()) {
        // A keyboard with several targets may take the bootloader commands in its firmware.
        std::uint32_t pointer = BootloaderCommands::READ_POINTER;
        if (application_.GetWritePointer(pointer) != 0 && !pollWritePointer()) {
            bootloaderNotReached();
            return;
        }
        startFlashThread(application_);
    } else {
        awaitBootloader();
    }
    // Set on every route that reaches here; onBootloaderReady reads it to start flashing when the
    // bootloader appears.
    state_.UpdateRequested = true;
    view_.setControls(true, false);
}

bool UpdateFlow::sendEnterBootloader() {
    // Retried with RetryCount tries, spaced ENTER_RETRY_PAUSE apart; true once EnterBootloader
    // returns 0.
    return retry(state_.RetryCount, timing_.sleep, ENTER_RETRY_PAUSE,
                 [&] { return application_.EnterBootloader() == 0; });
}

bool UpdateFlow::pollWritePointer() {
    if (!sendEnterBootloader()) {
        return false;
    }
    // After entering, there is a pause of AFTER_ENTER before the polling starts; the poll succeeds
    // as soon as GetWritePointer returns 0.
    timing_.sleep(AFTER_ENTER);
    return retry(POINTER_POLLS, timing_.sleep, POLL_PAUSE, [&] {
        std::uint32_t pointer = BootloaderCommands::READ_POINTER;
        return application_.GetWritePointer(pointer) == 0;
    });
}

void UpdateFlow::awaitBootloader() {
    awaitingBootloader_ = true;
    // The wait ends after bootloaderPatience unless startFlashThread or a refusal in
    // onBootloaderReady stops it first.
    core::setTimer(dialog_, TIMER_BOOTLOADER_WAIT, timing_.bootloaderPatience);
}

void UpdateFlow::stopAwaitingBootloader() {
    awaitingBootloader_ = false;
    core::killTimer(dialog_, TIMER_BOOTLOADER_WAIT);
}

// A silent run exits with UPDATER_EXIT_FAILED. Otherwise the controls are enabled only while some
// keyboard is still connected.
void UpdateFlow::bootloaderNotReached() {
    stopAwaitingBootloader();
    state_.UpdateRequested = false;
    if (state_.Silent) {
        exitWith(UPDATER_EXIT_FAILED, "the keyboard could not be brought into its bootloader");
        return;
    }
    view_.setControls(false, anyConnected());
    view_.showRefused();
}

bool UpdateFlow::refusedImage() {
    // The reason is kept lowercase for the one-line silent output. For the dialog, its first
    // letter is capitalised and a full stop added, e.g. "no image was chosen" becomes "No image
    // was chosen.".
    const auto reason = imageRefusal(package_, state_.SelectedImage, state_.FirmwareInfo);
    if (!reason) {
        return false;
    }
    if (state_.Silent) {
        exitWith(UPDATER_EXIT_NO_IMAGE, *reason);
    } else {
        std::string text = *reason;
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        view_.show(errorMessage(text + "."));
    }
    return true;
}

// The silent reason comes from selectionRefusal. The dialog shows a short fixed message per
// selection code, and any other code is reported as a failed information read.
void UpdateFlow::refuseWithoutImage() {
    if (state_.Silent) {
        exitWith(UPDATER_EXIT_NO_IMAGE,
                 selectionRefusal(package_.header, state_.SelectedImage, state_.FirmwareInfo));
        return;
    }
    switch (state_.SelectedImage) {
    case SELECT_LAYOUT_ERROR:
        view_.show(errorMessage("Layout Fail!"));
        break;
    case SELECT_HARDWARE_MISMATCH:
        view_.show(errorMessage("HW Setup Error!"));
        break;
    default:
        view_.show(errorMessage("Get Info Error!"));
        break;
    }
}

// Order matters: the wait timer is stopped, flashing_ is set so channel reports are held back, and
// state_ is copied into flashState_ before the thread starts, so the thread never touches state_.
// The channel is a member, so it outlives the thread.
void UpdateFlow::startFlashThread(UpdaterChannel& channel) {
    stopAwaitingBootloader();
    flashing_ = true;
    readyWhileFlashing_ = false;
    flashState_ = state_;
    flashDisplay_.reset();
    flashThread_ = core::WorkerThread([this, &channel] { flashOnThread(channel); });
}

void UpdateFlow::flashOnThread(UpdaterChannel& channel) {
    // Progress is posted only when the position changes, e.g. positions 0, 0, 1 post twice.
    int shown = -1;
    FlashSequence sequence(channel, package_, flashState_, timing_.sleep, [&](int position) {
        if (position != shown) {
            shown = position;
            core::postMessage(dialog_, WM_FLASH_PROGRESS, static_cast<core::WParam>(position), 0);
        }
    });
    // The results are stored before WM_FLASH_FINISHED is posted, so the dialog thread reads them
    // only after the post.
    flashResult_ = sequence.run();
    flashDisplay_ = sequence.display();
    const bool connected = channel.isConnected();
    const bool succeeded = flashResult_.succeeded;
    // After success, the controls stay enabled only for a multi-target keyboard that is still
    // connected; after failure, they stay enabled whenever the channel is still connected.
    const bool buttons = succeeded ? flashState_.Target != 0 && connected : connected;
    core::postMessage(dialog_, WM_FLASH_FINISHED, succeeded ? 1 : 0, buttons ? 1 : 0);
    if (flashState_.Silent) {
        // On success the reason is empty, so nothing is written. On failure it names the step,
        // e.g. "the update failed while erasing", plus a note when the flash was already changed.
        exitWith(succeeded ? UPDATER_EXIT_OK : UPDATER_EXIT_FAILED,
                 succeeded
                     ? std::string()
                     : std::string("the update failed while ") + stepName(flashResult_.failedStep) +
                           (flashResult_.flashChanged
                                ? "; the keyboard waits in its bootloader for another try"
                                : ""));
        return;
    }
    // When not silent, the result goes to the dialog's own timer handler.
    core::setTimer(dialog_, succeeded ? TIMER_UPDATE_SUCCEEDED : TIMER_UPDATE_FAILED, RESULT_TIMER);
}

// Joins the finished thread, then takes back FirmwareInfo in every case. The chosen image, version
// record and application information are taken back only when the flash produced display text.
void UpdateFlow::onFlashFinished(bool buttonsEnabled) {
    flashThread_.join();
    flashing_ = false;
    lastFlash_ = flashResult_;
    state_.FirmwareInfo = flashState_.FirmwareInfo;
    if (flashDisplay_) {
        state_.SelectedImage = flashState_.SelectedImage;
        state_.VersionRecord = flashState_.VersionRecord;
        state_.AppInfo = flashState_.AppInfo;
        view_.setKeyboardVersionText(flashDisplay_->versionText);
        view_.setImageName(flashDisplay_->imageName);
    }
    state_.UpdateRequested = false;
    view_.setControls(false, buttonsEnabled);
    // A keyboard that became ready during the flash is looked at now, through a reposted ready
    // report.
    if (readyWhileFlashing_ && anyConnected()) {
        core::postMessage(dialog_, WM_CHANNEL_STATE, 0, 1);
    }
    readyWhileFlashing_ = false;
}

// Called from both the dialog thread and the flashing thread. The code travels as
// WM_UPDATER_EXIT's wParam.
void UpdateFlow::exitWith(int code, const std::string& reason) const {
    if (!reason.empty() && reasonOutput_) {
        reasonOutput_("Reflasher: " + reason + "\n");
    }
    core::postMessage(dialog_, WM_UPDATER_EXIT, static_cast<core::WParam>(code), 0);
}

bool UpdateFlow::anyConnected() const {
    return application_.isConnected() || bootloader_.isConnected();
}

} // namespace lumetta::flash
