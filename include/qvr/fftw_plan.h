/* The records that this library shares with the FFTW3 wrappers in the sibling libraries. */
#ifndef QVR_FFTW_PLAN_H
#define QVR_FFTW_PLAN_H

#include <qvr/dfti.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The wrappers fill a plan in; only they know what the private words mean. */
typedef struct qvr_fftw_plan {
  qvr_dft_descriptor* descriptor;
  int private_1_to_4[4];
  void* buffers[3]; /* from fftw_malloc */
  int private_8;
  void (*destroy)(struct qvr_fftw_plan* plan); /* frees the buffers, the descriptor and the plan */
  int private_10;
} qvr_fftw_plan;

typedef struct qvr_fftw_wrappers {
  int private_0_to_4[5];
  qvr_fftw_plan* (*new_plan)(void); /* zeroed but for destroy; null if out of memory */
  int private_6;
} qvr_fftw_wrappers;

extern qvr_fftw_wrappers fftw3_qvr;

extern const char fftw_version[];
extern const char fftwf_version[];
extern const char fftw_cc[];
extern const char fftwf_cc[];
extern const char fftw_codelet_optim[];
extern const char fftwf_codelet_optim[];

#ifdef __cplusplus
}
#endif

#endif
