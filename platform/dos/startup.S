// Start-up of KESTRIX.COM (tiny model: CS = DS = ES = SS = PSP, code at
// 0100h). The stack goes to the top of the block DOS gave (platform/memory.h
// has the layout). 8086 code: the program runs on every processor from the
// 8088 on.
#include "platform/memory.h"

        .code16
        .arch   i8086
        // The layout's figures for the linker script's checks.
        .globl  kx_workspace, kx_stack_bytes
        .set    kx_workspace, KX_WORKSPACE_AT
        .set    kx_stack_bytes, KX_STACK_BYTES

        .section .start, "ax"
        .globl  _start
_start:
        // DOS may leave SP beyond a block smaller than 64 KiB: the stack
        // moves to the block's top, which PSP:0002h gives. The file, the PSP
        // and 256 bytes always fit; the rest is checked by the C++ first.
        movw    0x0002, %ax
        movw    %cs, %bx
        subw    %bx, %ax                # the block's paragraphs
        cmpw    $0x1000, %ax
        jae     1f                      # 64 KiB or more: SP stays where DOS set it
        movb    $4, %cl
        shlw    %cl, %ax
        movw    %ax, %sp
1:      cld
        // Zero .bss (DOS does not clear the memory it gives a .COM).
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb
        // Constructors of static objects, if the compiler made any.
        movw    $__init_array_start, %si
2:      cmpw    $__init_array_end, %si
        jae     3f
        pushw   %si
        call    *(%si)
        popw    %si
        addw    $2, %si
        jmp     2b
3:
        call    kx_main                 # never returns
        movw    $0x4CFF, %ax
        int     $0x21
