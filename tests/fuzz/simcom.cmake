# The host build and the real KESTRIX.COM on random machines, command tails,
# keys and environment blocks.
kestrix_add_fuzzer(simcom_fuzz tests/fuzz/simcom_fuzz.cpp 60
  SOURCES ${KESTRIX_SIM_SOURCES} ${CMAKE_SOURCE_DIR}/tests/simcom/differences.cpp
  FLAGS -I${CMAKE_SOURCE_DIR}/tests -I${CMAKE_BINARY_DIR}/generated
        -DKESTRIX_MACHINE_DIR="${CMAKE_SOURCE_DIR}/platform/sim/machines"
        -DKESTRIX_COM_FILE="${KESTRIX_COM}"
        ${UNICORN_LDFLAGS}
  DEPENDS kestrix_com
  # Whole cases from the start: a machine, a block, keys and a tail take
  # some hundred bytes.
  ARGS -len_control=0 -max_len=400)
if(TEST simcom_fuzz)
  set_tests_properties(simcom_fuzz PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endif()
