// The first call of an entry point: filling its slot under the loader lock.
#include "loader/slot.h"

#include <qvr/loader.h>

#include "loader/exit_path.h"

namespace {

constinit std::atomic<int> qvr_sdl_locker{0};

}  // namespace

void qvr_sdl_lock() {
  for (int free = 0; !qvr_sdl_locker.compare_exchange_weak(free, 1);) free = 0;
}

void qvr_sdl_unlock() { qvr_sdl_locker.store(0, std::memory_order_release); }

namespace qvr {

// The stubs read a slot as a plain word.
static_assert(sizeof(FunctionAddress) == 4 && FunctionAddress::is_always_lock_free);

void* routine_address(FunctionAddress& slot, const char* name) {
  if (void* address = slot) return address;
  qvr_sdl_lock();
  // A failure must not empty a slot that was filled while the exit handler ran.
  if (void* address = qvr_sdl_load_function(name)) slot = address;
  qvr_sdl_unlock();
  return slot;
}

// The stubs in forms.s call one of these three when their slot is empty, and it returns only once
// the slot is filled. They pass the arguments in registers and leave aligning the stack to us.
#define RESOLVER extern "C" [[gnu::regparm(3), gnu::force_align_arg_pointer]] void

RESOLVER resolve(FunctionAddress& slot, const char* name) {
  if (!routine_address(slot, name)) give_up();
}

RESOLVER resolve_with_exit_check(FunctionAddress& slot, const char* name) {
  if (!routine_address(slot, name)) repeat_fatal();
  if (!slot) give_up();
}

// A filled slot shows that the layer was asked for, so later calls need not test the copy.
RESOLVER resolve_with_layer_query(FunctionAddress& slot, const char* name,
                                  std::atomic<int>& layer_copy) {
  if (layer_copy == -1) layer_copy = qvr_determine_interface_layer();
  resolve_with_exit_check(slot, name);
}

}  // namespace qvr
