// What the stand-in's core offers to its other libraries.
#pragma once

// The function in the open libraries that does the work of a routine, or null.
extern "C" void* qvr_standin_twin(const char* routine);
