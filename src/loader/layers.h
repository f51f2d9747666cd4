// Which threading layer and which interface layer to load.
#pragma once

namespace qvr {

struct ThreadingLayer {
  const char* words[4];  // that select it in QVR_THREADING_LAYER
  const char* library;
  const char* runtimes[2];  // in order of preference
};

// Each makes its choice if none is made yet.
const ThreadingLayer& chosen_threading_layer();
const char* chosen_interface_library();

}  // namespace qvr
