/*
 * Gives GL callers one set of names on two platforms. In the browser the names are the functions
 * of emscripten's headers. On the desktop each name is a macro that reads a pointer from one
 * shared table and calls through it, so a caller writes glClear(...) either way. The order of the
 * parts matters: prototypes first, because the table takes its types from them, then the table,
 * then the macros. A source must include this header above its first GL call, since macros act
 * only on the text after them.
 */
#pragma once
// The GL entry points. The desktop fetches them from the context itself (Window::GlFunction)
// at the first GL call, so that no GL loader library is linked and runs without a window load
// none. The browser has no loader: WebGL 2 is GLES 3.0, linked directly through emscripten's
// headers.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
// Compute and indirect draws are GLES 3.1: declared for the compute backend, which never
// starts on a GLES 3.0 context (GlCompute.cpp gives them stand-ins so the code links).
#include <GLES3/gl31.h>
#else
// The system's prototypes give the table its types; nothing calls them by name.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#endif

namespace engine::gl {

/// The current context is desktop OpenGL (else OpenGL ES). Its version: ContextVersion().
bool IsDesktopContext();

}  // namespace engine::gl

#if !defined(__EMSCRIPTEN__)
// Every GL function the renderer and its tests call.
#define RB_GL_FUNCTIONS(X)     \
    X(ActiveTexture)           \
    X(AttachShader)            \
    X(BindBuffer)              \
    X(BindBufferBase)          \
    X(BindFramebuffer)         \
    X(BindRenderbuffer)        \
    X(BindTexture)             \
    X(BindVertexArray)         \
    X(BlendFunc)               \
    X(BlendFuncSeparate)       \
    X(BlitFramebuffer)         \
    X(BufferData)              \
    X(BufferSubData)           \
    X(CheckFramebufferStatus)  \
    X(Clear)                   \
    X(ClearColor)              \
    X(CompileShader)           \
    X(CreateProgram)           \
    X(CreateShader)            \
    X(CullFace)                \
    X(DeleteBuffers)           \
    X(DeleteFramebuffers)      \
    X(DeleteProgram)           \
    X(DeleteRenderbuffers)     \
    X(DeleteShader)            \
    X(DeleteTextures)          \
    X(DeleteVertexArrays)      \
    X(DepthFunc)               \
    X(DepthMask)               \
    X(Disable)                 \
    X(DispatchCompute)         \
    X(DrawArrays)              \
    X(DrawArraysIndirect)      \
    X(DrawArraysInstanced)     \
    X(DrawElementsInstanced)   \
    X(Enable)                  \
    X(EnableVertexAttribArray) \
    X(Finish)                  \
    X(FramebufferRenderbuffer) \
    X(FramebufferTexture2D)    \
    X(FrontFace)               \
    X(GenBuffers)              \
    X(GenFramebuffers)         \
    X(GenRenderbuffers)        \
    X(GenTextures)             \
    X(GenVertexArrays)         \
    X(GetError)                \
    X(GetIntegerv)             \
    X(GetProgramBinary)        \
    X(GetProgramInfoLog)       \
    X(GetProgramResourceIndex) \
    X(GetProgramResourceiv)    \
    X(GetProgramiv)            \
    X(GetShaderInfoLog)        \
    X(GetShaderiv)             \
    X(GetString)               \
    X(GetUniformLocation)      \
    X(LinkProgram)             \
    X(MapBufferRange)          \
    X(MemoryBarrier)           \
    X(PixelStorei)             \
    X(ProgramBinary)           \
    X(ProgramParameteri)       \
    X(ReadPixels)              \
    X(RenderbufferStorage)     \
    X(ShaderSource)            \
    X(TexImage2D)              \
    X(TexParameteri)           \
    X(Uniform1f)               \
    X(Uniform1i)               \
    X(Uniform2f)               \
    X(Uniform2fv)              \
    X(Uniform3fv)              \
    X(Uniform4fv)              \
    X(UniformMatrix4fv)        \
    X(UnmapBuffer)             \
    X(UseProgram)              \
    X(VertexAttribDivisor)     \
    X(VertexAttribPointer)     \
    X(Viewport)

namespace engine::gl::detail {

// Holds one pointer per name in the list, so the list alone decides the table's members. A member
// has the exact type of the GL prototype, so a wrong argument at a call is still a compile error,
// as with a plain function.
struct GlFunctions {
// decltype does not evaluate its operand, so naming the prototype here leaves no reference for the
// linker to resolve. The pasted name is scanned again for macros, so this must stay above the
// #define lines below: after them it would no longer name the prototype.
#define RB_GL_MEMBER(name) decltype(&::gl##name) name;
    // X(Clear) becomes decltype(&::glClear) Clear, a pointer to a function that takes a GLbitfield
    // and returns nothing. Handing another macro to the same list reaches the same names in the
    // same order.
    RB_GL_FUNCTIONS(RB_GL_MEMBER)
#undef RB_GL_MEMBER
};
/// Until the first call each entry fetches them all, then calls on.
extern GlFunctions functions;

}  // namespace engine::gl::detail

// A function needs both an entry in the list and a line here. With the entry alone, a call would
// still name the system's prototype and fail at link time; with the line alone, the table has no
// such member and the compile fails. The macros take no parameters, so the name without
// parentheses is the pointer itself.
#define glActiveTexture ::engine::gl::detail::functions.ActiveTexture
#define glAttachShader ::engine::gl::detail::functions.AttachShader
// Macros ignore namespaces and hold to the end of the including source. Another GL header that
// declares the same prototypes has to be included earlier, or its declarations would be rewritten
// into table accesses and not compile.
#define glBindBuffer ::engine::gl::detail::functions.BindBuffer
#define glBindBufferBase ::engine::gl::detail::functions.BindBufferBase
#define glBindFramebuffer ::engine::gl::detail::functions.BindFramebuffer
#define glBindRenderbuffer ::engine::gl::detail::functions.BindRenderbuffer
#define glBindTexture ::engine::gl::detail::functions.BindTexture
#define glBindVertexArray ::engine::gl::detail::functions.BindVertexArray
#define glBlendFunc ::engine::gl::detail::functions.BlendFunc
#define glBlendFuncSeparate ::engine::gl::detail::functions.BlendFuncSeparate
#define glBlitFramebuffer ::engine::gl::detail::functions.BlitFramebuffer
#define glBufferData ::engine::gl::detail::functions.BufferData
#define glBufferSubData ::engine::gl::detail::functions.BufferSubData
#define glCheckFramebufferStatus ::engine::gl::detail::functions.CheckFramebufferStatus
#define glClear ::engine::gl::detail::functions.Clear
#define glClearColor ::engine::gl::detail::functions.ClearColor
#define glCompileShader ::engine::gl::detail::functions.CompileShader
#define glCreateProgram ::engine::gl::detail::functions.CreateProgram
#define glCreateShader ::engine::gl::detail::functions.CreateShader
#define glCullFace ::engine::gl::detail::functions.CullFace
#define glDeleteBuffers ::engine::gl::detail::functions.DeleteBuffers
#define glDeleteFramebuffers ::engine::gl::detail::functions.DeleteFramebuffers
#define glDeleteProgram ::engine::gl::detail::functions.DeleteProgram
#define glDeleteRenderbuffers ::engine::gl::detail::functions.DeleteRenderbuffers
#define glDeleteShader ::engine::gl::detail::functions.DeleteShader
#define glDeleteTextures ::engine::gl::detail::functions.DeleteTextures
#define glDeleteVertexArrays ::engine::gl::detail::functions.DeleteVertexArrays
#define glDepthFunc ::engine::gl::detail::functions.DepthFunc
#define glDepthMask ::engine::gl::detail::functions.DepthMask
#define glDisable ::engine::gl::detail::functions.Disable
// Needs OpenGL 4.3 or GLES 3.1. The member exists whatever the context offers, so a caller has to
// check the version first.
#define glDispatchCompute ::engine::gl::detail::functions.DispatchCompute
#define glDrawArrays ::engine::gl::detail::functions.DrawArrays
// The last argument is a byte offset into the buffer bound to GL_DRAW_INDIRECT_BUFFER, cast to a
// pointer: 16 selects the second of tightly packed records.
#define glDrawArraysIndirect ::engine::gl::detail::functions.DrawArraysIndirect
#define glDrawArraysInstanced ::engine::gl::detail::functions.DrawArraysInstanced
#define glDrawElementsInstanced ::engine::gl::detail::functions.DrawElementsInstanced
#define glEnable ::engine::gl::detail::functions.Enable
#define glEnableVertexAttribArray ::engine::gl::detail::functions.EnableVertexAttribArray
#define glFinish ::engine::gl::detail::functions.Finish
#define glFramebufferRenderbuffer ::engine::gl::detail::functions.FramebufferRenderbuffer
#define glFramebufferTexture2D ::engine::gl::detail::functions.FramebufferTexture2D
#define glFrontFace ::engine::gl::detail::functions.FrontFace
#define glGenBuffers ::engine::gl::detail::functions.GenBuffers
#define glGenFramebuffers ::engine::gl::detail::functions.GenFramebuffers
#define glGenRenderbuffers ::engine::gl::detail::functions.GenRenderbuffers
#define glGenTextures ::engine::gl::detail::functions.GenTextures
#define glGenVertexArrays ::engine::gl::detail::functions.GenVertexArrays
// Reading an error flag also clears it, so a check speaks for one call only if no flag was set
// before that call.
#define glGetError ::engine::gl::detail::functions.GetError
#define glGetIntegerv ::engine::gl::detail::functions.GetIntegerv
// A program binary fits the driver that produced it. Another driver may refuse it in
// glProgramBinary, so a caller needs the shader source to fall back on.
#define glGetProgramBinary ::engine::gl::detail::functions.GetProgramBinary
#define glGetProgramInfoLog ::engine::gl::detail::functions.GetProgramInfoLog
#define glGetProgramResourceIndex ::engine::gl::detail::functions.GetProgramResourceIndex
#define glGetProgramResourceiv ::engine::gl::detail::functions.GetProgramResourceiv
#define glGetProgramiv ::engine::gl::detail::functions.GetProgramiv
#define glGetShaderInfoLog ::engine::gl::detail::functions.GetShaderInfoLog
#define glGetShaderiv ::engine::gl::detail::functions.GetShaderiv
#define glGetString ::engine::gl::detail::functions.GetString
#define glGetUniformLocation ::engine::gl::detail::functions.GetUniformLocation
#define glLinkProgram ::engine::gl::detail::functions.LinkProgram
// The returned pointer is valid until glUnmapBuffer and null on failure, so copy before unmapping.
#define glMapBufferRange ::engine::gl::detail::functions.MapBufferRange
// The bits name how the data is used after the barrier, not how the shader wrote it.
#define glMemoryBarrier ::engine::gl::detail::functions.MemoryBarrier
// These settings persist and affect later texture uploads or pixel reads: with the default
// alignment of 4, a row of 5 one-byte pixels takes 8 bytes.
#define glPixelStorei ::engine::gl::detail::functions.PixelStorei
#define glProgramBinary ::engine::gl::detail::functions.ProgramBinary
#define glProgramParameteri ::engine::gl::detail::functions.ProgramParameteri
#define glReadPixels ::engine::gl::detail::functions.ReadPixels
#define glRenderbufferStorage ::engine::gl::detail::functions.RenderbufferStorage
#define glShaderSource ::engine::gl::detail::functions.ShaderSource
#define glTexImage2D ::engine::gl::detail::functions.TexImage2D
#define glTexParameteri ::engine::gl::detail::functions.TexParameteri
// The glUniform calls write to the program in use, so glUseProgram comes first.
#define glUniform1f ::engine::gl::detail::functions.Uniform1f
#define glUniform1i ::engine::gl::detail::functions.Uniform1i
#define glUniform2f ::engine::gl::detail::functions.Uniform2f
#define glUniform2fv ::engine::gl::detail::functions.Uniform2fv
#define glUniform3fv ::engine::gl::detail::functions.Uniform3fv
#define glUniform4fv ::engine::gl::detail::functions.Uniform4fv
#define glUniformMatrix4fv ::engine::gl::detail::functions.UniformMatrix4fv
#define glUnmapBuffer ::engine::gl::detail::functions.UnmapBuffer
#define glUseProgram ::engine::gl::detail::functions.UseProgram
// The divisor is stored in the bound vertex array: 0 advances the attribute per vertex, 1 per
// instance.
#define glVertexAttribDivisor ::engine::gl::detail::functions.VertexAttribDivisor
// Captures the buffer bound to GL_ARRAY_BUFFER at the time of the call; binding another one later
// does not redirect the attribute.
#define glVertexAttribPointer ::engine::gl::detail::functions.VertexAttribPointer
#define glViewport ::engine::gl::detail::functions.Viewport
#endif
