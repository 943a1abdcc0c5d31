#pragma once
// GLSL programs written once for desktop GL 3.3 core and GLES 3.0: the sources hold no
// #version line; the preamble for the context is put in front.
#include <cstdint>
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
uint32_t BuildProgram(const std::string& name, const ShaderStage* stages, int count);

class Shader {
public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// Compiles and links; false with the compiler log in the engine log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource, bool gles);
    void Use() const;
    int Uniform(const char* name) const;
    uint32_t id() const { return program_; }

private:
    uint32_t program_ = 0;
};

}  // namespace engine::gl
