# libFuzzer targets, built with clang (the host build uses g++), each run for
# a bounded time as a test.
#   kestrix_add_fuzzer(NAME SOURCE SECONDS [SOURCES files...] [FLAGS flags...]
#                      [DEPENDS targets...] [ARGS libFuzzer options...])
# builds the core, SOURCE and the further SOURCES with the FLAGS.
find_program(KESTRIX_CLANGXX NAMES clang++ clang++-14)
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
  if(NOT KESTRIX_CLANGXX)
    message(WARNING "clang++ not found: fuzz target ${name} is not built")
    return()
  endif()
  set(out ${CMAKE_BINARY_DIR}/fuzz/${name})
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fuzz
    COMMAND ${KESTRIX_CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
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
