// Opens the sibling libraries, in their order, and looks names up in them.
#include <qvr/loader.h>
#include <qvr/messages.h>

#include <dlfcn.h>
#include <cstdlib>

#include "loader/exit_path.h"
#include "loader/layers.h"
#include "loader/search.h"

namespace qvr {
namespace {

constexpr char core_cfg_names[] = "libqvr_core.so";

// No library is ever closed, and only these two are searched, so no other handle is kept.
void* qvr_core_dll_handle;
void* qvr_interface_dll_handle;  // set last: loading is complete

void* open_required(const char* file) {
  void* handle = qvr_serv_libc_is_static() ? nullptr : open_sibling(file);
  if (!handle) report_fatal_under_lock(QVR_STDOUT, Message::cannot_load_library, file);
  return handle;
}

// A report lets go of the lock, and another call may complete the loading meanwhile. So a failure
// never writes a handle.
bool open_libraries() {
  locate_directories();
  void* core = open_required(core_cfg_names);
  if (!core) return false;

  // A runtime that does not open is no error: the layer may bring its own.
  const ThreadingLayer& threading = chosen_threading_layer();
  for (const char* runtime : threading.runtimes)
    if (runtime && QVR_Load_OMP_Lib(runtime)) break;
  if (!open_required(threading.library)) return false;

  void* interface = open_required(chosen_interface_library());
  if (!interface) return false;
  qvr_core_dll_handle = core;
  qvr_interface_dll_handle = interface;
  return true;
}

}  // namespace
}  // namespace qvr

void* qvr_sdl_load_function(const char* name) {
  using namespace qvr;
  if (!qvr_interface_dll_handle && !open_libraries()) return nullptr;
  void* address = dlsym(qvr_interface_dll_handle, name);
  if (!address) address = dlsym(qvr_core_dll_handle, name);
  if (!address) report_fatal_under_lock(QVR_STDOUT, Message::cannot_load_function, name);
  return address;
}

int qvr_serv_libc_is_static() {
  Dl_info info;
  return dladdr(reinterpret_cast<void*>(printf), &info) == 0;
}

void* (*i_malloc)(size_t) = malloc;
void* (*i_calloc)(size_t, size_t) = calloc;
void* (*i_realloc)(void*, size_t) = realloc;
void (*i_free)(void*) = free;
