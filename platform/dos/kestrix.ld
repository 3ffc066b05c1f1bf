/* KESTRIX.COM: a flat binary loaded at 0100h of its PSP's segment. Code,
   data and .bss share the one 64 KiB segment with the stack above them. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
  . = 0x100;
  .text : {
    KEEP(*(.start))
    *(.text .text.*)
  }
  .rodata : {
    *(.rodata .rodata.*)
  }
  .init_array : {
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
  }
  .data : {
    *(.data .data.*)
  }
  .bss (NOLOAD) : {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    __bss_end = .;
  }
  /* Buffers the program fills before it reads them: not cleared at start. */
  .noinit __bss_end (NOLOAD) : {
    *(.noinit .noinit.*)
    __noinit_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame*) *(.comment) *(.note*) *(.debug*) *(.gnu*)
  }
  /* Leave at least 8 KiB of the segment for the stack. */
  ASSERT(__noinit_end <= 0xE000, "KESTRIX.COM: program and data leave no room for the stack")
}
