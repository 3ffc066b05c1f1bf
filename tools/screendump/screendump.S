// SCRNDUMP.COM: writes the characters of the text screen into a file, one
// line of text per screen row, for the DOSBox tests.
//   SCRNDUMP [FILE]   dump into FILE (default SCREEN.TXT)
//   SCRNDUMP /C       clear the screen and put the cursor at the top left
// The screen is read from B800h, or B000h in video mode 7, from the start
// of the active page; its size comes from the BIOS data area.

        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        cld
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x4A, %al           # columns
        mov     %al, columns
        mov     %es:0x84, %al           # rows - 1 (0 on old BIOSes: 25 rows)
        or      %al, %al
        jnz     1f
        mov     $24, %al
1:      inc     %al
        mov     %al, rows
        mov     %es:0x4E, %ax           # offset of the active page
        mov     %ax, page_ofs
        mov     $0xB800, %ax
        cmpb    $7, %es:0x49
        jne     1f
        mov     $0xB000, %ax
1:      mov     %ax, screen_seg
        push    %ds
        pop     %es

        // The file name: the first word of the command tail.
        mov     $0x81, %si
        mov     0x80, %bl
        xor     %bh, %bh
        add     $0x81, %bx              # BX: end of the tail
2:      cmp     %bx, %si
        jae     .Ldefault
        lodsb
        cmp     $' ', %al
        jbe     2b
        dec     %si
        mov     %si, %dx                # DX: start of the name
3:      cmp     %bx, %si
        jae     4f
        lodsb
        cmp     $' ', %al
        ja      3b
        dec     %si
4:      movb    $0, (%si)
        mov     %dx, %si
        cmpw    $0x432F, (%si)          # "/C"
        je      .Lclear
        cmpw    $0x632F, (%si)          # "/c"
        je      .Lclear
        jmp     .Lcreate
.Ldefault:
        mov     $default_name, %dx

.Lcreate:
        mov     $0x3C00, %ax            # create file, DS:DX = name
        xor     %cx, %cx
        int     $0x21
        jc      .Lfail
        mov     %ax, %bx                # BX: handle

        xor     %ch, %ch
        mov     rows, %cl
        mov     page_ofs, %si
.Lrow:
        push    %cx
        push    %ds
        mov     $line, %di
        xor     %ch, %ch
        mov     columns, %cl
        mov     screen_seg, %ds
5:      lodsw                           # character and attribute
        stosb
        loop    5b
        pop     %ds
        mov     $0x0A0D, %ax
        stosw
        mov     %di, %cx
        sub     $line, %cx
        mov     $line, %dx
        mov     $0x40, %ah
        int     $0x21
        pop     %cx
        jc      .Lfail
        loop    .Lrow

        mov     $0x3E, %ah
        int     $0x21
        mov     $0x4C00, %ax
        int     $0x21

.Lclear:
        mov     $0x0600, %ax            # blank the whole window
        mov     $0x07, %bh
        xor     %cx, %cx
        mov     rows, %dh
        dec     %dh
        mov     columns, %dl
        dec     %dl
        int     $0x10
        mov     $0x40, %ax              # cursor to the top left of the
        mov     %ax, %es                # active page
        mov     %es:0x62, %bh
        xor     %dx, %dx
        mov     $0x02, %ah
        int     $0x10
        mov     $0x4C00, %ax
        int     $0x21

.Lfail:
        mov     $0x4C01, %ax
        int     $0x21

default_name:
        .asciz  "SCREEN.TXT"

        .bss
columns:        .byte 0
rows:           .byte 0
screen_seg:     .word 0
page_ofs:       .word 0
line:           .space 260
