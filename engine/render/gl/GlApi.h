#pragma once
// The GL entry points. The desktop loads them with libepoxy. The browser has no loader:
// WebGL 2 is GLES 3.0, linked directly through emscripten's headers, and the two questions
// the renderer asks libepoxy are answered here from the context itself.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// Compute and indirect draws are GLES 3.1: declared for the compute backend, which never
// starts on a GLES 3.0 context (GlCompute.cpp gives them stand-ins so the code links).
#include <GLES3/gl31.h>

#include <cstdio>

inline bool epoxy_is_desktop_gl() {
    return false;
}

/// 30 for "OpenGL ES 3.0 (WebGL 2.0 ...)".
inline int epoxy_gl_version() {
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!text || std::sscanf(text, "OpenGL ES %d.%d", &major, &minor) != 2)
        return 0;
    return major * 10 + minor;
}
#else
#include <epoxy/gl.h>
#endif
