#include "support/probe.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <stdexcept>

void* exported(const std::string& name) {
  static void* const library = dlopen("libqvr.so", RTLD_LAZY | RTLD_NOLOAD);
  void* address = library ? dlsym(library, name.c_str()) : nullptr;
  if (!address) throw std::runtime_error(name + " is not exported");
  return address;
}

Frame frame_of(const Words& words) {
  static std::atomic<Word> filler = 0xF1000000;
  Frame frame;
  std::ranges::generate(frame, [] { return ++filler; });
  std::ranges::copy(words, frame.begin());
  return frame;
}

Registers probe(const std::string& name, const Frame& frame) {
  Registers after;
  probe_call(exported(name), &frame, &after, 0);
  return after;
}

recorder::Call expect_call(const std::string& routine, const Words& words) {
  const auto calls = recorder::take_calls();
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls.at(0).routine, routine);
  EXPECT_EQ(calls.at(0).first(words.size()), words);
  return calls.at(0);
}
