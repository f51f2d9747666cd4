// The variadic DFT descriptor functions. Each works out how many words its caller passed, checks
// what it can, and hands them on. The order of the checks and the resolution is part of the
// interface: it decides which status a call with two faults gets.
#include <qvr/dfti.h>

#include <cstddef>
#include <cstdint>

#include "loader/slot.h"
#include "loader/varargs.h"

// The words of a descriptor that we read. All else in it is the sibling libraries' own.
struct qvr_dft_descriptor {
  struct Functions {
    char unknown_0[36];
    void (*prepare_query)(qvr_dft_descriptor* handle, void* scratch, int code);
  };

  char unknown_0[24];
  int32_t data_argument_count;
  char unknown_28[4];
  uint32_t tag;
  char unknown_36[52];
  const Functions* functions;
  char unknown_92[64];
  uint32_t stored_value;
  char unknown_160[296];
  uint32_t flags;
};

static_assert(offsetof(qvr_dft_descriptor, data_argument_count) == 24);
static_assert(offsetof(qvr_dft_descriptor, tag) == 32);
static_assert(offsetof(qvr_dft_descriptor, functions) == 88);
static_assert(offsetof(qvr_dft_descriptor, stored_value) == 156);
static_assert(offsetof(qvr_dft_descriptor, flags) == 456);
static_assert(offsetof(qvr_dft_descriptor::Functions, prepare_query) == 36);

namespace {

using qvr::FunctionAddress;
using qvr::routine_address;
using qvr::Varargs;
using Handle = qvr_dft_descriptor*;
using Word = uint32_t;
// A long integer or a double. Read as a double, a signalling NaN would turn quiet in the x87.
using TwoWords = uint64_t;

constexpr Word descriptor_tag = 'D' | 'F' << 8 | 'T' << 16;
constexpr Word reported_flag = 0x10, answer_if_flag_set = 51, answer_if_flag_clear = 52;
constexpr int most_dimensions = 7;

// The parameter codes that get a treatment of their own. What a code means is the siblings' affair.
enum Code {
  first_real_code = 4,
  second_real_code = 5,
  stored_value_code = 17,
  global_code = 23,
  flag_code = 28,
};

enum class Get { refuse, forward, forward_unchecked, prepare_and_forward, stored_value, flag };
enum class Set { refuse, one_word, two_words };

struct Parameter {
  int first_code, last_code;
  Get get;
  Set set;
};

// Any code that is not here is refused.
constexpr Parameter parameters[] = {
    {0, 0, Get::forward, Set::one_word},
    {1, 1, Get::forward, Set::two_words},
    {2, 2, Get::forward, Set::refuse},
    {3, 3, Get::forward, Set::one_word},
    {first_real_code, second_real_code, Get::prepare_and_forward, Set::two_words},
    {7, 7, Get::forward, Set::two_words},
    {8, 13, Get::forward, Set::one_word},
    {14, 15, Get::forward, Set::two_words},
    {stored_value_code, stored_value_code, Get::stored_value, Set::one_word},
    {18, 22, Get::forward, Set::one_word},
    {global_code, global_code, Get::forward_unchecked, Set::refuse},
    {26, 27, Get::forward, Set::two_words},
    {flag_code, flag_code, Get::flag, Set::one_word},
};

Parameter parameter(int code) {
  for (const Parameter& row : parameters)
    if (row.first_code <= code && code <= row.last_code) return row;
  return {code, code, Get::refuse, Set::refuse};
}

bool is_descriptor(Handle handle) { return handle && handle->tag == descriptor_tag; }

template <typename... Arguments>
int call(void* routine, Arguments... arguments) {
  return reinterpret_cast<int (*)(Arguments...)>(routine)(arguments...);
}

int check_creation(void* routine, Handle* handle, int dimension) {
  if (!routine) return QVR_DFT_NO_ROUTINE;
  if (!handle) return QVR_DFT_BAD_ARGUMENT;
  if (dimension < 1 || dimension > most_dimensions) return QVR_DFT_BAD_DIMENSION;
  return QVR_DFT_SUCCESS;
}

int create_1d(void* routine, Handle* handle, int value, Varargs& args) {
  if (const int status = check_creation(routine, handle, 1)) return status;
  return call(routine, handle, value, args.next<TwoWords>());
}

int create_md(void* routine, Handle* handle, int value, int dimension, Varargs& args) {
  if (const int status = check_creation(routine, handle, dimension)) return status;
  return call(routine, handle, value, dimension, args.next<Word>());
}

int compute(FunctionAddress& slot, const char* name, Handle handle, void* data, Varargs& args) {
  if (!handle) return QVR_DFT_BAD_HANDLE;
  void* routine = routine_address(slot, name);
  if (!routine) return QVR_DFT_NO_ROUTINE;

  const int count = handle->data_argument_count;
  if (count <= 1) return call(routine, handle, data);
  const Word second = args.next<Word>();
  if (count == 2) return call(routine, handle, data, second);
  const Word third = args.next<Word>();
  if (count == 3) return call(routine, handle, data, second, third);
  return call(routine, handle, data, second, third, args.next<Word>());
}

}  // namespace

int DftiCreateDescriptor(Handle* handle, int value1, int value2, int dimension, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, dimension);
  void* routine = routine_address(slot, __func__);
  if (const int status = check_creation(routine, handle, dimension)) return status;
  return dimension == 1 ? call(routine, handle, value1, value2, dimension, args.next<TwoWords>())
                        : call(routine, handle, value1, value2, dimension, args.next<Word>());
}

int DftiCreateDescriptor_s_1d(Handle* handle, int value, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, value);
  return create_1d(routine_address(slot, __func__), handle, value, args);
}

int DftiCreateDescriptor_d_1d(Handle* handle, int value, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, value);
  return create_1d(routine_address(slot, __func__), handle, value, args);
}

int DftiCreateDescriptor_s_md(Handle* handle, int value, int dimension, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, dimension);
  return create_md(routine_address(slot, __func__), handle, value, dimension, args);
}

int DftiCreateDescriptor_d_md(Handle* handle, int value, int dimension, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, dimension);
  return create_md(routine_address(slot, __func__), handle, value, dimension, args);
}

int DftiComputeForward(Handle handle, void* data, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, data);
  return compute(slot, __func__, handle, data, args);
}

int DftiComputeBackward(Handle handle, void* data, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, data);
  return compute(slot, __func__, handle, data, args);
}

int DftiGetValue(Handle handle, int code, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, code);
  void* routine = routine_address(slot, __func__);
  if (!routine) return QVR_DFT_NO_ROUTINE;
  const Get get = parameter(code).get;
  if (get != Get::forward_unchecked && !is_descriptor(handle)) return QVR_DFT_BAD_HANDLE;
  if (get == Get::refuse) return QVR_DFT_BAD_ARGUMENT;

  Word* result = args.next<Word*>();
  switch (get) {
    case Get::stored_value:
      *result = handle->stored_value;
      return QVR_DFT_SUCCESS;
    case Get::flag:
      *result = handle->flags & reported_flag ? answer_if_flag_set : answer_if_flag_clear;
      return QVR_DFT_SUCCESS;
    case Get::prepare_and_forward: {
      double scratch[2] = {};  // these parameters are doubles; the second is to spare
      handle->functions->prepare_query(handle, scratch, code);
      [[fallthrough]];
    }
    default:
      return call(routine, handle, code, result);
  }
}

int DftiSetValue(Handle handle, int code, ...) {
  static constinit FunctionAddress slot;
  QVR_VARARGS(args, code);
  if (!is_descriptor(handle)) return QVR_DFT_BAD_HANDLE;
  void* routine = routine_address(slot, __func__);
  if (!routine) return QVR_DFT_NO_ROUTINE;
  const Set set = parameter(code).set;
  if (set == Set::refuse) return QVR_DFT_BAD_ARGUMENT;
  return set == Set::two_words ? call(routine, handle, code, args.next<TwoWords>())
                               : call(routine, handle, code, args.next<Word>());
}

void* dfti_allocate;
void* dfti_calloc;
void* dfti_deallocate;
void* dfti_free;
void* dfti_malloc;
