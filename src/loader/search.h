// Where the sibling libraries are looked for. The caller holds the loader lock.
#pragma once

namespace qvr {

// Works out the directories of this library and of the executable, unless that is done.
void locate_directories();

// Each returns the handle of the first candidate that opens, or null.
void* open_sibling(const char* file);
void* QVR_Load_OMP_Lib(const char* file);  // for a threading runtime, which has one more place

}  // namespace qvr
