#pragma once

#include "platform/display/DisplayBackend.h"
#include "platform/ui/Window.h"

#include <optional>

namespace lumetta::ui {

class Desktop;

// Takes the display's pointer, key, text and focus events to windows: the window under the
// pointer or the one holding the capture, the focus window for keys and typed text. Keeps
// capture, hover, focus and the active window as weak handles, since windows may die inside
// nested loops, and moves windows dragged by their body when the display leaves that to us.
class InputRouter {
public:
    InputRouter(Desktop& desktop, display::DisplayBackend& backend);
    InputRouter(const InputRouter&) = delete;
    InputRouter& operator=(const InputRouter&) = delete;

    // A pointer, key, text or focus event; false for any other kind, which is not taken.
    bool route(const display::DisplayEvent& event);

    Window* activeWindow() const;
    Window* focusWindow() const;
    Window* captureWindow() const;
    Window* hoverWindow() const;
    gfx::Point cursorPos() const { return cursor_; }
    unsigned buttons() const { return buttons_; }
    unsigned modifiers() const { return modifiers_; }

    void setCapture(Window& window);
    void releaseCapture();
    void setFocus(Window* window);
    // Makes the top-level window the active one (null: none), its focus coming back with it;
    // the display is asked to focus it unless it was already told (showing it did).
    void activate(Window* topLevel, bool tellDisplay = true);
    void beginMoveDrag(Window& topLevel);
    void updateTextInput();

    // What a top-level window leaves behind as it is hidden, disabled or destroyed.
    void topLevelHidden(Window& window);
    void windowDisabled(Window& window);
    // The active window is going: it is no longer active, and the focus within it goes too,
    // without a word to it.
    void forgetActive(Window& window);
    void topLevelDestroyed(Window& window);

private:
    struct MoveDrag {
        WindowHandle window;
        gfx::Point grab;
        gfx::Point start;
        gfx::Rect workArea; // read once per drag
    };

    void routeMouse(const display::DisplayEvent& event);
    void routeKey(const display::DisplayEvent& event);
    void routeChar(char32_t ch);
    void focusEvent(const display::DisplayEvent& event);
    bool moveDragEvent(const display::DisplayEvent& event, gfx::Point screen);
    void setHover(Window* window);
    bool deliverInput(Window& target, MessageId id, WParam wParam, LParam lParam);
    unsigned keyFlags() const;
    void setBackendCapture(display::NativeWindowId native);

    Desktop& desktop_;
    display::DisplayBackend& backend_;
    WindowHandle active_;
    WindowHandle focus_;
    WindowHandle capture_;         // set with setCapture
    WindowHandle implicitCapture_; // the window that took the first button press
    WindowHandle hover_;
    std::optional<MoveDrag> moveDrag_;
    gfx::Point cursor_;
    unsigned buttons_ = 0;
    unsigned modifiers_ = 0;
    display::NativeWindowId captureNative_ = 0;
    display::Cursor shownCursor_ = display::Cursor::Arrow;
    bool textInput_ = false;
};

} // namespace lumetta::ui
