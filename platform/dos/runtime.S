// What the translated core needs besides the machine: the frames that hold
// the MSP430 registers living in memory, the clearing of stack words, the
// status register's image, the multiply and divide helpers of the MSP430
// ABI that the core calls (one it lacks stops the link), memcpy, memmove,
// memchr, memcmp and memset. Arguments in AX, DX, CX, SI (r12 to r15; a
// 32-bit value in DX:AX or SI:CX), results in AX or DX:AX; DI and BP are
// kept.

        .code16
        .arch   i8086

        .text

// A translated function's frame (kx_enter, from its call at the start;
// kx_leave, from a jump in place of each return): the caller's BP and DI
// saved, below them the function's own words of r4 to r9 and r11 (at the
// offsets the translator gives them from BP), BP pointing at these, and
// the function's locals below BP.
        .globl  kx_enter, kx_leave
kx_enter:
        popw    %bx
        pushw   %bp
        pushw   %di
        subw    $14, %sp
        movw    %sp, %bp
        jmp     *%bx
kx_leave:
        leaw    14(%bp), %sp
        popw    %di
        popw    %bp
        ret

// Clears N words from BX up (kx_zero_wN, N = 1 to 12), for a function's
// locals; the flags stay as they are.
        .irp    n, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2
        .globl  kx_zero_w\n
kx_zero_w\n:
        movw    $0, 2*(\n-1)(%bx)
        .endr
kx_zero_w1:
        movw    $0, (%bx)
        ret

// The MSP430 status register for the flags as they stand, in BX: C in bit
// 0, Z in 1, N in 2, V in 8. Only jumps and LEA, which leave the flags
// alone, build it. After a subtraction MSP430's carry is the inverse of the
// 8086 borrow (kx_sr_sub); after AND, BIT and SXT it is "not zero" and V is
// 0 (kx_sr_logic); after an addition or a shift it is the carry
// (kx_sr_add).
        .globl  kx_sr_sub, kx_sr_add, kx_sr_logic
kx_sr_sub:
        movw    $0, %bx
        jc      .Lsr_z
        leaw    1(%bx), %bx
        jmp     .Lsr_z
kx_sr_add:
        movw    $0, %bx
        jnc     .Lsr_z
        leaw    1(%bx), %bx
.Lsr_z:
        jnz     1f
        leaw    2(%bx), %bx
1:      jns     2f
        leaw    4(%bx), %bx
2:      jno     3f
        leaw    0x100(%bx), %bx
3:      ret
kx_sr_logic:
        movw    $0, %bx
        jz      1f
        leaw    1(%bx), %bx             # C = not Z
        jmp     2f
1:      leaw    2(%bx), %bx             # Z
2:      jns     3f
        leaw    4(%bx), %bx
3:      ret

// uint16_t __mspabi_mpyi(uint16_t a, uint16_t b): the low word of a * b.
        .globl  __mspabi_mpyi
__mspabi_mpyi:
        mulw    %dx
        ret

// uint32_t __mspabi_mpyl(uint32_t a, uint32_t b): the low 32 bits of a * b,
// a in DX:AX, b in SI:CX.
        .globl  __mspabi_mpyl
__mspabi_mpyl:
        xchgw   %cx, %si                # b high in CX, b low in SI
        pushw   %di
        movw    %ax, %bx                # a low
        movw    %dx, %di                # a high
        mulw    %cx                     # a low * b high
        movw    %ax, %cx
        movw    %di, %ax
        mulw    %si                     # a high * b low
        addw    %ax, %cx
        movw    %bx, %ax
        mulw    %si                     # a low * b low
        addw    %cx, %dx
        popw    %di
        ret

// uint16_t __mspabi_divu(uint16_t a, uint16_t b): a / b; FFFFh for b = 0.
        .globl  __mspabi_divu
__mspabi_divu:
        movw    %dx, %bx
        xorw    %dx, %dx
        testw   %bx, %bx
        jz      1f
        divw    %bx
        ret
1:      movw    $-1, %ax
        ret

// uint16_t __mspabi_remu(uint16_t a, uint16_t b): a % b; a for b = 0.
        .globl  __mspabi_remu
__mspabi_remu:
        movw    %dx, %bx
        xorw    %dx, %dx
        testw   %bx, %bx
        jz      1f
        divw    %bx
        movw    %dx, %ax
1:      ret

// uint32_t __mspabi_divul(uint32_t a, uint32_t b): a / b, a in DX:AX, b in
// SI:CX. A divisor below 65536 takes two DIVs; a larger one (and 0, which
// gives FFFFFFFFh) shifts and subtracts.
        .globl  __mspabi_divul
__mspabi_divul:
        xchgw   %cx, %si                # b high in CX, b low in SI
        testw   %cx, %cx
        jnz     .Ldivul_long
        testw   %si, %si
        jz      .Ldivul_long
        movw    %ax, %bx                # a low
        movw    %dx, %ax
        xorw    %dx, %dx
        divw    %si                     # high quotient; the remainder in DX
        xchgw   %ax, %bx
        divw    %si                     # low quotient
        movw    %bx, %dx
        ret
.Ldivul_long:
        pushw   %di
        pushw   %bp
        xorw    %bx, %bx
        xorw    %bp, %bp
        movw    $32, %di
1:      shlw    $1, %ax                 # the next bit of a into the remainder,
        rclw    $1, %dx                 # a 0 into the quotient
        rclw    $1, %bx
        rclw    $1, %bp
        jc      3f                      # the remainder passed 32 bits: > b
        cmpw    %cx, %bp
        jb      2f
        ja      3f
        cmpw    %si, %bx
        jb      2f
3:      subw    %si, %bx
        sbbw    %cx, %bp
        orb     $1, %al
2:      decw    %di
        jnz     1b
        popw    %bp
        popw    %di
        ret

// The copies and memset move words, and the odd byte alone: half the
// repetitions of a byte move.

// void* memcpy(void* dst, const void* src, size_t n)
        .globl  memcpy
memcpy:
        pushw   %di
        movw    %ax, %di
        movw    %dx, %si
2:      cld                             # memmove's way forwards
        shrw    $1, %cx                 # CF: an odd byte
        rep movsw
        jnc     1f
        movsb
1:      popw    %di
        ret

// void* memmove(void* dst, const void* src, size_t n): overlapping ranges
// as if through a buffer: forwards when dst lies below src, else from the
// last byte down (the odd byte first, then the words below it).
        .globl  memmove
memmove:
        pushw   %di
        movw    %ax, %di
        movw    %dx, %si
        cmpw    %si, %di
        jbe     2b
        addw    %cx, %si
        decw    %si
        addw    %cx, %di
        decw    %di
        std
        shrw    $1, %cx
        jnc     1f
        movsb
1:      decw    %si                     # at the low byte of the last word
        decw    %di
        rep movsw
        cld
        popw    %di
        ret

// void* memchr(const void* s, int c, size_t n): the first byte c among the
// n at s, or null.
        .globl  memchr
memchr:
        pushw   %di
        movw    %ax, %di
        movb    %dl, %al
        jcxz    1f
        cld
        repne scasb
        jne     1f
        leaw    -1(%di), %ax
        popw    %di
        ret
1:      xorw    %ax, %ax
        popw    %di
        ret

// int memcmp(const void* a, const void* b, size_t n): the difference of the
// first unequal bytes, unsigned, or 0.
        .globl  memcmp
memcmp:
        pushw   %di
        movw    %ax, %si
        movw    %dx, %di
        xorw    %ax, %ax
        jcxz    1f
        cld
        repe cmpsb
        je      1f
        movb    -1(%si), %al
        movb    -1(%di), %dl
        xorb    %dh, %dh
        subw    %dx, %ax
1:      popw    %di
        ret

// void* memset(void* dst, int c, size_t n)
        .globl  memset
memset:
        pushw   %di
        movw    %ax, %di
        movw    %ax, %bx
        movb    %dl, %al
        movb    %dl, %ah
        cld
        shrw    $1, %cx
        rep stosw
        jnc     1f
        stosb
1:      movw    %bx, %ax
        popw    %di
        ret
