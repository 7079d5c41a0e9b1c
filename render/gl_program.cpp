/*
 * Turns a pair of shader bodies into a linked program, either by handing the driver a binary kept
 * under a hash of the sources or by compiling and linking them. Build tries Reuse first and goes
 * on to the sources when no binary is found or the driver refuses it. Both ways end by passing the
 * result to Keep. The held id is replaced only once a new program has linked, so a failed Build
 * leaves the earlier program in place.
 */
#include "render/gl_program.hpp"

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "render/program_binaries.hpp"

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

// Returns 0 on failure, with the shader object already deleted. `log` is written without a null
// check, so callers must pass a string.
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

// The header is hashed along with the bodies, so a changed version or precision line gives a new
// key and older binaries no longer match.
std::uint64_t SourceHash(const char* vertexBody, const char* fragmentBody) {
    return BakeKey()
        .Add(std::string(kHeader))
        .Add(std::string(vertexBody))
        .Add(std::string(fragmentBody))
        .value();
}

#ifndef __EMSCRIPTEN__
// Each glGetError call clears one flag and several may be set, hence the loop. A flag left by
// earlier GL calls would otherwise make Reuse reject a good binary.
void DropErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}
#endif

// The driver's binary of a linked program; empty when it gives none.
void Retrieve(GLuint program, std::uint32_t& format, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
#ifndef __EMSCRIPTEN__
    GLint size = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &size);
    // A driver that offers no binary formats may report a length of 0; `bytes` then stays empty.
    if (size <= 0) return;
    bytes.resize(std::size_t(size));
    GLsizei written = 0;
    GLenum binaryFormat = 0;
    glGetProgramBinary(program, size, &written, &binaryFormat, bytes.data());
    if (glGetError() != GL_NO_ERROR || written <= 0) {
        bytes.clear();
        return;
    }
    // The driver may write less than the length it announced; the buffer is cut to what was
    // written, because Reuse passes its size on as the binary's length.
    bytes.resize(std::size_t(written));
    format = binaryFormat;
#else
    (void)program;
    (void)format;
#endif
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::Reuse(ProgramBinaries& binaries, std::uint64_t source) {
#ifndef __EMSCRIPTEN__
    std::uint32_t format = 0;
    std::vector<std::uint8_t> bytes;
    if (!binaries.Find(source, format, bytes)) return false;
    DropErrors();
    GLuint program = glCreateProgram();
    glProgramBinary(program, format, bytes.data(), GLsizei(bytes.size()));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // An unknown format raises a GL error, while a binary that no longer fits shows up as a failed
    // link status, so both are checked.
    if (glGetError() != GL_NO_ERROR || !ok) {
        // Another driver's, or damaged: linked from source instead.
        DropErrors();
        glDeleteProgram(program);
        binaries.CountRejected();
        return false;
    }
    if (id_) glDeleteProgram(id_);
    id_ = program;
    binaries.CountReused();
    binaries.Keep(source, format, std::move(bytes));
    return true;
#else
    (void)binaries;
    (void)source;
    return false;
#endif
}

bool GlProgram::Build(const std::string& name, const char* vertexBody, const char* fragmentBody,
                      std::string* error, ProgramBinaries* binaries) {
    // The hash is needed only as the key into `binaries`; without them the 0 is never used.
    const std::uint64_t source = binaries ? SourceHash(vertexBody, fragmentBody) : 0;
    if (binaries && Reuse(*binaries, source)) return true;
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
#ifndef __EMSCRIPTEN__
    // The hint affects only links made after it is set, so it has to precede glLinkProgram.
    if (binaries && binaries->active())
        glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program it is attached to is
    // gone.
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
    if (binaries) {
        binaries->CountLinked();
        std::uint32_t format = 0;
        std::vector<std::uint8_t> bytes;
        if (binaries->active()) Retrieve(program, format, bytes);
        // `bytes` is empty here when the store is inactive or the driver gave no binary, so Keep
        // has to cope with that.
        binaries->Keep(source, format, std::move(bytes));
    }
    return true;
}

// Gives -1 for a name that is not an active uniform, including one the linker removed as unused;
// glUniform calls ignore that location.
int GlProgram::Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

}  // namespace render
