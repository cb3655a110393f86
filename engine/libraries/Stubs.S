// A stub for each function of Functions.def. A headless run (the bot, the tests, the
// benchmarks) never calls the window's, the sound device's or the session bus's libraries, and
// loading them with the program costs more than its whole minute of play's physics: forty-odd
// shared objects mapped and relocated. So they are not linked; each stub jumps through a slot
// that first points at a resolver, which opens the library (once), finds the function, stores it
// in the slot and goes on into it with the caller's arguments untouched. From then on a call is
// one indirect jump.
//
// x86-64 System V only; elsewhere the libraries are linked as usual (CMakeLists.txt).

    .text

// Every argument register (and %al, a variadic call's count of vector registers) is kept across
// the resolver; %r11 holds the stub's entry { slot, name, library }.
    .p2align 4
    .type curlshot_lazy_resolve_common, @function
curlshot_lazy_resolve_common:
    pushq %rbp
    movq %rsp, %rbp
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    pushq %r10
    subq $128, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq %r11, %rdi
    call curlshot_lazy_resolve@PLT
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $128, %rsp
    popq %r10
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    popq %rbp
    jmp *%r11
    .size curlshot_lazy_resolve_common, . - curlshot_lazy_resolve_common

.macro CURLSHOT_STUB library, name
    .text
    .p2align 4
    .globl \name
    .type \name, @function
\name:
    jmp *.Lslot_\name(%rip)
.Lresolve_\name:
    leaq .Lentry_\name(%rip), %r11
    jmp curlshot_lazy_resolve_common
    .size \name, . - \name

    .data
    .p2align 3
.Lslot_\name:
    .quad .Lresolve_\name
.Lentry_\name:
    .quad .Lslot_\name
    .quad .Lname_\name
    .quad \library

    .section .rodata.str1.1, "aMS", @progbits, 1
.Lname_\name:
    .asciz "\name"
.endm

#define LIBRARY(index, soname)
#define FUNCTION(library, name) CURLSHOT_STUB library, name
#include "engine/libraries/Functions.def"

    .section .note.GNU-stack, "", @progbits
