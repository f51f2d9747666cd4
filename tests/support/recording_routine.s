# The macro that defines a routine of the recording layer.

.section .note.GNU-stack, "", @progbits
.text

# Entered by a call from a routine, whose name therefore lies at the return address.
record:
    .cfi_startproc
    .cfi_adjust_cfa_offset 4
    pop %eax
    .cfi_adjust_cfa_offset -4
    mov %esp, %edx
    push %ebp
    .cfi_adjust_cfa_offset 4
    .cfi_offset %ebp, -8
    mov %esp, %ebp
    .cfi_def_cfa_register %ebp
    and $-16, %esp
    sub $32, %esp
    mov %eax, (%esp)
    mov %edx, 4(%esp)
    lea 16(%esp), %eax
    mov %eax, 8(%esp)
    call 0f
0:  pop %eax
    add $_GLOBAL_OFFSET_TABLE_ + (. - 0b), %eax
    call *record_call@GOT(%eax)
    test %eax, %eax
    jz 1f
    fldt (%eax)
1:  mov 16(%esp), %eax
    mov 20(%esp), %edx
    xor %ecx, %ecx              # as any routine may
    leave
    .cfi_def_cfa %esp, 4
    .cfi_restore %ebp
    ret
    .cfi_endproc

.macro routine name
    .globl \name
    .type \name, @function
\name:
    call record
    .asciz "\name"
.endm
