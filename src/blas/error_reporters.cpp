// The CBLAS error reporters, which turn a C report into a Fortran-style one.
#include <qvr/bounds.h>
#include <qvr/cblas_xerbla.h>

extern "C" int cdecl_xerbla(const char* name, const int* info, size_t name_length);

namespace {

constexpr int allocation_failed = 1000;

int report(const char* name, int info) {
  return cdecl_xerbla(name, &info, qvr_serv_strnlen_s(name, QVR_SERV_STR_MAX));
}

}  // namespace

int cblas_xerbla(const char* name, int info) { return report(name, info); }

int cblas_xerbla_malloc_error(const char* name) { return report(name, allocation_failed); }
