# KESTRIX.COM inside DOSBox: the screen-dump helper SCRNDUMP.COM and one
# ctest test per tests/dosbox/test_*.py (label "dosbox"). A test reports
# "skipped" (exit code 77) when dosbox is not installed.
set(KESTRIX_SCRNDUMP ${CMAKE_BINARY_DIR}/SCRNDUMP.COM)
kestrix_asm_com(screendump SCRNDUMP ${CMAKE_SOURCE_DIR}/tools/screendump/screendump.S)

find_package(Python3 COMPONENTS Interpreter)
find_program(KESTRIX_DOSBOX dosbox)
if(NOT KESTRIX_DOSBOX)
  message(STATUS "dosbox not found: the DOSBox tests will report themselves skipped")
endif()

if(Python3_Interpreter_FOUND)
  # ctest does not build: the first dosbox test brings the programs up to date
# (KEYS.COM, the resident key stuffer, for the Ctrl-C keys).
  add_test(NAME dosbox_programs
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target kestrix_com screendump keys)
  set_tests_properties(dosbox_programs PROPERTIES FIXTURES_SETUP dosbox_programs
                       LABELS dosbox)

  file(GLOB KESTRIX_DOSBOX_TESTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/dosbox/test_*.py)
  foreach(script ${KESTRIX_DOSBOX_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME dosbox_${name} COMMAND Python3::Interpreter ${script})
    set_tests_properties(dosbox_${name} PROPERTIES
      LABELS dosbox
      ENVIRONMENT "KESTRIX_COM=${KESTRIX_COM};KESTRIX_SCRNDUMP=${KESTRIX_SCRNDUMP}"
      FIXTURES_REQUIRED dosbox_programs
      SKIP_RETURN_CODE 77
      TIMEOUT 900)
  endforeach()
else()
  message(WARNING "python3 not found: the DOSBox tests are not registered")
endif()
