// Pictures of the configurator's windows at every size folder, for people to look at: the main
// window with each page, the loading and progress bands, the notice without a keyboard (plain and
// with the permission text), each kind of message and question (over the dimming overlay or
// alone), the in-place rename and the firmware window with its update question. The windows are
// the real ones against the simulated keyboard, driven as a user would (clicks and keys); the
// staged updater beside the program carries newer firmware, so the firmware window offers it.
//
// Each picture is checked where a wrong window would show: its size is the skin's for the size
// folder, it is not blank, and the look the window should have is where the skin puts it (the
// checked tab crimson, the questions centred over a dimmed page, the bands at the bottom). The
// pictures go to build/screenshots/configurator/<size>; docs/screenshots/configurator/README.md
// tells how the committed copies are made from them.
#include "UiHarness.h"
#include "support/KbsimProcess.h"
#include "support/NoKeyboard.h"
#include "support/PollUntil.h"

#include "device/access/KeyboardAccess.h"
#include "device/channel/HidlinkApi.h"
#include "platform/display/Key.h"
#include "shell/window/CConfigDlg.h"
#include "shell/window/ShellMessages.h"
#include "skin/files/SkinStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace lumetta {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::KbsimProcess;
using testing::TempFolder;

const fs::path kShots = fs::path(LUMETTA_BINARY_DIR) / "screenshots" / "configurator";

// The size folders and the main window's size in each: the base design, scaled by 1.3 and 1.8.
struct SizeCase {
    const char* folder;
    gfx::Size main;
};
constexpr SizeCase kSizes[] = {
    {"1366x768", {1200, 700}}, {"1800x1125", {1560, 910}}, {"2500x1563", {2160, 1260}}};
// The pop-ups ("PopDlg") have one size.
constexpr gfx::Size kFirmwareWindow{440, 280};

struct Colour {
    int r = 0, g = 0, b = 0;
    int luma() const { return (3 * r + 6 * g + b) / 10; }
};

Colour meanColour(const gfx::Surface& shot, const gfx::Rect& area) {
    const gfx::Rect r = area.intersected(shot.bounds());
    long sum[3] = {};
    long n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const gfx::SysColor c = shot.colorAt(x, y);
            sum[0] += gfx::sysRed(c);
            sum[1] += gfx::sysGreen(c);
            sum[2] += gfx::sysBlue(c);
            ++n;
        }
    }
    if (n == 0) {
        return {};
    }
    return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
}

// The skin's control faces: crimson when checked or hot, light silver normally.
bool crimson(Colour c) {
    return c.r > 110 && c.r > 2 * c.g && c.r > 2 * c.b;
}
bool silver(Colour c) {
    return std::min({c.r, c.g, c.b}) > 150;
}

int countPixels(const gfx::Surface& shot, const gfx::Rect& area,
                const std::function<bool(Colour)>& which) {
    const gfx::Rect r = area.intersected(shot.bounds());
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const gfx::SysColor c = shot.colorAt(x, y);
            n += which({gfx::sysRed(c), gfx::sysGreen(c), gfx::sysBlue(c)}) ? 1 : 0;
        }
    }
    return n;
}

int distinctColours(const gfx::Surface& shot) {
    std::set<gfx::SysColor> seen;
    for (int y = 0; y < shot.height() && seen.size() < 64; y += 3) {
        for (int x = 0; x < shot.width(); x += 3) {
            seen.insert(shot.colorAt(x, y));
        }
    }
    return int(seen.size());
}

// Where a window lies in a picture of `top` (its top-level window, or the screen under it).
gfx::Rect within(const ui::Window& window, const ui::Window& top) {
    const gfx::Rect outer = top.screenRect();
    return window.screenRect().translated(-outer.left, -outer.top);
}

gfx::Point middleOf(const ui::Window& w) {
    return {w.size().width / 2, w.size().height / 2};
}

// Runs `look` on this thread at the points where a pass lets one pending message through between
// two profiles, until it returns true: a helper thread keeps sending to it, and messages sent from
// another thread are handled at every such point, ahead of the posted ones.
class PassWitness final : public core::Window {
public:
    explicit PassWitness(std::function<bool()> look) : look_(std::move(look)) {
        sender_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!done_.load()) {
                lock.unlock();
                send(kLook);
                lock.lock();
                // Gaps in which the loop finds nothing to do, so that it is not kept busy; the
                // end of the witness cuts a gap short.
                ended_.wait_for(lock, 2ms, [this] { return done_.load(); });
            }
        });
    }
    ~PassWitness() override {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        destroy(); // releases a send in progress
        sender_.join();
    }
    bool done() const { return done_.load(); }

protected:
    core::LResult handleMessage(core::MessageId id, core::WParam, core::LParam) override {
        if (id == kLook && !done_.load() && look_()) {
            done_ = true;
        }
        return 0;
    }

private:
    static constexpr core::MessageId kLook = core::msg::FirstUser + 1;
    std::function<bool()> look_;
    std::atomic<bool> done_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    std::thread sender_;
};

class ConfiguratorScreenshots : public ::testing::Test {
protected:
    // A program folder over the staged skin, with the staged updater beside it.
    ConfiguratorScreenshots() {
        fs::create_directories(program() / "Reflasher");
        for (const char* shared : {"Skins", "Fonts", "Skins.xml", "Strings.xml"}) {
            fs::create_symlink(fs::path(LUMETTA_STAGE_DIR) / shared, program() / shared);
        }
        fs::copy_file(fs::path(LUMETTA_STAGE_DIR) / "Reflasher" / "Reflasher",
                      program() / "Reflasher" / "Reflasher");
    }

    fs::path program() const { return work.path() / "program"; }

    std::unique_ptr<CConfigDlg> makeWindow(const SizeCase& size,
                                           std::function<std::string()> blocked = {}) {
        const std::string folder = std::string(size.folder) + "/";
        SkinStore::Process().Load(program(), folder);
        CConfigDlg::Settings settings;
        settings.programFolder = program();
        settings.programFile = program() / "Lumetta";
        settings.sizeFolder = folder;
        settings.profileBase = work.path() / ("profiles-" + std::string(size.folder));
        fs::create_directories(settings.profileBase);
        settings.packageMessages = &packageMessages;
        settings.blockedKeyboard = std::move(blocked);
        auto window = std::make_unique<CConfigDlg>(linkedHidlinkApi(), settings);
        window->create(nullptr);
        window->show();
        return window;
    }

    // Runs the harness's clock and messages until `done` holds (20 s of real time at most).
    bool waitFor(const std::function<bool()>& done) {
        return testing::pollUntil(
            [&] {
                h.advance(20ms);
                return done();
            },
            std::chrono::seconds(20), std::chrono::steady_clock::duration::zero());
    }

    // Written under the size folder's name; the checks every picture passes.
    void save(const gfx::Surface& shot, const SizeCase& size, const std::string& name,
              gfx::Size expected) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot.size(), expected) << "not the skin's size";
        EXPECT_GE(distinctColours(shot), 16) << "blank";
        const fs::path folder = kShots / size.folder;
        fs::create_directories(folder);
        EXPECT_TRUE(shot.savePng(folder / (name + ".png")));
        ++saved;
    }
    // What the screen shows over the main window: bands, overlay and questions included.
    gfx::Surface screenOver(CConfigDlg& window) {
        h.pump();
        return asShown(window);
    }
    // The same without handling anything first (in the middle of a pass).
    gfx::Surface asShown(CConfigDlg& window) { return h.screen().crop(window.screenRect()); }
    // A band in the middle of its pass: along the bottom of the main window, full width, with
    // the pages hidden.
    gfx::Surface bandShot(CConfigDlg& window, const ui::Window& band, const SizeCase& size,
                          const std::string& name) {
        gfx::Surface shot = asShown(window);
        save(shot, size, name, size.main);
        const gfx::Rect r = within(band, window);
        EXPECT_EQ(r.bottom, size.main.height) << name;
        EXPECT_EQ(r.width(), size.main.width) << name;
        EXPECT_FALSE(window.ledPage.isVisible()) << name;
        return shot;
    }

    // Runs `step` inside the loop that runs the window `find` gives, once it is shown and its
    // first frame is on the screen.
    void whenShown(std::function<ui::Window*()> find, std::function<void(ui::Window&)> step) {
        h.display().whenIdle([this, find, step] {
            ui::Window* window = find();
            if (window == nullptr || !window->isVisible()) {
                whenShown(find, step);
                return;
            }
            h.display().whenIdle([find, step] {
                if (ui::Window* shown = find()) {
                    step(*shown);
                }
            });
        });
    }
    // The message or question window that is up, the top one when several are.
    ui::Window* question() {
        auto all = h.desktop().topLevelWindows();
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (dynamic_cast<CWarnDlg*>(*it) != nullptr && (*it)->isVisible()) {
                return *it;
            }
        }
        return nullptr;
    }

    static bool idle(CConfigDlg& window) {
        return window.tabButtons[0].isEnabled() && !window.session().busy() &&
               !window.session().passRunning();
    }

    test::UiHarness h{{2600, 1700}};
    TempFolder work{"lumetta-shots"};
    RecordingMessageSink packageMessages;
    int saved = 0;
};

TEST_F(ConfiguratorScreenshots, WithoutAKeyboard) {
    const testing::NoKeyboard noKeyboard;
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.folder);
        for (const bool permission : {false, true}) {
            auto window = makeWindow(size, [permission] {
                return permission ? permissionMessage("/dev/hidraw3") : std::string();
            });
            ASSERT_TRUE(waitFor([&] { return window->messageWindow() != nullptr; }));
            const gfx::Surface shot = screenOver(*window);
            save(shot, size, permission ? "no-keyboard-permission" : "no-keyboard", size.main);

            // A band along the bottom, full width, standing in for the pages; the tabs are off
            // and the window's buttons are there.
            const gfx::Rect band = within(*window->messageWindow(), *window);
            EXPECT_EQ(band.bottom, size.main.height);
            EXPECT_EQ(band.width(), size.main.width);
            EXPECT_FALSE(window->ledPage.isVisible());
            EXPECT_FALSE(window->tabButtons[0].isEnabled());
            EXPECT_TRUE(window->closeButton.isVisible());
            EXPECT_GE(distinctColours(shot.crop(band)), 8) << "the notice's text is missing";
        }
    }
    EXPECT_EQ(saved, 6);
}

TEST_F(ConfiguratorScreenshots, WithTheSimulatedKeyboard) {
    for (const SizeCase& size : kSizes) {
        SCOPED_TRACE(size.folder);
        KbsimProcess keyboard;
        ASSERT_TRUE(keyboard.running());
        keyboard.exportRoots();

        auto window = makeWindow(size);
        // The loading band in the middle of the arrival's read.
        std::unique_ptr<PassWitness> reading;
        int loadingPercent = -1;
        const auto watchTheRead = [&] {
            reading = std::make_unique<PassWitness>([&] {
                if (!window->loadingWindow.isVisible() || !window->session().passRunning()) {
                    return false;
                }
                loadingPercent = window->loadingWindow.Percent();
                bandShot(*window, window->loadingWindow, size, "loading-band");
                return true;
            });
        };

        // The arrival offers the newer firmware: its window, then its update question, which
        // is declined. OK is off while an update is offered and closing would end the program,
        // so the window is ended as "nothing to do" to go on to the read.
        bool firmwareShown = false;
        window->runFirmwareWindow = [&](CInfoDlg& info) {
            whenShown([&]() -> ui::Window* { return &info; },
                      [&](ui::Window&) {
                          firmwareShown = true;
                          const gfx::Surface shot = h.snapshot(info);
                          save(shot, size, "firmware-window", kFirmwareWindow);
                          EXPECT_FALSE(info.okButton.isEnabled());
                          EXPECT_TRUE(info.updateButton.isEnabled());
                          // The version lines are light on the dark ground, to be read.
                          for (const CBitmapBtn* line :
                               {&info.softwareLine, &info.firmwareLine, &info.packageLine}) {
                              EXPECT_GT(countPixels(shot, within(*line, info),
                                                    [](Colour c) { return c.luma() > 180; }),
                                        30)
                                  << "version line unreadable";
                          }
                          whenShown([this] { return question(); },
                                    [&](ui::Window& q) {
                                        auto& asked = dynamic_cast<CWarnDlg&>(q);
                                        EXPECT_EQ(asked.messageKey(), u"FW_UPDATES");
                                        const gfx::Surface shot = h.snapshot(asked);
                                        save(shot, size, "firmware-update-question", shot.size());
                                        EXPECT_EQ(shot.width(), kFirmwareWindow.width);
                                        EXPECT_TRUE(silver(
                                            meanColour(shot, within(asked.okButton, asked))));
                                        h.click(asked.cancelButton, middleOf(asked.cancelButton));
                                        h.display().whenIdle(
                                            [&] { info.endDialog(CInfoDlg::END_NOTHING_TO_DO); });
                                    });
                          h.click(info.updateButton, middleOf(info.updateButton));
                      });
            const int end = info.runModal(window.get());
            watchTheRead();
            return end;
        };
        ASSERT_TRUE(waitFor([&] { return reading && reading->done() && idle(*window); }));
        reading.reset();
        EXPECT_TRUE(firmwareShown);
        EXPECT_GT(loadingPercent, 0) << "the loading band was not caught during the read";
        EXPECT_LT(loadingPercent, 100);

        // The pages, each with its tab checked (crimson) and the others not.
        const auto tabs = [&](const gfx::Surface& shot, int checked) {
            for (int i = 0; i < 3; ++i) {
                const Colour c = meanColour(shot, within(window->tabButtons[i], *window));
                EXPECT_EQ(crimson(c), i == checked) << "tab " << i;
                EXPECT_EQ(silver(c), i != checked) << "tab " << i;
            }
        };
        const gfx::Surface led = screenOver(*window);
        save(led, size, "led-page", size.main);
        tabs(led, CConfigDlg::PAGE_LED);
        EXPECT_EQ(within(window->ledPage, *window).top, window->subDialogTop);

        h.click(window->tabButtons[CConfigDlg::PAGE_PROFILE],
                middleOf(window->tabButtons[CConfigDlg::PAGE_PROFILE]));
        const gfx::Surface profiles = screenOver(*window);
        save(profiles, size, "profile-page", size.main);
        tabs(profiles, CConfigDlg::PAGE_PROFILE);
        CProfileDlg& page = window->profilePage;
        const int current = window->store().currentProfile;
        for (int i = 0; i < 6; ++i) {
            const Colour c = meanColour(profiles, within(page.profileButtons[i], *window));
            EXPECT_EQ(crimson(c), i == current) << "profile " << i;
        }

        h.click(window->tabButtons[CConfigDlg::PAGE_ABOUT],
                middleOf(window->tabButtons[CConfigDlg::PAGE_ABOUT]));
        const gfx::Surface about = screenOver(*window);
        save(about, size, "about-page", size.main);
        tabs(about, CConfigDlg::PAGE_ABOUT);
        EXPECT_EQ(window->aboutPage.firmwareButton.GetText(), u"V1.2 build 5");
        EXPECT_GT(countPixels(about, within(window->aboutPage.firmwareButton, *window),
                              [](Colour c) { return c.luma() > 200; }),
                  20)
            << "the firmware version is not drawn";

        // The questions and the message, as the profile page and the close button ask them.
        h.click(window->tabButtons[CConfigDlg::PAGE_PROFILE],
                middleOf(window->tabButtons[CConfigDlg::PAGE_PROFILE]));
        // The last profile's button lies outside the questions: silver, or dimmed by the overlay.
        const gfx::Rect aside = within(page.profileButtons[5], *window);
        const auto answer = [&](const std::string& name, std::u16string key, bool overlay) {
            whenShown([this] { return question(); },
                      [&, name, key, overlay](ui::Window& q) {
                          auto& asked = dynamic_cast<CWarnDlg&>(q);
                          EXPECT_EQ(asked.messageKey(), key);
                          const gfx::Surface shot = screenOver(*window);
                          save(shot, size, name, size.main);
                          // Centred on the main window, over a page dimmed by the overlay or not.
                          const gfx::Rect r = within(asked, *window);
                          EXPECT_NEAR(r.left + r.width() / 2, size.main.width / 2, 1);
                          EXPECT_NEAR(r.top + r.height() / 2, size.main.height / 2, 1);
                          const int dimmed =
                              meanColour(profiles, aside).luma() - meanColour(shot, aside).luma();
                          if (overlay) {
                              EXPECT_GT(dimmed, 40) << "the page is not dimmed";
                          } else {
                              EXPECT_LE(std::abs(dimmed), 2) << "the page is dimmed";
                          }
                          EXPECT_TRUE(silver(meanColour(shot, within(asked.okButton, *window))));
                          CBitmapBtn& no = asked.cancelButton.size().width > 0 ? asked.cancelButton
                                                                               : asked.okButton;
                          h.click(no, middleOf(no));
                      });
        };
        answer("set-default-question", u"SET_DEFAULT", true);
        h.click(page.actionButtons[CProfileDlg::ACTION_DEFAULT],
                middleOf(page.actionButtons[CProfileDlg::ACTION_DEFAULT]));
        EXPECT_FALSE(window->loadingWindow.isVisible()) << "declined, yet the profile is reset";

        h.click(page.actionButtons[CProfileDlg::ACTION_RENAME],
                middleOf(page.actionButtons[CProfileDlg::ACTION_RENAME]));
        ASSERT_NE(page.editor(), nullptr);
        h.type("Desk:2");
        save(screenOver(*window), size, "rename-in-place", size.main);
        answer("name-error-message", u"NAME_ERROR_WARN", false);
        h.key(display::key::Return);
        EXPECT_EQ(page.editor(), nullptr);

        // The message when the chosen update's updater cannot be started.
        window->runFirmwareWindow = [](CInfoDlg&) { return CInfoDlg::END_UPDATE_CHOSEN; };
        window->startProgram = [](const auto&, const auto&, const auto&) { return false; };
        answer("updater-not-started-message", u"UPDATER_NOT_STARTED", false);
        EXPECT_EQ(window->showFirmwareInfo(window->link().channel()), CInfoDlg::END_NOTHING_TO_DO);
        EXPECT_TRUE(window->isVisible());

        const ProfileStore before = window->store();
        window->store().profiles[current].baseLayer.staticParams.color ^= 0xFF;
        answer("no-save-question", u"NO_SAVE", true);
        h.click(window->closeButton, middleOf(window->closeButton));
        h.advance(50ms);
        ASSERT_TRUE(window->exists()) << "declined, yet the window closed";
        window->store() = before;

        // The progress band in the middle of saving all profiles.
        h.click(window->tabButtons[CConfigDlg::PAGE_LED],
                middleOf(window->tabButtons[CConfigDlg::PAGE_LED]));
        int savePercent = -1;
        const gfx::Rect pageArea = within(window->ledPage, *window);
        const int pageLuma = meanColour(led, pageArea).luma();
        PassWitness saving([&] {
            // Once the frame that the save's start asked for is on the screen: the page gone.
            if (!window->progressWindow.isVisible() || !window->session().passRunning() ||
                meanColour(asShown(*window), pageArea).luma() > pageLuma - 10) {
                return false;
            }
            savePercent = window->progressWindow.Percent();
            const gfx::Surface shot =
                bandShot(*window, window->progressWindow, size, "progress-band");
            const gfx::Rect band = within(window->progressWindow, *window);
            // The bar's fill: crimson, along the row that has most, as far as the percentage.
            int filled = 0;
            for (int y = band.top; y < band.bottom; ++y) {
                filled =
                    std::max(filled, countPixels(shot, {band.left, y, band.right, y + 1}, crimson));
            }
            EXPECT_NEAR(filled * 100 / band.width(), savePercent, 12);
            return true;
        });
        window->post(WM_SAVE_TO_DEVICE, 0, 0);
        ASSERT_TRUE(waitFor([&] { return saving.done() && idle(*window); }));
        EXPECT_GT(savePercent, 0);
        EXPECT_LT(savePercent, 100);

        window->post(ui::msg::Close);
        ASSERT_TRUE(waitFor([&] { return !window->exists(); }));
    }
    EXPECT_EQ(saved, 3 * 12);
}

} // namespace
} // namespace lumetta
