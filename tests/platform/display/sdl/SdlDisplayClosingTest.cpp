// The desktop display closing on a real X server of the test's own. Kept apart from the other
// display tests because it speaks Xlib directly, whose macros clash with ordinary names.
#include "e2e/display/XvfbServer.h"
#include "platform/display/sdl/SdlDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Last: Xlib's macros would spoil the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

namespace lumetta::display {
namespace {

// Opens the display, leaves an X error on its way on SDL's connection (an event sent to a
// window that has just gone, as a wake-up from another thread can be) and closes the display.
[[noreturn]] void closeWithAnErrorOnItsWay() {
    std::string error;
    std::unique_ptr<SdlDisplay> display = SdlDisplay::open(error);
    if (!display) {
        std::_Exit(3);
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 10, 10, SDL_WINDOW_HIDDEN);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || !SDL_GetWindowWMInfo(window, &info)) {
        std::_Exit(4);
    }
    ::Display* connection = info.info.x11.display;
    const Window gone = info.info.x11.window;
    SDL_DestroyWindow(window);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    XSendEvent(connection, gone, False, NoEventMask, &event);
    XFlush(connection);
    display.reset();
    std::_Exit(0);
}

// Xlib's own handler ends the program on any error. SDL puts back the handler it found when it
// started before it closes its connections, and closing reads the errors still on their way.
TEST(SdlDisplayClosing, AnErrorStillOnItsWayWhenTheDisplayClosesDoesNotEndTheProgram) {
    test::XvfbServer server;
    ASSERT_TRUE(server.running()) << server.error();
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EXIT(closeWithAnErrorOnItsWay(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace lumetta::display
