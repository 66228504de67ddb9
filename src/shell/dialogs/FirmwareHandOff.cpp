/*
 * Locates the updater next to the configurator and starts it, in its own folder, with the
 * hand-over arguments.
 */
#include "shell/dialogs/FirmwareHandOff.h"

#include "platform/os/ProcessLauncher.h"

namespace lumetta {

std::filesystem::path updaterPathIn(const std::filesystem::path& programFolder) {
    return programFolder / "Reflasher" / "Reflasher";
}

std::vector<std::string> updaterArguments(const std::filesystem::path& configuratorFile) {
    // For a configurator at /opt/app/Lumetta, the arguments are "true" and "../Lumetta".
    return {"true", "../" + configuratorFile.filename().string()};
}

bool startUpdater(const std::filesystem::path& updaterPath,
                  const std::filesystem::path& configuratorFile, const ProgramStarter& start) {
    const std::vector<std::string> arguments = updaterArguments(configuratorFile);
    const std::filesystem::path folder = updaterPath.parent_path();
    // A given starter replaces the real launch and receives the same arguments and folder.
    if (start) {
        return start(updaterPath, arguments, folder);
    }
    os::LaunchOptions options;
    options.workingFolder = folder;
    return static_cast<bool>(os::launchDetached(updaterPath.string(), arguments, options));
}

} // namespace lumetta
