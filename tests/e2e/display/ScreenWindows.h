#pragma once

// What the end-to-end tests see of the programs' windows on their X server, and how they point
// and click: window places through xdotool, pixels through screenshots.

#include "e2e/display/XvfbServer.h"
#include "support/PollUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lumetta::test {

// A place on the screen, or in a window.
struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

// The place of one window, by its X id; none when the server does not know it.
inline std::optional<Geometry> windowPlace(const XvfbServer& server, const std::string& id) {
    std::string shell;
    if (id.empty() || server.xdotool({"getwindowgeometry", "--shell", id}, &shell) != 0) {
        return std::nullopt;
    }
    std::map<std::string, int> v;
    std::istringstream fields(shell);
    for (std::string field; std::getline(fields, field);) {
        if (const auto eq = field.find('='); eq != std::string::npos) {
            v[field.substr(0, eq)] = std::atoi(field.c_str() + eq + 1);
        }
    }
    return Geometry{v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]};
}

// The visible top-level windows whose title matches the pattern, with their X ids.
inline std::vector<std::pair<std::string, Geometry>>
visibleWindows(const XvfbServer& server, const std::string& titlePattern = ".*") {
    std::string ids;
    server.xdotool({"search", "--onlyvisible", "--name", titlePattern}, &ids);
    std::vector<std::pair<std::string, Geometry>> windows;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        if (const auto place = windowPlace(server, id)) {
            windows.push_back({id, *place});
        }
    }
    return windows;
}

// What the desktop reads of a window besides its title: its role, its WM_CLASS name and class,
// and the sizes of its icons ("16x16", ...).
struct WindowIdentity {
    std::string role, name, className;
    std::vector<std::string> iconSizes;
};

inline WindowIdentity windowIdentity(const XvfbServer& server, const std::string& id) {
    WindowIdentity identity;
    std::string text;
    server.xprop({"-id", id, "-notype", "WM_WINDOW_ROLE", "WM_CLASS"}, &text);
    const auto quoted = [](const std::string& line, std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t open = line.find('"', from); open != std::string::npos;) {
            const std::size_t close = line.find('"', open + 1);
            if (close == std::string::npos) {
                break;
            }
            out.push_back(line.substr(open + 1, close - open - 1));
            open = line.find('"', close + 1);
        }
        return out;
    };
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("WM_WINDOW_ROLE = ")) {
            const auto values = quoted(line, 0);
            identity.role = values.empty() ? "" : values[0];
        } else if (line.starts_with("WM_CLASS = ")) {
            const auto values = quoted(line, 0);
            if (values.size() == 2) {
                identity.name = values[0];
                identity.className = values[1];
            }
        }
    }
    server.xprop({"-id", id, "-notype", "_NET_WM_ICON"}, &text);
    std::istringstream icons(text);
    for (std::string line; std::getline(icons, line);) {
        int width = 0, height = 0;
        const std::size_t at = line.find("Icon (");
        if (at != std::string::npos &&
            std::sscanf(line.c_str() + at, "Icon (%d x %d)", &width, &height) == 2) {
            identity.iconSizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        }
    }
    return identity;
}

inline std::vector<Geometry> windowsOfSize(const XvfbServer& server, int width, int height) {
    std::vector<Geometry> found;
    for (const auto& [id, place] : visibleWindows(server)) {
        if (place.width == width && place.height == height) {
            found.push_back(place);
        }
    }
    return found;
}

// A visible window of the size, waited for up to `limit` (0: looked for once).
inline std::optional<Geometry> waitForWindow(const XvfbServer& server, int width, int height,
                                             std::chrono::seconds limit) {
    std::optional<Geometry> found;
    testing::pollUntil(
        [&] {
            const auto all = windowsOfSize(server, width, height);
            if (!all.empty()) {
                found = all.front();
            }
            return found.has_value();
        },
        limit, std::chrono::milliseconds(100));
    return found;
}

// Moves the pointer and waits until the server has it there, so that a click lands where it
// was aimed.
inline void moveTo(const XvfbServer& server, int x, int y) {
    ASSERT_EQ(server.xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
    const std::string expected = "x:" + std::to_string(x) + " y:" + std::to_string(y) + " ";
    ASSERT_TRUE(testing::pollUntil([&] {
        std::string where;
        return server.xdotool({"getmouselocation"}, &where) == 0 && where.starts_with(expected);
    })) << "the pointer never reached "
        << x << "," << y;
}

inline void clickAt(const XvfbServer& server, int x, int y) {
    moveTo(server, x, y);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(server.xdotool({"click", "1"}), 0);
}

// The pixels of a rectangle of a screenshot, row by row; empty without a picture.
inline std::vector<unsigned> pixelsIn(const gfx::Surface& shot, const Geometry& area) {
    std::vector<unsigned> pixels;
    if (shot.empty()) {
        return pixels;
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            pixels.push_back(rgbAt(shot, {x, y}));
        }
    }
    return pixels;
}

// Whether a window's picture is on the screen: more than one colour inside its rectangle.
inline bool painted(const XvfbServer& server, const Geometry& window) {
    const gfx::Surface shot = server.screenshot();
    if (shot.empty()) {
        return false;
    }
    const unsigned first = rgbAt(shot, {window.x + 1, window.y + 1});
    for (int y = window.y; y < window.y + window.height; y += 7) {
        for (int x = window.x; x < window.x + window.width; x += 7) {
            if (rgbAt(shot, {x, y}) != first) {
                return true;
            }
        }
    }
    return false;
}

// Light pixels (texts on the dark skin) inside a rectangle of a screenshot.
inline int lightPixels(const gfx::Surface& shot, const Geometry& area) {
    int light = 0;
    for (const unsigned rgb : pixelsIn(shot, area)) {
        light += ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0;
    }
    return light;
}

} // namespace lumetta::test
