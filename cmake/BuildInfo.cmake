# Writes the build's commit and date into OUT (a C++ source), touching the
# file only when they changed, so a build after a new commit recompiles one
# file and nothing else. Run at build time by the tallyvox_build_info target.
#   cmake -DSOURCE_DIR=... -DOUT=... -P BuildInfo.cmake
set(commit "")
set(date "")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=10 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" log -1 --format=%cs
                  OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# A packaged build states its own date (reproducible builds).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP date "%Y-%m-%d" UTC)
endif()
if(commit STREQUAL "")
  set(commit "unknown")
endif()
if(date STREQUAL "")
  set(date "unknown")
endif()
set(text "// Generated at build time; do not edit.\n#include \"core/util/BuildInfo.h\"\n\nnamespace tvx {\nconst char* buildCommit() { return \"${commit}\"; }\nconst char* buildDate() { return \"${date}\"; }\n} // namespace tvx\n")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUT}" "${text}")
