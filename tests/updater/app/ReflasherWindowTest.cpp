// The updater's window on the headless display with the simulated keyboard: the three texts,
// an update by the update button with a moving progress bar, the success window and the restart
// of the caller; the result windows of every kind. Writes the screenshots of the manual.
#include "UiHarness.h"
#include "support/KbsimProcess.h"

#include "platform/ui/MessageBox.h"
#include "updater/app/CReflasherDlg.h"
#include "updater/app/CWarning.h"
#include "updater/package/ImageCrc.h"
#include "updater/package/PackageBuilder.h"
#include "updater/package/PackageScramble.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace lumetta::test {
namespace {

using namespace std::chrono_literals;

// Where the shots of the running window go (copied to docs/screenshots/updater by hand).
std::filesystem::path shot(const std::string& name) {
    // The folder lies under the binary directory and is created on every call, so any test can
    // save a shot without a setup step.
    const auto folder = std::filesystem::path(LUMETTA_BINARY_DIR) / "screenshots/updater";
    std::filesystem::create_directories(folder);
    return folder / name;
}

// Lets real time pass for the keyboard's threads while the manual clock follows.
template <class Done> bool pumpUntil(UiHarness& h, Done done, std::chrono::seconds limit = 60s) {
    // Each round advances the harness clock by 20 ms but sleeps only 5 ms of real time, so the
    // window's timers run four times faster than the keyboard's threads. done is checked once more
    // after the deadline, so a condition met in the last round still counts.
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        h.advance(20ms);
        std::this_thread::sleep_for(5ms);
    }
    return done();
}

// Counts the pixels that differ between two pictures of one size.
int differing(const gfx::Surface& a, const gfx::Surface& b) {
    // Uses only a's size, so b must be at least as large. The tests use the count to see whether a
    // redraw changed more than a few pixels.
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.pixel(x, y) != b.pixel(x, y);
        }
    }
    return n;
}

TEST(ReflasherWindow, ShowsTheTextsFlashesWithProgressAndStartsTheCaller) {
    // The simulated keyboard with layout "us" reports version 1.2 build 5. The window must find
    // it, enable the update button, flash, and then hand over to its caller.
    testing::KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    UiHarness h({1024, 768});
    UpdaterOptions options;
    options.CallerPath = "../Lumetta";
    CReflasherDlg dialog(options, REFLASHER_PROGRAM);
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> started;
    // Records the program and arguments the dialog would start instead of starting them, so the
    // restart of the caller can be checked.
    dialog.setLauncher([&](const std::filesystem::path& p, const std::vector<std::string>& a) {
        started.push_back({p, a});
    });
    ASSERT_TRUE(dialog.create(nullptr));
    dialog.ui::Window::show();
    h.pump();
    ASSERT_TRUE(dialog.packageLoaded());
    // Taken before the update button is enabled; comparing it with `ready` shows whether the
    // layout and the keyboard's version were drawn.
    const gfx::Surface empty = h.snapshot(dialog);
    ASSERT_TRUE(pumpUntil(h, [&] { return dialog.updateButton()->isEnabled(); }));
    h.pump();
    const gfx::Surface ready = h.snapshot(dialog);
    EXPECT_EQ(dialog.itemText(ui::updaterItem::ImageName), "US");
    EXPECT_EQ(dialog.itemText(ui::updaterItem::DeviceVersion), "V1.2 build 5");
    EXPECT_GT(differing(empty, ready), 50) << "the layout and the keyboard's version are not drawn";
    ready.savePng(shot("window-confirm.png"));

    std::vector<int> progress;
    int kind = 0;
    // The success window is saved and dismissed only once the display is idle, so it has been
    // drawn before the shot; the OK click then lets the dialog close.
    dialog.onResultWindow = [&](CWarning& warning) {
        kind = warning.kind();
        auto* d = &h.display();
        d->whenIdle([&, d] {
            d->saveWindowPng(warning.nativeWindow(), shot("window-success.png"));
            warning.okButton()->click();
        });
    };
    h.click(*dialog.updateButton(), {10, 10});
    // A value is recorded only when it changes, so the size check below counts real moves of the
    // bar, and the shot is taken when it reads exactly 40. The loop ends once the dialog has
    // closed itself after the success window.
    pumpUntil(h, [&] {
        if (progress.empty() || progress.back() != dialog.progress()) {
            progress.push_back(dialog.progress());
            if (dialog.progress() == 40) {
                h.snapshot(dialog).savePng(shot("window-progress.png"));
            }
        }
        return !dialog.exists();
    });
    EXPECT_FALSE(dialog.exists());
    EXPECT_EQ(kind, CWarning::KindSuccess);
    EXPECT_GT(progress.size(), 10u) << "the bar did not move";
    ASSERT_EQ(started.size(), 1u);
    // The caller path "../Lumetta" is resolved from the folder of the updater program, not from
    // the working folder, and is started with the single argument "true".
    EXPECT_EQ(started[0].first,
              std::filesystem::path(REFLASHER_PROGRAM).parent_path() / "../Lumetta");
    EXPECT_EQ(started[0].second, std::vector<std::string>{"true"});
    // The package carries version 1.2 build 6, so the keyboard now reports 1.2.6.
    EXPECT_EQ(keyboard.values("state")["version"], "1.2.6");
}

// The staged program with its package changed by `damage`, in folder.
std::filesystem::path damagedUpdater(const std::filesystem::path& folder,
                                     const std::function<void(FirmwarePackage&)>& damage) {
    // Keeps the program's bytes up to packageStart and replaces everything after them with a
    // package rebuilt from the read one after `damage`. An empty damage therefore yields a rebuilt
    // but unchanged package.
    const PackageReadResult staged = readFirmwarePackage(std::filesystem::path(REFLASHER_PROGRAM));
    std::ifstream in(REFLASHER_PROGRAM, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    file.resize(staged.packageStart);
    FirmwarePackage package = staged.package;
    damage(package);
    const std::vector<std::uint8_t> stored = buildPackageBytes(package);
    file.insert(file.end(), stored.begin(), stored.end());
    const auto path = folder / "Reflasher";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
}

TEST(ReflasherWindow, APackageTheKeyboardCannotTakeIsRefusedWithItsReason) {
    testing::KbsimProcess keyboard("us");
    ASSERT_TRUE(keyboard.running());
    keyboard.exportRoots();
    testing::TempFolder folder("lumetta-reflasher-window");
    const auto program =
        damagedUpdater(folder.path(), [](FirmwarePackage& p) { p.header.BlockSize = 61; });
    UiHarness h({1024, 768});
    UpdaterOptions options;
    options.AutoStart = true; // as when the configurator starts it
    CReflasherDlg dialog(options, program);
    ASSERT_TRUE(dialog.create(nullptr));
    dialog.ui::Window::show();
    h.pump();
    ASSERT_TRUE(dialog.packageLoaded());

    std::string text;
    // Re-queues itself on each idle until the error box exists, then records its text, saves the
    // screen and closes the box with Return. answer captures itself by reference, so each
    // re-queued call still finds it.
    std::function<void()> answer = [&] {
        auto* box = dynamic_cast<ui::MessageBox*>(h.desktop().findWindow("Error"));
        if (box == nullptr) {
            h.display().whenIdle(answer);
            return;
        }
        text = box->text();
        h.pump();
        h.screen().savePng(shot("window-refused-block-size.png"));
        h.display().keyPress(display::key::Return);
    };
    h.display().whenIdle(answer);
    ASSERT_TRUE(pumpUntil(h, [&] { return !text.empty(); }));
    EXPECT_EQ(text, "The firmware package is damaged: its block size is 61 (1 to 60 allowed).");
    // Only commands 12 and 10 may have been sent, and the keyboard stays in firmware mode, so the
    // refusal came before any restart into the bootloader.
    for (const std::string& command : keyboard.sentCommands()) {
        EXPECT_TRUE(command == "12" || command == "10") << "sent command " << command;
    }
    EXPECT_EQ(keyboard.values("state")["mode"], "firmware");
    dialog.destroyWindow();
}

// A package made by another packer records no checksums: the window still opens with it, and
// standard error says that its images could not be verified.
TEST(ReflasherWindow, APackageWithoutChecksumsIsNamedAsUnverified) {
    testing::TempFolder folder("lumetta-reflasher-window");
    const auto program = damagedUpdater(folder.path(), [](FirmwarePackage&) {});
    std::fstream file(program, std::ios::in | std::ios::out | std::ios::binary);
    // The scrambled header is the last PACKAGE_HEADER_SIZE bytes of the program. It is
    // unscrambled, decoded, given a zero checksum for every image, then encoded, scrambled and
    // written back in place.
    file.seekg(-static_cast<std::streamoff>(PACKAGE_HEADER_SIZE), std::ios::end);
    std::array<std::uint8_t, PACKAGE_HEADER_SIZE> raw{};
    file.read(reinterpret_cast<char*>(raw.data()), raw.size());
    unscramble(raw);
    PackageHeader header = decodePackageHeader(raw);
    for (ImageEntry& image : header.Images) {
        storeImageCrc(image, 0);
    }
    raw = encodePackageHeader(header);
    scramble(raw);
    file.seekp(-static_cast<std::streamoff>(PACKAGE_HEADER_SIZE), std::ios::end);
    file.write(reinterpret_cast<const char*>(raw.data()), raw.size());
    file.close();

    UiHarness h({1024, 768});
    CReflasherDlg dialog(UpdaterOptions{}, program);
    ::testing::internal::CaptureStderr();
    // Standard error is captured only around create, where the package is read and the missing
    // checksums are reported.
    const bool created = dialog.create(nullptr);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(created);
    EXPECT_TRUE(dialog.packageLoaded());
    EXPECT_NE(said.find("Reflasher: the images of slots 0, 1, 2 carry no checksum and could not "
                        "be verified\n"),
              std::string::npos)
        << said;
    dialog.destroyWindow();
}

TEST(ReflasherWindow, ResultWindowsTakeTheirKindsPicture) {
    UiHarness h({1024, 768});
    std::vector<gfx::Surface> pictures;
    const char* names[] = {"window-success.png", "window-failure.png", "window-refused.png"};
    // Kinds 1 to 3 match the names success, failure and refused. Kind 1 is not saved here, because
    // the first test saves window-success.png from the running window.
    for (int kind = 1; kind <= 3; ++kind) {
        CWarning warning(kind);
        ASSERT_TRUE(warning.create(nullptr));
        warning.show();
        h.pump();
        // Each result window has a shaped region and a visible OK button.
        EXPECT_TRUE(warning.region().has_value()) << kind;
        ASSERT_NE(warning.okButton(), nullptr);
        EXPECT_TRUE(warning.okButton()->isVisible());
        pictures.push_back(h.snapshot(warning));
        if (kind > 1) {
            pictures.back().savePng(shot(names[kind - 1]));
        }
        warning.destroyWindow();
    }
    // Neighbouring kinds must differ by more than 100 pixels, so each kind draws its own picture.
    EXPECT_GT(differing(pictures[0], pictures[1]), 100);
    EXPECT_GT(differing(pictures[1], pictures[2]), 100);
}

} // namespace
} // namespace lumetta::test
