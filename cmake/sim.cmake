# The simulated machine: the built-in default machine compiled from
# default.json, and a check that kestrix-sim refuses a bad machine file.
#
# Run as a script (cmake -DSIM=... -DWORK=... -P sim.cmake) it is that check.
if(CMAKE_SCRIPT_MODE_FILE)
  set(bad ${WORK}/bad_machine.json)
  file(WRITE ${bad} "{\n  \"comment\": \"a processor that does not exist\",\n  \"system\": {\"cpu\": 7}\n}\n")
  execute_process(COMMAND ${SIM} --machine ${bad} VIDEO
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "kestrix-sim on a bad machine file: exit ${rc}, expected 2\n${err}")
  endif()
  string(FIND "${err}" "bad_machine.json: system.cpu" at)
  if(at EQUAL -1 OR NOT out STREQUAL "")
    message(FATAL_ERROR "kestrix-sim on a bad machine file: unclear message:\n${err}")
  endif()
  return()
endif()

set(KESTRIX_DEFAULT_JSON ${CMAKE_SOURCE_DIR}/platform/sim/machines/default.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KESTRIX_DEFAULT_JSON})
file(READ ${KESTRIX_DEFAULT_JSON} KESTRIX_DEFAULT_TEXT)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/default_machine.inc
     CONTENT "R\"KESTRIXJSON(@KESTRIX_DEFAULT_TEXT@)KESTRIXJSON\"\n" @ONLY)
foreach(t kestrix_simpc kestrix_simpc_asan)
  target_include_directories(${t} PRIVATE ${CMAKE_BINARY_DIR}/generated)
endforeach()

add_test(NAME sim_bad_machine
         COMMAND ${CMAKE_COMMAND} -DSIM=$<TARGET_FILE:kestrix-sim>
                 -DWORK=${CMAKE_BINARY_DIR} -P ${CMAKE_CURRENT_LIST_FILE})
