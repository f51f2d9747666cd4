/* The DFT descriptor functions that take a variable argument list. */
#ifndef QVR_DFTI_H
#define QVR_DFTI_H

#ifdef __cplusplus
extern "C" {
#endif

/* The statuses that this library gives itself. Any other comes from the routine. */
enum {
  QVR_DFT_SUCCESS = 0,
  QVR_DFT_BAD_DIMENSION = 2, /* not 1 to 7 */
  QVR_DFT_BAD_ARGUMENT = 3,  /* a null handle address, or a refused parameter code */
  QVR_DFT_BAD_HANDLE = 5,    /* null, or not a descriptor */
  QVR_DFT_NO_ROUTINE = 7     /* the routine cannot be loaded, and the exit handler returned */
};

/* Made and owned by the sibling libraries, which also define the configuration values. */
typedef struct qvr_dft_descriptor qvr_dft_descriptor;

/* Then one length as a long long if the dimension is 1, else the address of the lengths. */
int DftiCreateDescriptor(qvr_dft_descriptor** handle, int value1, int value2, int dimension, ...);
/* Then one length as a long long. */
int DftiCreateDescriptor_s_1d(qvr_dft_descriptor** handle, int value, ...);
int DftiCreateDescriptor_d_1d(qvr_dft_descriptor** handle, int value, ...);
/* Then the address of the lengths. */
int DftiCreateDescriptor_s_md(qvr_dft_descriptor** handle, int value, int dimension, ...);
int DftiCreateDescriptor_d_md(qvr_dft_descriptor** handle, int value, int dimension, ...);

/* Then up to three more data addresses, as the descriptor asks. */
int DftiComputeForward(qvr_dft_descriptor* handle, void* data, ...);
int DftiComputeBackward(qvr_dft_descriptor* handle, void* data, ...);

/* Then the address that receives the value. */
int DftiGetValue(qvr_dft_descriptor* handle, int code, ...);
/* Then the value: a double for the codes 4 and 5, a long long for 1, 7, 14, 15, 26 and 27, and
 * otherwise an int or an address. */
int DftiSetValue(qvr_dft_descriptor* handle, int code, ...);

/* Null at first. They are here for the code that looks them up; this library never uses them. */
extern void* dfti_allocate;
extern void* dfti_calloc;
extern void* dfti_deallocate;
extern void* dfti_free;
extern void* dfti_malloc;

#ifdef __cplusplus
}
#endif

#endif
