#pragma once
// GLSL programs written once for desktop GL 3.3 core and GLES 3.0: the sources hold no
// #version line; the preamble for the context is put in front.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine::gl {

/// The current context's version as major * 10 + minor (33, 45; 30 for GLES 3.0).
int ContextVersion();

/// "#version 330 core" for desktop, "#version 300 es" plus default precisions for GLES.
std::string ShaderPreamble(bool gles);

/// One stage of a program: its GL stage enum and its full source (version line included).
struct ShaderStage {
    uint32_t stage;
    std::string source;
};
/// Compiles the stages and links them; 0 with the compiler or linker log in the engine log.
/// With a program cache folder set, a program linked before by the same driver from the
/// same sources is loaded from there instead.
uint32_t BuildProgram(const std::string& name, const ShaderStage* stages, int count);

/// Where linked programs are kept between runs (one file per program, validated by the
/// driver's name and version and by the sources; a damaged or stale file just recompiles).
/// Empty: no cache.
void SetProgramCacheFolder(const std::filesystem::path& folder);

/// What the program cache did since start (for tests and the start-up log).
struct ProgramCacheStats {
    int loaded = 0;    // programs read from the cache
    int written = 0;   // programs compiled and stored
    int rejected = 0;  // files found damaged, stale or refused by the driver
};
ProgramCacheStats programCacheStats();

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// Compiles and links; false with the compiler log in the engine log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, bool gles);
    /// Keeps the sources (which must outlive the shader) and builds on first use, or on
    /// BuildDeferred: a start compiles only what its first frame draws.
    void Defer(const char* name, const char* vertexSource, const char* fragmentSource, bool gles);
    /// Builds a deferred program now. True when it was waiting (built or failed, logged).
    bool BuildDeferred() const;
    bool deferred() const { return deferred_.name != nullptr; }
    void Use() const;
    int Uniform(const char* name) const;
    uint32_t id() const { return program_; }

private:
    struct Sources {
        const char* name = nullptr;
        const char* vertex = nullptr;
        const char* fragment = nullptr;
        bool gles = false;
    };
    // A deferred build happens inside the first const use: the program is a cache of the sources.
    mutable uint32_t program_ = 0;
    mutable Sources deferred_;
};

}  // namespace engine::gl
