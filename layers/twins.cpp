// Finds a routine's twin in the open numerical libraries.
#include "twins.h"

#include <dlfcn.h>
#include <unistd.h>
#include <cstdio>
#include <iterator>

namespace {

constexpr const char* files[] = {
    "libblas.so.3",  "liblapack.so.3",        "libtmglib.so.3", "liblapacke.so.3",
    "libfftw3.so.3", "libfftw3_threads.so.3", "libfftw3f.so.3", "libfftw3f_threads.so.3",
};

void* handles[std::size(files)];

// These libraries export the same lower-case names as libqvr.so, which comes first in the global
// look-up order. So we search them by their handles, or a call would come back to its own stub;
// and they bind deeply, or their calls of each other would pass through stubs, where a name given
// to ILAENV is cut to one character.
[[gnu::constructor]] void open_libraries() {
  for (size_t i = 0; i < std::size(files); ++i) {
    handles[i] = dlopen(files[i], RTLD_LAZY | RTLD_LOCAL | RTLD_DEEPBIND);
    if (handles[i]) continue;
    fprintf(stderr, "The QVR stand-in lacks a library: %s\n", dlerror());
    fflush(nullptr);
    _exit(2);  // the loader lock is held, which an atexit function might wait for
  }
}

void* find(const char* name) {
  for (void* handle : handles)
    if (void* address = dlsym(handle, name)) return address;
  return nullptr;
}

// Not tolower, which follows the application's locale.
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// DGEMM is dgemm_, and so would DGEMM_ be.
void* find_as_fortran(const char* routine) {
  char name[128];
  size_t length = 0;
  for (; *routine && length < sizeof name - 2; ++routine) name[length++] = to_lower(*routine);
  if (length > 0 && name[length - 1] != '_') name[length++] = '_';
  name[length] = '\0';
  return find(name);
}

}  // namespace

void* qvr_standin_twin(const char* routine) {
  void* address = find(routine);
  return address ? address : find_as_fortran(routine);
}
