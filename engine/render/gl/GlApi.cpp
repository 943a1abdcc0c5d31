#include "engine/render/gl/GlApi.h"

#include "engine/core/Log.h"
#include "engine/render/gl/Shader.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#if !defined(__EMSCRIPTEN__)
#include "engine/platform/Window.h"
#endif

namespace engine::gl {

namespace {

std::string_view VersionText() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return text ? text : "";
}

}  // namespace

bool IsDesktopContext() {
    return !VersionText().starts_with("OpenGL ES");
}

int ContextVersion() {
    std::string text(VersionText());
    // "OpenGL ES 3.0 ...", "OpenGL ES-CM 1.1 ...", or a desktop "4.5 (Core Profile) ...".
    const size_t digit = text.find_first_of("0123456789");
    int major = 0, minor = 0;
    if (digit == std::string::npos ||
        std::sscanf(text.c_str() + digit, "%d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}

#if !defined(__EMSCRIPTEN__)
namespace detail {

namespace {

void LoadAll();

// The first call of any entry: fetch every function, then make this call.
template <auto Member>
struct FirstCall;
template <class R, class... A, R (*GlFunctions::*Member)(A...)>
struct FirstCall<Member> {
    static R Call(A... args) {
        LoadAll();
        if ((functions.*Member) == &FirstCall::Call) {
            std::fprintf(stderr, "render: a GL function the driver lacks was called\n");
            std::abort();
        }
        return (functions.*Member)(args...);
    }
};

bool gLoaded = false;

// Back to first calls: the next window's context may come from another library load.
void Forget() {
    gLoaded = false;
#define RB_GL_FORGET(name) functions.name = &FirstCall<&GlFunctions::name>::Call;
    RB_GL_FUNCTIONS(RB_GL_FORGET)
#undef RB_GL_FORGET
}

void LoadAll() {
    if (gLoaded)
        return;
    gLoaded = true;
    Window::SetContextLostHook(&Forget);
    std::string missing;
#define RB_GL_LOAD(name)                                                 \
    if (void* fn = Window::GlFunction("gl" #name))                       \
        functions.name = reinterpret_cast<decltype(functions.name)>(fn); \
    else                                                                 \
        missing += " gl" #name;
    RB_GL_FUNCTIONS(RB_GL_LOAD)
#undef RB_GL_LOAD
    // Named once; a missing one stops the game only if called (compute is called only on a
    // context that offers it).
    if (!missing.empty())
        RB_LOG_INFO("render: the GL driver lacks{}", missing);
}

}  // namespace

GlFunctions functions = {
#define RB_GL_FIRST(name) &FirstCall<&GlFunctions::name>::Call,
    RB_GL_FUNCTIONS(RB_GL_FIRST)
#undef RB_GL_FIRST
};

}  // namespace detail
#endif

}  // namespace engine::gl
