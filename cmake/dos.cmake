# KESTRIX.COM: the core and platform/dos compiled freestanding for 16-bit
# real mode and linked into a flat binary loaded at 0100h.
file(GLOB KESTRIX_DOS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/*.S)

set(KESTRIX_DOS_FLAGS -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
    -nostdlib -Os -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit
    -ffunction-sections -fdata-sections)

add_executable(kestrix_com ${KESTRIX_CORE_SOURCES} ${KESTRIX_DOS_SOURCES})
target_include_directories(kestrix_com PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kestrix_com PRIVATE ${KESTRIX_WARNINGS}
  $<$<COMPILE_LANGUAGE:CXX>:${KESTRIX_DOS_FLAGS}> $<$<COMPILE_LANGUAGE:ASM>:-m16>)
target_link_options(kestrix_com PRIVATE -m16 -nostdlib -static -no-pie
  -Wl,-T,${CMAKE_SOURCE_DIR}/platform/dos/kestrix.ld -Wl,--gc-sections -Wl,--build-id=none)
set_target_properties(kestrix_com PROPERTIES OUTPUT_NAME KESTRIX.COM SUFFIX ""
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/platform/dos/kestrix.ld)
add_custom_command(TARGET kestrix_com POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:kestrix_com>
          -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake)

# A .COM file must leave room for its stack within 64 KiB.
add_test(NAME com_size COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:kestrix_com>
         -DLIMIT=49152 -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake)
