# The DOS package: `cmake --build build --target package` writes
# build/KESTRIX.ZIP and build/KESTRIX-<version>.ZIP (scripts/package.py), and
# the ctest test "package" checks what it writes.
file(READ ${CMAKE_SOURCE_DIR}/VERSION KESTRIX_VERSION)
string(STRIP "${KESTRIX_VERSION}" KESTRIX_VERSION)
find_package(Python3 COMPONENTS Interpreter)

if(Python3_Interpreter_FOUND)
  add_custom_target(package
    COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/scripts/package.py
            --com ${KESTRIX_COM}
            --out ${CMAKE_BINARY_DIR}/KESTRIX.ZIP
            --out ${CMAKE_BINARY_DIR}/KESTRIX-${KESTRIX_VERSION}.ZIP
    DEPENDS kestrix_com
    COMMENT "Writing the DOS package"
    VERBATIM)

  add_test(NAME package COMMAND Python3::Interpreter
           ${CMAKE_SOURCE_DIR}/tests/package/test_package.py)
  set_tests_properties(package PROPERTIES
    LABELS package
    ENVIRONMENT "KESTRIX_COM=${KESTRIX_COM}"
    FIXTURES_REQUIRED dosbox_programs
    SKIP_RETURN_CODE 77)
else()
  message(WARNING "python3 not found: no package target and no package test")
endif()
