#include "render/gl_program.hpp"

#include <epoxy/gl.h>

namespace render {
namespace {

#ifdef __EMSCRIPTEN__
// WebGL2 is OpenGL ES 3.0: its shaders say so and give every float, int and sampler type a
// precision. The bodies are the same; GL_ES marks where they differ.
const char* kHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision mediump sampler2DArray;\n";
#else
const char* kHeader = "#version 330 core\n";
#endif

GLuint Compile(GLenum stage, const char* body, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* parts[] = {kHeader, body};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetShaderInfoLog(shader, sizeof(text), nullptr, text);
        *log = text;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const std::string& name, const char* vertexBody, const char* fragmentBody,
                      std::string* error) {
    std::string log;
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexBody, &log);
    if (!vs) {
        if (error) *error = name + " vertex shader: " + log;
        return false;
    }
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentBody, &log);
    if (!fs) {
        glDeleteShader(vs);
        if (error) *error = name + " fragment shader: " + log;
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program, sizeof(text), nullptr, text);
        if (error) *error = name + " program: " + text;
        glDeleteProgram(program);
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    return true;
}

int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace render
