# void probe_call(void* function, const Frame* arguments, Registers* after, int extra_flags)

.set frame_words, 48
.set frame_bytes, 4 * frame_words + 12      # with the padding that aligns the call
.set parameters, frame_bytes + 4 * 4 + 4
.set below_bytes, 1024
.set unused_word, 0x0BADF00D

.text
.globl probe_call, probe_return
.type probe_call, @function
probe_call:
    .cfi_startproc
    .irp register, %ebp, %ebx, %esi, %edi
        push \register
        .cfi_adjust_cfa_offset 4
        .cfi_rel_offset \register, 0
    .endr
    sub $frame_bytes, %esp
    .cfi_adjust_cfa_offset frame_bytes
    mov parameters+4(%esp), %esi
    mov %esp, %edi
    mov $frame_words, %ecx
    rep movsl
    # Below the frame, words that no stub or routine makes: where a routine's arguments end, these
    # show that a stub gave it no more than it means to.
    lea -below_bytes(%esp), %edi
    mov $unused_word, %eax
    mov $below_bytes / 4, %ecx
    rep stosl

    mov $1, %ebx
    mov $2, %esi
    mov $3, %edi
    mov $4, %ebp
    mov parameters(%esp), %eax
    mov parameters+12(%esp), %ecx
    pushf
    or %ecx, (%esp)
    popf
    call *%eax
probe_return:
    mov parameters+8(%esp), %ecx
    .set at, 0
    .irp register, %eax, %edx, %ebx, %esi, %edi, %ebp, %esp
        mov \register, at(%ecx)
        .set at, at + 4
    .endr
    fnsave at(%ecx)             # which also empties the x87 stack

    add $frame_bytes, %esp
    .irp register, %edi, %esi, %ebx, %ebp
        pop \register
    .endr
    ret
    .cfi_endproc

.section .note.GNU-stack, "", @progbits
