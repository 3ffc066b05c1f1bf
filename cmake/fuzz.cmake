# libFuzzer targets, built with clang 14 (KESTRIX_CLANG, cmake/clang.cmake;
# the host build uses g++), each run for a bounded time as a test.
#   kestrix_add_fuzzer(NAME SOURCE SECONDS [SOURCES files...] [FLAGS flags...]
#                      [DEPENDS targets...] [ARGS libFuzzer options...])
# builds the core, SOURCE and the further SOURCES with the FLAGS.
#
# The fuzzers link clang's runtime (libclang-rt-14-dev): a trivial fuzzer is
# linked first, and without it the targets are left unbuilt, with a warning.
set(kestrix_fuzz_check ${CMAKE_BINARY_DIR}/CMakeFiles/kestrix_fuzz_check)
file(WRITE ${kestrix_fuzz_check}/check.cpp
     "#include <cstddef>\n#include <cstdint>\n"
     "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
execute_process(
  COMMAND ${KESTRIX_CLANG} -fsanitize=fuzzer,address,undefined ${kestrix_fuzz_check}/check.cpp
          -o ${kestrix_fuzz_check}/check
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
set(KESTRIX_FUZZ_RUNTIME ON)
if(NOT rc EQUAL 0)
  set(KESTRIX_FUZZ_RUNTIME OFF)
  set(kestrix_fuzz_error "${out}")
endif()
set(KESTRIX_FUZZ_UNBUILT)
# The headers a target may include: one command compiles it whole, so it is
# built again when any of them changes.
file(GLOB_RECURSE KESTRIX_FUZZ_HEADERS CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/common/*.h ${CMAKE_SOURCE_DIR}/help/*.h
     ${CMAKE_SOURCE_DIR}/detect/*.h ${CMAKE_SOURCE_DIR}/driver/*.h
     ${CMAKE_SOURCE_DIR}/environment/*.h ${CMAKE_SOURCE_DIR}/platform/*.h
     ${CMAKE_SOURCE_DIR}/runtime/*.h
     ${CMAKE_SOURCE_DIR}/tests/*.h)

function(kestrix_add_fuzzer name source seconds)
  cmake_parse_arguments(arg "" "" "SOURCES;FLAGS;DEPENDS;ARGS" ${ARGN})
  if(NOT KESTRIX_FUZZ_RUNTIME)
    set(KESTRIX_FUZZ_UNBUILT ${KESTRIX_FUZZ_UNBUILT} ${name} PARENT_SCOPE)
    return()
  endif()
  set(out ${CMAKE_BINARY_DIR}/fuzz/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${KESTRIX_CLANG} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
            -I${CMAKE_SOURCE_DIR} ${KESTRIX_CORE_SOURCES} ${arg_SOURCES}
            ${CMAKE_SOURCE_DIR}/${source} ${arg_FLAGS} -o ${out}
    DEPENDS ${KESTRIX_CORE_SOURCES} ${arg_SOURCES} ${CMAKE_SOURCE_DIR}/${source} ${arg_DEPENDS}
            ${KESTRIX_FUZZ_HEADERS}
    COMMENT "Building fuzz target ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${out})
  add_test(NAME ${name}
           COMMAND ${out} -max_total_time=${seconds} -print_final_stats=1 ${arg_ARGS}
                   ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz/${name}_corpus)
endfunction()

file(GLOB KESTRIX_FUZZ_LISTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cmake)
foreach(f ${KESTRIX_FUZZ_LISTS})
  include(${f})
endforeach()
if(KESTRIX_FUZZ_UNBUILT)
  list(JOIN KESTRIX_FUZZ_UNBUILT ", " names)
  message(WARNING "fuzz targets not built: ${names}: clang ${KESTRIX_CLANG_VERSION} at "
          "${KESTRIX_CLANG} links no fuzzer (libclang-rt-14-dev missing? scripts/setup.sh "
          "installs it):\n${kestrix_fuzz_error}")
endif()
