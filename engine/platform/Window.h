#pragma once
// The desktop window and its OpenGL context (SDL2). The rest of the engine sees only this
// interface; SDL and GL headers stay in the sources.
#include "engine/core/PointerEvent.h"

#include <glm/vec2.hpp>

#include <functional>
#include <memory>
#include <string>

namespace engine {

struct WindowOptions {
    int width = 1280;
    int height = 720;
    /// No visible window: SDL's offscreen driver (EGL), for screenshots and tests.
    bool offscreen = false;
    bool vsync = true;
    /// Ask for an OpenGL ES 3.0 context as on the phone (the desktop default is GL 3.3 core).
    bool gles = false;
    std::string title = "Ringbrawl";
};

class Window {
public:
    /// Opens the window with a current GL 3.3 core (or GLES 3.0) context; nullptr and one
    /// log line when that is impossible.
    static std::unique_ptr<Window> Open(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Drains the window's events: keys to Input, pointers to onPointer, the close button
    /// to Engine::RequestQuit.
    void PollEvents();
    void Present();

    glm::ivec2 drawableSize() const;
    glm::ivec2 windowSize() const;
    bool offscreen() const { return offscreen_; }
    /// The context is OpenGL ES (else desktop GL core).
    bool isGles() const { return gles_; }
    /// The current context's GL function `name` (null when the driver lacks it); only while
    /// a window is open.
    static void* GlFunction(const char* name);
    /// `hook` runs whenever a window closes, before its context goes: functions fetched with
    /// GlFunction may go with it (SDL unloads the GL library).
    static void SetContextLostHook(void (*hook)());
    /// Seconds on a monotonic clock, for frame timing.
    static double Now();

    std::function<void(const PointerEvent&)> onPointer;
    /// false: keys, pointers and the application's pause go nowhere (a replay is showing);
    /// the close button still quits.
    bool deliverInput = true;
    /// Every raw event before it is handled (the developer overlay); arg is an SDL_Event*.
    std::function<bool(const void* sdlEvent)> onRawEvent;

    void* nativeHandle() const { return window_; }
    void* glContext() const { return context_; }

private:
    Window() = default;
    void* window_ = nullptr;
    void* context_ = nullptr;
    bool offscreen_ = false;
    bool gles_ = false;
    bool mouseDown_ = false;
};

}  // namespace engine
