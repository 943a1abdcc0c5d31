/*
 * Turns GLSL sources into linked programs and keeps the driver's binaries on disk to skip
 * compiling on later runs. Shader builds at once or holds its sources until first use; both ways
 * go through BuildProgram, which tries the cache file, then compiles, links and stores the result.
 * The cache folder and the counters are file-wide and unlocked. A cache problem falls back to
 * compiling, whereas a compile or link error is logged and gives program 0.
 */
#include "engine/render/gl/Shader.h"

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

#include "engine/render/gl/GlApi.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace engine::gl {
namespace {

const char* StageName(GLenum stage) {
    switch (stage) {
        case GL_VERTEX_SHADER:
            return "vertex";
        case GL_FRAGMENT_SHADER:
            return "fragment";
        case GL_COMPUTE_SHADER:
            return "compute";
        default:
            return "stage";
    }
}

GLuint CompileStage(const std::string& name, GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        // The log is cut to fit the buffer, terminator included. It must be read before the shader
        // is deleted.
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        RB_LOG_ERROR("render: shader {} ({}) does not compile: {}", name, StageName(stage), log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// ---- program cache -------------------------------------------------------------------------
// A file per program: magic, the key (a hash of the driver's vendor, renderer and version and
// of every stage's source), the driver's binary format, the length and a checksum of the
// binary, then the binary. Anything that does not match is compiled afresh and rewritten.

constexpr char kMagic[8] = {'R', 'B', 'P', 'R', 'O', 'G', '1', '\n'};
// 8 + 8 + 4 + 4 + 8 = 32 bytes: magic at 0, key at 8, format at 16, length at 20, checksum at 24,
// binary from 32. LoadCached and StoreCached use these offsets as plain numbers, so change them
// together.
constexpr size_t kHeader = sizeof(kMagic) + 8 + 4 + 4 + 8;
// 16 << 20 is 16777216 bytes, or 16 MiB.
constexpr size_t kMaxCacheFile = 16u << 20;

std::filesystem::path gCacheFolder;
ProgramCacheStats gStats;

uint64_t CacheKey(const ShaderStage* stages, int count) {
    // Read once, on the first call, so a context must be current by then. The newline after each
    // string keeps neighbours from running together, and a null string counts as "?".
    static const std::string driver = [] {
        std::string d;
        for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
            const auto* v = reinterpret_cast<const char*>(glGetString(e));
            d += v ? v : "?";
            d += '\n';
        }
        return d;
    }();
    uint64_t h = Fnv1a(driver.data(), driver.size());
    for (int i = 0; i < count; ++i) {
        // Each hash seeds the next, so the order of stages counts. Hashing the stage enum
        // separates equal text used for different stages, and the version line within the source
        // separates GLES from desktop.
        h = Fnv1a(&stages[i].stage, sizeof(stages[i].stage), h);
        h = Fnv1a(stages[i].source.data(), stages[i].source.size(), h);
    }
    return h;
}

// Program names are ours, but keep the file name to plain characters all the same.
std::filesystem::path CacheFile(const std::string& name) {
    // "fx/glow 2" becomes program-fx_glow_2.bin. Names that differ just in replaced characters
    // share a file; the key check then keeps one from loading the other's program. The cast is
    // needed because isalnum is undefined for negative char values.
    std::string safe;
    for (char c : name)
        safe += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return gCacheFolder / ("program-" + safe + ".bin");
}

template <class T>
T ReadAt(const std::string& bytes, size_t at) {
    // memcpy because the offset may not be aligned for T. There is no bounds check: the caller
    // must have made sure that at + sizeof(T) bytes exist.
    T v;
    std::memcpy(&v, bytes.data() + at, sizeof(T));
    return v;
}

GLuint LoadCached(const std::string& name, uint64_t key) {
    const std::filesystem::path file = CacheFile(name);
    std::error_code ec;
    // A missing file is the normal first run, so it is not counted as rejected.
    if (!std::filesystem::exists(file, ec))
        return 0;
    std::string bytes, error;
    const auto reject = [&](const char* why) {
        ++gStats.rejected;
        RB_LOG_INFO("render: cached program {} {}; compiling it", name, why);
        return 0u;
    };
    if (!ReadFileCapped(file, kMaxCacheFile, false, bytes, error))
        return reject("cannot be read");
    // This size check comes first because the fixed-offset reads below need a whole header.
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0)
        return reject("is damaged");
    if (ReadAt<uint64_t>(bytes, 8) != key)
        return reject("is for another driver or other sources");
    const auto format = ReadAt<uint32_t>(bytes, 16);
    const auto length = ReadAt<uint32_t>(bytes, 20);
    // The size is compared before the checksum so that the hash stays inside bytes: a length of
    // 1000 needs a file of exactly 1032.
    if (bytes.size() != kHeader + length ||
        ReadAt<uint64_t>(bytes, 24) != Fnv1a(bytes.data() + kHeader, length))
        return reject("is damaged");
    GLuint p = glCreateProgram();
    glProgramBinary(p, format, bytes.data() + kHeader, static_cast<GLsizei>(length));
    GLint linked = 0;
    // A driver may refuse a binary even when the key matches, and the link status is where that
    // shows.
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(p);
        return reject("is refused by the driver");
    }
    ++gStats.loaded;
    return p;
}

void StoreCached(const std::string& name, uint64_t key, GLuint p) {
    GLint length = 0;
    glGetProgramiv(p, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0)
        return;  // this driver keeps no binaries
    std::string bytes(kHeader + static_cast<size_t>(length), '\0');
    GLenum format = 0;
    GLsizei got = 0;
    glGetProgramBinary(p, length, &got, &format, bytes.data() + kHeader);
    if (got != length)
        return;
    // Fixed 32-bit copies, so the sizes written match what LoadCached reads back.
    const uint32_t f = format, n = static_cast<uint32_t>(length);
    const uint64_t sum = Fnv1a(bytes.data() + kHeader, n);
    std::memcpy(bytes.data(), kMagic, sizeof(kMagic));
    std::memcpy(bytes.data() + 8, &key, 8);
    std::memcpy(bytes.data() + 16, &f, 4);
    std::memcpy(bytes.data() + 20, &n, 4);
    std::memcpy(bytes.data() + 24, &sum, 8);
    std::error_code ec;
    // The error code is not examined: if the folder is missing, ReplaceFile fails and the warning
    // below covers it. The program stays usable either way and is compiled again next time.
    std::filesystem::create_directories(gCacheFolder, ec);
    std::string error;
    if (!ReplaceFile(CacheFile(name), bytes, &error)) {
        RB_LOG_WARN("render: cannot keep program {}: {}", name, error);
        return;
    }
    ++gStats.written;
}

}  // namespace

void SetProgramCacheFolder(const std::filesystem::path& folder) {
    // Affects programs built from now on, so set it before the first build for that program to be
    // cached.
    gCacheFolder = folder;
}

ProgramCacheStats programCacheStats() {
    return gStats;
}

// GLSL wants #version ahead of any other code, so this text must come first in the source. GLES
// fragment shaders have no default float precision and would not compile without the second line.
std::string ShaderPreamble(bool gles) {
    if (gles)
        return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
    return "#version 330 core\n";
}

Shader::~Shader() {
    if (program_)
        glDeleteProgram(program_);
}

uint32_t BuildProgram(const std::string& name, const ShaderStage* stages, int count) {
    // Four stages is the limit of the compiled array below; a count outside 1 to 4 skips the cache
    // and ends in 0.
    const bool cached = !gCacheFolder.empty() && count > 0 && count <= 4;
    const uint64_t key = cached ? CacheKey(stages, count) : 0;
    if (cached)
        if (const GLuint p = LoadCached(name, key))
            return p;
    GLuint compiled[4] = {};
    bool ok = count > 0 && count <= 4;
    // Stops at the first failure. If the second of three stages fails, compiled holds one name and
    // three zeros, and the cleanup deletes that one.
    for (int i = 0; ok && i < count; ++i) {
        compiled[i] = CompileStage(name, stages[i].stage, stages[i].source);
        ok = compiled[i] != 0;
    }
    if (!ok) {
        for (GLuint s : compiled)
            if (s)
                glDeleteShader(s);
        return 0;
    }
    GLuint p = glCreateProgram();
    for (int i = 0; i < count; ++i)
        glAttachShader(p, compiled[i]);
    // The hint has to be set before linking to have an effect on the binary.
    if (cached)
        glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glLinkProgram(p);
    // An attached shader is just marked for deletion here and goes away with the program.
    for (int i = 0; i < count; ++i)
        glDeleteShader(compiled[i]);
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        RB_LOG_ERROR("render: shader {} does not link: {}", name, log);
        glDeleteProgram(p);
        return 0;
    }
    if (cached)
        StoreCached(name, key, p);
    return p;
}

namespace {

GLuint LinkVertexFragment(const char* name, const char* vertexSource, const char* fragmentSource,
                          bool gles) {
    const std::string pre = ShaderPreamble(gles);
    const ShaderStage stages[] = {{GL_VERTEX_SHADER, pre + vertexSource},
                                  {GL_FRAGMENT_SHADER, pre + fragmentSource}};
    return BuildProgram(name, stages, 2);
}

}  // namespace

bool Shader::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                   bool gles) {
    // Drops sources still waiting from Defer, even if this build fails; otherwise the next use
    // would build them over this program.
    deferred_ = {};
    const GLuint p = LinkVertexFragment(name, vertexSource, fragmentSource, gles);
    if (!p)
        return false;
    // The old program is deleted once the new one has linked, so a failed rebuild leaves the old
    // one in place.
    if (program_)
        glDeleteProgram(program_);
    program_ = p;
    return true;
}

void Shader::Defer(const char* name, const char* vertexSource, const char* fragmentSource,
                   bool gles) {
    deferred_ = {name, vertexSource, fragmentSource, gles};
}

bool Shader::BuildDeferred() const {
    if (!deferred_.name)
        return false;
    // Copied and cleared before building, so a program that fails is not compiled again at each
    // draw.
    const Sources s = deferred_;
    deferred_ = {};
    // A program that does not build stays 0 (logged once): its draws then draw nothing.
    program_ = LinkVertexFragment(s.name, s.vertex, s.fragment, s.gles);
    return true;
}

void Shader::Use() const {
    BuildDeferred();
    glUseProgram(program_);
}

int Shader::Uniform(const char* name) const {
    // Gives -1 for a name the linked program does not use, and glUniform calls ignore -1. Those
    // calls act on the program in use, so call Use before setting values.
    BuildDeferred();
    return glGetUniformLocation(program_, name);
}

}  // namespace engine::gl
