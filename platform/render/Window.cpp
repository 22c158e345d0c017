/*
 * Owns the SDL window and its GL context, translates SDL events into the game's own, and paces
 * frames. Opening starts the SDL subsystems, creates window and context, then sets the state that
 * events, view geometry and pacing rely on; closing undoes the SDL part in reverse. Events caught
 * while waiting are parked in a second list and handed out first by the next poll. Presenting
 * relies on vsync when it is in effect and otherwise sleeps towards a running deadline.
 */
#include "platform/render/Window.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include "platform/render/detail/EventTranslator.h"

#include <chrono>
#include <thread>
#include <utility>

namespace sf::render {

// Tries the full window width first and falls back to the full height if that is too tall. For
// 1920 x 1080 at aspect 0.5625, the height would be 3413, so it becomes 1080 with width 608 and x
// = 656. An empty window gives an empty view; an aspect of 0 or less fills the window.
Viewport letterbox(int windowWidth, int windowHeight, float aspect) {
    if (windowWidth <= 0 || windowHeight <= 0) return {};
    if (aspect <= 0) return {0, 0, windowWidth, windowHeight};
    // Rounded to whole pixels, then centred; the remainder goes to the bars.
    int w = windowWidth, h = static_cast<int>(float(windowWidth) / aspect + 0.5f);
    if (h > windowHeight) {
        h = windowHeight;
        w = static_cast<int>(float(windowHeight) * aspect + 0.5f);
        if (w > windowWidth) w = windowWidth;
    }
    return {(windowWidth - w) / 2, (windowHeight - h) / 2, w, h};
}

const char* keyName(Key key) {
    static const char* const kNames[] = {
        "Unknown", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
        "S", "T", "U", "V", "W", "X", "Y", "Z", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "Up", "Down",
        "Left", "Right", "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "LeftShift", "RightShift",
        "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt", "Plus", "Minus", "F1", "F2", "F3", "F4", "F5", "F6",
        "F7", "F8", "F9", "F10", "F11", "F12"};
    // Catches a missing or extra name, but not a wrong order: the table is indexed by the enum
    // value, so a new key must go in the same place in both.
    static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<size_t>(Key::F12) + 1);
    auto i = static_cast<size_t>(key);
    return i < sizeof(kNames) / sizeof(kNames[0]) ? kNames[i] : "Unknown";
}

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

// Holds the SDL handles and types so that the header needs no SDL include.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool sdlStarted = false;
    std::string error;
    std::vector<Event> events;   // returned by pollEvents
    std::vector<Event> pending;  // arrived during waitEvent
    detail::EventTranslator translator;
    bool vsync = false;
    int targetFps = 60;
    int samples = 0;
    float aspect = 0;
    // When the next frame is due; swap() moves it on by one period per frame.
    Clock::time_point nextFrame{};

    // Makes one attempt at window and context together. On failure both handles are null again and
    // `error` is set, so open() can try once more with other settings.
    bool tryCreate(const WindowConfig& c, int msaa) {
        // SDL reads these attributes when it creates the window and context, so they must be set
        // first. The reset drops whatever an earlier attempt left.
        SDL_GL_ResetAttributes();
#ifdef SF_RENDER_GLES
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, msaa > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, msaa > 1 ? msaa : 0);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        if (c.resizable) flags |= SDL_WINDOW_RESIZABLE;
        flags |= c.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
        window = SDL_CreateWindow(c.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, c.width, c.height,
                                  flags);
        if (!window) {
            error = std::string("SDL_CreateWindow: ") + SDL_GetError();
            return false;
        }
        context = SDL_GL_CreateContext(window);
        if (!context) {
            error = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
            SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        }
        // The driver may grant a different sample count from the one asked for, so the actual one
        // is read back.
        int got = 0;
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
        samples = got;
        return true;
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {}
Window::~Window() { close(); }

// Reopening is allowed: any earlier window is closed first. On failure the error text survives,
// because close() does not touch it.
bool Window::open(const WindowConfig& c) {
    close();
    Impl& d = *impl_;
    d.error.clear();
    // SDL_MAIN_HANDLED keeps SDL from replacing main(), so SDL must be told that the program did
    // its own setup before it is initialised.
    SDL_SetMainReady();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        d.error = std::string("SDL_Init: ") + SDL_GetError();
        return false;
    }
    d.sdlStarted = true;
    // Multisampling is optional: if that attempt fails, a plain window is tried before giving up.
    bool ok = c.msaaSamples > 1 && d.tryCreate(c, c.msaaSamples);
    if (!ok) ok = d.tryCreate(c, 0);
    if (!ok) {
        close();
        return false;
    }
    // A failed multisampled attempt may have left a message although the second one succeeded.
    d.error.clear();
    d.translator.reset(c.hidden);
    d.aspect = c.viewAspect > 0 ? c.viewAspect : static_cast<float>(c.width) / static_cast<float>(c.height);
    d.targetFps = c.targetFps;
    // Must follow context creation, because the swap interval applies to the current GL context.
    setVsync(c.vsync);
    d.nextFrame = Clock::now();
    return true;
}

// Can be called repeatedly or without a window. The context goes before its window, and
// `sdlStarted` ensures each successful subsystem start is matched by one quit.
void Window::close() {
    Impl& d = *impl_;
    if (d.context) SDL_GL_DeleteContext(d.context);
    if (d.window) SDL_DestroyWindow(d.window);
    d.context = nullptr;
    d.window = nullptr;
    if (d.sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    d.sdlStarted = false;
}

bool Window::isOpen() const { return impl_->window != nullptr; }
const std::string& Window::lastError() const { return impl_->error; }

const std::vector<Event>& Window::pollEvents() {
    Impl& d = *impl_;
    d.events.clear();
    // Events from waitEvent() arrived earlier, so they go first; the swap also leaves `pending`
    // empty.
    d.events.swap(d.pending);
    SDL_Event e;
    int w = 0, h = 0;
    if (d.window) SDL_GetWindowSize(d.window, &w, &h);
    while (SDL_PollEvent(&e)) d.translator.translate(e, w, h, d.events);
    return d.events;
}

bool Window::waitEvent(int timeoutMs) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, timeoutMs)) return false;
    int w = 0, h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, &h);
    // Takes only one event off SDL's queue; the others wait there for pollEvents().
    impl_->translator.translate(e, w, h, impl_->pending);
    return true;
}

void Window::swap() {
    Impl& d = *impl_;
    if (!d.window) return;
    SDL_GL_SwapWindow(d.window);
    if (d.vsync || d.targetFps <= 0) return;
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / d.targetFps));
    auto now = Clock::now();
    // Adding to the previous deadline rather than to the current time keeps small sleep overruns
    // from piling up. At 60 fps, a frame that wakes 2 ms late just gets a shorter next sleep.
    d.nextFrame += period;
    // After a long stall (loading, a breakpoint) start again instead of racing to catch up.
    if (d.nextFrame < now - period) d.nextFrame = now;
    if (d.nextFrame > now) std::this_thread::sleep_until(d.nextFrame);
}

bool Window::isHidden() const { return impl_->translator.hidden(); }
bool Window::quitRequested() const { return impl_->translator.quit(); }

bool Window::setVsync(bool on) {
    Impl& d = *impl_;
    // The interval is requested only when `on` is true, and a refusal falls back to interval 0
    // with pacing by swap(). Turning vsync off therefore always returns true.
    d.vsync = on && SDL_GL_SetSwapInterval(1) == 0;
    if (!d.vsync) SDL_GL_SetSwapInterval(0);
    d.nextFrame = Clock::now();
    return d.vsync == on;
}

bool Window::vsync() const { return impl_->vsync; }
void Window::setTargetFps(int fps) { impl_->targetFps = fps; }

int Window::width() const {
    int w = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, &w, nullptr);
    return w;
}
int Window::height() const {
    int h = 0;
    if (impl_->window) SDL_GetWindowSize(impl_->window, nullptr, &h);
    return h;
}
int Window::drawableWidth() const {
    int w = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, &w, nullptr);
    return w;
}
int Window::drawableHeight() const {
    int h = 0;
    if (impl_->window) SDL_GL_GetDrawableSize(impl_->window, nullptr, &h);
    return h;
}

// Without a window the drawable size is 0 x 0, so the result is an empty viewport.
Viewport Window::viewport() const { return letterbox(drawableWidth(), drawableHeight(), impl_->aspect); }

// Scales to GL pixels, then subtracts the view's corner. With a window 540 wide and a drawable
// 1080 wide, the scale is 2, so x = 100 becomes 200 less the left bar. The horizontal ratio serves
// both axes. Points on the bars come out negative or beyond the view's size and are not clamped.
Vec2 Window::toViewPixels(Vec2 p) const {
    int w = width(), dw = drawableWidth();
    float scale = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.f;
    Viewport v = viewport();
    return {p.x * scale - static_cast<float>(v.x), p.y * scale - static_cast<float>(v.y)};
}

int Window::msaaSamples() const { return impl_->samples; }

std::string Window::videoDriver() const {
    // SDL returns null when no video driver is initialised, which a std::string cannot be built
    // from.
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

}  // namespace sf::render
