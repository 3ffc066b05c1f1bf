/* KESTRIX.COM: a flat binary loaded at 0100h of its PSP's segment. Code,
   data and .bss, then the workspace at its fixed offset, then the stack at
   the top of the block (platform/memory.h, whose figures startup.S gives as
   kx_workspace and kx_stack_bytes). The small helper programs link with
   it too; they have no workspace and no such figures. */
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
  /* The buffer the program fills before it reads it: not cleared at start. */
  PROVIDE(kx_workspace = __bss_end);
  PROVIDE(kx_stack_bytes = 0);
  .workspace kx_workspace (NOLOAD) : {
    *(.workspace .workspace.*)
    __workspace_end = .;
  }
  /DISCARD/ : {
    *(.eh_frame*) *(.comment) *(.note*) *(.debug*) *(.gnu*)
  }
  ASSERT(__bss_end <= kx_workspace,
         "KESTRIX.COM: code and data reach the workspace; move KX_WORKSPACE_AT up")
  ASSERT(__workspace_end <= 0x10000 - kx_stack_bytes,
         "KESTRIX.COM: the workspace reaches the stack of a whole segment")
  /* .bss is cleared before the block's size is checked: it must lie in the
     256 bytes behind the file that DOS always gives, and leave the check
     room for its stack. */
  ASSERT(kx_stack_bytes == 0 || __bss_end - __bss_start <= 0x80,
         "KESTRIX.COM: .bss is too large to clear before the memory check")
}
