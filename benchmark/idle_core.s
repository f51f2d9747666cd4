# A core in which every routine is the same one instruction.

.macro routine name
    .globl \name
    .type \name, @function
\name:
.endm

.text
.include "routines.inc"
    ret

.section .note.GNU-stack, "", @progbits
