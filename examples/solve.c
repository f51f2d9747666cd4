/* Solves a linear system with LAPACKE. */
#include <math.h>
#include <stdio.h>

enum { ROW_MAJOR = 101 };

int LAPACKE_dgesv(int layout, int n, int nrhs, double* a, int lda, int* pivots, double* b, int ldb);

int main(void) {
  double a[3 * 3] = {2, 1, -1, -3, -1, 2, -2, 1, 2};
  double x[3] = {8, -11, -3};
  int pivots[3];

  const int info = LAPACKE_dgesv(ROW_MAJOR, 3, 1, a, 3, pivots, x, 1);

  printf("x = [%g %g %g]\n", x[0], x[1], x[2]);
  return !(info == 0 && fabs(x[0] - 2) + fabs(x[1] - 3) + fabs(x[2] + 1) < 1e-12);
}
