# The test programs that run KESTRIX.COM as their child (CRITERR.COM, the
# critical-error raiser; STANDIN.COM, the stand-in command interpreter;
# TIGHT.COM, which gives it a memory block of a given size), and
# KESTRIX.COM inside DOSBox-X: one ctest test per tests/dosbox_x/test_*.py
# (label "dosbox-x"). A test reports "skipped" (exit code 77) when Node or
# the npm package emulators (npm ci) is missing.
set(testprogs_include ${CMAKE_SOURCE_DIR}/tools/testprogs/child.inc
                     ${CMAKE_SOURCE_DIR}/tools/testprogs/hooked.inc
                     ${CMAKE_SOURCE_DIR}/tools/testprogs/report.inc)
kestrix_asm_com(criterr_com CRITERR ${CMAKE_SOURCE_DIR}/tools/testprogs/criterr.S
                ${testprogs_include})
kestrix_asm_com(standin_com STANDIN ${CMAKE_SOURCE_DIR}/tools/testprogs/standin.S
                ${testprogs_include})
kestrix_asm_com(tight_com TIGHT ${CMAKE_SOURCE_DIR}/tools/testprogs/tight.S
                ${testprogs_include})
add_custom_target(testprogs)
add_dependencies(testprogs criterr_com standin_com tight_com)
# The dosbox_programs fixture builds kestrix_com: the test programs come along.
add_dependencies(kestrix_com testprogs)

find_program(KESTRIX_NODE node)
if(NOT KESTRIX_NODE)
  message(STATUS "node not found: the DOSBox-X tests will report themselves skipped")
endif()

if(Python3_Interpreter_FOUND)
  add_test(NAME dosbox_x_programs
           COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR}
                   --target kestrix_com screendump testprogs)
  set_tests_properties(dosbox_x_programs PROPERTIES FIXTURES_SETUP dosbox_x_programs
                       LABELS dosbox-x)

  file(GLOB KESTRIX_DOSBOX_X_TESTS CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/tests/dosbox_x/test_*.py)
  foreach(script ${KESTRIX_DOSBOX_X_TESTS})
    get_filename_component(name ${script} NAME_WE)
    add_test(NAME dosbox_x_${name} COMMAND Python3::Interpreter ${script})
    set_tests_properties(dosbox_x_${name} PROPERTIES
      LABELS dosbox-x
      ENVIRONMENT "KESTRIX_COM=${KESTRIX_COM};KESTRIX_SCRNDUMP=${KESTRIX_SCRNDUMP}"
      FIXTURES_REQUIRED dosbox_x_programs
      SKIP_RETURN_CODE 77
      # Each file runs its sessions in a pool of four Node processes.
      PROCESSORS 4
      TIMEOUT 900)
  endforeach()
  # On an 8086 too: the pager with keys, the drives, the critical-error
  # raiser, the stand-in command interpreter and the small memory blocks.
  foreach(name test_screens test_drives test_testprogs test_memory)
    add_test(NAME dosbox_x_8086_${name}
             COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tests/dosbox_x/${name}.py)
    set_tests_properties(dosbox_x_8086_${name} PROPERTIES
      LABELS dosbox-x
      ENVIRONMENT "KESTRIX_COM=${KESTRIX_COM};KESTRIX_SCRNDUMP=${KESTRIX_SCRNDUMP};KESTRIX_CPUTYPE=8086"
      FIXTURES_REQUIRED dosbox_x_programs
      SKIP_RETURN_CODE 77
      PROCESSORS 4
      TIMEOUT 900)
  endforeach()
endif()

# The DOSBox tests that type keys into DOSBox windows on private X servers
# run one at a time: side by side, a window now and then never shows.
if(TEST dosbox_test_help AND TEST dosbox_test_screens AND TEST dosbox_test_foundation)
  set_tests_properties(dosbox_test_help dosbox_test_screens dosbox_test_foundation PROPERTIES
                       RESOURCE_LOCK dosbox_windows)
endif()
