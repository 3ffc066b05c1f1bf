# The host side: the core and the simulated machine built for Linux,
# kestrix-sim, and the unit and end-to-end tests, plain and with the address
# and undefined-behaviour sanitizers.
set(KESTRIX_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer
                     -fno-sanitize-recover=undefined)

file(GLOB KESTRIX_SIM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/sim/*.cpp)
file(GLOB KESTRIX_E2E_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
file(GLOB KESTRIX_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
list(APPEND KESTRIX_TEST_SOURCES ${KESTRIX_E2E_SOURCES})
file(GLOB KESTRIX_SIMCOM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/simcom/*.cpp)

find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
# The CPU emulator that runs the real KESTRIX.COM on the simulated machine.
find_package(PkgConfig REQUIRED)
pkg_check_modules(UNICORN REQUIRED IMPORTED_TARGET unicorn>=2)
include(GoogleTest)

# One variant of core, simulated machine and tests per flavour: plain and
# with the address and undefined-behaviour sanitizers.
function(kestrix_host_variant suffix)
  set(extra ${ARGN})
  add_library(kestrix_core${suffix} STATIC ${KESTRIX_CORE_SOURCES})
  target_include_directories(kestrix_core${suffix} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(kestrix_core${suffix} PRIVATE ${KESTRIX_WARNINGS} ${extra})
  target_link_options(kestrix_core${suffix} PUBLIC ${extra})

  add_library(kestrix_simpc${suffix} STATIC ${KESTRIX_SIM_SOURCES})
  target_compile_options(kestrix_simpc${suffix} PRIVATE ${KESTRIX_WARNINGS} ${extra})
  target_compile_definitions(kestrix_simpc${suffix} PUBLIC
    KESTRIX_MACHINE_DIR="${CMAKE_SOURCE_DIR}/platform/sim/machines")
  target_link_libraries(kestrix_simpc${suffix} PUBLIC kestrix_core${suffix}
    nlohmann_json::nlohmann_json PkgConfig::UNICORN)

  add_executable(kestrix_tests${suffix} ${KESTRIX_TEST_SOURCES}
    ${CMAKE_SOURCE_DIR}/tools/m430to86.cpp)
  target_compile_options(kestrix_tests${suffix} PRIVATE ${KESTRIX_WARNINGS} ${extra})
  target_include_directories(kestrix_tests${suffix} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(kestrix_tests${suffix} PRIVATE
    KESTRIX_HELP_TEXT="${KESTRIX_HELP_TEXT}" KESTRIX_M430_NO_MAIN)
  target_link_libraries(kestrix_tests${suffix} PRIVATE kestrix_simpc${suffix}
    GTest::gtest GTest::gtest_main)
endfunction()

kestrix_host_variant("")
kestrix_host_variant("_asan" ${KESTRIX_SANITIZE})

gtest_discover_tests(kestrix_tests DISCOVERY_TIMEOUT 60)
add_test(NAME sanitizers COMMAND kestrix_tests_asan)
set_tests_properties(sanitizers PROPERTIES
  ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")

# The end-to-end tests once more, each run made by the real KESTRIX.COM on
# the simulated processor too and compared with the host build's.
add_executable(kestrix_simcom_tests ${KESTRIX_E2E_SOURCES} ${KESTRIX_SIMCOM_SOURCES})
add_dependencies(kestrix_simcom_tests kestrix_com)
target_compile_options(kestrix_simcom_tests PRIVATE ${KESTRIX_WARNINGS})
target_include_directories(kestrix_simcom_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(kestrix_simcom_tests PRIVATE KESTRIX_HELP_TEXT="${KESTRIX_HELP_TEXT}"
  KESTRIX_COM_FILE="${KESTRIX_COM}" KESTRIX_COM_MAP="${CMAKE_BINARY_DIR}/dos/KESTRIX.map")
target_link_libraries(kestrix_simcom_tests PRIVATE kestrix_simpc GTest::gtest GTest::gtest_main)
gtest_discover_tests(kestrix_simcom_tests TEST_PREFIX simcom_ DISCOVERY_TIMEOUT 60
                     PROPERTIES LABELS sim-com)
# kestrix-sim --com prints what kestrix-sim prints.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME simcom_kestrix_sim
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/simcom/test_kestrix_sim.py)
set_tests_properties(simcom_kestrix_sim PROPERTIES LABELS sim-com
  ENVIRONMENT "KESTRIX_SIM=$<TARGET_FILE:kestrix-sim>;KESTRIX_COM=${KESTRIX_COM}")

# The benchmark's models of the PC/XT wait (load time, the costs line's parser).
add_test(NAME bench_xt_wait
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/bench/xt_wait_test.py)
# doc/DEVELOP.md's Performance table against the figures the tests hold.
add_test(NAME figures_doc
         COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/bench/figures.py --check-doc)

add_executable(kestrix-sim ${CMAKE_SOURCE_DIR}/tools/kestrix_sim.cpp)
target_compile_options(kestrix-sim PRIVATE ${KESTRIX_WARNINGS})
target_link_libraries(kestrix-sim PRIVATE kestrix_simpc)

# The C++ as .clang-format has it, checked by the clang-format the style was
# written for.
find_program(KESTRIX_CLANG_FORMAT NAMES clang-format-14)
if(KESTRIX_CLANG_FORMAT)
  file(GLOB_RECURSE KESTRIX_FORMATTED CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/common/*.cpp ${CMAKE_SOURCE_DIR}/common/*.h
       ${CMAKE_SOURCE_DIR}/detect/*.cpp ${CMAKE_SOURCE_DIR}/detect/*.h
       ${CMAKE_SOURCE_DIR}/driver/*.cpp ${CMAKE_SOURCE_DIR}/driver/*.h
       ${CMAKE_SOURCE_DIR}/environment/*.cpp ${CMAKE_SOURCE_DIR}/environment/*.h
       ${CMAKE_SOURCE_DIR}/help/*.cpp ${CMAKE_SOURCE_DIR}/help/*.h
       ${CMAKE_SOURCE_DIR}/platform/*.cpp ${CMAKE_SOURCE_DIR}/platform/*.h
       ${CMAKE_SOURCE_DIR}/runtime/*.cpp ${CMAKE_SOURCE_DIR}/runtime/*.h
       ${CMAKE_SOURCE_DIR}/tests/*.cpp ${CMAKE_SOURCE_DIR}/tests/*.h
       ${CMAKE_SOURCE_DIR}/tools/*.cpp ${CMAKE_SOURCE_DIR}/tools/*.h)
  add_test(NAME format COMMAND ${KESTRIX_CLANG_FORMAT} --dry-run -Werror ${KESTRIX_FORMATTED})
else()
  message(WARNING "clang-format-14 not found: the format test is left out (scripts/setup.sh installs it)")
endif()
