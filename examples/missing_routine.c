/* Calls a routine that the stand-in lacks, to show the fatal message and the exit handler. */
#include <qvr/loader.h>
#include <stdio.h>
#include <stdlib.h>

void vdExp(int n, const double* a, double* r);

static void on_fatal_error(int status) {
  printf("The exit handler got status %d, as this example expects.\n", status);
  exit(status == 2 ? EXIT_SUCCESS : EXIT_FAILURE);
}

int main(void) {
  const double one = 1;
  double e;

  QVR_Set_Exit_Handler(on_fatal_error);
  vdExp(1, &one, &e);

  puts("vdExp returned, although it should be missing.");
  return EXIT_FAILURE;
}
