/*
 * Opens an SDL window with an OpenGL context and turns SDL's event queue into engine input. Open
 * makes SDL callable, starts the video driver, creates the window and then tries for a context,
 * closing video again when the window or context fails. The destructor runs the context-lost hook
 * and then takes things down in reverse order. PollEvents sends keys to Input, mouse and finger
 * positions to onPointer, and quit and pause requests to Engine. SDL's video state and the hook
 * belong to the process, not to one Window object.
 */
#include "engine/platform/Window.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/detail/SdlLibrary.h"

#include <SDL2/SDL.h>

#include <chrono>

namespace engine {
namespace {

// Letters and digits are mapped by offset, so Key must number A to Z and Digit0 to Digit9 without
// gaps: SDLK_c lies two past SDLK_a and gives Key::A + 2. A key not listed here gives Key::Count,
// which PollEvents hands on to Input::SetKey like the rest.
Key MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z)
        return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<Key>(static_cast<int>(Key::Digit0) + (k - SDLK_0));
    switch (k) {
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_RETURN:
            return Key::Return;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_F1:
            return Key::F1;
        case SDLK_F2:
            return Key::F2;
        case SDLK_F3:
            return Key::F3;
        case SDLK_F4:
            return Key::F4;
        default:
            return Key::Count;
    }
}

// SDL reads these attributes when it creates a context, so they are set again before each attempt;
// a second try replaces the profile and version of the first. On failure `out` is null, which lets
// Open test the context alone after its last attempt.
bool TryContext(SDL_Window* w, bool gles, int major, int minor, SDL_GLContext* out) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    *out = SDL_GL_CreateContext(w);
    return *out != nullptr;
}

// One hook for the process: a later SetContextLostHook replaces the earlier one, and null turns it
// off.
void (*gContextLost)() = nullptr;

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options) {
    // This has to come before the first SDL call: in a build that does not link SDL, the functions
    // used below abort the program when the library could not be opened.
    if (std::string why; !detail::OpenSdl(why)) {
        RB_LOG_ERROR("window: cannot open a window without SDL2: {}", why);
        return nullptr;
    }
    // A null name leaves the choice of driver to SDL.
    const char* driver = options.offscreen ? "offscreen" : nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        // SDL_VideoInit is called directly because SDL_InitSubSystem takes no driver name. Events
        // are started separately, and the destructor ends both in the opposite order.
        if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0 || SDL_VideoInit(driver) != 0) {
            RB_LOG_ERROR("window: cannot start video ({}): {}", driver ? driver : "default",
                         SDL_GetError());
            return nullptr;
        }
    }
    // Without a display SDL quietly falls back to a driver that shows nothing; a player
    // asking for a window should hear about it instead of facing an invisible game.
    const std::string chosen = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (!options.offscreen && (chosen == "offscreen" || chosen == "dummy")) {
        RB_LOG_ERROR("window: no display to open a window on (video driver {})", chosen);
        SDL_VideoQuit();
        return nullptr;
    }
    // The framebuffer format is settled when the window is created, so these must be set before
    // SDL_CreateWindow; setting them just before the context would be too late.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_RESIZABLE;
    SDL_Window* w = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!w) {
        RB_LOG_ERROR("window: cannot create a {}x{} window: {}", options.width, options.height,
                     SDL_GetError());
        SDL_VideoQuit();
        return nullptr;
    }
    SDL_GLContext ctx = nullptr;
    // Records the kind of context obtained, not the kind asked for: on the desktop it can end up
    // true with options.gles false, when core 3.3 fails and ES 3.0 works.
    bool gles = false;
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
    gles = TryContext(w, true, 3, 0, &ctx);
#else
    // A request for ES gets a single attempt and does not fall back to desktop GL; only the
    // default has a second choice.
    if (options.gles)
        gles = TryContext(w, true, 3, 0, &ctx);
    else if (!TryContext(w, false, 3, 3, &ctx))
        gles = TryContext(w, true, 3, 0, &ctx);
#endif
    if (!ctx) {
        RB_LOG_ERROR("window: no OpenGL 3.3 or GLES 3.0 context: {}", SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_VideoQuit();
        return nullptr;
    }
    // The swap interval applies to the current context, so the context is made current first. The
    // result of setting it is not checked: a driver that refuses vsync does not stop the window
    // from opening.
    SDL_GL_MakeCurrent(w, ctx);
    if (!options.offscreen)
        SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
    else
        SDL_GL_SetSwapInterval(0);

    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<Window> win(new Window());
    win->window_ = w;
    win->context_ = ctx;
    win->offscreen_ = options.offscreen;
    win->gles_ = gles;
    // Input is reached through static calls and outlives any window, so a new window starts it
    // afresh.
    Input::Reset();
    RB_LOG_INFO("window: an {} context on {}", gles ? "OpenGL ES" : "OpenGL",
                SDL_GetCurrentVideoDriver());
    return win;
}

// The hook runs while the context still exists, so its owner can let go of GL functions in time.
// The context goes before the window it was made for, and video and events end last.
Window::~Window() {
    if (gContextLost)
        gContextLost();
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_VideoQuit();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Framebuffer size in pixels. On a high-DPI screen it can exceed windowSize, and PollEvents uses
// the quotient of the two to scale mouse positions.
glm::ivec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {w, h};
}

// Size in the units SDL uses for mouse coordinates, not necessarily pixels.
glm::ivec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &w, &h);
    return {w, h};
}

void* Window::GlFunction(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

void Window::SetContextLostHook(void (*hook)()) {
    gContextLost = hook;
}

double Window::Now() {
    using Clock = std::chrono::steady_clock;
    // Set once, by the first call, so times count from that call and not from program start. It is
    // set before the second clock reading, so the result is not negative.
    static const Clock::time_point start = Clock::now();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void Window::Present() {
    // Offscreen there is no swap: the renderer finishes its frame instead.
    if (offscreen_)
        return;
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void Window::PollEvents() {
    // Both sizes are read once for the whole batch; a resize among these events affects positions
    // only from the next call on.
    const glm::ivec2 drawable = drawableSize();
    const glm::ivec2 logical = windowSize();
    // Pixels per window unit: a 1280x720 window with a 2560x1440 drawable gives (2, 2). A side of
    // zero length uses 1 instead of dividing by zero.
    const glm::vec2 ratio{logical.x > 0 ? float(drawable.x) / float(logical.x) : 1.0f,
                          logical.y > 0 ? float(drawable.y) / float(logical.y) : 1.0f};
    // SDL counts y down from the top, pointer events count it up from the bottom. With the
    // 2560x1440 drawable above, mouse (100, 50) becomes (200, 1440 - 100) = (200, 1340).
    auto mousePoint = [&](int x, int y) {
        return glm::vec2{float(x) * ratio.x, float(drawable.y) - float(y) * ratio.y};
    };
    auto emit = [&](int id, PointerPhase phase, glm::vec2 pos) {
        if (onPointer)
            onPointer(PointerEvent{phase, pos, id});
    };

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A hook that returns true consumes the event, a quit request included, because nothing
        // below sees it.
        if (onRawEvent && onRawEvent(&e))
            continue;
        if (e.type == SDL_QUIT) {
            Engine::Get().RequestQuit();
            continue;
        }
        // Events skipped here have already left the queue, so they do not arrive late once
        // deliverInput is true again.
        if (!deliverInput)
            continue;
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // Auto-repeat sends further key-downs for a key that is already held; only real
                // changes of state are passed on.
                if (!e.key.repeat)
                    Input::SetKey(MapKey(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                break;
            case SDL_WINDOWEVENT:
                // Keys released while unfocused never send their key-up.
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    Input::Reset();
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                Engine::Get().SetApplicationPaused(true);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                Engine::Get().SetApplicationPaused(false);
                break;
            // Touch screens also send emulated mouse events; those are dropped so a finger
            // counts once.
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                    mouseDown_ = true;
                    emit(0, PointerPhase::Press, mousePoint(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEBUTTONUP:
                // mouseDown_ pairs the events: a release or drag is emitted only after a press
                // that was handled here. Plain hovering emits nothing, nor does letting go of a
                // press that onRawEvent consumed.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                    mouseDown_) {
                    mouseDown_ = false;
                    emit(0, PointerPhase::Release, mousePoint(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && mouseDown_)
                    emit(0, PointerPhase::Drag, mousePoint(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger ids are 64-bit and arbitrary; 1 + the low bits keeps them apart
                // from the mouse.
                const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
                // Finger coordinates run from 0 to 1 from the top left, so they scale straight to
                // pixels without `ratio`: (0.25, 0.25) on a 2560x1440 drawable becomes (640,
                // 1080).
                const glm::vec2 pos{e.tfinger.x * float(drawable.x),
                                    (1.0f - e.tfinger.y) * float(drawable.y)};
                const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Press
                                           : e.type == SDL_FINGERUP ? PointerPhase::Release
                                                                    : PointerPhase::Drag;
                emit(id, phase, pos);
                break;
            }
            default:
                break;
        }
    }
}

}  // namespace engine
