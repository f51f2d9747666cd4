/* Takes a Fourier transform through the FFTW3 interface. */
#include <math.h>
#include <stdio.h>

enum { N = 4, FORWARD = -1, ESTIMATE = 64 };

void* fftw_plan_dft_1d(int n, double (*in)[2], double (*out)[2], int sign, unsigned flags);
void fftw_execute(void* plan);
void fftw_destroy_plan(void* plan);

int main(void) {
  double signal[N][2] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  const double expected[N][2] = {{10, 0}, {-2, 2}, {-2, 0}, {-2, -2}};
  double spectrum[N][2];

  void* plan = fftw_plan_dft_1d(N, signal, spectrum, FORWARD, ESTIMATE);
  fftw_execute(plan);
  fftw_destroy_plan(plan);

  double error = 0;
  for (int k = 0; k < N; ++k) {
    printf("X[%d] = %g%+gi\n", k, spectrum[k][0], spectrum[k][1]);
    error += fabs(spectrum[k][0] - expected[k][0]) + fabs(spectrum[k][1] - expected[k][1]);
  }
  return !(error < 1e-12);
}
