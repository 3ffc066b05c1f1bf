// TIGHT.COM: runs KESTRIX.COM in a memory block of a given size and reports
// whether it kept to that block and left DOS's memory chain whole.
//
//   TIGHT n [KESTRIX arguments...]
//
//   n   the paragraphs (hex) of the child's block, counted from its PSP
//       (PSP:0002h minus the PSP segment); 0 gives it all the memory DOS
//       has free, as a control
//
// DOS's EXEC takes the child's environment copy first (from the first free
// block that fits), then gives a .COM the largest free block whole. So
// TIGHT shrinks itself, takes every free block, and lays out the largest
// one anew: a hole for the environment copy (as large as our own
// environment block and 16 paragraphs more), a spacer of one paragraph
// (free neighbours would be merged into one block), n paragraphs for the
// child, and the rest, the pattern block, right above them. Then it gives
// back the hole and the n paragraphs: these are all that is free, and the
// n paragraphs the largest. The pattern block's control block is kept and
// its first 4096 paragraphs (all that a 64 KiB segment from the child's PSP
// can reach) are filled with a pattern.
//
// Afterwards TIGHT writes one line into TIGHT.TXT,
//   EXIT=xxxx BLOCK=xxxx CHANGED=xxxx CHAIN=OK|BROKEN
// (EXIT the child's return code from function 4Dh, FFFF when it did not
// start; BLOCK PSP:0002h minus PSP in the child's PSP, which an INT 21h
// hook notes when the child ends (function 4Ch), ???? when it did not;
// CHANGED the paragraphs of the pattern block, its control block included,
// that differ; CHAIN whether the memory control blocks lead from the first
// one (INT 21h 52h) to the 'Z' block), or SETUP=FAILED when the blocks
// could not be laid out (exit code FFh). Then it gives back what it took
// and ends with the child's exit code. Plain 8086 instructions only.

        .code16
        .arch   i8086
        .set    PATTERN, 0x5AA5         # the pattern word above the child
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

        mov     $stack_top + 15, %bx    # keep only our own paragraphs
        mov     $4, %cl
        shr     %cl, %bx
        mov     $0x4A00, %ax
        int     $0x21

        // n, then the child's tail.
        mov     $0x81, %si
1:      lodsb
        cmp     $' ', %al
        je      1b
        xor     %dx, %dx
2:      mov     %al, %ah
        sub     $'0', %al
        cmp     $10, %al
        jb      3f
        mov     %ah, %al
        and     $0xDF, %al              # upper case
        sub     $'A', %al
        cmp     $6, %al
        jae     4f
        add     $10, %al
3:      mov     $4, %cl
        shl     %cl, %dx
        or      %al, %dl
        lodsb
        jmp     2b
4:      dec     %si
        mov     %dx, size
        call    copy_tail
        cmpw    $0, size
        je      run

        // Every free block, the largest first.
        mov     $taken, %di
5:      mov     $0x48, %ah
        mov     $0xFFFF, %bx
        int     $0x21
        or      %bx, %bx
        jz      6f
        call    keep
        jmp     5b
6:      // In the largest: the hole for the environment copy (our own
        // environment block's size and 16 paragraphs), ...
        mov     $16, %bx
        mov     0x2C, %ax
        or      %ax, %ax
        jz      7f
        dec     %ax
        mov     %ax, %es
        add     %es:3, %bx
7:      mov     taken, %ax
        mov     %ax, hole
        movw    $0, taken
        mov     %ax, %es
        mov     $0x4A00, %ax
        int     $0x21
        push    %ds
        pop     %es
        jc      failed
        // ... a spacer (free neighbours would be merged into one), ...
        mov     $1, %bx
        call    keep
        // ... the child's block ...
        mov     size, %bx
        call    take
        mov     %ax, block
        // ... and the rest, the pattern block, which must lie right above.
        mov     $0x48, %ah
        mov     $0xFFFF, %bx
        int     $0x21
        call    keep
        mov     %ax, pattern
        mov     block, %dx
        add     size, %dx
        inc     %dx
        cmp     %dx, %ax
        jne     failed
        dec     %ax                     # its control block, kept to
        push    %ds                     # compare afterwards
        mov     %ax, %ds
        xor     %si, %si
        mov     $mcb_copy, %di
        mov     $8, %cx
        rep movsw
        pop     %ds
        mov     %ax, %es
        mov     %es:3, %cx              # its size, at most 4096 paragraphs
        cmp     $0x1000, %cx
        jbe     8f
        mov     $0x1000, %cx
8:      mov     %cx, pattern_paras
        inc     %ax
        mov     %ax, %es
        xor     %di, %di
        shl     %cx                     # 8 words a paragraph
        shl     %cx
        shl     %cx
        mov     $PATTERN, %ax
        rep stosw
        push    %ds
        pop     %es
        // Give back the hole and the child's block: the largest free block
        // must now be the child's.
        mov     hole, %ax
        call    give_back
        mov     block, %ax
        call    give_back
        mov     $0x48, %ah
        mov     $0xFFFF, %bx
        int     $0x21
        cmp     size, %bx
        jne     failed

        // The child's PSP, noted by the hook when the child ends.
run:    call    run_hooked
        mov     %ax, exit_code
        call    walk_chain
        call    count_changed
        call    write_report
        mov     exit_code, %al
        jmp     finish

failed: push    %ds
        pop     %es
        mov     $report, %di
        mov     $t_failed, %si
        call    copy_z
        call    write_file
        mov     $0xFF, %al

// Gives back the blocks taken (DOS would at our end too) and ends with
// exit code AL.
finish: push    %ax
        mov     $taken, %si
1:      lodsw
        call    give_back
        cmp     $taken_end, %si
        jb      1b
        pop     %ax
        mov     $0x4C, %ah
        int     $0x21

// The INT 21h hook: on function 4Ch notes the current PSP (the child's),
// then goes on to DOS.
hook21: cmp     $0x4C, %ah
        jne     1f
        push    %ax
        push    %bx
        mov     $0x62, %ah
        pushf
        lcall   *%cs:old21
        mov     %bx, %cs:child_psp
        pop     %bx
        pop     %ax
1:      ljmp    *%cs:old21

// take: a block of BX paragraphs into AX; keep: the same, noted at DI in
// taken to be given back at the end. A failure ends the setup (with
// whatever is on the stack: the program ends).
keep:   cmp     $taken_end, %di
        jae     failed
        call    take
        mov     %ax, (%di)
        add     $2, %di
        ret
take:   mov     $0x48, %ah
        int     $0x21
        jc      failed
        ret

// give_back: frees the block at segment AX, when there is one.
give_back:
        or      %ax, %ax
        jz      1f
        mov     %ax, %es
        mov     $0x49, %ah
        int     $0x21
        push    %ds
        pop     %es
1:      ret

// walk_chain: follows the memory control blocks from the first to the 'Z'
// block; sets chain_broken when a block is neither 'M' nor 'Z' or the
// chain runs past 1 MB.
walk_chain:
        mov     $0x52, %ah
        int     $0x21
        mov     %es:-2(%bx), %ax        # the first memory control block
        mov     $0x8000, %cx            # more blocks than there is memory
1:      mov     %ax, %es
        mov     %es:0, %dl
        cmp     $'M', %dl
        je      2f
        cmp     $'Z', %dl
        jne     4f
2:      cmp     $'Z', %dl
        je      5f
        inc     %ax
        add     %es:3, %ax
        jc      4f
        loop    1b
4:      movb    $1, chain_broken
5:      push    %ds
        pop     %es
        ret

// count_changed: changed_paras, the paragraphs of the pattern block (its
// control block included) that no longer hold what they held. DOSBox
// starts a .COM with SP = FFFEh whatever its block, the zero word and the
// start address (0100h, PSP) pushed below it: when these three words at
// PSP:FFFAh lie above the child's block and still hold what DOS put there,
// they are DOS's, not the child's, and are not counted.
count_changed:
        mov     pattern, %dx
        or      %dx, %dx
        jz      3f
        mov     child_psp, %bx
        or      %bx, %bx
        jz      5f
        cmpw    $0x0FFE, size
        ja      5f
        mov     %bx, %es
        cmpw    $0x0100, %es:0xFFFA
        jne     5f
        cmp     %bx, %es:0xFFFC
        jne     5f
        cmpw    $0, %es:0xFFFE
        jne     5f
        mov     $0xFFFA, %di
        mov     $PATTERN, %ax
        stosw
        stosw
        stosw
5:
        dec     %dx
        mov     %dx, %es
        mov     $mcb_copy, %si
        xor     %di, %di
        mov     $8, %cx
        repe cmpsw
        je      1f
        incw    changed_paras
1:      inc     %dx
        mov     pattern_paras, %bx
        mov     $PATTERN, %ax
        mov     $PATTERN, %ax
2:      or      %bx, %bx
        jz      3f
        mov     %dx, %es
        xor     %di, %di
        mov     $8, %cx
        repe scasw
        je      4f
        incw    changed_paras
4:      inc     %dx
        dec     %bx
        jmp     2b
3:      push    %ds
        pop     %es
        ret

write_report:
        mov     $report, %di
        mov     $t_exit, %si
        call    copy_z
        mov     exit_code, %ax
        call    put_hex4
        mov     $t_block, %si
        call    copy_z
        mov     child_psp, %bx
        or      %bx, %bx
        jnz     1f
        mov     $t_unknown, %si
        call    copy_z
        jmp     2f
1:      mov     %bx, %es
        mov     %es:2, %ax
        push    %ds
        pop     %es
        sub     %bx, %ax
        call    put_hex4
2:      mov     $t_changed, %si
        call    copy_z
        mov     changed_paras, %ax
        call    put_hex4
        mov     $t_chain, %si
        call    copy_z
        mov     $t_ok, %si
        cmpb    $0, chain_broken
        je      3f
        mov     $t_broken, %si
3:      call    copy_z
// write_file: the line from report up to DI, with CR LF, into TIGHT.TXT.
write_file:
        mov     $0x0A0D, %ax
        stosw
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     $report_name, %dx
        int     $0x21
        jc      1f
        mov     %ax, %bx
        mov     %di, %cx
        sub     $report, %cx
        mov     $report, %dx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
1:      ret

#include "report.inc"

#include "child.inc"
#include "hooked.inc"

report_name:    .asciz  "TIGHT.TXT"
t_exit:         .asciz  "EXIT="
t_block:        .asciz  " BLOCK="
t_unknown:      .asciz  "????"
t_changed:      .asciz  " CHANGED="
t_chain:        .asciz  " CHAIN="
t_ok:           .asciz  "OK"
t_broken:       .asciz  "BROKEN"
t_failed:       .asciz  "SETUP=FAILED"

        .balign 2

        .bss
        .balign 2
size:           .space  2
hole:           .space  2
block:          .space  2
pattern:        .space  2
taken:          .space  32              # the blocks to give back at the end
taken_end:
pattern_paras:  .space  2
exit_code:      .space  2
child_psp:      .space  2
changed_paras:  .space  2
mcb_copy:       .space  16
chain_broken:   .space  1
report:         .space  64
                .balign 2
                .space  1024
stack_top:
