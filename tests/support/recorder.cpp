// The library that the recording layer and the tests share.
#include "support/recorder.h"

#include <atomic>
#include <utility>

namespace recorder {
namespace {

thread_local std::vector<Call> calls;
std::atomic<Word> serial;

struct Stack {
  Word return_address;
  Frame arguments;
};

}  // namespace

void (*during_call)(const Call&);
const void* real_result;

std::vector<Call> take_calls() { return std::exchange(calls, {}); }

// Called by recording_routine.s, which returns `result` and, if the answer is not null, that real.
extern "C" const void* record_call(const char* routine, const Stack* stack, uint64_t* result) {
  *result = 0xB0000000'A0000000 + ++serial * 0x1'00000001ull;
  const Call call{routine,          routine, stack->return_address, word(&stack->arguments),
                  stack->arguments, *result};
  calls.push_back(call);
  if (during_call) during_call(call);
  // The accuracy-mode forms rely on this one routine having an integer result.
  return call.routine == "vmlSetMode" ? nullptr : real_result;
}

}  // namespace recorder
