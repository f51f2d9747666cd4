# The recording interface layer: every name that the library resolves.
.include "recording_routine.s"
.include "routines.inc"
