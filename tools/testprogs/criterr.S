// CRITERR.COM: runs KESTRIX.COM as its child and turns the child's disk
// calls for one drive into critical errors, raised through whatever INT 24h
// handler is installed at that moment, the way DOS raises them.
//
//   CRITERR d m [KESTRIX arguments...]
//
//   d   drive letter whose INT 21h functions 36h and 1Ch meet the error
//   m   F  DOS 3.10 and later, "fail" allowed (AH bits 3, 4, 5: fail, retry,
//          ignore allowed)
//       N  DOS 3.10 and later, only "retry" allowed
//       I  DOS 3.10 and later, "retry" and "ignore" allowed, not "fail"
//       O  DOS before 3.10: function 30h answers 3.00, AH carries no
//          "allowed" bits (the answers are 0 ignore, 1 retry, 2 abort)
//       P  as O, but the version is the one DOS reports itself
//
// The handler's answer is carried out as DOS does: ignore goes on with the
// call as if nothing had happened, retry raises the error again (at most 4
// times, then the call fails), fail makes the call fail (function 36h: AX =
// FFFFh, function 1Ch: AL = FFh), abort ends the child (INT 21h 4Ch with
// code 0; DOS reports the termination type only through function 4Dh). An
// answer that the allowed bits forbid becomes what DOS makes of it: ignore
// becomes fail, fail becomes abort.
//
// Afterwards CRITERR writes one line into CRITERR.TXT,
//   RAISED=n ANSWER=a HANDLER=CHILD|OTHER ABORT=Y|N VECTORS=SAME|CHANGED EXIT=xxxx
// (n raised errors, a the last answer, HANDLER whether the INT 24h vector
// pointed into the child's PSP segment when the error was raised, VECTORS
// whether INT 1Bh, 23h and 24h are as before the child ran, EXIT the
// child's return code from function 4Dh in hex) and ends with the child's
// exit code. Plain 8086 instructions only.

        .code16
        .arch   i8086
        .section .start, "ax"
        .globl  _start
_start:
        cld
        mov     $stack_top, %sp
        // DOS does not clear the memory behind the file.
        mov     $__bss_start, %di
        mov     $__bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        // Keep only this program's 64 KiB (4096 paragraphs) for the child
        // to have room.
        mov     $0x4A00, %ax
        mov     $0x1000, %bx
        int     $0x21

        // Command tail: drive letter, mode letter, then the child's tail.
        mov     $0x81, %si
        call    skip_blanks
        lodsb
        and     $0xDF, %al              # upper case
        sub     $'A' - 1, %al           # 1 for A
        mov     %al, drive
        call    skip_blanks
        lodsb
        and     $0xDF, %al
        mov     %al, mode
        mov     $0, %ah
        cmp     $'F', %al
        jne     1f
        mov     $0x38, %ah              # fail, retry, ignore allowed
1:      cmp     $'N', %al
        jne     1f
        mov     $0x10, %ah              # retry only
1:      cmp     $'I', %al
        jne     1f
        mov     $0x30, %ah              # retry and ignore
1:      mov     %ah, allowed

        // The child's tail: the rest of ours, with its length byte.
        call    copy_tail

        // The vectors before the child runs.
        mov     $before, %di
        call    save_vectors

        // Run KESTRIX.COM with our environment and the tail, INT 21h hooked
        // (exit code FFFFh: it did not start); then compare the vectors.
        call    run_hooked
        mov     %ax, exit_code
        mov     $after, %di
        call    save_vectors
        mov     $before, %si
        mov     $after, %di
        mov     $6, %cx
        repe cmpsw
        je      6f
        movb    $1, vectors_changed
6:
        call    write_report
        mov     exit_code, %al
        mov     $0x4C, %ah
        int     $0x21

// SI past blanks in the command tail.
skip_blanks:
        lodsb
        cmp     $' ', %al
        je      skip_blanks
        cmp     $0x09, %al
        je      skip_blanks
        dec     %si
        ret

// Vectors 1Bh, 23h, 24h (offset, segment each) into DS:DI.
save_vectors:
        push    %ds
        xor     %ax, %ax
        mov     %ax, %ds
        mov     $0x1B * 4, %si
        push    %es
        push    %cs
        pop     %es
        movsw
        movsw
        mov     $0x23 * 4, %si
        movsw
        movsw
        movsw
        movsw
        pop     %es
        pop     %ds
        ret

write_report:
        mov     $report, %di
        mov     $t_raised, %si
        call    copy_z
        mov     raised, %al
        call    put_hex2
        mov     $t_answer, %si
        call    copy_z
        mov     answer, %al
        call    put_hex2
        mov     $t_handler, %si
        call    copy_z
        mov     $t_child, %si
        cmpb    $0, handler_other
        je      1f
        mov     $t_other, %si
1:      call    copy_z
        mov     $t_abort, %si
        call    copy_z
        mov     $'N', %al
        cmpb    $0, aborted
        je      1f
        mov     $'Y', %al
1:      stosb
        mov     $t_vectors, %si
        call    copy_z
        mov     $t_same, %si
        cmpb    $0, vectors_changed
        je      1f
        mov     $t_changed, %si
1:      call    copy_z
        mov     $t_exit, %si
        call    copy_z
        mov     exit_code + 1, %al
        call    put_hex2
        mov     exit_code, %al
        call    put_hex2
        mov     $0x0A0D, %ax
        stosw
        mov     $0x3C00, %ax
        xor     %cx, %cx
        mov     $report_name, %dx
        int     $0x21
        jc      9f
        mov     %ax, %bx
        mov     %di, %cx
        sub     $report, %cx
        mov     $report, %dx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x3E, %ah
        int     $0x21
9:      ret

#include "report.inc"

// ---------------------------------------------------------------------------
// The INT 21h hook. Runs on the caller's stack with the caller's DS; all of
// its own data is reached through CS.
hook21:
        cmp     $0x30, %ah
        jne     1f
        cmpb    $'O', %cs:mode
        jne     chain
        mov     $0x0003, %ax            # DOS 3.00
        xor     %bx, %bx
        xor     %cx, %cx
        iret
1:      cmp     $0x36, %ah
        je      2f
        cmp     $0x1C, %ah
        jne     chain
2:      cmp     %cs:drive, %dl
        jne     chain
        mov     %ah, %cs:func
        movb    $0, %cs:retries
raise:
        incb    %cs:raised
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        push    %si
        push    %di
        push    %bp
        push    %ds
        push    %es
        // Who handles it: the segment of the INT 24h vector against the
        // current PSP (the child's).
        mov     $0x62, %ah
        pushf
        lcall   *%cs:old21
        xor     %ax, %ax
        mov     %ax, %ds
        cmp     0x24 * 4 + 2, %bx
        je      3f
        movb    $1, %cs:handler_other
3:      // DOS's register use for a disk error: AH flags (bit 7 clear: a
        // disk; bit 0 clear: a read), AL the drive (0 for A), DI the error
        // code (02h: drive not ready), BP:SI the device header.
        mov     %cs:allowed, %ah
        mov     %cs:drive, %al
        dec     %al
        mov     $0x0002, %di
        xor     %bp, %bp
        xor     %si, %si
        pushf
        lcall   *%ds:0x24 * 4
        mov     %al, %cs:answer
        pop     %es
        pop     %ds
        pop     %bp
        pop     %di
        pop     %si
        pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
        mov     %cs:answer, %al
        cmp     $0, %al
        je      answer_ignore
        cmp     $1, %al
        je      answer_retry
        cmp     $3, %al
        je      answer_fail
        jmp     do_abort
answer_ignore:
        cmpb    $0, %cs:allowed
        je      do_ignore               # DOS before 3.10: always allowed
        testb   $0x20, %cs:allowed
        jnz     do_ignore
answer_fail:
        testb   $0x08, %cs:allowed
        jz      do_abort
do_fail:
        mov     $0xFFFF, %ax            # function 36h: AX = FFFFh
        cmpb    $0x36, %cs:func
        je      4f
        mov     $0x1CFF, %ax            # function 1Ch: AL = FFh
4:      iret
answer_retry:
        incb    %cs:retries
        cmpb    $4, %cs:retries
        jb      raise
        jmp     do_fail
do_ignore:
        mov     %cs:func, %ah
        jmp     chain
do_abort:
        movb    $1, %cs:aborted
        mov     $0x4C00, %ax
        pushf
        lcall   *%cs:old21              # ends the child; does not return
chain:
        ljmp    *%cs:old21

// ---------------------------------------------------------------------------
#include "child.inc"
#include "hooked.inc"

report_name:    .asciz  "CRITERR.TXT"
t_raised:       .asciz  "RAISED="
t_answer:       .asciz  " ANSWER="
t_handler:      .asciz  " HANDLER="
t_child:        .asciz  "CHILD"
t_other:        .asciz  "OTHER"
t_abort:        .asciz  " ABORT="
t_vectors:      .asciz  " VECTORS="
t_same:         .asciz  "SAME"
t_changed:      .asciz  "CHANGED"
t_exit:         .asciz  " EXIT="

        .balign 2

        .bss
        .balign 2
exit_code:      .space  2
before:         .space  12
after:          .space  12
drive:          .space  1
mode:           .space  1
allowed:        .space  1
raised:         .space  1
answer:         .space  1
retries:        .space  1
func:           .space  1
handler_other:  .space  1
aborted:        .space  1
vectors_changed: .space 1
report:         .space  128
                .balign 2
                .space  1024
stack_top:
