// The configurator's controls on a real X server with the desktop display: the widget probe runs
// on an Xvfb of the test's own, xdotool moves, clicks, drags, turns the wheel and types like a
// user, and the probe's reports and state show what the controls made of it. With
// LUMETTA_SCREENSHOTS=<folder> the screen with the cascaded menu open is also written there.
#include "e2e/display/XvfbServer.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

namespace lumetta::test {
namespace {

using gfx::Point;
using gfx::Rect;
using State = std::map<std::string, std::string>;

constexpr auto kWait = std::chrono::seconds(20);

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += "\n  " + l;
    }
    return out;
}

class WidgetsOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.running()) << server_.error();
        std::vector<std::string> env = server_.environment();
        env.push_back("LUMETTA_DISPLAY=sdl");
        std::string error;
        probe_ = ChildProcess::start({LUMETTA_WIDGET_PROBE}, env, error);
        ASSERT_NE(probe_, nullptr) << error;
        ASSERT_TRUE(readRectsUntil("ready")) << "the probe did not start:" << joined(seen_);
        std::string found;
        ASSERT_EQ(
            server_.xdotool(
                {"search", "--sync", "--onlyvisible", "--name", "^Lumetta widget probe$"}, &found),
            0);
        // The first frame is on the screen once the menu's rows show in it.
        ASSERT_TRUE(testing::pollUntil(
            [&] {
                gfx::Surface shot = server_.screenshot();
                return !shot.empty() && rgbAt(shot, inside("row0", 2, 2)) == 0x3A3F4A;
            },
            kWait, std::chrono::milliseconds(100)))
            << "the probe's window never showed";
    }

    void TearDown() override {
        if (probe_ == nullptr) {
            return;
        }
        probe_->writeLine("quit");
        EXPECT_EQ(probe_->wait(kWait), 0) << "the probe did not end cleanly";
    }

    // Reads "rect" lines into rects_ until the line `last`.
    bool readRectsUntil(const std::string& last) {
        const auto giveUp = std::chrono::steady_clock::now() + kWait;
        while (auto line = probe_->readLine(left(giveUp))) {
            if (*line == last) {
                return true;
            }
            std::istringstream in(*line);
            std::string word, name;
            int x = 0, y = 0, w = 0, h = 0;
            if (in >> word >> name >> x >> y >> w >> h && word == "rect") {
                rects_[name] = Rect::fromSize(x, y, w, h);
            } else {
                seen_.push_back(*line);
            }
        }
        return false;
    }

    static std::chrono::milliseconds left(std::chrono::steady_clock::time_point giveUp) {
        return std::max(std::chrono::milliseconds(0),
                        std::chrono::duration_cast<std::chrono::milliseconds>(
                            giveUp - std::chrono::steady_clock::now()));
    }

    void refreshRects() {
        rects_.clear();
        probe_->writeLine("where");
        ASSERT_TRUE(readRectsUntil("where done")) << joined(seen_);
    }

    Rect rect(const std::string& name) {
        EXPECT_TRUE(rects_.count(name)) << "no rectangle " << name;
        return rects_[name];
    }
    Point inside(const std::string& name, int dx, int dy) {
        const Rect r = rect(name);
        return {r.left + dx, r.top + dy};
    }
    Point centre(const std::string& name) {
        const Rect r = rect(name);
        return {r.left + r.width() / 2, r.top + r.height() / 2};
    }

    void xdotool(const std::vector<std::string>& args) {
        ASSERT_EQ(server_.xdotool(args), 0) << args.front();
    }
    void moveTo(Point p) { xdotool({"mousemove", std::to_string(p.x), std::to_string(p.y)}); }
    void click(Point p, int button = 1) {
        moveTo(p);
        xdotool({"click", std::to_string(button)});
    }
    // Press at from, move there in steps, release at to.
    void drag(Point from, Point to, int steps = 6) {
        moveTo(from);
        xdotool({"mousedown", "1"});
        for (int i = 1; i <= steps; ++i) {
            moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        xdotool({"mouseup", "1"});
    }

    // The probe's state once check accepts it (input reaches the probe asynchronously); the
    // last state read when it never does. Reports read on the way are kept in seen_.
    State stateWhere(const std::function<bool(State&)>& check) {
        State state;
        testing::pollUntil(
            [&] {
                state = readState();
                return check(state);
            },
            kWait, std::chrono::milliseconds(50));
        return state;
    }

    State readState() {
        State state;
        probe_->writeLine("state");
        const auto giveUp = std::chrono::steady_clock::now() + kWait;
        while (auto line = probe_->readLine(left(giveUp))) {
            if (line->rfind("state ", 0) != 0) {
                seen_.push_back(*line);
                continue;
            }
            std::istringstream in(line->substr(6));
            for (std::string field; in >> field;) {
                const auto eq = field.find('=');
                state[field.substr(0, eq)] = field.substr(eq + 1);
            }
            break;
        }
        return state;
    }

    // Whether the probe has reported `line` (looking in what was read already, then reading on).
    bool reported(const std::string& line) {
        if (std::find(seen_.begin(), seen_.end(), line) != seen_.end()) {
            return true;
        }
        const auto giveUp = std::chrono::steady_clock::now() + kWait;
        while (auto next = probe_->readLine(left(giveUp))) {
            seen_.push_back(*next);
            if (*next == line) {
                return true;
            }
        }
        return false;
    }

    int count(const std::string& prefix) const {
        int n = 0;
        for (const std::string& l : seen_) {
            n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return n;
    }

    XvfbServer server_;
    std::unique_ptr<ChildProcess> probe_;
    std::map<std::string, Rect> rects_;
    std::vector<std::string> seen_;
};

TEST_F(WidgetsOnXvfb, ListMenuSelectsCascadesAndScrollsByWheelArrowAndThumb) {
    // A plain item: selected and reported with its index and data.
    click(centre("row1"));
    EXPECT_TRUE(reported("select 0001ffff 00650000")) << joined(seen_);
    EXPECT_EQ(stateWhere([](State& s) { return s["selected"] == "1"; })["selected"], "1");

    // Resting on the item with sub-items opens its cascaded menu beside the list.
    moveTo(inside("row2", 10, 10));
    moveTo(inside("row2", 20, 12));
    EXPECT_EQ(stateWhere([](State& s) { return s["child"] == "2"; })["child"], "2");
    refreshRects();
    ASSERT_TRUE(rects_.count("child1")) << "the cascaded menu has no rows";
    EXPECT_EQ(rect("child0").left, rect("menu").left + rect("menu").width() - 18)
        << "the child opens at the parent's picture's right edge";
    if (const char* folder = std::getenv("LUMETTA_SCREENSHOTS"); folder && *folder) {
        // The cascaded menu open over the window, the list's scroll bar beside it.
        moveTo(centre("child1"));
        std::filesystem::create_directories(folder);
        testing::pollUntil(
            [&] {
                gfx::Surface shot = server_.screenshot();
                return !shot.empty() && rgbAt(shot, inside("child1", 2, 2)) == 0x56606E;
            },
            kWait, std::chrono::milliseconds(100));
        server_.saveScreenshot(std::filesystem::path(folder) / "xvfb_widgets_sdl.png");
    }
    // Straight over to the child (a path across the scroll bar would leave the opening row and
    // close it): a click there reports through the parent, the child's item in the low word,
    // the parent's index in the high one, both items' data in lParam.
    click(centre("child1"));
    EXPECT_TRUE(reported("select 00020001 00420051")) << joined(seen_);
    // Back on another row of the list, the child closes.
    moveTo(centre("row4"));
    EXPECT_EQ(stateWhere([](State& s) { return s["child"] == "-1"; })["child"], "-1");

    // Wheel: one row per notch, down then up.
    moveTo(centre("row3"));
    xdotool({"click", "--repeat", "3", "--delay", "60", "5"});
    EXPECT_EQ(stateWhere([](State& s) { return s["top"] == "3"; })["top"], "3");
    xdotool({"click", "4"});
    EXPECT_EQ(stateWhere([](State& s) { return s["top"] == "2"; })["top"], "2");
    EXPECT_TRUE(reported("scrolled 2")) << joined(seen_);

    // The scroll bar's down arrow, then the thumb dragged to the end (12 items, 6 rows: 6).
    const Rect bar = rect("bar");
    click({bar.left + bar.width() / 2, bar.bottom - 3});
    EXPECT_EQ(stateWhere([](State& s) { return s["top"] == "3"; })["top"], "3");
    // Parts of 18 pixels: a track of 168 - 36 = 132, a thumb of 6 * 132 / 12 = 66, at top 3 of
    // 6 positions (132 - 66) * 3 / 6 = 33 into the track.
    ASSERT_EQ(bar.height(), 168);
    const int thumbAt = bar.top + 18 + 33 + 10;
    drag({bar.left + bar.width() / 2, thumbAt}, {bar.left + bar.width() / 2, bar.bottom + 40});
    State s = stateWhere([](State& st) { return st["top"] == "6" && st["bar"] == "6"; });
    EXPECT_EQ(s["top"], "6");
    EXPECT_EQ(s["bar"], "6");
    EXPECT_EQ(s["selected"], "1") << "scrolling keeps the selection";
}

TEST_F(WidgetsOnXvfb, PictureSliderFollowsClicksAndDragsToBothEnds) {
    const Rect r = rect("slider");
    // Track length 260 - 16 = 244 for 10 steps: the middle is 5.
    click({r.left + 8 + 122, r.top + 12});
    EXPECT_TRUE(reported("slider 5")) << joined(seen_);
    drag({r.left + 8 + 122, r.top + 12}, {r.right + 50, r.top + 12});
    EXPECT_EQ(stateWhere([](State& s) { return s["slider"] == "10"; })["slider"], "10");
    drag({r.right - 8, r.top + 12}, {r.left - 50, r.top + 12});
    EXPECT_EQ(stateWhere([](State& s) { return s["slider"] == "0"; })["slider"], "0");
    EXPECT_GE(count("slider "), 3) << "the drags report on the way";
}

TEST_F(WidgetsOnXvfb, ColourSelectorSliderAndWellStayCoupled) {
    // Red at its full value on the component slider: the selector's fixed component follows.
    const Rect bar = rect("component");
    drag({bar.left + bar.width() / 2, bar.top + 8}, {bar.right + 30, bar.top + 8});
    State s = stateWhere([](State& st) { return st["component"] == "255" && st["z"] == "255"; });
    EXPECT_EQ(s["component"], "255");
    EXPECT_EQ(s["z"], "255");

    // The selector's upper right is white, its lower left red; the well mirrors each change.
    const Rect field = rect("selector");
    drag({field.left + 40, field.bottom - 40}, {field.right + 20, field.top - 20});
    s = stateWhere([](State& st) { return st["color"] == "ffffff"; });
    EXPECT_EQ(s["x"], "255");
    EXPECT_EQ(s["y"], "255");
    EXPECT_EQ(s["color"], "ffffff");
    EXPECT_EQ(s["well"], "ffffff");
    EXPECT_TRUE(reported("color ffffff")) << joined(seen_);

    drag({field.right - 10, field.top + 10}, {field.left - 20, field.bottom + 20});
    s = stateWhere([](State& st) { return st["color"] == "ff0000"; });
    EXPECT_EQ(s["color"], "ff0000");
    EXPECT_EQ(s["well"], "ff0000");
    // What the server shows: the well's patch in the picked colour.
    const Point patch = centre("well");
    EXPECT_TRUE(testing::pollUntil(
        [&] {
            gfx::Surface shot = server_.screenshot();
            return !shot.empty() && rgbAt(shot, patch) == 0xFF0000;
        },
        kWait, std::chrono::milliseconds(100)))
        << "the well does not show red";
}

TEST_F(WidgetsOnXvfb, InlineEditorEndsByEnterEscapeAndFocusLossAndClampsNumbers) {
    struct Row {
        const char* name;
        const char* button;
        const char* typed;
        std::function<void()> end;
        const char* report;
    };
    const Row rows[] = {
        {"enter", "name", "Wohnzimmer",
         [&] {
             xdotool({"key", "Return"});
         },
         "edit 0 Wohnzimmer"},
        {"escape", "name", "Keller",
         [&] {
             xdotool({"key", "Escape"});
         },
         "edit -1 Profile 1"},
        {"focus lost", "name", "Garten", [&] { click(centre("row0")); }, "edit 0 Garten"},
        {"numeric above the range", "value", "300",
         [&] {
             xdotool({"key", "Return"});
         },
         "edit 0 255"},
    };
    for (const Row& row : rows) {
        click(centre(row.button));
        EXPECT_EQ(stateWhere([](State& s) { return s["editing"] == "1"; })["editing"], "1")
            << row.name;
        // The text starts selected: typing replaces it.
        xdotool({"type", "--delay", "40", row.typed});
        row.end();
        EXPECT_TRUE(reported(row.report)) << row.name << joined(seen_);
        EXPECT_EQ(stateWhere([](State& s) { return s["editing"] == "0"; })["editing"], "0")
            << row.name;
    }
    EXPECT_EQ(count("edit "), 4) << "exactly one report per edit" << joined(seen_);
}

TEST_F(WidgetsOnXvfb, InlineEditorCopiesAndPastesThroughTheDesktopClipboard) {
    struct Row {
        const char* name;
        const char* button;
        std::vector<std::string> keys; // after the editor opened with its text selected
        const char* report;
    };
    const Row rows[] = {
        // A name typed, copied and cancelled, then pasted into the next edit of the name.
        {"copy a name",
         "name",
         {"type:Wohnzimmer", "ctrl+a", "ctrl+c", "Escape"},
         "edit -1 Profile 1"},
        {"paste the name", "name", {"ctrl+v", "Return"}, "edit 0 Wohnzimmer"},
        // A number above a value's range goes in by a paste and is held to it.
        {"copy a number",
         "name",
         {"type:300", "shift+Home", "ctrl+Insert", "Escape"},
         "edit -1 Profile 1"},
        {"paste the number", "value", {"shift+Insert", "Return"}, "edit 0 255"},
        // A colour value copied out of its field pastes into another field.
        {"copy a value", "value", {"ctrl+c", "Escape"}, "edit -1 128"},
        {"paste the value", "name", {"ctrl+v", "Return"}, "edit 0 128"},
    };
    for (const Row& row : rows) {
        click(centre(row.button));
        EXPECT_EQ(stateWhere([](State& s) { return s["editing"] == "1"; })["editing"], "1")
            << row.name;
        for (const std::string& key : row.keys) {
            if (key.rfind("type:", 0) == 0) {
                xdotool({"type", "--delay", "40", key.substr(5)});
            } else {
                xdotool({"key", key});
            }
        }
        EXPECT_TRUE(reported(row.report)) << row.name << joined(seen_);
        EXPECT_EQ(stateWhere([](State& s) { return s["editing"] == "0"; })["editing"], "0")
            << row.name;
    }
}

} // namespace
} // namespace lumetta::test
