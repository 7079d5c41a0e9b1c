#pragma once
// The web build's stand-in for epoxy: WebGL2 is OpenGL ES 3.0, whose functions Emscripten
// links directly, so no loader is needed. render/ includes <epoxy/gl.h> as on the desktop.
#include <GLES3/gl3.h>
