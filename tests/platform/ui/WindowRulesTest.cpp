// The window rules the desktop decides and the display only applies: owned windows stay above
// their owner, the topmost band above the rest, and when the program hides, minimises or destroys
// the active window the focus moves to its owner, else to the highest window that can take it.
#include "Recorder.h"
#include "UiHarness.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace lumetta::test {
namespace {

using gfx::Rect;

// owner must name a window earlier in the list; at() uses map::at, which throws for a name not
// made yet.
struct Made {
    const char* name;
    const char* owner = nullptr; // named earlier in the list
    bool topmost = false;
    bool popup = false;
};

// Top-level windows by name, made and shown in the order listed, each a little below and right
// of the one before.
class Windows {
public:
    Windows(UiHarness& h, std::initializer_list<Made> list) : h_(h) {
        int offset = 0;
        for (const Made& m : list) {
            auto w = std::make_unique<Recorder>(m.name);
            ui::CreateParams p;
            // Every window is 200 × 150, each 30 pixels further down and right than the last.
            p.rect = Rect::fromSize(20 + offset, 20 + offset, 200, 150);
            p.title = m.name;
            p.owner = m.owner != nullptr ? &at(m.owner) : nullptr;
            p.topmost = m.topmost;
            p.popup = m.popup;
            p.visible = true;
            EXPECT_TRUE(w->create(p)) << m.name;
            // The map owns the windows; a repeated name would replace the earlier window and
            // destroy it.
            windows_[m.name] = std::move(w);
            offset += 30;
        }
        h_.pump();
    }

    Recorder& at(const std::string& name) { return *windows_.at(name); }

    // Null gives "" to match the cases' "no active window"; a window not in the map gives ?.
    std::string nameOf(const ui::Window* w) const {
        for (const auto& [name, r] : windows_) {
            if (r.get() == w) {
                return name;
            }
        }
        return w == nullptr ? "" : "?";
    }
    std::string nameOfNative(display::NativeWindowId id) const {
        for (const auto& [name, r] : windows_) {
            // exists() is checked first, because destroyed windows keep their map entry but no
            // longer have a native window to compare.
            if (r->exists() && r->nativeWindow() == id) {
                return name;
            }
        }
        return id == 0 ? "" : "?";
    }

    // Bottom to top, as the desktop stacks them and as the display shows them.
    std::string desktopStack() const {
        std::string out;
        for (ui::Window* w : h_.desktop().topLevelWindows()) {
            out += (out.empty() ? "" : " ") + nameOf(w);
        }
        return out;
    }
    std::string displayStack() const {
        std::string out;
        for (const auto& info : h_.display().windows()) {
            out += (out.empty() ? "" : " ") + nameOfNative(info.id);
        }
        return out;
    }

private:
    UiHarness& h_;
    std::map<std::string, std::unique_ptr<Recorder>> windows_;
};

TEST(WindowRules, StackingAndTheFocusAfterTheActiveWindowGoes) {
    // Each case builds its windows in a fresh harness. It then checks the active window and the
    // stacking on both the desktop and the display side.
    struct Case {
        const char* what;
        std::initializer_list<Made> made;
        std::function<void(Windows&)> act;
        const char* active; // "" for none
        const char* stack;  // bottom to top
    } cases[] = {
        {"raising an owner brings its owned windows along, nested ones too",
         {{"O"}, {"P", "O"}, {"Q", "P"}, {"X"}},
         [](Windows& w) { w.at("O").raise(); },
         "X",
         "X O P Q"},
        {"the topmost band stays above a raised owner",
         {{"T", nullptr, true}, {"O"}, {"P", "O"}},
         [](Windows& w) { w.at("O").raise(); },
         "P",
         "O P T"},
        {"a window owned by a topmost window stays above it",
         {{"T", nullptr, true}, {"D", "T"}, {"X"}},
         [](Windows& w) { w.at("T").raise(); },
         "X",
         "X T D"},
        {"showing an owner again puts it under its owned window",
         {{"O"}, {"P", "O"}, {"X"}},
         [](Windows& w) {
             w.at("O").hide();
             w.at("X").raise();
             w.at("O").show();
         },
         "O",
         "X O P"},
        {"hiding the active dialog activates its owner, not the higher window",
         {{"O"}, {"X"}, {"D", "O"}},
         [](Windows& w) { w.at("D").hide(); },
         "O",
         "O X D"},
        {"destroying the active dialog activates its owner",
         {{"O"}, {"X"}, {"D", "O"}},
         [](Windows& w) { w.at("D").destroyWindow(); },
         "O",
         "O X"},
        {"a window without an owner hands on to the highest one",
         {{"A"}, {"B"}, {"C"}},
         [](Windows& w) { w.at("C").hide(); },
         "B",
         "A B C"},
        {"a hidden owner is passed over",
         {{"O"}, {"X"}, {"D", "O"}},
         [](Windows& w) {
             w.at("O").hide();
             w.at("D").hide();
         },
         "X",
         "O X D"},
        {"pop-ups never take the focus",
         {{"A"}, {"M", "A", false, true}, {"B"}},
         [](Windows& w) { w.at("B").destroyWindow(); },
         "A",
         "A M"},
        {"minimising the active window activates the next one",
         {{"A"}, {"B"}},
         [](Windows& w) { w.at("B").minimize(); },
         "A",
         "A B"},
        {"restoring raises and activates",
         {{"A"}, {"B"}},
         [](Windows& w) {
             w.at("A").minimize();
             w.at("A").restore();
         },
         "A",
         "B A"},
        {"modal chain: the inner dialog goes, its disabled owner keeps the focus for later",
         {{"O"}, {"M1", "O"}, {"M2", "M1"}},
         [](Windows& w) {
             // With O and M1 disabled, destroying M2 still hands activation to its owner M1, which
             // keeps it although it takes no input.
             w.at("O").enable(false);
             w.at("M1").enable(false);
             w.at("M2").destroyWindow();
         },
         "M1",
         "O M1"},
        {"modal chain: a disabled owner passes the focus on to its dialog",
         {{"O"}, {"M", "O"}, {"W", "O"}},
         [](Windows& w) {
             // O is disabled, so when W goes the activation passes to O's enabled dialog M instead
             // of O.
             w.at("O").enable(false);
             w.at("W").hide();
         },
         "M",
         "O M W"},
        {"destroying an owner with its active dialog leaves the rest to the highest",
         {{"A"}, {"O"}, {"D", "O"}},
         [](Windows& w) { w.at("O").destroyWindow(); },
         "A",
         "A"},
        {"the last window going leaves none active",
         {{"A"}},
         [](Windows& w) { w.at("A").hide(); },
         "",
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UiHarness h;
        Windows w(h, c.made);
        c.act(w);
        // The pump lets the desktop's decisions reach the display before the two sides are
        // compared.
        h.pump();
        EXPECT_EQ(w.nameOf(h.desktop().activeWindow()), c.active);
        EXPECT_EQ(w.nameOfNative(h.display().activeWindow()), c.active);
        EXPECT_EQ(w.desktopStack(), c.stack);
        EXPECT_EQ(w.displayStack(), c.stack);
        // Keys follow the focus to the window that took it.
        if (*c.active != '\0') {
            Recorder& active = w.at(c.active);
            active.log.clear();
            if (active.isEnabled()) {
                h.key(display::key::Space);
                EXPECT_EQ(active.count(ui::msg::KeyDown), 1);
            }
        }
    }
}

// A dialog's own way out (enable the owner, then go) ends with the owner active and focused
// where it was, and with the display agreeing.
TEST(WindowRules, TheOwnerComesBackWithItsFocusAfterItsModalDialog) {
    UiHarness h;
    Recorder owner{"owner"}, field{"field"}, other{"other"}, dialog{"dialog"};
    owner.createTop(Rect::fromSize(10, 10, 300, 200), "owner");
    field.createChild(owner, Rect::fromSize(10, 10, 50, 20));
    other.createTop(Rect::fromSize(400, 10, 100, 100), "other");
    owner.activate();
    field.setFocus();
    dialog.createTop(Rect::fromSize(50, 50, 100, 100), "dialog", &owner);
    // Disabling the owner after creating the dialog makes the dialog the active window, as a modal
    // run does.
    owner.enable(false);
    h.pump();
    ASSERT_EQ(h.desktop().activeWindow(), &dialog);
    field.log.clear();
    // The owner is enabled again before the dialog goes, so it can take activation back, and
    // field, focused before, gets exactly one SetFocus.
    owner.enable(true);
    dialog.destroyWindow();
    h.pump();
    EXPECT_EQ(h.desktop().activeWindow(), &owner);
    EXPECT_EQ(h.display().activeWindow(), owner.nativeWindow());
    EXPECT_EQ(h.desktop().focusWindow(), &field);
    EXPECT_EQ(field.count(ui::msg::SetFocus), 1);
}

} // namespace
} // namespace lumetta::test
