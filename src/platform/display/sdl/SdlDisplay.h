#pragma once

#include "platform/display/DisplayBackend.h"
#include "platform/display/sdl/SdlWindow.h"
#include "platform/display/sdl/WindowManagement.h"
#include "platform/display/sdl/X11Extras.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
struct SDL_WindowEvent;
struct SDL_KeyboardEvent;
union SDL_Event;

namespace lumetta::display {

// The desktop display: SDL2 on an X server (a desktop's own, XWayland, or a bare Xvfb).
//
// SDL makes the windows, their framebuffers, keys and typed text (with the input method) and
// the window manager's notices. Pointer input is read from the X server's own events, which
// SDL passes on: they carry screen positions, so a window the layer moves under the pointer
// never sees a point relative to where it was, and they arrive outside the window while the
// pointer is grabbed. What SDL lacks (shapes from rectangles, quick moves, stacking without a
// window manager, grabs) goes to the X server directly on SDL's connection.
//
// Mapping, stacking, focusing and iconifying the windows, with or without a window manager, is
// WindowManagement's part. Without a manager (bare Xvfb) beginMove() declines so that the layer
// moves windows with the pointer; with one, a drag on a window's body is handed to the manager
// through SDL's hit test.
class SdlDisplay final : public DisplayBackend {
public:
    // Opens the X server DISPLAY names. Null, with the reason in error, when there is none.
    static std::unique_ptr<SdlDisplay> open(std::string& error);
    ~SdlDisplay() override;
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // --- DisplayBackend ---
    const char* name() const override { return "sdl"; }
    DisplayCapabilities capabilities() override;
    gfx::Size screenSize() const override;
    gfx::Rect workArea() override;
    void setApplicationClass(const std::string& name, const std::string& className) override;
    NativeWindowId createWindow(const WindowSpec& desc) override;
    void destroyWindow(NativeWindowId window) override;
    void setWindowTitle(NativeWindowId window, const std::string& title) override;
    void setWindowRect(NativeWindowId window, const gfx::Rect& rect) override;
    void showWindow(NativeWindowId window, bool visible, bool activate) override;
    void restackWindows(const std::vector<NativeWindowId>& bottomToTop) override;
    void setTopmost(NativeWindowId window, bool topmost) override;
    void minimizeWindow(NativeWindowId window) override;
    void restoreWindow(NativeWindowId window) override;
    void activateWindow(NativeWindowId window) override;
    void setWindowShape(NativeWindowId window, const gfx::Region* region) override;
    void setWindowAlpha(NativeWindowId window, std::uint8_t alpha,
                        std::optional<gfx::SysColor> key) override;
    void setWindowRole(NativeWindowId window, const std::string& role) override;
    void setWindowIcons(NativeWindowId window, const std::vector<gfx::Surface>& icons) override;
    gfx::Surface& frameBuffer(NativeWindowId window) override;
    void present(NativeWindowId window, const gfx::Region& changed) override;
    void setCursor(Cursor cursor) override;
    void setMouseCapture(NativeWindowId window, bool captured) override;
    void startTextInput(NativeWindowId window, const gfx::Rect& caret) override;
    void stopTextInput() override;
    bool beginMove(NativeWindowId window) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& text) override;
    bool pollEvent(DisplayEvent& event) override;
    void waitEvents(std::optional<core::Duration> timeout) override;
    void wake() override;

    // How many times pixels of a window were sent to the server.
    std::size_t framesSent() const { return framesSent_; }

    // --- for programs that place their own windows over ours, and for tests ---
    // The X window behind a window; 0 when unknown.
    XWindowId x11Window(NativeWindowId window) const;
    bool windowManagerRunning();

    static constexpr int kDoubleClickMs = 500;
    static constexpr int kDoubleClickDistance = 4;

private:
    struct LastPress {
        std::uint32_t time = 0;
        gfx::Point root;
        unsigned button = 0;
        int sequence = 0;
    };

    SdlDisplay() = default;
    bool init(std::string& error);
    bool connect(SDL_Window* through);
    void connectThroughWakeWindow();
    static int watchEvent(void* self, SDL_Event* event);

    // Events.
    void handleSdlEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_WindowEvent& event);
    void handleKey(const SDL_KeyboardEvent& event);
    void handlePointer(const XPointerEvent& event);
    void emit(DisplayEvent event);

    // Pixels.
    void applyShape(SdlWindow& window);
    void makeFrameBuffer(SdlWindow& window);
    void detachFrameBuffer(SdlWindow& window);
    void remakeDroppedFrameBuffer(SdlWindow& window);
    void presentAll(SdlWindow& window);
    void exposed(SdlWindow& window);
    void restoreExposed();
    void copyToWindowSurface(SdlWindow& window, const std::vector<gfx::Rect>& rects);

    DisplayCapabilities capabilities_;
    std::optional<X11Extras> x11_;
    SDL_Window* wakeWindow_ = nullptr;
    std::uint32_t wakeEventType_ = 0;
    std::atomic<bool> wakePending_{false};
    bool started_ = false;
    std::size_t framesSent_ = 0;

    SdlWindows windows_;
    std::string applicationName_;
    std::string applicationClass_;
    std::optional<WindowManagement> wm_;
    NativeWindowId nextId_ = 1;
    std::deque<DisplayEvent> pending_;
    std::thread::id uiThread_;

    NativeWindowId capture_ = 0;
    bool grabbed_ = false;
    std::optional<LastPress> lastPress_;
    bool textInput_ = false;
    std::array<SDL_Cursor*, 6> cursors_{};
    Cursor cursor_ = Cursor::Arrow;
};

} // namespace lumetta::display
