// The slot in which an entry point keeps the address of its routine.
#pragma once

#include <atomic>

namespace qvr {

using FunctionAddress = std::atomic<void*>;

// The address in the slot, resolved first if the slot is empty. Null only if that failed and an
// exit handler returned.
void* routine_address(FunctionAddress& slot, const char* name);

}  // namespace qvr
