/* The CBLAS error reporters. Both report through cdecl_xerbla and return what it leaves. */
#ifndef QVR_CBLAS_XERBLA_H
#define QVR_CBLAS_XERBLA_H

#ifdef __cplusplus
extern "C" {
#endif

/* Reports that parameter number info of the named routine was wrong. */
int cblas_xerbla(const char* name, int info);

/* Reports that the named routine could not allocate memory, with the code 1000. */
int cblas_xerbla_malloc_error(const char* name);

#ifdef __cplusplus
}
#endif

#endif
