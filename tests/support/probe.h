// Calls an exported name with any words, and shows the registers that come back.
#pragma once

#include <bit>

#include "support/recorder.h"

using Real = std::array<uint8_t, 10>;

// As probe.s stores them.
struct Registers {
  Word eax, edx;
  std::array<Word, 4> preserved;  // go in as 1, 2, 3, 4
  Word esp;
  Word x87_control, x87_status, x87_tags, x87_last_instruction[4];
  Real st[8];

  uint64_t result() const { return uint64_t{edx} << 32 | eax; }
  // Each of the eight registers has two tag bits, both set if it is empty.
  int reals() const { return 8 - std::popcount(x87_tags & x87_tags >> 1 & 0x5555); }
};

extern "C" void probe_call(void* function, const Frame* arguments, Registers* after, int flags);
extern "C" const char probe_return[];

// The library's own definition, whatever the test program puts in its place.
void* exported(const std::string& name);

// The words are followed by others that no earlier call has left on the stack.
Frame frame_of(const Words& words);

Registers probe(const std::string& name, const Frame& frame);
inline Registers probe(const std::string& name, const Words& words = {}) {
  return probe(name, frame_of(words));
}

// Expects that just this routine was reached since take_calls, and with just these words first.
recorder::Call expect_call(const std::string& routine, const Words& words);
