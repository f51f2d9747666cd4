// The stand-in, in an application that links libqvr.so and no numerical library.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

extern "C" {
int LAPACKE_dsyev_2stage(int layout, char jobz, char uplo, int n, double* a, int lda, double* w);
void cdotu_(std::complex<float>* result, const int* n, const void* x, const int* incx,
            const void* y, const int* incy);
void zladiv_(std::complex<double>* result, const void* x, const void* y);
double dlamch_(const char* what);
}

namespace {

// LAPACK works its block sizes out from routine names, which a stub would cut to one character.
TEST(StandIn, TwoStageEigenvaluesAreRight) {
  constexpr int n = 60, column_major = 102;
  std::vector<double> a(n * n), eigenvalues(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) a[i * n + j] = std::min(i, j) + 1;

  ASSERT_EQ(LAPACKE_dsyev_2stage(column_major, 'N', 'U', n, a.data(), n, eigenvalues.data()), 0);
  for (int k = 0; k < n; ++k) {
    const double sine = std::sin((2 * (n - k) - 1) * std::numbers::pi / (4 * n + 2));
    EXPECT_NEAR(eigenvalues[k], 1 / (4 * sine * sine), 1e-9) << k;
  }
}

TEST(StandIn, TheDefaultInterfaceStoresAComplexResultAtItsFirstArgument) {
  const int one = 1, two = 2;
  const std::complex<float> x[] = {{1, 2}, {3, 4}}, y[] = {{5, 6}, {7, 8}};
  std::complex<float> product;
  cdotu_(&product, &two, x, &one, y, &one);
  EXPECT_EQ(product, std::complex<float>(-18, 68));

  const std::complex<double> dividend(-7, 16), divisor(1, 2);
  std::complex<double> quotient;
  zladiv_(&quotient, &dividend, &divisor);
  EXPECT_LT(std::abs(quotient - std::complex<double>(5, 6)), 1e-14);
}

TEST(StandIn, HasEachLibrarysRoutinesAndNoOthers) {
  EXPECT_EQ(dlamch_("Base"), 2);
  void* core = dlopen(QVR_STANDIN_CORE, RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(core, nullptr);
  for (const char* routine :
       {"SAXPY", "cblas_zgemm", "XERBLA_", "ZGESVD", "DLATMS", "LAPACKE_cgesv_work",
        "fftw_init_threads", "fftwf_init_threads", "dfftw_execute_"})
    EXPECT_NE(dlsym(core, routine), nullptr) << routine;
  for (const char* routine : {"DGEMM_BATCH", "cblas_dgemm_batch", "vdExp", "DftiGetValue"})
    EXPECT_EQ(dlsym(core, routine), nullptr) << routine;
}

}  // namespace
