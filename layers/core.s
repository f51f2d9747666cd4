# The stand-in's core defines every name that the library resolves as an indirect function: dlsym
# runs it and returns what it returns. So a slot receives the address of the twin itself, and a
# routine without a twin is as missing as any other.

.text

# Entered by a call from a routine, whose name therefore lies at the return address.
look_up:
    pop %eax
    sub $8, %esp                # aligns the call
    push %eax
    call 0f
0:  pop %eax
    add $_GLOBAL_OFFSET_TABLE_ + (. - 0b), %eax
    call *qvr_standin_twin@GOT(%eax)
    add $12, %esp
    ret

.macro routine name
    .globl \name
    .type \name, @gnu_indirect_function
\name:
    call look_up
    .asciz "\name"
.endm

.include "routines.inc"

.section .note.GNU-stack, "", @progbits
