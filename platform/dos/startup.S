// Start-up of KESTRIX.COM (tiny model: CS = DS = ES = SS = PSP, code at
// 0100h, the stack at the top of the segment as DOS set it). 8086 code:
// the program runs on every processor from the 8088 on.

        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        cld
        // Zero .bss (DOS does not clear the memory it gives a .COM).
        movw    $__bss_start, %di
        movw    $__bss_end, %cx
        subw    %di, %cx
        xorb    %al, %al
        rep stosb

        // Constructors of static objects, if the compiler made any.
        movw    $__init_array_start, %si
1:      cmpw    $__init_array_end, %si
        jae     2f
        pushw   %si
        call    *(%si)
        popw    %si
        addw    $2, %si
        jmp     1b
2:
        call    kx_main                 # never returns
        movw    $0x4CFF, %ax
        int     $0x21
