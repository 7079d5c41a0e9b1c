# One static library per folder of sources, so that each piece builds and tests on its own.
#   cafe_module(NAME cafe_engine_core DIR engine/core DEPS ... [EXCLUDE regex...])
# EXCLUDE leaves out the sources whose path matches (a backend another build uses).
function(cafe_module)
  cmake_parse_arguments(M "" "NAME;DIR" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${M_DIR}/*.cpp)
  foreach(pattern ${M_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${pattern}")
  endforeach()
  if(srcs)
    add_library(${M_NAME} STATIC ${srcs})
    target_include_directories(${M_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS})
  else()
    add_library(${M_NAME} INTERFACE)
    target_include_directories(${M_NAME} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()

# One GoogleTest executable per folder of tests, registered with CTest.
#   cafe_tests(NAME test_engine_core DIR tests/engine/core DEPS ...)
include(GoogleTest)
function(cafe_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${T_NAME} ${srcs})
  cafe_link_whole(${T_NAME} ${T_DEPS})
  # cafe_test_main (tests/CMakeLists.txt): a routine ending with an error fails the test.
  target_link_libraries(${T_NAME} PRIVATE cafe_test_main GTest::gtest GTest::gmock)
  target_compile_definitions(${T_NAME} PRIVATE CAFE_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${T_NAME} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60)
endfunction()

# Links static libraries whole, so that the type registrations in them are kept. The
# libraries are also linked the usual way, for their own dependencies.
function(cafe_link_whole target)
  foreach(lib ${ARGN})
    if(TARGET ${lib})
      get_target_property(kind ${lib} TYPE)
      if(kind STREQUAL "STATIC_LIBRARY")
        # One SHELL: group per library: CMake drops repeated plain options, which would leave
        # every library after the first outside --whole-archive.
        target_link_options(${target} PRIVATE
                            "SHELL:LINKER:--whole-archive $<TARGET_FILE:${lib}> LINKER:--no-whole-archive")
      endif()
      target_link_libraries(${target} PRIVATE ${lib})
    endif()
  endforeach()
endfunction()
