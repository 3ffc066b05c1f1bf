// KEYS.COM, the benchmark's key stuffer: stays resident and answers the
// BIOS keyboard calls (INT 16h functions 00h, 01h, 10h and 11h) from the
// keys given on its command line, as hexadecimal words (scan code, then
// character: 5100 is PgDn, 011B is Esc), more than the BIOS buffer's 15.
// When they are used up, the calls go on to the handler it found. A second
// KEYS serves its keys before those of the first.
//
//   KEYS 5100 5100 4F00 011B
        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        jmp     install

next:   .word   keys                    # the next key to hand out
last:   .word   keys                    # behind the last key
old16:  .long   0

handler:
        pushw   %bx
        movw    %cs:next, %bx
        cmpw    %cs:last, %bx
        jae     .Lpass                  # no key left: every call goes on
        cmpb    $0x00, %ah
        je      .Lread
        cmpb    $0x10, %ah
        je      .Lread
        cmpb    $0x01, %ah
        je      .Lpeek
        cmpb    $0x11, %ah
        je      .Lpeek
.Lpass:
        popw    %bx
        ljmp    *%cs:old16
.Lread:
        movw    %cs:(%bx), %ax
        addw    $2, %cs:next
        popw    %bx
        iret
.Lpeek:
        movw    %cs:(%bx), %ax
        popw    %bx
        pushw   %bp
        movw    %sp, %bp
        andw    $0xFFBF, 6(%bp)         # ZF clear in the flags IRET restores: a key waits
        popw    %bp
        iret

keys:                                   # the keys, read from the command line
        .skip   2 * 64

install:
        cld
        movw    $0x81, %si
        movw    $keys, %di
.Lword:
        lodsb
        cmpb    $0x0D, %al
        je      .Lend
        cmpb    $' ', %al
        jbe     .Lword
        xorw    %dx, %dx
        movw    $4, %cx
.Ldigit:
        cmpb    $'9', %al
        jbe     1f
        orb     $0x20, %al              # a to f in either case
        subb    $'a' - 10 - '0', %al
1:      subb    $'0', %al
        shlw    $1, %dx
        shlw    $1, %dx
        shlw    $1, %dx
        shlw    $1, %dx
        orb     %al, %dl
        lodsb
        loop    .Ldigit
        decw    %si
        movw    %dx, %ax
        stosw
        cmpw    $install, %di
        jb      .Lword
.Lend:
        movw    %di, last
        movw    $0x3516, %ax            # the handler in place now
        int     $0x21
        movw    %bx, old16
        movw    %es, old16 + 2
        movw    $0x2516, %ax
        movw    $handler, %dx
        int     $0x21
        movw    $0x3100, %ax            # stay resident up to the keys' end
        movw    $install + 15, %dx
        movb    $4, %cl
        shrw    %cl, %dx
        int     $0x21
