#pragma once
// GlProgram: one linked GL shader program built from vertex and fragment source bodies
// (the version line is added here, so the same bodies can serve GL 3.3 and WebGL 2).
// Needs a current GL context; include <epoxy/gl.h> before using its handle.
#include <cstdint>
#include <string>

namespace render {

class ProgramBinaries;

// How a set of shader programs was made at a start (ProgramBinaries).
struct ProgramCounts {
    int reused = 0;    // handed back to the driver as the binaries kept at an earlier start
    int linked = 0;    // compiled and linked from their sources
    int rejected = 0;  // kept binaries the driver turned down (then linked)
};

class GlProgram {
  public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False, with the compiler's message in `error`, when a stage does not build. With
    // `binaries`, a program linked at an earlier start from the same sources is taken from
    // them, and what is linked here is added to them.
    bool Build(const std::string& name, const char* vertexBody, const char* fragmentBody,
               std::string* error, ProgramBinaries* binaries = nullptr);
    unsigned id() const { return id_; }
    int Uniform(const char* name) const;

  private:
    bool Reuse(ProgramBinaries& binaries, std::uint64_t source);
    unsigned id_ = 0;
};

}  // namespace render
