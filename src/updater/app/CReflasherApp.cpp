#include "updater/app/CReflasherApp.h"

#include "platform/display/OpenDisplay.h"
#include "platform/display/headless/HeadlessDisplay.h"
#include "platform/os/InstanceLock.h"
#include "platform/ui/Desktop.h"
#include "skin/files/SkinStore.h"
#include "skin/resources/ProgramIdentity.h"
#include "updater/app/CReflasherDlg.h"
#include "updater/cli/UpdaterCommandLine.h"

#include <cstdio>
#include <iostream>

namespace lumetta {

int CReflasherApp::Run(const std::vector<std::string>& argv,
                       const std::filesystem::path& programPath) {
    const UpdaterOptions options = parseUpdaterCommandLine(argv);
    if (options.helpRequested) {
        std::cout << updaterHelpText() << std::flush;
        return UPDATER_EXIT_OK;
    }
    os::InstanceLock lock = os::InstanceLock::acquire(kInstanceName);
    if (lock.state() == os::InstanceLock::State::Busy) {
        // Another copy is updating; a script asking silently must not read that as success.
        if (!options.Silent) {
            return UPDATER_EXIT_OK;
        }
        std::cerr << "Reflasher: another copy of the updater is running\n";
        return UPDATER_EXIT_FAILED;
    }
    // Silent runs show nothing, so they never need (or wait for) a screen. A windowed run that
    // cannot show its window ends at once: invisible, it would wait for ever.
    std::unique_ptr<display::DisplayBackend> backend;
    if (options.Silent) {
        backend = std::make_unique<display::HeadlessDisplay>();
    } else {
        std::string why;
        backend = display::openRequestedDisplay(why);
        if (!backend) {
            std::cerr << "Reflasher: cannot show its window: " << why
                      << " (-silent updates without one)\n";
            return UPDATER_EXIT_FAILED;
        }
    }
    ui::Desktop desktop(std::move(backend));
    desktop.setApplicationIdentity("reflasher", DESKTOP_CLASS, programIconPictures());
    SkinStore::Process().EnsureStrings(programPath.parent_path());

    CReflasherDlg dialog(options, programPath);
    dialog.runModal();
    return dialog.ExitCode;
}

} // namespace lumetta
