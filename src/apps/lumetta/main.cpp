/*
 * Starts the configurator. It opens a display, hands the arguments to startConfigurator, loads and
 * checks the skin, loads the hidlink library and runs the main window modally. Once
 * startConfigurator has returned a startup, the skin failure, the library failure and the normal
 * end each call finishConfigurator before main returns.
 */
#include "device/channel/HidlinkLibrary.h"
#include "platform/display/OpenDisplay.h"
#include "platform/gfx/TextWarmUp.h"
#include "platform/os/DebugOutput.h"
#include "platform/os/XdgFolders.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "shell/startup/ConfiguratorStartup.h"
#include "shell/startup/SkinBitmaps.h"
#include "shell/startup/SkinCheck.h"
#include "shell/window/CConfigDlg.h"
#include "skin/files/SkinStore.h"
#include "skin/resources/ProgramIdentity.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv) {
    using namespace lumetta;
    // The fonts are made ready on a thread of their own while the display opens.
    const gfx::TextWarmUp textWarmUp;
    // argv[0] is left out here; the program's own path is found separately below.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    // A configurator nobody can see would still take the keyboard (and the single-instance
    // lock) and leave it in its preview mode: without its display it ends before anything else.
    std::string why;
    std::unique_ptr<display::DisplayBackend> backend = display::openRequestedDisplay(why);
    if (!backend) {
        std::cerr << "Lumetta: cannot show its window: " << why << "\n";
        return 1;
    }
    ui::Desktop desktop(std::move(backend));
    desktop.setApplicationIdentity("lumetta", DESKTOP_CLASS, programIconPictures());
    // The callback lets startConfigurator ask for the screen's width and height. An empty result
    // ends the program with 0, without loading anything.
    std::optional<ConfiguratorStartup> startup = startConfigurator(arguments, [&desktop] {
        const gfx::Size screen = desktop.screenSize();
        return std::pair<int, int>(screen.width, screen.height);
    });
    if (!startup) {
        return 0;
    }
    std::error_code error;
    // /proc/self/exe names the running binary whatever path started it. When it cannot be read,
    // argv[0] made absolute against the current folder is used instead.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        self = std::filesystem::absolute(argv[0], error);
    }
    const std::filesystem::path folder = os::programFolder();
    SkinStore::Process().Load(folder, startup->sizeFolder);
    // Without its skin the window would open shrunken or blank and say nothing.
    if (const std::optional<SkinDamage> damage = findSkinDamage(SkinStore::Process())) {
        std::string text = skinDamageText(*damage);
        os::writeStandardError("Lumetta: " + text + "\n");
        // The standard-error line keeps the text as it comes. The box's copy starts with 'T' and
        // gets a closing full stop.
        text[0] = 'T';
        ui::messageBox(nullptr, text + ".", "Lumetta", ui::MessageBoxIcon::Error);
        finishConfigurator(*startup);
        return 1;
    }
    // Reached only once findSkinDamage has found nothing.
    registerSkinBitmaps();

    const HidlinkLibrary library = HidlinkLibrary::load(folder / HidlinkLibrary::FILE_NAME);
    if (!library.loaded()) {
        ui::messageBox(nullptr, library.error(), "Lumetta", ui::MessageBoxIcon::Error);
        finishConfigurator(*startup);
        return 1;
    }
    {
        CConfigDlg::Settings settings;
        settings.programFolder = folder;
        settings.programFile = self;
        settings.sizeFolder = startup->sizeFolder;
        settings.firmwareCheckRequested = startup->options.firmwareCheck;
        settings.languageCode = startup->options.languageCode;
        const char* report = std::getenv("LUMETTA_REPORT_FIRST_FRAME");
        // A variable that is set but empty counts as unset.
        settings.reportFirstFrame = report != nullptr && *report != '\0';
        CConfigDlg window(library.api(), settings);
        window.runModal();
    }
    finishConfigurator(*startup);
    return 0;
}
