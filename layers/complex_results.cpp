// What sets the default interface apart from the GNU one: a COMPLEX function takes the address of
// its result as an ordinary first argument. The twins return theirs as GNU Fortran does.
#include "twins.h"

namespace {

__extension__ using Complex = _Complex float;
__extension__ using DoubleComplex = _Complex double;

}  // namespace

// Passed by value, it lies on the stack as that many addresses do.
template <int count>
struct Arguments {
  void* addresses[count];
};

#define COMPLEX_FUNCTION(name, Result, count)                                    \
  extern "C" void name(Result* result, Arguments<count> arguments) {             \
    static const auto twin =                                                     \
        reinterpret_cast<Result (*)(Arguments<count>)>(qvr_standin_twin(#name)); \
    *result = twin(arguments);                                                   \
  }

#define IN_BOTH_PRECISIONS(stem, count)     \
  COMPLEX_FUNCTION(C##stem, Complex, count) \
  COMPLEX_FUNCTION(Z##stem, DoubleComplex, count)

IN_BOTH_PRECISIONS(DOTC, 5)
IN_BOTH_PRECISIONS(DOTU, 5)
IN_BOTH_PRECISIONS(LADIV, 2)
IN_BOTH_PRECISIONS(LARND, 2)
IN_BOTH_PRECISIONS(LATM2, 15)
IN_BOTH_PRECISIONS(LATM3, 17)
