// STANDIN.COM: a stand-in for a primary command interpreter. It lays itself
// out the way COMMAND.COM of DOS 3.3 to 6.22 does when it is the primary
// shell, runs KESTRIX.COM as its child, and lists its own environment
// block afterwards into the file STANDIN.TXT.
//
//   STANDIN m [KESTRIX arguments...]
//
//   m   2  INT 2Eh points into STANDIN's PSP segment, and its PSP is its
//          own parent (the primary interpreter's layout)
//       T  INT 2Eh points into STANDIN's PSP segment, its parent stays the
//          shell that started it
//       P  INT 2Eh points to the same handler through segment PSP + 10h,
//          which no memory control block owns, and its PSP is its own
//          parent: only the parent chain leads to it
//
// The listing afterwards: each string of its block on a line, then END.
//
// Its environment: a block of 16 paragraphs of its own (allocated, so owned
// by its PSP), holding COMSPEC=C:\STANDIN.COM and STANDIN=1, recorded at
// PSP offset 2Ch. Before it ends, STANDIN puts back its parent, INT 2Eh
// and its environment pointer and frees its block; its exit code is the
// child's. Plain 8086 instructions only.
//
// The listing goes into the file STANDIN.TXT rather than to standard
// output: standard output then needs no redirection, which the child would
// inherit (DOSBox-X now and then aborts while closing an inherited
// redirected file at the end of a program).

        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        cld
        mov     $stack_top, %sp
        mov     $__bss_start, %di       # DOS does not clear the memory
        mov     $__bss_end, %cx         # behind the file
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        mov     $0x4A00, %ax            # keep 64 KiB, free the rest
        mov     $0x1000, %bx
        int     $0x21

        mov     $0x81, %si
1:      lodsb
        cmp     $' ', %al
        je      1b
        and     $0xDF, %al
        mov     %al, mode
        call    copy_tail

        // The environment block.
        mov     $0x4800, %ax
        mov     $16, %bx
        int     $0x21
        jnc     4f
        mov     $0x4CFE, %ax
        int     $0x21
4:      mov     %ax, env_seg
        mov     %ax, %es
        xor     %di, %di
        mov     $env_text, %si
        mov     $env_text_end - env_text, %cx
        rep movsb
        mov     $256 - (env_text_end - env_text), %cx
        xor     %al, %al
        rep stosb
        push    %ds
        pop     %es

        mov     0x2C, %ax               # our PSP: the old environment and parent
        mov     %ax, old_env
        mov     env_seg, %ax
        mov     %ax, 0x2C
        mov     0x16, %ax
        mov     %ax, old_parent
        cmpb    $'T', mode
        je      5f
        mov     %cs, 0x16               # our own parent
5:
        mov     $0x352E, %ax
        int     $0x21
        mov     %bx, old2e
        mov     %es, old2e + 2
        push    %ds
        pop     %es
        mov     $int2e, %dx             # INT 2Eh into our PSP segment
        cmpb    $'P', mode
        jne     6f
        mov     %cs, %ax                # the same address as (PSP + 10h):
        add     $0x10, %ax              # (offset - 100h)
        mov     %ax, %ds
        sub     $0x100, %dx
6:      mov     $0x252E, %ax
        int     $0x21
        push    %cs
        pop     %ds
        call    run_child
        mov     $0xFF, %al
        jc      7f
        mov     $0x4D00, %ax
        int     $0x21
7:      mov     %al, exit_code

        // Put everything back before anything can go wrong.
        push    %ds
        lds     old2e, %dx
        mov     $0x252E, %ax
        int     $0x21
        pop     %ds
        mov     old_parent, %ax
        mov     %ax, 0x16
        mov     old_env, %ax
        mov     %ax, 0x2C

        // The listing: the strings of our block, one a line.
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     $list_name, %dx
        int     $0x21
        jnc     11f
        mov     $0x4CFD, %ax
        int     $0x21
11:     mov     %ax, list_handle
        push    %ds
        mov     env_seg, %ds
        xor     %si, %si
8:      cmpb    $0, (%si)
        je      10f
        mov     %si, %dx
9:      lodsb
        or      %al, %al
        jnz     9b
        mov     %si, %cx
        dec     %cx
        sub     %dx, %cx
        mov     %cs:list_handle, %bx
        mov     $0x40, %ah
        int     $0x21
        push    %ds
        push    %cs
        pop     %ds
        mov     $crlf, %dx
        mov     $2, %cx
        mov     $0x40, %ah
        int     $0x21
        pop     %ds
        cmp     $256, %si
        jb      8b
10:     pop     %ds
        mov     $end_line, %dx
        mov     $end_line_end - end_line, %cx
        mov     list_handle, %bx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21

        mov     env_seg, %es
        mov     $0x49, %ah
        int     $0x21
        mov     exit_code, %al
        mov     $0x4C, %ah
        int     $0x21

// What a command interpreter does on INT 2Eh (run a command line) is not
// needed here: only the vector's segment matters.
int2e:  iret

#include "child.inc"

list_name:      .asciz  "STANDIN.TXT"
env_text:       .ascii  "COMSPEC=C:\\STANDIN.COM\0STANDIN=1\0\0"
env_text_end:
crlf:           .ascii  "\r\n"
end_line:       .ascii  "END\r\n"
end_line_end:

        .balign 2

        .bss
        .balign 2
old2e:          .space  4
old_env:        .space  2
old_parent:     .space  2
env_seg:        .space  2
list_handle:    .space  2
mode:           .space  1
exit_code:      .space  1
                .balign 2
                .space  1024
stack_top:
