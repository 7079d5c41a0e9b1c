# Emscripten's own GLFW 3 (-sUSE_GLFW=3), found by render/ as the host's would be. The
# `glfw` target is made by cmake/Web.cmake.
set(glfw3_FOUND TRUE)
