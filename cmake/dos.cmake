# KESTRIX.COM: the core and platform/dos compiled freestanding for 16-bit
# real mode and linked into a flat binary loaded at 0100h.
#
# The objects are built by custom commands with exactly the flags below, so
# that nothing of the host build (build-type flags, CMAKE_CXX_FLAGS,
# sanitizers, directory-wide options) reaches them.
file(GLOB KESTRIX_DOS_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/platform/dos/*.cpp
  ${CMAKE_SOURCE_DIR}/platform/dos/*.S)

# -march=i386: newer instructions (CMOV and others) would stop the program
# on an 80386 and in emulators such as DOSBox.
set(KESTRIX_DOS_CXX_FLAGS -DKESTRIX_DOS -std=c++20 -m16 -march=i386 -ffreestanding -fno-exceptions -fno-rtti
    -nostdlib -Os -fno-pic -fno-pie -fno-stack-protector -fno-asynchronous-unwind-tables
    -fno-unwind-tables -fno-threadsafe-statics -fno-use-cxa-atexit -fomit-frame-pointer
    -mpreferred-stack-boundary=2 -ffunction-sections -fdata-sections ${KESTRIX_WARNINGS})
set(KESTRIX_DOS_ASM_FLAGS -m16 -march=i386)
set(KESTRIX_DOS_LINK_FLAGS -m16 -nostdlib -static -no-pie -Wl,--gc-sections
    -Wl,--build-id=none)
set(KESTRIX_DOS_ASM_LINK_FLAGS ${KESTRIX_DOS_LINK_FLAGS})
# Options for size, each kept for what it saves on the whole program and
# only where the emulated run time stays the same or better: register
# arguments (-mregparm=3; the assembler routine kx_intr declares its own
# convention) and callee-popped arguments (-mrtd), link-time optimisation
# (the same options at the link), -Oz, data aligned only as the ABI needs,
# smaller stack frames, and no switch-to-table conversion, "expensive"
# optimisations, loop-invariant motion or inlining of small functions,
# which all add code here. Not kept: -fno-ivopts and -fno-tree-loop-optimize
# (smaller, but about 10 % slower).
set(KESTRIX_DOS_SIZE_FLAGS -mregparm=3 -mrtd -flto -Oz -malign-data=abi -fconserve-stack
    -fno-tree-switch-conversion -fno-expensive-optimizations -fno-tree-loop-im
    -fno-inline-small-functions)
list(APPEND KESTRIX_DOS_CXX_FLAGS ${KESTRIX_DOS_SIZE_FLAGS})
list(APPEND KESTRIX_DOS_LINK_FLAGS ${KESTRIX_DOS_CXX_FLAGS})
set(KESTRIX_DOS_LD_SCRIPT ${CMAKE_SOURCE_DIR}/platform/dos/kestrix.ld)
set(KESTRIX_COM ${CMAKE_BINARY_DIR}/KESTRIX.COM)
# The processor class KESTRIX.COM needs (0 = 8086 ... 3 = 80386): g++ -m16
# emits 80386 code, and the start-up refuses anything older.
set(KESTRIX_COM_MIN_CPU 3)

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

# kestrix_dos_objects(OUTVAR SOURCES...): one object per source under
# <build>/dos/, with header dependencies from the compiler's depfile.
function(kestrix_dos_objects outvar)
  set(objects)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(obj ${CMAKE_BINARY_DIR}/dos/${rel}.o)
    get_filename_component(dir ${obj} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    if(src MATCHES "\\.S$")
      set(flags ${KESTRIX_DOS_ASM_FLAGS})
    else()
      set(flags ${KESTRIX_DOS_CXX_FLAGS})
    endif()
    add_custom_command(
      OUTPUT ${obj}
      COMMAND ${CMAKE_CXX_COMPILER} ${flags} -I${CMAKE_SOURCE_DIR} -MD -MF ${obj}.d
              -c ${src} -o ${obj}
      DEPENDS ${src}
      DEPFILE ${obj}.d
      COMMENT "DOS: compiling ${rel}"
      VERBATIM)
    list(APPEND objects ${obj})
  endforeach()
  set(${outvar} ${objects} PARENT_SCOPE)
endfunction()

kestrix_dos_objects(KESTRIX_DOS_OBJECTS ${KESTRIX_CORE_SOURCES} ${KESTRIX_DOS_SOURCES})

add_custom_command(
  OUTPUT ${KESTRIX_COM}
  COMMAND ${CMAKE_CXX_COMPILER} ${KESTRIX_DOS_LINK_FLAGS} -Wl,-T,${KESTRIX_DOS_LD_SCRIPT}
          -Wl,-Map,${CMAKE_BINARY_DIR}/dos/KESTRIX.map ${KESTRIX_DOS_OBJECTS} -o ${KESTRIX_COM}
  COMMAND ${CMAKE_COMMAND} -DFILE=${KESTRIX_COM} -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake
  DEPENDS ${KESTRIX_DOS_OBJECTS} ${KESTRIX_DOS_LD_SCRIPT}
  COMMENT "DOS: linking KESTRIX.COM"
  VERBATIM)
add_custom_target(kestrix_com ALL DEPENDS ${KESTRIX_COM})

# KESTRIX.COM, the whole help text included, at most 24 KiB: it is loaded at
# every boot, often from a diskette.
add_test(NAME com_size COMMAND ${CMAKE_COMMAND} -DFILE=${KESTRIX_COM}
         -DLIMIT=24576 -P ${CMAKE_SOURCE_DIR}/cmake/print_size.cmake)
