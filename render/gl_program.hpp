#pragma once
// GlProgram: one linked GL shader program built from vertex and fragment source bodies
// (the version line is added here, so the same bodies can serve GL 3.3 and WebGL 2).
// Needs a current GL context; include <epoxy/gl.h> before using its handle.
#include <string>

namespace render {

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False, with the compiler's message in `error`, when a stage does not build.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody,
               std::string* error);
    unsigned id() const { return id_; }
    int Uniform(const char* name) const;

  private:
    unsigned id_ = 0;
};

}  // namespace render
