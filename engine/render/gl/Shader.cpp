#include "engine/render/gl/Shader.h"

#include "engine/core/Log.h"

#include <epoxy/gl.h>

#include <string>

namespace engine::gl {
namespace {

GLuint CompileStage(const char* name, GLenum stage, const std::string& source) {
    GLuint s = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof(log), nullptr, log);
        RB_LOG_ERROR("render: shader {} ({}) does not compile: {}", name,
                     stage == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

std::string ShaderPreamble(bool gles) {
    if (gles)
        return "#version 300 es\nprecision highp float;\nprecision mediump sampler2D;\n";
    return "#version 330 core\n";
}

Shader::~Shader() {
    if (program_)
        glDeleteProgram(program_);
}

bool Shader::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                   bool gles) {
    const std::string pre = ShaderPreamble(gles);
    GLuint vs = CompileStage(name, GL_VERTEX_SHADER, pre + vertexSource);
    GLuint fs = CompileStage(name, GL_FRAGMENT_SHADER, pre + fragmentSource);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof(log), nullptr, log);
        RB_LOG_ERROR("render: shader {} does not link: {}", name, log);
        glDeleteProgram(p);
        return false;
    }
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
