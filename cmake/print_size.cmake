# Prints the size of FILE; with LIMIT, fails when the file is larger.
file(SIZE "${FILE}" size)
message(STATUS "KESTRIX.COM: ${size} bytes")
if(DEFINED LIMIT AND size GREATER LIMIT)
  message(FATAL_ERROR "KESTRIX.COM is ${size} bytes, more than ${LIMIT}")
endif()
