// Calls a routine directly, and then one entry point of each form, each between two calls of
// mark(), by which scripts/benchmark finds them in an instruction trace. Prints their labels.
#include <dlfcn.h>
#include <qvr/loader.h>

#include <array>
#include <cstdio>

extern "C" [[gnu::noipa]] void mark() {}

namespace {

constexpr struct {
  const char* form;
  const char* name;
} cases[] = {
    {"tail forward", "cblas_dgemm"},
    {"length-appending call, 1 + 1 words", "dlamch_"},
    {"length-appending call, 13 + 2 words", "dgemm_"},
    {"call forward, 16 words", "rivezur"},
    {"tail adapter, 1 load", "vdexp_"},
    {"tail adapter, 4 loads, 3 tested for null", "dfdnewtask1d_"},
    {"call adapter, 8 words", "vdrnggaussian_"},
    {"accuracy mode, with both mode calls", "vmdExp"},
    {"sparse adapter and its C form, 11 words", "QVR_SPARSE_D_MV"},
    {"variadic DFT adapter", "DftiComputeForward"},
};

// Every argument points to zeros, which suits every form.
using Arguments = std::array<const void*, 16>;

[[gnu::noipa]] void call_between_marks(void* function) {
  static const int zeros[8] = {};
  Arguments arguments;
  arguments.fill(zeros);
  const auto call = reinterpret_cast<void (*)(Arguments)>(function);
  call(arguments);  // the first call resolves
  mark();
  call(arguments);
  mark();
}

}  // namespace

int main() {
  qvr_sdl_lock();
  void* routine = qvr_sdl_load_function("DGEMM");
  qvr_sdl_unlock();
  call_between_marks(routine);

  for (const auto& [form, name] : cases) {
    printf("%-42s %-20s\n", form, name);
    call_between_marks(dlsym(RTLD_DEFAULT, name));
  }
}
