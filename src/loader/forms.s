# The forms of the forwarding stubs, for the C calling convention of 32-bit x86. tools/stubgen
# writes one use of `stub` or `exported_call` for each entry point.
#
# A form has the routine's address in %ecx and may use %eax and %edx, but no other register. It
# moves every value as integer words, since the x87 would quiet a signalling NaN, and leaves
# %eax, %edx and %st(0) alone after the routine returns, since it cannot know which is the result.

# ---- Codes: how the caller's words become the routine's ------------------------------------------

# A code takes 0 or 1 of the caller's words and gives the routine some.
.macro define_code code, takes, gives
    .set .Ltakes_\code, \takes
    .set .Lgives_\code, \gives
.endm

define_code P,         1, 1     # the word itself
define_code V,         1, 1     # the 4 bytes that it points to
define_code V0,        1, 1     # the same, or 0 for a null pointer (jump only)
define_code D,         1, 2     # the 8 bytes of a double or a long integer
define_code C8,        1, 2     # the 8 bytes of a complex
define_code W3,        1, 3     # the 12 bytes of a matrix descriptor
define_code C16,       1, 4     # the 16 bytes of a double complex
define_code CH,        1, 1     # the byte that it points to, sign-extended (call only)
define_code B,         1, 1     # its own low byte, sign-extended (jump only)
define_code A,         1, 1     # its own address (call only)
define_code ONE,       0, 1
define_code MINUS_ONE, 0, 1

.macro count_words codes:vararg
    .set .Ltaken, 0
    .set .Lgiven, 0
    .irp code, \codes
        .ifnb \code
            .set .Ltaken, .Ltaken + .Ltakes_\code
            .set .Lgiven, .Lgiven + .Lgives_\code
        .endif
    .endr
.endm

# ---- The stack -----------------------------------------------------------------------------------

# .Ldepth counts the bytes below the return address. Every move of %esp is also told to the
# unwinder, so that exceptions and profilers pass through a stub at any instruction.
.macro moved bytes
    .set .Ldepth, .Ldepth + (\bytes)
    .cfi_adjust_cfa_offset \bytes
.endm

.macro reserve bytes
    .if \bytes
        sub $\bytes, %esp
        moved \bytes
    .endif
.endm

.macro release bytes
    add $\bytes, %esp
    moved -(\bytes)
.endm

.macro push_word operand
    pushl \operand
    moved 4
.endm

# Puts the address of label 0 into %eax, from which the slots are reached without a relocation.
# Processors know this call of the next instruction, and keep it off their return predictor.
.macro locate_self
    call 0f
0:  moved 4
    pop %eax
    moved -4
.endm

# After locate_self, loads an exported function's address into %ecx. It comes from the GOT, so a
# definition in the application takes the place of ours.
.macro load_exported name
    add $_GLOBAL_OFFSET_TABLE_ + (. - 0b), %eax
    mov \name@GOT(%eax), %ecx
.endm

# Pushes what one code makes of the caller's word number .Lword.
.macro push_argument code
    .set .Lat, .Ldepth + 4 + 4 * .Lword
    .ifc \code, P
        push_word .Lat(%esp)
        .exitm
    .endif
    .ifc \code, ONE
        push_word $1
        .exitm
    .endif
    .ifc \code, MINUS_ONE
        push_word $-1
        .exitm
    .endif
    .ifc \code, A
        lea .Lat(%esp), %eax
        push_word %eax
        .exitm
    .endif
    mov .Lat(%esp), %eax
    .ifc \code, CH
        movsbl (%eax), %eax
        push_word %eax
        .exitm
    .endif
    .set .Loffset, 4 * .Lgives_\code
    .rept .Lgives_\code
        .set .Loffset, .Loffset - 4
        push_word .Loffset(%eax)
    .endr
.endm

# The last argument is pushed first.
.macro push_arguments code, rest:vararg
    .ifnb \code
        push_arguments \rest
        .set .Lword, .Lword - .Ltakes_\code
        push_argument \code
    .endif
.endm

# Calls %ecx with a new argument list, and removes that again. The caller's %esp was a multiple of
# 16 at its call, and the padding makes it one at ours.
.macro call_routine codes:vararg
    count_words \codes
    .set .Lpadding, -(4 + .Ldepth + 4 * .Lgiven) & 15
    reserve .Lpadding
    .set .Lword, .Ltaken
    push_arguments \codes
    call *%ecx
    release (.Lpadding+4*.Lgiven)
.endm

# ---- The forms -----------------------------------------------------------------------------------

# The routine takes over the caller's frame. Loaded values replace their references in the argument
# words, which belong to the function called. With no codes this is the plain tail forward.
.macro jump_form codes:vararg
    .set .Lat, 4
    .irp code, \codes
        .ifc \code, V
            mov .Lat(%esp), %eax
            mov (%eax), %eax
            mov %eax, .Lat(%esp)
        .endif
        .ifc \code, V0
            mov .Lat(%esp), %eax
            test %eax, %eax
            jz 1f
            mov (%eax), %eax
            mov %eax, .Lat(%esp)
1:
        .endif
        .ifc \code, B
            movsbl .Lat(%esp), %eax
            mov %eax, .Lat(%esp)
        .endif
        .set .Lat, .Lat + 4
    .endr
    jmp *%ecx
.endm

.macro call_form codes:vararg
    call_routine \codes
    ret
.endm

# Calls the routine between two calls of VMLSETMODE_, which takes the address of a mode and returns
# the previous one. The mode follows the routine's arguments, and `fetch` gets its address from
# there. The arguments are loaded only once the mode is set.
.macro mode_form fetch, codes:vararg
    .set .Lsetter, 4            # the frame, above the one argument of VMLSETMODE_
    .set .Lroutine, 8
    .set .Lprevious, 16         # a 64-bit integer
    reserve 28
    mov %ecx, .Lroutine(%esp)
    load_exported VMLSETMODE_
    mov %ecx, .Lsetter(%esp)
    count_words \codes
    \fetch .Ldepth+4+4*.Ltaken(%esp), %eax
    mov %eax, (%esp)
    call *%ecx
    mov %eax, .Lprevious(%esp)
    movl $0, .Lprevious+4(%esp)

    mov .Lroutine(%esp), %ecx
    call_routine \codes
    ffree %st(0)                # the result is dropped, and might be a real

    lea .Lprevious(%esp), %eax
    mov %eax, (%esp)
    call *.Lsetter(%esp)
    release 28
    ret
.endm

.macro mode_by_value_form codes:vararg
    mode_form lea, \codes
.endm

.macro mode_by_reference_form codes:vararg
    mode_form mov, \codes
.endm

# ---- Entry points --------------------------------------------------------------------------------

.macro begin_function names:vararg
    .text
    .p2align 4
    .irp name, \names
        .globl \name
        .type \name, @function
\name:
    .endr
    .cfi_startproc
    .set .Ldepth, 0
.endm

.macro end_function names:vararg
    .cfi_endproc
    .irp name, \names
        .size \name, . - \name
    .endr
.endm

# Defines a piece of data at its first use; stubs that name the same label share it.
.macro shared label, section, alignment, definition:vararg
    .ifndef \label
        .pushsection \section
        .balign \alignment
\label: \definition
        .popsection
    .endif
.endm

# An entry point that resolves `routine` into `slot` through one of the resolvers in slot.cpp.
# If `keeps` names a variable, every call first stores its first word there.
.macro stub names, routine, slot, resolver, form, codes, keeps
    shared .Lslot_\slot, .bss, 4, .zero 4
    shared .Lname_\routine, .rodata, 1, .asciz "\routine"
    begin_function \names
    .ifnb \keeps
        locate_self
        mov 4(%esp), %edx
        mov %edx, \keeps - 0b(%eax)
    .endif
.Lagain\@:
    locate_self
    mov .Lslot_\slot - 0b(%eax), %ecx
    test %ecx, %ecx
    jz .Lempty\@
    \form \codes
.Lempty\@:
    .ifc \resolver, resolve_with_layer_query
        shared .Llayer_\routine, .data, 4, .long -1
        lea .Llayer_\routine - 0b(%eax), %ecx
    .endif
    lea .Lname_\routine - 0b(%eax), %edx
    add $.Lslot_\slot - 0b, %eax
    call \resolver
    jmp .Lagain\@
    end_function \names
.endm

# An entry point without a slot, which calls another one by its exported name.
.macro exported_call names, routine, codes
    begin_function \names
    locate_self
    load_exported \routine
    call_form \codes
    end_function \names
.endm

# The stack need not be executable.
.section .note.GNU-stack, "", @progbits
