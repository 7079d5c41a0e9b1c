# The web build (the `web` preset, Emscripten's toolchain): the same targets as the native
# build, from Debian's headers and sources instead of its host libraries.
#   - nlohmann-json, glm, CLI11, fmt (header-only) and stb: Debian's headers, seen through
#     a folder of links in the build tree, so that no other host header is on the path;
#   - SQLite: the amalgamation of Debian's source package (scripts/web fetches it);
#   - GoogleTest: Debian's sources under /usr/src/googletest;
#   - navigation: the web backend of engine/nav (see engine/nav/web/).
set(CAFE_WEB_FLAGS -sUSE_GLFW=3 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# libc++ 13 has coroutines only as <experimental/coroutine> (engine/core/coro.hpp), which
# clang calls deprecated.
add_compile_options(-Wno-unknown-warning-option -Wno-deprecated-experimental-coroutine)
# Emscripten leaves exceptions out by default; content errors are reported through them.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

set(CAFE_WEB_INCLUDE ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${CAFE_WEB_INCLUDE})
foreach(dir nlohmann glm CLI fmt stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web: /usr/include/${dir} is missing; run scripts/web to install it")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${CAFE_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

function(cafe_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${CAFE_WEB_INCLUDE}
                                           INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${CAFE_WEB_INCLUDE})
endfunction()
cafe_web_headers(nlohmann_json::nlohmann_json)
cafe_web_headers(glm::glm)
cafe_web_headers(CLI11::CLI11)
cafe_web_headers(fmt::fmt)
set_property(TARGET fmt::fmt APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

# SQLite: one file of C, no threads (the page has one), no extensions to load.
enable_language(C)
set(CAFE_SQLITE_DIR "${CMAKE_SOURCE_DIR}/build/deps/sqlite3" CACHE PATH
    "folder holding sqlite3.c and sqlite3.h of Debian's source package")
if(NOT EXISTS ${CAFE_SQLITE_DIR}/sqlite3.c)
  message(FATAL_ERROR "web: no sqlite3.c in ${CAFE_SQLITE_DIR}; `scripts/web --build` fetches "
                      "Debian's sqlite3 source package there")
endif()
add_library(cafe_sqlite3 STATIC ${CAFE_SQLITE_DIR}/sqlite3.c)
target_include_directories(cafe_sqlite3 SYSTEM PUBLIC ${CAFE_SQLITE_DIR})
target_compile_definitions(cafe_sqlite3 PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                                                SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
# Third-party code: its own warnings are not ours to fix.
target_compile_options(cafe_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS cafe_sqlite3)

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(t gtest gtest_main gmock gmock_main)
  target_compile_options(${t} PRIVATE -w)
  if(NOT TARGET GTest::${t})
    add_library(GTest::${t} ALIAS ${t})
  endif()
endforeach()

# The window: Emscripten's GLFW and WebGL2, found by render/ through web/cmake; web/gl/ stands
# in for the epoxy loader (WebGL2 needs none).
add_library(glfw INTERFACE IMPORTED GLOBAL)
set_target_properties(glfw PROPERTIES INTERFACE_LINK_OPTIONS "${CAFE_WEB_FLAGS}")
set(glfw3_DIR ${CMAKE_SOURCE_DIR}/web/cmake CACHE PATH "Emscripten's GLFW" FORCE)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                  ${CMAKE_SOURCE_DIR}/web/gl)
set(EPOXY_FOUND TRUE)
set(STB_INCLUDE_DIR ${CAFE_WEB_INCLUDE}/stb CACHE PATH "Debian's stb headers" FORCE)
set(CAFE_FONT_FILE /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "packed with the page at the same path" FORCE)

# Emscripten's optimiser runs under node and needs Debian's acorn from /usr/share/nodejs.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
