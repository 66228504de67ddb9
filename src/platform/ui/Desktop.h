#pragma once

#include "platform/core/LoopBackend.h"
#include "platform/display/DisplayBackend.h"
#include "platform/ui/Compositor.h"
#include "platform/ui/InputRouter.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lumetta::ui {

// The user-interface thread's connection to its display. It feeds the display's events into the
// thread's event loop (as the loop's backend), keeps the top-level windows and decides the
// window rules, which the display only applies: owned windows stay above their owner, the
// topmost band above the rest, and when the program hides, minimises or destroys the active
// window the focus moves to its owner, else to the highest window that can take it. Input goes
// to windows through its InputRouter, pixels to the display through its Compositor.
//
// Create one on the user-interface thread before any window and keep it until the last window
// is gone. The loop knows nothing of windows: everything here reaches it through the message
// core's backend seam.
class Desktop final : private core::LoopBackend {
public:
    explicit Desktop(std::unique_ptr<display::DisplayBackend> backend);
    ~Desktop() override;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // This thread's desktop, or null.
    static Desktop* current();

    display::DisplayBackend& backend() { return *backend_; }
    gfx::Size screenSize() const { return backend_->screenSize(); }
    core::Clock& clock() { return backend_->clock(); }

    // Top-level windows, bottom to top as this layer stacks them.
    std::vector<Window*> topLevelWindows() const;
    // The highest top-level window with this title.
    Window* findWindow(const std::string& title) const;
    // The highest top-level window with this role: how the program finds its own windows,
    // whatever their titles say.
    Window* findWindowByRole(const std::string& role) const;

    // The program's name and class for the desktop, and the icons of every top-level window
    // that has none of its own (the same picture at several sizes). Set before the first window.
    void setApplicationIdentity(const std::string& name, const std::string& className,
                                std::vector<gfx::Surface> icons);
    Window* windowFromHandle(WindowHandle handle) const;
    Window* windowFromNative(display::NativeWindowId native) const;
    // The deepest window under a screen point, as input would find it (disabled top-level
    // windows included; their input is dropped later).
    Window* windowAt(gfx::Point screen) const;

    Window* activeWindow() const { return input_.activeWindow(); }
    Window* focusWindow() const { return input_.focusWindow(); }
    Window* captureWindow() const { return input_.captureWindow(); }
    Window* hoverWindow() const { return input_.hoverWindow(); }
    gfx::Point cursorPos() const { return input_.cursorPos(); }
    // Mouse buttons held (mk:: bits) and modifier keys (display::modifier bits).
    unsigned buttons() const { return input_.buttons(); }
    unsigned modifiers() const { return input_.modifiers(); }

    // Paints and presents every pending invalid area now.
    void paintPending() { compositor_.paintPending(); }
    // Handles every event the display has queued and paints; what tests call between steps.
    // Returns whether anything happened.
    bool processPending();

private:
    Window* findTopLevel(const std::function<bool(const Window&)>& matches) const;
    friend class Window;
    friend class InputRouter;

    // core::LoopBackend
    void waitForEvents(std::optional<core::Duration> timeout) override;
    void wake() override;
    bool dispatchEvents() override;

    InputRouter& input() { return input_; }
    Compositor& compositor() { return compositor_; }

    // Called by windows.
    void registerWindow(Window& window);
    void unregisterWindow(Window& window);
    void topLevelCreated(Window& window, const CreateParams& params);
    void topLevelDestroyed(Window& window);
    void showTopLevel(Window& window, bool visible);
    void topLevelMoved(Window& window, const gfx::Rect& old);
    void minimizeTopLevel(Window& window);
    void restoreTopLevel(Window& window);
    void destroyOwned(Window& owner);
    void applyIcons(Window& window);
    Window* enabledOwnedWindow(Window& owner) const;

    // The window rules.
    void raiseTopLevel(Window& window);
    void raiseInStack(Window& window);
    void restack();
    Window* nextActive(const Window& leaving) const;
    void handFocusOn(Window& leaving);

    void handleEvent(const display::DisplayEvent& event);

    std::unique_ptr<display::DisplayBackend> backend_;
    std::unordered_map<std::uint64_t, Window*> byHandle_;
    std::unordered_map<display::NativeWindowId, Window*> byNative_;
    std::vector<WindowHandle> stack_; // top-level windows, bottom to top
    std::vector<gfx::Surface> programIcons_;
    InputRouter input_;
    Compositor compositor_;
};

} // namespace lumetta::ui
