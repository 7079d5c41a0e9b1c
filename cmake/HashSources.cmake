# Writes OUT, a header naming the SHA-256 of the files in SOURCES (a list separated by commas):
# what a bake made from those sources is keyed by. Run by a custom command whenever one of
# them changes; the header is rewritten only when the hash differs.
string(REPLACE "," ";" files "${SOURCES}")
set(all "")
foreach(file ${files})
  file(SHA256 ${file} one)
  string(APPEND all "${one}")
endforeach()
string(SHA256 hash "${all}")
set(text "// Made by cmake/HashSources.cmake: the hash of the sources the sprite pictures are\n// painted by.\n#pragma once\n#define ${NAME} \"${hash}\"\n")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE ${OUT} "${text}")
