# KESTRIX.COM, for every processor from the 8088 on: clang 14 (KESTRIX_CLANG,
# cmake/clang.cmake) compiles each file of the core and of platform/dos for
# its 16-bit MSP430 target (16-bit int and pointers) to assembly; the
# project's translator kestrix-m430to86 (tools/m430to86.cpp) turns that into
# 8086 assembly; GNU as assembles it under .arch i8086, which refuses any
# instruction the 8086 lacks; ld links it with the 8086 assembly of
# platform/dos into a flat binary loaded at 0100h.
#
# The objects are built by custom commands with exactly the flags below, so
# that nothing of the host build (build-type flags, CMAKE_CXX_FLAGS,
# sanitizers, directory-wide options) reaches them.
file(GLOB KESTRIX_DOS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/*.S)

add_executable(kestrix-m430to86 ${CMAKE_SOURCE_DIR}/tools/m430to86.cpp)
target_include_directories(kestrix-m430to86 PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(kestrix-m430to86 PRIVATE ${KESTRIX_WARNINGS})

set(KESTRIX_DOS_CXX_FLAGS --target=msp430 -DKESTRIX_DOS -std=c++20 -ffreestanding -fno-exceptions
    -fno-rtti -ffunction-sections -fdata-sections ${KESTRIX_WARNINGS})
# -Oz where the bytes it saves shorten the wait on an XT (load and run) and it
# adds under 1 % to the full line's 8088 clocks, -Os elsewhere.
set(KESTRIX_DOS_OZ_SOURCES common/numtext.cpp detect/drives.cpp detect/machineid.cpp
    detect/report.cpp driver/args.cpp driver/check.cpp driver/errtest.cpp environment/envcopy.cpp
    environment/envspace.cpp runtime/console.cpp runtime/runtime.cpp platform/dos/dos_platform.cpp
    help/help.cpp)
# The translated core and platform/dos name their CPU in the file (.code16,
# .arch i8086); -m32 only makes it an ELF object of the linker's kind.
set(KESTRIX_DOS_8086_ASM_FLAGS -m32)
set(KESTRIX_DOS_8086_LINK_FLAGS -m32 -nostdlib -static -no-pie -Wl,--gc-sections
    -Wl,--build-id=none)
# The small helper programs (kestrix_asm_com) run on the 8086 too: each names
# its CPU in the file as well.
set(KESTRIX_DOS_ASM_FLAGS ${KESTRIX_DOS_8086_ASM_FLAGS})
set(KESTRIX_DOS_ASM_LINK_FLAGS ${KESTRIX_DOS_8086_LINK_FLAGS})
set(KESTRIX_DOS_LD_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/kestrix.ld)
set(KESTRIX_COM ${CMAKE_BINARY_DIR}/KESTRIX.COM)

# kestrix_asm_com(TARGET NAME SOURCE [DEPENDS...]): <build>/NAME.COM, a small
# helper program of the project's own from one assembler file, linked with
# the same script as KESTRIX.COM.
function(kestrix_asm_com target name src)
  set(obj ${CMAKE_BINARY_DIR}/dos/tools/${name}.S.o)
  set(out ${CMAKE_BINARY_DIR}/${name}.COM)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/dos/tools)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_ASM_FLAGS} -c ${src} -o ${obj}
    COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_ASM_LINK_FLAGS} -Wl,-T,${KESTRIX_DOS_LD_SCRIPT}
            ${obj} -o ${out}
    DEPENDS ${src} ${KESTRIX_DOS_LD_SCRIPT} ${ARGN}
    COMMENT "DOS: building ${name}.COM"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${out})
endfunction()

# TICKS.COM, the clock that scripts/bench.sh reads inside the emulator.
kestrix_asm_com(ticks TICKS ${CMAKE_SOURCE_DIR}/tools/bench/ticks.S)
# KEYS.COM, the key stuffer of the help benchmark.
kestrix_asm_com(keys KEYS ${CMAKE_SOURCE_DIR}/tools/bench/keys.S)

# kestrix_dos_objects(OUTVAR SOURCES...): one object per source under
# <build>/dos/: a C++ file through clang (with the header dependencies from
# its depfile) and the translator, an assembler file directly.
function(kestrix_dos_objects outvar)
  set(objects)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(obj ${CMAKE_BINARY_DIR}/dos/${rel}.o)
    get_filename_component(dir ${obj} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    if(src MATCHES "\\.S$")
      add_custom_command(
        OUTPUT ${obj}
        COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_8086_ASM_FLAGS} -I${CMAKE_SOURCE_DIR} -MD
                -MF ${obj}.d -MT ${obj} -c ${src} -o ${obj}
        DEPENDS ${src}
        DEPFILE ${obj}.d
        COMMENT "DOS: assembling ${rel}"
        VERBATIM)
    else()
      if(rel IN_LIST KESTRIX_DOS_OZ_SOURCES)
        set(opt -Oz)
      else()
        set(opt -Os)
      endif()
      add_custom_command(
        OUTPUT ${obj}
        COMMAND ${KESTRIX_CLANG} ${KESTRIX_DOS_CXX_FLAGS} ${opt} -I${CMAKE_SOURCE_DIR} -MD
                -MF ${obj}.d -MT ${obj} -S ${src} -o ${obj}.msp430.s
        COMMAND kestrix-m430to86 ${obj}.msp430.s ${obj}.8086.s
        COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_8086_ASM_FLAGS} -c ${obj}.8086.s -o ${obj}
        DEPENDS ${src} kestrix-m430to86
        DEPFILE ${obj}.d
        COMMENT "DOS: compiling ${rel}"
        VERBATIM)
    endif()
    list(APPEND objects ${obj})
  endforeach()
  set(${outvar} ${objects} PARENT_SCOPE)
endfunction()

kestrix_dos_objects(KESTRIX_DOS_OBJECTS ${KESTRIX_CORE_SOURCES} ${KESTRIX_DOS_SOURCES})

# Linked as ELF and then copied out as the flat binary: ld collects the
# unused sections (--gc-sections) only for an ELF output, not for a binary one.
set(KESTRIX_ELF ${CMAKE_BINARY_DIR}/dos/KESTRIX.elf)
add_custom_command(
  OUTPUT ${KESTRIX_COM}
  COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_8086_LINK_FLAGS} -Wl,-T,${KESTRIX_DOS_LD_SCRIPT}
          -Wl,--oformat=elf32-i386 -Wl,-z,noexecstack -Wl,--no-warn-rwx-segments
          -Wl,-Map,${CMAKE_BINARY_DIR}/dos/KESTRIX.map ${KESTRIX_DOS_OBJECTS} -o ${KESTRIX_ELF}
  COMMAND ${CMAKE_OBJCOPY} -O binary ${KESTRIX_ELF} ${KESTRIX_COM}
  COMMAND ${CMAKE_COMMAND} -DFILE=${KESTRIX_COM} -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
  DEPENDS ${KESTRIX_DOS_OBJECTS} ${KESTRIX_DOS_LD_SCRIPT}
  COMMENT "DOS: linking KESTRIX.COM"
  VERBATIM)
add_custom_target(kestrix_com ALL DEPENDS ${KESTRIX_COM})

# KESTRIX.COM, the whole help text included, at most 26 KiB: it is loaded at
# every boot, often from a diskette. (Code, data, the environment copy and the
# stack must share its 64 KiB segment: the linker script checks that.)
add_test(NAME com_size COMMAND ${CMAKE_COMMAND} -DFILE=${KESTRIX_COM}
         -DLIMIT=20480 -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake)
