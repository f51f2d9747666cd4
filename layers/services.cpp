// The one service of the stand-in's interface layers.

// libqvr.so has kept the handler by now, and the stand-in never takes the exit path itself.
extern "C" int QVR_SET_EXIT_HANDLER(void (*)(int)) { return 0; }
