// Software interrupts on a register record and the program's own interrupt
// handlers. Called from the translated core: arguments in AX, DX, CX, SI
// (MSP430's r12 to r15); DI and BP are kept.
//
// The register record (struct Regs) is read by the offsets of
// platform/platform.h, which the C++ holds to the structure.
#include "platform/platform.h"

        .code16
        .arch   i8086
        .text

// void kx_intr(uint8_t vector, Regs* r)
        .globl  kx_intr
kx_intr:
        pushw   %bp
        pushw   %di
        movb    %al, .Lint_nn + 1       # patch the vector into the INT below
        pushw   %dx                     # the record
        movw    %dx, %di
        movb    KX_REGS_FLAGS(%di), %al
        shrb    $1, %al                 # CF := bit 0 of r.flags
        movw    KX_REGS_AX(%di), %ax    # nothing below changes the flags
        movw    KX_REGS_BX(%di), %bx
        movw    KX_REGS_CX(%di), %cx
        movw    KX_REGS_DX(%di), %dx
        movw    KX_REGS_BP(%di), %bp
        movw    KX_REGS_SI(%di), %si
        movw    KX_REGS_ES(%di), %es
        movw    KX_REGS_DI(%di), %di
        jmp     .Lint_nn                # a jump: the patched byte is fetched anew
.Lint_nn:
        int     $0
        pushfw                          # the flags as the service left them
        sti                             # a BIOS may return with interrupts off
        pushw   %ds
        pushw   %di
        pushw   %bp
        pushw   %ss                     # the program's DS (tiny model)
        popw    %ds
        movw    %sp, %bp
        movw    8(%bp), %di             # r
        movw    %ax, KX_REGS_AX(%di)
        movw    %bx, KX_REGS_BX(%di)
        movw    %cx, KX_REGS_CX(%di)
        movw    %dx, KX_REGS_DX(%di)
        movw    %si, KX_REGS_SI(%di)
        movw    %es, KX_REGS_ES(%di)
        popw    KX_REGS_BP(%di)
        popw    KX_REGS_DI(%di)
        popw    KX_REGS_DS(%di)
        popw    KX_REGS_FLAGS(%di)
        popw    %dx                     # the record's place
        pushw   %ds
        popw    %es
        cld
        popw    %di
        popw    %bp
        ret

// Ctrl-Break (INT 1Bh, called by the BIOS keyboard interrupt): note it.
        .globl  kx_break_handler
kx_break_handler:
        movb    $1, %cs:kx_break_flag
        iret

// DOS's Ctrl-C exit (INT 23h): returning with IRET tells DOS to go on, so
// DOS never ends the program behind its back. Ctrl-Break is seen by the key
// reads instead.
        .globl  kx_ctrlc_handler
kx_ctrlc_handler:
        iret

// DOS critical error (INT 24h). On DOS 3.10 and later answer "fail" (3)
// where the call may fail (AH bit 3), else "ignore" (0) where it may be
// ignored (AH bit 5), so that the run goes on. Where neither is allowed DOS
// can only end the program ("abort", 2), and since DOS restores only
// vectors 22h to 24h on the way out, INT 1Bh is put back here first. DOS
// before 3.10 knows no "fail": answer "ignore".
        .globl  kx_criterr_handler
kx_criterr_handler:
        cmpb    $0, %cs:kx_criterr_answer
        je      .Lignore
        testb   $0x08, %ah
        jz      .Lnofail
        movb    $3, %al
        iret
.Lnofail:
        testb   $0x20, %ah
        jz      .Labort
.Lignore:
        movb    $0, %al
        iret
.Labort:
        pushw   %ds
        pushw   %bx
        xorw    %bx, %bx
        movw    %bx, %ds
        cli
        movw    %cs:kx_saved_break, %bx
        movw    %bx, 0x6C
        movw    %cs:kx_saved_break + 2, %bx
        movw    %bx, 0x6E
        popw    %bx
        popw    %ds
        movb    $2, %al
        iret

        .data
        .globl  kx_break_flag
kx_break_flag:
        .byte   0
        .globl  kx_criterr_answer
kx_criterr_answer:
        .byte   3
        .globl  kx_saved_break
        .balign 2
kx_saved_break:                         # the INT 1Bh vector found at start
        .word   0, 0
