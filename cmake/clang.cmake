# The clang that compiles KESTRIX.COM for its msp430 target and builds the
# fuzz targets: clang 14. The translator (tools/m430to86.cpp) reads clang
# 14's MSP430 output, and the fuzzers link libclang-rt-14-dev's runtime, so
# any other version stops configure here rather than failing later in the
# translator or a size check. KESTRIX_CLANG names another clang++ 14.
find_program(KESTRIX_CLANG NAMES clang++-14 clang++ PATHS /usr/lib/llvm-14/bin
             DOC "clang++ 14, for KESTRIX.COM and the fuzz targets")

set(kestrix_clang_users "KESTRIX.COM")
if(KESTRIX_HOST)
  set(kestrix_clang_users "KESTRIX.COM and the fuzz targets")
endif()
set(kestrix_clang_found "none")
set(KESTRIX_CLANG_VERSION "")
if(KESTRIX_CLANG)
  execute_process(COMMAND ${KESTRIX_CLANG} --version RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE out)
  string(REGEX MATCH "[^\n]+" first_line "${out}")
  if(first_line STREQUAL "")
    set(first_line "no version (${rc})")
  endif()
  set(kestrix_clang_found "${first_line} at ${KESTRIX_CLANG}")
  if(rc EQUAL 0 AND out MATCHES "clang version ((14)\\.[0-9.]+)")
    set(KESTRIX_CLANG_VERSION ${CMAKE_MATCH_1})
  endif()
endif()
if(NOT KESTRIX_CLANG_VERSION)
  message(FATAL_ERROR "clang 14 needed for ${kestrix_clang_users}: found ${kestrix_clang_found}; "
          "install clang-14 (scripts/setup.sh) or set KESTRIX_CLANG=/path/to/clang++-14")
endif()
message(STATUS "${kestrix_clang_users}: clang ${KESTRIX_CLANG_VERSION} at ${KESTRIX_CLANG}")
