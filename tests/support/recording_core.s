# The recording core: just enough for an exit handler to be installed and to make calls.
.include "recording_routine.s"

routine QVR_FREE_BUFFERS
routine QVR_GET_MAX_THREADS
routine QVR_SET_EXIT_HANDLER
