#include "support/spy.h"

#include <qvr/loader.h>

#include <utility>

#include "support/probe.h"

namespace {

// Never destroyed, since atexit functions call the library too.
Strings& events() {
  thread_local auto* list = new Strings;
  return *list;
}

}  // namespace

#define REAL(function) reinterpret_cast<decltype(&function)>(exported(#function))

void qvr_sdl_lock() {
  events().push_back("lock");
  REAL(qvr_sdl_lock)();
}

void qvr_sdl_unlock() {
  events().push_back("unlock");
  REAL(qvr_sdl_unlock)();
}

void* qvr_sdl_load_function(const char* name) {
  events().push_back(name);
  return REAL(qvr_sdl_load_function)(name);
}

int qvr_determine_interface_layer() {
  // The loader asks too, under its lock; that is not the stubs' doing.
  if (events().empty() || events().back() == "unlock") events().push_back("layer?");
  return REAL(qvr_determine_interface_layer)();
}

void qvr_serv_iface_exit(int status) {
  events().push_back("exit");
  REAL(qvr_serv_iface_exit)(status);
}

Strings spy::take_events() { return std::exchange(events(), {}); }

Strings spy::resolutions(const Strings& names) {
  Strings expected;
  for (const std::string& name : names) expected.insert(expected.end(), {"lock", name, "unlock"});
  return expected;
}
