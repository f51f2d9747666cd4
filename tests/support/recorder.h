// The log of the recording layer, whose routines do nothing but note how they were reached.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Word = uint32_t;
using Words = std::vector<Word>;

inline Word word(const volatile void* address) { return reinterpret_cast<Word>(address); }

// More than any routine takes.
using Frame = std::array<Word, 48>;

namespace recorder {

struct Call {
  std::string routine;
  const void* library;  // an address inside it
  Word return_address;
  Word arguments_address;
  Frame arguments;
  uint64_t result;  // different for every call

  Words first(size_t count) const { return {arguments.begin(), arguments.begin() + count}; }
};

// The calls that this thread has made since it last asked.
std::vector<Call> take_calls();

// Runs inside each routine, if set.
extern void (*during_call)(const Call& call);

// If not null, the 80-bit real that routines return besides their two result words. A C++ caller
// would leave it on the x87 stack, so this is for calls through the probe.
extern const void* real_result;

}  // namespace recorder
