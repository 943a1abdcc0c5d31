/*
 * Lets the program call SDL2 functions under their usual names whether or not SDL is linked.
 * Without linking, one table of signatures is expanded three times: into a struct of function
 * pointers, into the lookups that fill it, and into global functions that forward through it. The
 * first OpenSdl or forwarded call opens the library, and the outcome, good or bad, is kept for the
 * rest of the process. Callers go through OpenSdl first, because a forwarded call without the
 * library aborts.
 */
#include "engine/platform/detail/SdlLibrary.h"

#if !RB_SDL_LINKED
#include "engine/core/RuntimeLibrary.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#endif

namespace engine::detail {

#if RB_SDL_LINKED

// With SDL linked there is nothing to open, so this cannot fail and leaves the string alone.
bool OpenSdl(std::string&) {
    return true;
}

#else

// Every SDL function the program calls: the window's, and those of Dear ImGui's SDL backend
// (a prebuilt library that calls them by name). Each is defined below under its own name and
// passes the call on to the opened library; the definitions must match SDL's declarations,
// so the compiler checks each line against SDL's header.
#define RB_SDL_FUNCTIONS(X)                                                                     \
    X(int, SDL_CaptureMouse, (SDL_bool a), (a))                                                 \
    X(SDL_Window*, SDL_CreateWindow, (const char* a, int b, int c, int d, int e, Uint32 f),     \
      (a, b, c, d, e, f))                                                                       \
    X(SDL_Cursor*, SDL_CreateSystemCursor, (SDL_SystemCursor a), (a))                           \
    X(void, SDL_DestroyWindow, (SDL_Window * a), (a))                                           \
    X(void, SDL_FreeCursor, (SDL_Cursor * a), (a))                                              \
    X(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * a), (a))                               \
    X(void, SDL_GL_DeleteContext, (SDL_GLContext a), (a))                                       \
    X(void, SDL_GL_GetDrawableSize, (SDL_Window * a, int* b, int* c), (a, b, c))                \
    X(void*, SDL_GL_GetProcAddress, (const char* a), (a))                                       \
    X(int, SDL_GL_MakeCurrent, (SDL_Window * a, SDL_GLContext b), (a, b))                       \
    X(int, SDL_GL_SetAttribute, (SDL_GLattr a, int b), (a, b))                                  \
    X(int, SDL_GL_SetSwapInterval, (int a), (a))                                                \
    X(void, SDL_GL_SwapWindow, (SDL_Window * a), (a))                                           \
    X(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * a, SDL_GameControllerAxis b),    \
      (a, b))                                                                                   \
    X(Uint8, SDL_GameControllerGetButton, (SDL_GameController * a, SDL_GameControllerButton b), \
      (a, b))                                                                                   \
    X(SDL_GameController*, SDL_GameControllerOpen, (int a), (a))                                \
    X(char*, SDL_GetClipboardText, (), ())                                                      \
    X(const char*, SDL_GetCurrentVideoDriver, (), ())                                           \
    X(const char*, SDL_GetError, (), ())                                                        \
    X(Uint32, SDL_GetGlobalMouseState, (int* a, int* b), (a, b))                                \
    X(SDL_Window*, SDL_GetKeyboardFocus, (), ())                                                \
    X(SDL_Keymod, SDL_GetModState, (), ())                                                      \
    X(SDL_Window*, SDL_GetMouseFocus, (), ())                                                   \
    X(Uint32, SDL_GetMouseState, (int* a, int* b), (a, b))                                      \
    X(Uint64, SDL_GetPerformanceCounter, (), ())                                                \
    X(Uint64, SDL_GetPerformanceFrequency, (), ())                                              \
    X(Uint32, SDL_GetWindowFlags, (SDL_Window * a), (a))                                        \
    X(void, SDL_GetWindowPosition, (SDL_Window * a, int* b, int* c), (a, b, c))                 \
    X(void, SDL_GetWindowSize, (SDL_Window * a, int* b, int* c), (a, b, c))                     \
    X(int, SDL_InitSubSystem, (Uint32 a), (a))                                                  \
    X(int, SDL_PollEvent, (SDL_Event * a), (a))                                                 \
    X(void, SDL_QuitSubSystem, (Uint32 a), (a))                                                 \
    X(int, SDL_SetClipboardText, (const char* a), (a))                                          \
    X(void, SDL_SetCursor, (SDL_Cursor * a), (a))                                               \
    X(SDL_bool, SDL_SetHint, (const char* a, const char* b), (a, b))                            \
    X(int, SDL_ShowCursor, (int a), (a))                                                        \
    X(int, SDL_VideoInit, (const char* a), (a))                                                 \
    X(void, SDL_VideoQuit, (), ())                                                              \
    X(void, SDL_WarpMouseInWindow, (SDL_Window * a, int b, int c), (a, b, c))                   \
    X(Uint32, SDL_WasInit, (Uint32 a), (a))                                                     \
    X(void, SDL_free, (void* a), (a))

namespace {

// Holds one pointer for each row of the table, under the function's own name. A program that
// starts calling another SDL function needs a new row; without it the name stays undefined at link
// time.
struct SdlApi {
// The type comes from SDL's own declaration; the leading :: picks the global function rather than
// the member of the same name. `ret`, `params` and `args` go unused here because the three
// expansions share one row format.
#define RB_SDL_MEMBER(ret, name, params, args) decltype(&::name) name = nullptr;
    RB_SDL_FUNCTIONS(RB_SDL_MEMBER)
#undef RB_SDL_MEMBER
};

// Null, with the reason in `why`, when the library or one of its functions is missing.
const SdlApi* Load(std::string& why) {
    // Keeps the reason for a failure, so that later calls can report it too and not just the one
    // that tried.
    static std::string problem;
    // A static is initialised once, even with several threads calling, so the lambda runs a single
    // time. A failed attempt is remembered and not repeated.
    static const SdlApi* const loaded = []() -> const SdlApi* {
        // Static because the pointers in `api` lead into this library and must stay valid for as
        // long as anyone may call them.
        static RuntimeLibrary lib("libSDL2-2.0.so.0");
        static SdlApi api;
// #name turns the function's name into the text to look up, such as "SDL_PollEvent". Single
// lookups are not tested; usable() is asked once after the last row, so one missing function
// rejects the whole library.
#define RB_SDL_LOAD(ret, name, params, args) lib.Load(api.name, #name);
        RB_SDL_FUNCTIONS(RB_SDL_LOAD)
#undef RB_SDL_LOAD
        if (!lib.usable()) {
            problem = lib.error();
            return nullptr;
        }
        return &api;
    }();
    if (!loaded)
        why = problem;
    return loaded;
}

// Only a window's code calls SDL, and only after OpenSdl said yes.
const SdlApi& Sdl() {
    // Runs on every forwarded call, but after the first one Load only returns the stored pointer.
    std::string why;
    const SdlApi* api = Load(why);
    // The forwarding functions have SDL's signatures and so no common way to report a missing
    // library. Stopping with the reason beats calling through a null pointer.
    if (!api) {
        std::fprintf(stderr, "SDL called without the library: %s\n", why.c_str());
        std::abort();
    }
    return *api;
}

}  // namespace

// `why` is written only on failure.
bool OpenSdl(std::string& why) {
    return Load(why) != nullptr;
}

#endif

}  // namespace engine::detail

#if !RB_SDL_LINKED
// The row for SDL_GL_SetSwapInterval becomes a function taking `int a` that returns
// Sdl().SDL_GL_SetSwapInterval(a). C++ allows a void function to return a void call, so rows
// without a result need no form of their own.
#define RB_SDL_FORWARD(ret, name, params, args) \
    extern "C" ret name params {                \
        return engine::detail::Sdl().name args; \
    }
// Expanded outside the namespaces and with C linkage, so that the definitions match SDL's
// declarations and the prebuilt ImGui backend finds them by name.
RB_SDL_FUNCTIONS(RB_SDL_FORWARD)
#undef RB_SDL_FORWARD
#endif
