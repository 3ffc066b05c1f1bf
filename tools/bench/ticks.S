// TICKS.COM, the benchmark's clock inside the emulator.
//
//   TICKS I   sets channel 0 of the timer chip to mode 2 (rate generator)
//             with its usual divisor 65536: the BIOS clock keeps its
//             18.2 Hz, and the counter now falls by one per timer clock
//             (1,193,182 Hz) instead of by two, twice per period (mode 3).
//   TICKS     writes the BIOS tick count (0040:006Ch) and the counter as
//             hexadecimal "TTTTTTTT CCCC" to standard output. The time in
//             timer clocks is T * 65536 + (65536 - C) mod 65536.
        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        cld
        cmpb    $0, 0x80                # the length of the command tail
        je      .Lread
        movb    $0x34, %al              # counter 0, low then high byte, mode 2
        outb    %al, $0x43
        xorb    %al, %al
        outb    %al, $0x40
        outb    %al, $0x40
        jmp     .Lexit
.Lread:
        movw    $0x40, %ax
        movw    %ax, %es
1:      movw    %es:0x6C, %bx           # ticks, low word
        movw    %es:0x6E, %dx           # and high word
        xorb    %al, %al                # latch counter 0
        outb    %al, $0x43
        inb     $0x40, %al
        movb    %al, %cl
        inb     $0x40, %al
        movb    %al, %ch
        cmpw    %es:0x6C, %bx           # a tick in between: read again
        jne     1b
        pushw   %ds
        popw    %es
        movw    $.Lbuf, %di
        movw    %dx, %ax
        call    .Lhex
        movw    %bx, %ax
        call    .Lhex
        movb    $' ', %al
        stosb
        movw    %cx, %ax
        call    .Lhex
        movw    $0x0A0D, %ax
        stosw
        movw    $0x4000, %ax            # write to standard output
        movw    $1, %bx
        movw    %di, %cx
        movw    $.Lbuf, %dx
        subw    %dx, %cx
        int     $0x21
.Lexit:
        movw    $0x4C00, %ax
        int     $0x21

// AX as four hexadecimal digits at ES:DI.
.Lhex:
        pushw   %cx
        movw    $4, %cx
2:      pushw   %cx
        movb    $4, %cl
        rolw    %cl, %ax
        popw    %cx
        pushw   %ax
        andb    $0x0F, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     3f
        addb    $'A' - '9' - 1, %al
3:      stosb
        popw    %ax
        loop    2b
        popw    %cx
        ret

.Lbuf:
        .space  16
