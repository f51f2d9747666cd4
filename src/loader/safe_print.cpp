// The bounds-checking print functions, and the scan functions.
#include <qvr/bounds.h>

#include <algorithm>
#include <cstdint>

#include "loader/varargs.h"

int qvr_serv_vsnprintf_s(char* dest, size_t dmax, size_t count, const char* fmt, va_list args) {
  if (!fmt || !dest || dmax == 0) return -1;
  const size_t size = count < dmax ? count + 1 : dmax;
  const int length = vsnprintf(dest, size, fmt, args);
  if (length >= 0) {
    dest[size - 1] = '\0';
    if (static_cast<size_t>(length) < size) return length;
  }
  const bool cut_wanted = count < dmax || count == SIZE_MAX;
  if (length < 0 || !cut_wanted) *dest = '\0';
  return -1;
}

int qvr_serv_vsprintf_s(char* dest, size_t dmax, const char* fmt, va_list args) {
  // No text is longer than an int can count.
  const size_t size = std::min(dmax, size_t{1} << 31);
  return qvr_serv_vsnprintf_s(dest, size, size, fmt, args);
}

int qvr_serv_snprintf_s(char* dest, size_t dmax, size_t count, const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return qvr_serv_vsnprintf_s(dest, dmax, count, fmt, args.list);
}

int qvr_serv_sprintf_s(char* dest, size_t dmax, const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return qvr_serv_vsprintf_s(dest, dmax, fmt, args.list);
}

int qvr_serv_vfprintf_s(FILE* stream, const char* fmt, va_list args) {
  return vfprintf(stream, fmt, args);
}

int qvr_serv_vfprintf_stdout_s(const char* fmt, va_list args) {
  return vfprintf(stdout, fmt, args);
}

int qvr_serv_vfprintf_stderr_s(const char* fmt, va_list args) {
  return vfprintf(stderr, fmt, args);
}

int qvr_serv_printf_s(const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return vfprintf(stdout, fmt, args.list);
}

int qvr_serv_fprintf_stdout_s(const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return vfprintf(stdout, fmt, args.list);
}

int qvr_serv_fprintf_stderr_s(const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return vfprintf(stderr, fmt, args.list);
}

int qvr_serv_fprintf_s(FILE* stream, const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  char text[512];
  const int length = qvr_serv_vsprintf_s(text, sizeof text, fmt, args.list);
  if (!stream) return 1;
  return length < 0 ? -1 : fputs(text, stream);
}

int qvr_serv_sscanf_s(const char* str, const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return vsscanf(str, fmt, args.list);
}

int qvr_serv_fscanf_s(FILE* stream, const char* fmt, ...) {
  QVR_VARARGS(args, fmt);
  return vfscanf(stream, fmt, args.list);
}
