#include "engine/render/gl/Shader.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <string>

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
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        RB_LOG_ERROR("render: shader {} ({}) does not compile: {}", name, StageName(stage), log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

int ContextVersion() {
    return epoxy_gl_version();
}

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
    GLuint compiled[4] = {};
    bool ok = count > 0 && count <= 4;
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
    glLinkProgram(p);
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
    return p;
}

bool Shader::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                   bool gles) {
    const std::string pre = ShaderPreamble(gles);
    const ShaderStage stages[] = {{GL_VERTEX_SHADER, pre + vertexSource},
                                  {GL_FRAGMENT_SHADER, pre + fragmentSource}};
    const GLuint p = BuildProgram(name, stages, 2);
    if (!p)
        return false;
    if (program_)
        glDeleteProgram(program_);
    program_ = p;
    return true;
}

void Shader::Use() const {
    glUseProgram(program_);
}

int Shader::Uniform(const char* name) const {
    return glGetUniformLocation(program_, name);
}

}  // namespace engine::gl
