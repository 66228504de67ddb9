/*
 * Starts the configurator process: takes the single-instance lock, parses the arguments, turns on
 * debug output and logging when asked, notifies the companion, then picks the skin's size folder.
 * startConfigurator returns nothing when another instance holds the lock; finishConfigurator is
 * its counterpart and sends the companion's end notice.
 */
#include "shell/startup/ConfiguratorStartup.h"

#include "platform/os/DebugOutput.h"
#include "profiles/DebugLog.h"
#include "shell/startup/CompanionNotice.h"
#include "skin/files/SizeFolder.h"

#include <tuple>

namespace lumetta {

std::string chooseStartupSizeFolder(int sizeChoice, int screenWidth, int screenHeight) {
    // The automatic choice becomes no forced value, so ChooseSizeFolder goes by the screen; any
    // other choice is passed as forced.
    const std::optional<int> forced =
        sizeChoice == SIZE_CHOICE_AUTOMATIC ? std::nullopt : std::optional<int>(sizeChoice);
    return std::string(ChooseSizeFolder(screenWidth, screenHeight, forced));
}

std::optional<ConfiguratorStartup> startConfigurator(const std::vector<std::string>& arguments,
                                                     const ScreenSize& screenSize) {
    os::InstanceLock lock = os::InstanceLock::acquire(CONFIGURATOR_INSTANCE_NAME);
    // Another instance runs: nothing else happens, not even the companion notice.
    if (lock.state() == os::InstanceLock::State::Busy) {
        return std::nullopt;
    }
    // The lock could not be taken at all: this is reported on standard error and start-up
    // continues.
    if (lock.state() == os::InstanceLock::State::Unavailable) {
        os::writeStandardError("single-instance lock unavailable: " + lock.error().message() +
                               "\n");
    }
    // The lock moves into the result, so it stays held for as long as the caller keeps the
    // startup.
    ConfiguratorStartup startup{std::move(lock), parseCommandLine(arguments), {}};
    if (startup.options.debug) {
        // The channels' report trace goes to standard error along with the log.
        os::enableDebugOutput();
        enableDebugLog();
        writeLog("App Init");
    }
    notifyCompanionStarted();
    int width = 0;
    int height = 0;
    // The screen is measured only for the automatic choice and only when a measuring function was
    // given; otherwise width and height stay 0.
    if (startup.options.sizeChoice == SIZE_CHOICE_AUTOMATIC && screenSize) {
        std::tie(width, height) = screenSize();
    }
    startup.sizeFolder = chooseStartupSizeFolder(startup.options.sizeChoice, width, height);
    return startup;
}

void finishConfigurator(ConfiguratorStartup&) {
    notifyCompanionEnded();
}

} // namespace lumetta
