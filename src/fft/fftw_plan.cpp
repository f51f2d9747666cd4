// The plan record and the data that the FFTW3 wrappers in the sibling libraries expect of us.
#include <qvr/fftw_plan.h>

#include <cstddef>
#include <ranges>

extern "C" {
void* fftw_malloc(size_t size);
void fftw_free(void* block);
long long DftiFreeDescriptor(qvr_dft_descriptor** handle);
}

static_assert(sizeof(qvr_fftw_plan) == 44);
static_assert(offsetof(qvr_fftw_plan, descriptor) == 0);
static_assert(offsetof(qvr_fftw_plan, buffers) == 20);
static_assert(offsetof(qvr_fftw_plan, destroy) == 36);
static_assert(sizeof(qvr_fftw_wrappers) == 28);
static_assert(offsetof(qvr_fftw_wrappers, new_plan) == 20);

namespace {

void delete_plan(qvr_fftw_plan* plan) {
  if (!plan) return;
  for (void* buffer : std::views::reverse(plan->buffers))
    if (buffer) fftw_free(buffer);
  if (plan->descriptor) DftiFreeDescriptor(&plan->descriptor);
  fftw_free(plan);
}

qvr_fftw_plan* new_plan() {
  auto* plan = static_cast<qvr_fftw_plan*>(fftw_malloc(sizeof(qvr_fftw_plan)));
  if (!plan) return nullptr;
  *plan = {};
  plan->destroy = delete_plan;
  return plan;
}

}  // namespace

constinit qvr_fftw_wrappers fftw3_qvr = {{0, 1, 0, 0, 1}, new_plan, 64};

const char fftw_version[] = "FFTW 3.3.4 wrappers to Torvane(R) QVR";
const char fftwf_version[] = "FFTW 3.3.4 wrappers to Torvane(R) QVR";
const char fftw_cc[] = "";
const char fftwf_cc[] = "";
const char fftw_codelet_optim[] = "";
const char fftwf_codelet_optim[] = "";
