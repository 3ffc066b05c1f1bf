// The machine's operations of Platform (platform/platform.h) for the
// translated core: arguments in AX, DX, CX, SI (r12 to r15), the result in
// AX; DI and BP are kept; BX is free.

        .code16
        .arch   i8086
        .text

// uint8_t Platform::peekb(uint16_t seg, uint16_t ofs)
        .globl  _ZN7kestrix8Platform5peekbEtt
_ZN7kestrix8Platform5peekbEtt:
        pushw   %ds
        movw    %ax, %ds
        movw    %dx, %bx
        movb    (%bx), %al
        movb    $0, %ah
        popw    %ds
        ret

// uint16_t Platform::peekw(uint16_t seg, uint16_t ofs): two byte reads, so
// that a word at offset FFFFh wraps to offset 0 (a word access there would
// fault on an 80286 or later).
        .globl  _ZN7kestrix8Platform5peekwEtt
_ZN7kestrix8Platform5peekwEtt:
        pushw   %ds
        movw    %ax, %ds
        movw    %dx, %bx
        movb    (%bx), %al
        incw    %bx
        movb    (%bx), %ah
        popw    %ds
        ret

// void Platform::pokeb(uint16_t seg, uint16_t ofs, uint8_t value)
        .globl  _ZN7kestrix8Platform5pokebEtth
_ZN7kestrix8Platform5pokebEtth:
        pushw   %ds
        movw    %ax, %ds
        movw    %dx, %bx
        movb    %cl, (%bx)
        popw    %ds
        ret

// void Platform::readBlock(uint16_t seg, uint16_t ofs, void* dst, uint16_t n):
// one string move of words from seg:ofs into the program's memory.
        .globl  _ZN7kestrix8Platform9readBlockEttPvt
_ZN7kestrix8Platform9readBlockEttPvt:
        pushw   %di
        pushw   %ds
        movw    %cx, %di
        movw    %si, %cx
        movw    %dx, %si
        movw    %ax, %ds
        cld
        shrw    $1, %cx                 # words, then the odd byte
        rep movsw
        jnc     1f
        movsb
1:      popw    %ds
        popw    %di
        ret

// void Platform::writeBlock(uint16_t seg, uint16_t ofs, const void* src, uint16_t n)
        .globl  _ZN7kestrix8Platform10writeBlockEttPKvt
_ZN7kestrix8Platform10writeBlockEttPKvt:
        pushw   %di
        pushw   %es
        movw    %ax, %es
        movw    %dx, %di
        xchgw   %cx, %si                # SI = src, CX = n
        cld
        shrw    $1, %cx                 # words, then the odd byte
        rep movsw
        jnc     1f
        movsb
1:      popw    %es
        popw    %di
        ret

// uint16_t Platform::nonZeroEnd(uint16_t seg, uint16_t ofs, uint16_t n): one
// string instruction, down from the last byte while the bytes are zero.
        .globl  _ZN7kestrix8Platform10nonZeroEndEttt
_ZN7kestrix8Platform10nonZeroEndEttt:
        pushw   %di
        pushw   %es
        movw    %ax, %es
        movw    %dx, %bx                # the answer when all are zero
        jcxz    1f
        movw    %dx, %di
        addw    %cx, %di
        decw    %di
        xorb    %al, %al
        std
        repe scasb
        cld
        je      1f
        leaw    2(%di), %bx             # DI stopped below the byte that is not zero
1:      movw    %bx, %ax
        popw    %es
        popw    %di
        ret

// uint8_t Platform::inp(uint16_t port)
        .globl  _ZN7kestrix8Platform3inpEt
_ZN7kestrix8Platform3inpEt:
        movw    %ax, %dx
        inb     %dx, %al
        movb    $0, %ah
        ret

// void Platform::outp(uint16_t port, uint8_t value)
        .globl  _ZN7kestrix8Platform4outpEth
_ZN7kestrix8Platform4outpEth:
        xchgw   %ax, %dx
        outb    %al, %dx
        ret

// uint16_t Platform::inpWhile(uint16_t port, uint8_t mask, uint8_t value,
// uint16_t n): IN, AND, CMP and LOOPE for each read.
        .globl  _ZN7kestrix8Platform8inpWhileEthht
_ZN7kestrix8Platform8inpWhileEthht:
        xchgw   %ax, %dx                # DX = port, AL = mask
        movb    %al, %ah
        movw    %cx, %bx                # BL = value
        movw    %si, %cx                # CX = SI = n
        jcxz    2f
1:      inb     %dx, %al
        andb    %ah, %al
        cmpb    %bl, %al
        loope   1b
        je      2f                      # the last read matched too
        decw    %si                     # the one that did not is not counted
2:      movw    %si, %ax                # n less the reads left (less one)
        subw    %cx, %ax
        ret

// uint16_t Platform::flagsProbe(uint16_t value): the flags loaded with
// `value` (trap and interrupt flag kept clear: a set trap flag would fire
// at once) and read back; the saved flags restored.
        .globl  _ZN7kestrix8Platform10flagsProbeEt
_ZN7kestrix8Platform10flagsProbeEt:
        andw    $0xFCFF, %ax
        pushfw
        cli
        pushw   %ax
        popfw
        pushfw
        popw    %ax
        popfw
        ret

// uint16_t Platform::shiftProbe(uint16_t value, uint8_t count): a 16-bit
// shift by CL; an 80186 or later masks the count to 5 bits.
        .globl  _ZN7kestrix8Platform10shiftProbeEth
_ZN7kestrix8Platform10shiftProbeEth:
        movb    %dl, %cl
        shlw    %cl, %ax
        ret

// uint16_t kx_cs(): the program's segment.
        .globl  kx_cs
kx_cs:
        movw    %cs, %ax
        ret

// void kx_set_vector(uint8_t number, uint16_t seg, uint16_t ofs), with
// interrupts off, so that no interrupt sees it half written.
        .globl  kx_set_vector
kx_set_vector:
        movb    $0, %ah
        movw    %ax, %bx
        shlw    $1, %bx
        shlw    $1, %bx
        pushw   %ds
        xorw    %ax, %ax
        movw    %ax, %ds
        pushfw
        cli
        movw    %cx, (%bx)
        movw    %dx, 2(%bx)
        popfw
        popw    %ds
        ret
