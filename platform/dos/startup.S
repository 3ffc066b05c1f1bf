// Start-up of KESTRIX.COM (tiny model: CS = DS = ES = SS = PSP, code at
// 0100h, stack at the top of the segment as DOS set it).
//
// The first part uses 8086 instructions only, so that an older processor
// gets a message instead of crashing on the 32-bit code that follows.

        .code16
        .section .start, "ax"
        .globl  _start
_start:
        cld
        pushf                           # keep the caller's flags (IF)

        // 8086 and 80186: flag bits 12 to 15 cannot be cleared.
        pushf
        pop     %ax
        and     $0x0FFF, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        and     $0xF000, %ax
        cmp     $0xF000, %ax
        je      .Lold_cpu

        // 80286 in real mode: IOPL and NT (bits 12 to 14) cannot be set.
        mov     $0x7000, %ax
        push    %ax
        popf
        pushf
        pop     %ax
        test    $0x7000, %ax
        jz      .Lold_cpu
        popf

        // An 80386 or later from here on. GCC's 16-bit code addresses
        // memory with 32-bit registers: the high halves must be zero. The
        // stack is kept 4-byte aligned for the 32-bit pushes.
        andw    $0xFFFC, %sp
        movzwl  %sp, %esp
        xorl    %ebp, %ebp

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
        calll   *(%si)
        addw    $4, %si
        jmp     1b
2:
        calll   kx_main                 # never returns
        movw    $0x4CFF, %ax
        int     $0x21

.Lold_cpu:
        popf
        mov     $0x4000, %ax            # write to handle 2 (the console)
        mov     $2, %bx
        mov     $.Lold_cpu_text_end - .Lold_cpu_text, %cx
        mov     $.Lold_cpu_text, %dx
        int     $0x21
        mov     $0x4CFF, %ax
        int     $0x21

.Lold_cpu_text:
        .ascii  "KESTRIX needs an 80386 or later.\r\n"
.Lold_cpu_text_end:
