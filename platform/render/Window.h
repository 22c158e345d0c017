#pragma once
// The desktop window (SDL2) with its OpenGL 3.3 core context, its events and frame pacing.
// The game is portrait: the view keeps a fixed aspect and is letterboxed inside the window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/Math.h"

namespace sf::render {

enum class Key : std::uint8_t {
    Unknown,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Up, Down, Left, Right,
    Space, Enter, Escape, Tab, Backspace, Delete,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Plus, Minus,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// "W", "Up", "F1", "Escape"...; "Unknown" for Key::Unknown.
const char* keyName(Key key);

enum class EventType : std::uint8_t {
    PointerDown,
    PointerMove,
    PointerUp,
    KeyDown,
    KeyUp,
    WindowHidden,
    WindowMinimized,
    WindowShown,
    WindowRestored,
    Resized,
    Quit,
};

struct Event {
    EventType type = EventType::Quit;
    // Pointer events. The mouse is pointer 0 (left button only); touch fingers get small
    // ids from 1 up, reused after release.
    int pointerId = 0;
    bool touch = false;
    bool pressed = false;  // PointerMove: whether the pointer is down
    Vec2 position;         // window pixels, origin top-left
    // Key events.
    Key key = Key::Unknown;
    bool repeat = false;
    // Resized: new window size in pixels.
    int width = 0, height = 0;
};

// Letterboxed view inside the window, in pixels from the window's top-left corner.
struct Viewport {
    int x = 0, y = 0, width = 0, height = 0;
    constexpr bool operator==(const Viewport&) const = default;
};
// Largest rectangle of the given aspect (width / height) centred in a window.
Viewport letterbox(int windowWidth, int windowHeight, float aspect);

struct WindowConfig {
    std::string title = "Shopfloor";
    int width = 540, height = 960;
    bool resizable = true;
    bool vsync = true;
    int targetFps = 60;     // used when vsync is off or unavailable; 0 = unlimited
    // Multisampling of the window's own framebuffer; the renderer anti-aliases in its own
    // target (RendererConfig::msaaSamples), so this normally stays 0.
    int msaaSamples = 0;
    float viewAspect = 0;   // width / height of the letterboxed view; 0 = width / height above
    bool hidden = false;    // start hidden (tests)
};

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens the window and makes its GL context current. False with lastError() set.
    bool open(const WindowConfig& config = {});
    void close();
    bool isOpen() const;
    const std::string& lastError() const;

    // Events since the last call (the returned list is reused by the next call).
    const std::vector<Event>& pollEvents();
    // Sleeps until an event arrives or timeoutMs passes; the event is returned by the next
    // pollEvents(). True when an event arrived. Use while hidden to idle at ~0% CPU.
    bool waitEvent(int timeoutMs);

    // Presents the frame, then sleeps to the frame-rate target when vsync is not in effect.
    void swap();

    bool isHidden() const;
    bool quitRequested() const;

    // Returns whether the driver accepted it; with vsync off, swap() paces to targetFps.
    bool setVsync(bool on);
    bool vsync() const;
    void setTargetFps(int fps);

    // Window size in window pixels and drawable size in GL pixels (differ on high-DPI).
    int width() const;
    int height() const;
    int drawableWidth() const;
    int drawableHeight() const;
    // The letterboxed view in GL pixels, origin top-left.
    Viewport viewport() const;
    // Window pixels -> view pixels (origin top-left of the view, GL pixel units).
    Vec2 toViewPixels(Vec2 windowPixels) const;
    int msaaSamples() const;
    // Which SDL video driver is in use ("x11", "offscreen", ...).
    std::string videoDriver() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sf::render
