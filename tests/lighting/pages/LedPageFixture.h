// The LED page on the headless display with the staged skin, hosted by a recording main window,
// against the simulated keyboard (or none), with the simulator's report log as the witness of
// what reached the keyboard.
#pragma once

#include "Recorder.h"
#include "UiHarness.h"
#include "lighting/RequestNames.h"
#include "support/KbsimProcess.h"
#include "support/NoKeyboard.h"

#include "device/channel/CUSBDriver.h"
#include "device/channel/HidlinkApi.h"
#include "lighting/model/LayerDefaults.h"
#include "lighting/pages/CLedDlg.h"
#include "platform/display/Key.h"
#include "platform/ui/DialogTemplate.h"
#include "shell/startup/SkinBitmaps.h"
#include "skin/files/SkinStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumetta::test {

inline const std::filesystem::path kStage = LUMETTA_STAGE_DIR;

// The layouts as the page loads them and as the simulator plays them.
struct LayoutCase {
    int type;
    const char* simulated;
    int keys;
};
inline constexpr LayoutCase kLayouts[] = {{1, "us", 104}, {2, "eu", 105}, {3, "jp", 109}};

inline std::uint8_t hexByte(const std::string& text, std::size_t at) {
    return static_cast<std::uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16));
}

struct LedPage {
    enum class Keyboard { ATTACHED, NONE };

    UiHarness h;
    test::Recorder main{"main"};
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>();
    std::unique_ptr<testing::KbsimProcess> keyboard;
    std::optional<testing::NoKeyboard> noKeyboard;
    std::unique_ptr<CUSBDriver> channel;
    std::unique_ptr<CLedDlg> page = std::make_unique<CLedDlg>();
    std::size_t mark = 0;

    explicit LedPage(Keyboard attached = Keyboard::ATTACHED, const std::string& size = "1366x768/",
                     const std::function<void(ProfileStore&)>& prepare = {},
                     const char* layout = "us")
        : h({2600, 1700}) {
        // The built-in pictures the program registers at start: the lists' scroll bars.
        registerSkinBitmaps();
        SkinStore::Process().Load(kStage, size);
        *store = {};
        resetProfileStore(*store, true);
        if (prepare) {
            prepare(*store);
        }
        keyboard = std::make_unique<testing::KbsimProcess>(layout);
        if (attached == Keyboard::ATTACHED) {
            keyboard->exportRoots();
        } else {
            noKeyboard.emplace();
        }
        channel = std::make_unique<CUSBDriver>(linkedHidlinkApi(), 0);
        channel->setDebugOutput([](std::string_view) {});
        channel->Open();
        main.createTop(gfx::Rect::fromSize(0, 0, 2500, 1600));
        page->store = store.get();
        page->channel = channel.get();
        page->skinFolder = size;
        page->CreateAsChild(ui::templates::EmptyChild, &main);
        page->show();
        h.pump();
        markLog();
    }
    ~LedPage() {
        page.reset();
        main.destroyWindow();
        channel.reset();
    }

    bool connected() const { return channel->isConnected(); }
    ProfileRecord& profile() { return store->profiles[store->currentProfile]; }

    // Every report the host wrote, in order, from the simulator's log.
    std::vector<CommandReport> written() const {
        std::vector<CommandReport> reports;
        std::ifstream log(keyboard->logPath());
        for (std::string line; std::getline(log, line);) {
            const auto at = line.find(" out ");
            if (at == std::string::npos) {
                continue;
            }
            const std::string hex = line.substr(at + 5);
            CommandReport r{};
            auto* bytes = reinterpret_cast<std::uint8_t*>(&r);
            for (std::size_t i = 0; i < sizeof r && 2 * i + 1 < hex.size(); ++i) {
                bytes[i] = hexByte(hex, 2 * i);
            }
            reports.push_back(r);
        }
        return reports;
    }
    void markLog() { mark = written().size(); }
    // The names of the reports written since the last mark.
    std::vector<std::string> sentSinceMark() {
        const std::vector<CommandReport> all = written();
        std::vector<CommandReport> fresh(all.begin() + std::ptrdiff_t(std::min(mark, all.size())),
                                         all.end());
        markLog();
        return testing::requestNames(fresh);
    }

    void click(const ui::Window& control) {
        const gfx::Rect r = control.clientRect();
        h.click(control, {r.width() / 2, r.height() / 2});
        h.pump();
    }
    // Clicks the mode-list row showing `code`.
    void chooseInList(EffectCode code) {
        const std::vector<EffectCode> items = page->modeItems();
        const auto found = std::find(items.begin(), items.end(), code);
        ASSERT_NE(found, items.end());
        const int item = int(found - items.begin());
        CBtnMenu& list = page->modeList;
        if (item < list.TopIndex() || item >= list.TopIndex() + list.VisibleRows()) {
            list.SetTopItem(item);
            h.pump();
        }
        const int index = item - list.TopIndex();
        CBitmapListBtn* row = page->modeList.Row(index);
        ASSERT_NE(row, nullptr);
        click(*row);
    }
    // The centre of key `key` in page coordinates.
    gfx::Point keyCentre(int key) const {
        const gfx::Rect r = page->keys().geometry().pageRect(key);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    CColorBtn& keyButton(int key) { return *page->keys().button(key); }
    void clickKey(int key, display::MouseButton button = display::MouseButton::Left) {
        const gfx::Rect r = keyButton(key).clientRect();
        h.click(keyButton(key), {r.width() / 2, r.height() / 2}, button);
        h.pump();
    }
    // A band from the centre of one key to the centre of another, started on the first key.
    void band(int from, int to, display::MouseButton button = display::MouseButton::Left) {
        const gfx::Rect r = keyButton(from).clientRect();
        h.press(keyButton(from), {r.width() / 2, r.height() / 2}, button);
        h.pump();
        // A few pixels down as well: a band without height covers nothing.
        const gfx::Point a = keyCentre(from), b0 = keyCentre(to);
        const gfx::Point b{b0.x, b0.y + 4};
        h.move(*page, {(a.x + b.x) / 2, (a.y + b.y) / 2});
        h.move(*page, b);
        h.release(*page, b, button);
        h.pump();
    }
};

} // namespace lumetta::test
