// A small program of the test suite: one window of the configurator's controls on whatever display
// LUMETTA_DISPLAY chooses: a list menu of 12 items in 6 rows (scroll bar, item 2 opening a
// cascaded menu), a picture slider, the colour selector with its component slider and well, and
// two buttons that lay the inline editor over themselves (text, and numeric 0..255). It reports
// on standard output, one line each:
//   rect <name> <x> <y> <width> <height>   (screen coordinates, before "ready" and on "where")
//   ready
//   select <wParam> <lParam> | scrolled <top> | slider <pos> | color <rrggbb> | value <n>
//   | edit <result> <text> | state <key>=<value> ...
// and takes commands on standard input: "state", "where" and "quit" (or the end of the input).
#include "e2e/display/CommandLines.h"
#include "platform/core/EventLoop.h"
#include "platform/display/OpenDisplay.h"
#include "platform/gfx/Painter.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Window.h"
#include "skin/files/Utf16Text.h"
#include "skin/resources/ConfiguratorResources.h"
#include "skin/widgets/CBitmapBtn.h"
#include "skin/widgets/CBtnMenu.h"
#include "skin/widgets/CPngHSliderBar.h"
#include "skin/widgets/CRename.h"
#include "skin/widgets/ColorNotify.h"
#include "skin/widgets/GTColorSelectorWnd.h"
#include "skin/widgets/GTColorSliderWnd.h"
#include "skin/widgets/GTColorWellWnd.h"
#include "skin/widgets/SkinBitmapResources.h"
#include "skin/widgets/WidgetMessages.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

using namespace lumetta;
using gfx::Rect;

// Private message numbers for the command thread: readCommands posts them to the window, and
// windowProc answers each on the loop's thread, so the controls are only touched there.
constexpr ui::MessageId kState = 0x0401;
constexpr ui::MessageId kWhere = 0x0402;
constexpr ui::MessageId kQuit = 0x0403;

// Control ids given to Create; onCommand tells the two editor buttons apart by 11 and 12.
constexpr int kSliderId = 7;
constexpr int kNameButtonId = 11;
constexpr int kValueButtonId = 12;
// Six rows of 28 pixels make the menu picture 220 x 168. The same numbers give the scroll bar's
// 168-pixel height that the tests check.
constexpr int kRowHeight = 28;
constexpr int kRows = 6;
constexpr int kMenuWidth = 220;
constexpr gfx::SysColor kCaption = 0xC8C8C8;

// std::endl flushes each line, so a test reading the pipe sees each report at once instead of when
// the buffer fills.
void say(const std::string& line) {
    std::cout << line << std::endl;
}

// Zero-padded lower-case hex of at least `digits` digits. For example, hex(0x650000, 8) gives
// "00650000", the form the tests match in select reports.
std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*x", digits, value);
    return text;
}

// 0xRRGGBB of a 0x00BBGGRR colour.
std::string rgb(gfx::SysColor c) {
    // For sysColor(200, 120, 40) the parts are c8, 78 and 28, so the text is "c87828".
    return hex(
        (unsigned(gfx::sysRed(c)) << 16) | (unsigned(gfx::sysGreen(c)) << 8) | gfx::sysBlue(c), 6);
}

gfx::Surface solid(gfx::Size size, gfx::Pixel pixel) {
    gfx::Surface s(size.width, size.height);
    s.fill(pixel);
    return s;
}

// Rows of a list picture: a band per row, its last line darker, so the rows read as rows.
gfx::Surface rowBands(gfx::Size size, gfx::Pixel band, gfx::Pixel line) {
    gfx::Surface s = solid(size, band);
    // Starting at kRowHeight - 1 makes the darker line each row's last one. With height 168 the
    // lines are y = 27, 55, 83, 111, 139 and 167.
    for (int y = kRowHeight - 1; y < size.height; y += kRowHeight) {
        for (gfx::Pixel& p : s.row(y)) {
            p = line;
        }
    }
    return s;
}

// The configurator's own scroll-bar parts and sub-menu arrow, as the program registers them.
void registerBuiltInBitmaps() {
    // A bitmap whose picture loads empty is simply not registered, and the probe carries on
    // without it.
    for (int id : {configurator_res::kScrollBar36, configurator_res::kScrollBar18,
                   configurator_res::kSubMenuArrow}) {
        gfx::LoadedPicture picture = gfx::loadPicture(findConfiguratorResource("BMP", id));
        if (!picture.surface.empty()) {
            RegisterSkinBitmapResource(id, std::move(picture.surface));
        }
    }
}

// Screen coordinates, so a test can hand them straight to xdotool. The line reads "rect <name>
// <left> <top> <width> <height>".
void sayRect(const std::string& name, const ui::Window& w) {
    const Rect r = w.screenRect();
    say("rect " + name + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
        std::to_string(r.width()) + " " + std::to_string(r.height()));
}

class ProbeWindow final : public ui::Window {
public:
    explicit ProbeWindow(core::EventLoop& loop) : menu(this), loop_(loop) {}

    // The top-level window must exist before the controls, since each open step creates children
    // inside it. Only a failure to create the window itself makes open return false.
    bool open() {
        ui::CreateParams params;
        params.rect = Rect::fromSize(60, 40, 720, 420);
        params.title = "Lumetta widget probe";
        if (!create(params)) {
            return false;
        }
        setBackground(gfx::sysColor(0x24, 0x28, 0x30));
        openMenu();
        openSlider();
        openColourPicker();
        openEditorButtons();
        return true;
    }

    // Child rows are reported only while a cascaded menu is open, and the editor only while it
    // exists. A test therefore learns those names only from a "where" sent at that moment.
    void sayRects() {
        sayRect("window", *this);
        sayRect("menu", menu);
        for (int i = 0; i < kRows; ++i) {
            sayRect("row" + std::to_string(i), *menu.Row(i));
        }
        sayRect("bar", menu.ScrollBar());
        sayRect("slider", slider);
        sayRect("selector", selector);
        sayRect("component", component);
        sayRect("well", well);
        sayRect("name", nameButton);
        sayRect("value", valueButton);
        if (CBtnMenu* child = menu.Child()) {
            for (int i = 0; i < child->VisibleRows(); ++i) {
                sayRect("child" + std::to_string(i), *child->Row(i));
            }
        }
        if (editor_ && editor_->exists()) {
            sayRect("editor", *editor_);
        }
    }

    CBtnMenu menu;
    CPngHSliderBar slider;
    GTColorSelectorWnd selector;
    GTColorSliderWnd component;
    GTColorWellWnd well;
    CBitmapBtn nameButton;
    CBitmapBtn valueButton;

protected:
    ui::LResult windowProc(ui::MessageId id, ui::WParam wParam, ui::LParam lParam) override {
        switch (id) {
        case WM_MENU_SELECT:
            // Both parameters are printed as eight hex digits so their halves can be read. A click
            // on sub-item 1 of item 2 gives "select 00020001 00420051".
            say("select " + hex(unsigned(wParam), 8) + " " + hex(unsigned(lParam), 8));
            return 0;
        case WM_MENU_SCROLLED:
            say("scrolled " + std::to_string(menu.TopIndex()));
            return 0;
        case WM_SLIDER_MOVED:
            // The slider never moves its own thumb: the page answers.
            slider.SetPos(int(wParam));
            say("slider " + std::to_string(slider.GetPos()));
            return 0;
        case WM_COLOR_CHANGED: {
            // lParam is read as a pointer to a ColorNotify, and only its colour is reported.
            const auto* note = reinterpret_cast<const ColorNotify*>(lParam);
            say("color " + rgb(note->color));
            return 0;
        }
        case WM_EDIT_DONE:
            // The text is read before destroyWindow, while the editor still exists. lParam is the
            // editor's result, which the tests see as 0 on accept and -1 on cancel. editor_ keeps
            // the destroyed object, so sayRects checks exists() and sayState checks Active().
            say("edit " + std::to_string(lParam) + " " + Utf16ToUtf8(editor_->GetText()));
            editor_->destroyWindow();
            return 0;
        case kState:
            sayState();
            return 0;
        case kWhere:
            sayRects();
            say("where done");
            return 0;
        // run then returns 0, and main passes that on as the exit code the tests expect.
        case kQuit:
            loop_.exit(0);
            return 0;
        default:
            return ui::Window::windowProc(id, wParam, lParam);
        }
    }

    // Only Clicked notifications start an edit. The name button edits free text and the value
    // button a number.
    void onCommand(int id, int code, ui::WindowHandle) override {
        if (code != ui::notify::Clicked) {
            return;
        }
        if (id == kNameButtonId) {
            startEdit(nameButton, false);
        } else if (id == kValueButtonId) {
            startEdit(valueButton, true);
        }
    }

    // Closing the window ends the loop just as "quit" does, so main's cleanup runs either way.
    void onClose() override { loop_.exit(0); }

private:
    void openMenu() {
        const gfx::Size picture{kMenuWidth, kRows * kRowHeight};
        // The four surfaces are kept in pictures_ so the pointers handed to SetPictures stay valid
        // as long as the window lives.
        pictures_ = {
            rowBands(picture, 0xFF3A3F4A, 0xFF2A2E36), rowBands(picture, 0xFF56606E, 0xFF2A2E36),
            rowBands(picture, 0xFF2068B0, 0xFF2A2E36), rowBands(picture, 0xFF30343C, 0xFF2A2E36)};
        menu.SetPictures({&pictures_[0], &pictures_[1], &pictures_[2], &pictures_[3]},
                         {0, 0, picture.width, picture.height});
        menu.visibleRows = kRows;
        menu.rowHeight = kRowHeight;
        menu.scrollBarBitmap = configurator_res::kScrollBar18;
        // The cascaded menu as high as its few rows.
        menu.stretchPictures = true;
        menu.textColor = kCaption;
        menu.x = 20;
        menu.y = 20;
        for (int i = 0; i < 12; ++i) {
            menu.AddItem(u"Effect " + Utf8ToUtf16(std::to_string(i)), 100 + i);
        }
        // Item 2 is copied, changed and written back with SetItem. Its data 0x42 and the
        // sub-items' data 0x50..0x52 show up together in lParam, for example 0x00420051 for
        // sub-item 1.
        BMPMENUINFO parent = *menu.Item(2);
        parent.name = u"More effects";
        parent.hasSubMenu = 1;
        parent.itemData = 0x42;
        for (int i = 0; i < 3; ++i) {
            BMPMENUINFO sub;
            sub.name = u"Layer " + Utf8ToUtf16(std::to_string(i));
            sub.enabled = 1;
            sub.itemData = 0x50 + i;
            parent.subItems.push_back(sub);
        }
        menu.SetItem(2, parent);
        menu.Create(129, this);
    }

    void openSlider() {
        // A 260-pixel track with a 16-pixel thumb leaves 244 pixels for the range 0..10, so the
        // middle (122 in) is position 5.
        const Rect r = Rect::fromSize(20, 230, 260, 24);
        slider.Create(*this, r, kSliderId);
        slider.SetTracks(solid(r.size(), 0xFF202020), solid(r.size(), 0xFFF08020),
                         solid(r.size(), 0xFF606060));
        slider.SetThumbs(solid({16, 24}, 0xFFE0E0E0), {}, solid({16, 24}, 0xFFFFFFFF));
        slider.SetRange(0, 10);
    }

    void openColourPicker() {
        selector.Create(Rect::fromSize(300, 20, 240, 240), *this);
        component.Create(Rect::fromSize(300, 270, 240, 30), *this);
        well.Create(Rect::fromSize(560, 20, 120, 80), *this);
        // The links are made before SetColor, so the starting colour can reach the component
        // slider and the well.
        selector.LinkSlider(&component);
        selector.LinkWell(&well);
        component.LinkSelector(&selector);
        component.SetMode(0);
        selector.SetColor(gfx::sysColor(200, 120, 40));
    }

    void openEditorButtons() {
        const gfx::Size size{180, 30};
        // Both buttons share size and looks; only their top (290 or 340), id and text differ.
        for (CBitmapBtn* button : {&nameButton, &valueButton}) {
            const bool name = button == &nameButton;
            button->Create(*this, Rect::fromSize(20, name ? 290 : 340, size.width, size.height),
                           name ? kNameButtonId : kValueButtonId);
            button->SetLookPicture(CBitmapBtn::Look::Normal, solid(size, 0xFF404858));
            button->SetLookPicture(CBitmapBtn::Look::Over, solid(size, 0xFF5A6678));
            button->SetLookPicture(CBitmapBtn::Look::Down, solid(size, 0xFF2068B0));
            button->SetLookPicture(CBitmapBtn::Look::Disabled, solid(size, 0xFF303030));
            button->SetText(name ? u"Profile 1" : u"128");
            button->SetCaptionColors({.normal = kCaption, .disabled = kCaption});
        }
    }

    // An open editor is destroyed first. The old object is freed when editor_ is reassigned.
    void startEdit(CBitmapBtn& over, bool numeric) {
        if (editor_) {
            editor_->destroyWindow();
        }
        editor_ = std::make_unique<CRename>();
        editor_->owner = this;
        // numeric also turns on key filtering, and with maxValue 255 a typed or pasted 300 is
        // reported as 255.
        editor_->numeric = numeric;
        editor_->filterKeys = numeric;
        editor_->maxValue = 255;
        editor_->maxLength = 12;
        // The editor is laid over the button's own rectangle and starts with the button's text.
        editor_->Create(*this, over.rect());
        editor_->SetText(over.GetText());
        editor_->BeginEdit(4, 4);
    }

    // One line of space-separated key=value pairs, which the tests split at '='. child is -1 while
    // no cascaded menu is open.
    void sayState() {
        const CBtnMenu* child = menu.Child();
        say("state top=" + std::to_string(menu.TopIndex()) +
            " selected=" + std::to_string(menu.Selection()) +
            " child=" + std::to_string(child ? child->MenuId() : -1) +
            " bar=" + std::to_string(menu.ScrollBar().scrollInfo().pos) +
            " slider=" + std::to_string(slider.GetPos()) + " z=" + std::to_string(selector.Z()) +
            " x=" + std::to_string(selector.X()) + " y=" + std::to_string(selector.Y()) +
            " color=" + rgb(selector.Color()) + " well=" + rgb(well.Color()) +
            " component=" + std::to_string(component.Value()) +
            " editing=" + std::to_string(editor_ && editor_->Active() ? 1 : 0));
    }

    // The loop must outlive the window; main declares it first.
    core::EventLoop& loop_;
    std::array<gfx::Surface, 4> pictures_;
    std::unique_ptr<CRename> editor_;
};

// Reads commands from standard input and posts them to the window; stops at the end of the
// input or on "quit".
void readCommands(ui::WindowHandle target, const std::atomic<bool>& stop) {
    // Returning false stops reading. Whether reading ends by "quit" or at the end of the input,
    // kQuit is posted afterwards, so the loop ends in both cases.
    test::readCommandLines(stop, [&](const std::string& line) {
        if (line == "quit") {
            return false;
        }
        if (line == "state") {
            core::postMessage(target, kState);
        } else if (line == "where") {
            core::postMessage(target, kWhere);
        }
        return true;
    });
    core::postMessage(target, kQuit);
}

} // namespace

int main() {
    // The bitmaps are registered after the desktop is opened and before any control is created.
    ui::Desktop desktop(display::openDisplay());
    registerBuiltInBitmaps();
    core::EventLoop loop;
    ProbeWindow window(loop);
    if (!window.open()) {
        std::cerr << "widget probe: cannot create its window\n";
        return 1;
    }
    window.show();
    // The first frame is painted before the rectangles and "ready" are reported.
    desktop.paintPending();

    std::atomic<bool> stop{false};
    // Reading standard input blocks, so it runs on its own thread. That thread only posts
    // messages, which this thread handles in the loop.
    std::thread commands(readCommands, window.handle(), std::cref(stop));
    window.sayRects();
    say("ready");
    const int code = loop.run();
    // stop tells the reader to finish, and it is joined before the window it posts to is
    // destroyed.
    stop = true;
    commands.join();
    window.destroyWindow();
    return code;
}
