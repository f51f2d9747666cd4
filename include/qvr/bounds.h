/* Bounds-checking string, memory, print and scan functions. */
#ifndef QVR_BOUNDS_H
#define QVR_BOUNDS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  QVR_SERV_STR_MAX = 4096,     /* the largest size that a string function accepts */
  QVR_SERV_MEM_MAX = 268435456 /* the largest destination of qvr_serv_memcpy_s */
};

enum {
  QVR_SERV_ERR_NULL = 400,        /* a required pointer is null */
  QVR_SERV_ERR_ZERO = 401,        /* a size that must be positive is 0 */
  QVR_SERV_ERR_TOO_BIG = 403,     /* a size exceeds its limit or the destination */
  QVR_SERV_ERR_OVERLAP = 404,     /* source and destination overlap */
  QVR_SERV_ERR_NO_SPACE = 406,    /* the result does not fit */
  QVR_SERV_ERR_UNTERMINATED = 407 /* the destination of a concatenation has no terminator */
};

/* A violation is reported twice: to the string or the memory handler, if one was set, and by the
 * returned code. The setters return the previous handler; null installs the ignoring one. */
typedef void (*qvr_serv_constraint_handler)(const char* msg, void* ptr, int error);

qvr_serv_constraint_handler qvr_serv_set_str_constraint_handler_s(qvr_serv_constraint_handler);
qvr_serv_constraint_handler qvr_serv_set_mem_constraint_handler_s(qvr_serv_constraint_handler);
void qvr_serv_invoke_safe_str_constraint_handler(const char* msg, void* ptr, int error);
void qvr_serv_invoke_safe_mem_constraint_handler(const char* msg, void* ptr, int error);
void qvr_serv_ignore_handler_s(const char* msg, void* ptr, int error);

/* The length of s, at most dmax; 0 for null and on a violation. */
size_t qvr_serv_strnlen_s(const char* s, size_t dmax);

/* Copy or append at most slen characters and a terminator, and return 0 or an error code. A copy
 * that fails on the way leaves the empty string. */
int qvr_serv_strncpy_s(char* dest, size_t dmax, const char* src, size_t slen);
int qvr_serv_strncat_s(char* dest, size_t dmax, const char* src, size_t slen);

/* Copies smax bytes, and returns 0 or an error code. A bad source zeroes all dmax bytes. */
int qvr_serv_memcpy_s(void* dest, size_t dmax, const void* src, size_t smax);
void qvr_serv_mem_prim_set(void* dest, size_t len, int value);
void qvr_serv_mem_prim_move(void* dest, const void* src, size_t len);

/* Format into a buffer, and return the length or -1. A text that does not fit leaves the empty
 * string, unless count asks for a cut: by being less than dmax, or (size_t)-1. */
int qvr_serv_sprintf_s(char* dest, size_t dmax, const char* fmt, ...);
int qvr_serv_vsprintf_s(char* dest, size_t dmax, const char* fmt, va_list args);
int qvr_serv_snprintf_s(char* dest, size_t dmax, size_t count, const char* fmt, ...);
int qvr_serv_vsnprintf_s(char* dest, size_t dmax, size_t count, const char* fmt, va_list args);

/* As the C runtime's functions of the like names. */
int qvr_serv_printf_s(const char* fmt, ...);
int qvr_serv_fprintf_stdout_s(const char* fmt, ...);
int qvr_serv_fprintf_stderr_s(const char* fmt, ...);
int qvr_serv_vfprintf_s(FILE* stream, const char* fmt, va_list args);
int qvr_serv_vfprintf_stdout_s(const char* fmt, va_list args);
int qvr_serv_vfprintf_stderr_s(const char* fmt, va_list args);
int qvr_serv_sscanf_s(const char* str, const char* fmt, ...);
int qvr_serv_fscanf_s(FILE* stream, const char* fmt, ...);

/* Returns what fputs returns. Writes nothing and returns 1 for a null stream, and -1 for a text of
 * 512 characters or more. */
int qvr_serv_fprintf_s(FILE* stream, const char* fmt, ...);

#ifdef __cplusplus
}
#endif

#endif
