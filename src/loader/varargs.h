// A variable argument list that ends itself, so that a function may return from anywhere.
#pragma once

#include <cstdarg>

namespace qvr {

struct Varargs {
  va_list list;

  ~Varargs() { va_end(list); }

  template <typename Value>
  Value next() {
    return va_arg(list, Value);
  }
};

}  // namespace qvr

// A macro, because va_start must stand in the variadic function itself.
#define QVR_VARARGS(name, last_parameter) \
  qvr::Varargs name;                      \
  va_start(name.list, last_parameter)
