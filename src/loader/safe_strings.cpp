// The bounds-checking string and memory functions, and their constraint handlers.
#include <qvr/bounds.h>

#include <atomic>
#include <cstdint>
#include <cstring>

namespace {

using HandlerSlot = std::atomic<qvr_serv_constraint_handler>;

constinit HandlerSlot str_handler;
constinit HandlerSlot mem_handler;

qvr_serv_constraint_handler or_ignore(qvr_serv_constraint_handler handler) {
  return handler ? handler : qvr_serv_ignore_handler_s;
}

int string_error(const char* msg, int error) {
  qvr_serv_invoke_safe_str_constraint_handler(msg, nullptr, error);
  return error;
}

int memory_error(const char* msg, int error) {
  qvr_serv_invoke_safe_mem_constraint_handler(msg, nullptr, error);
  return error;
}

// The destination is emptied first, since the handler need not return.
int discard_string(char* dest, const char* msg, int error) {
  *dest = '\0';
  return string_error(msg, error);
}

int discard_memory(void* dest, size_t dmax, const char* msg, int error) {
  qvr_serv_mem_prim_set(dest, dmax, 0);
  return memory_error(msg, error);
}

uintptr_t address(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// Whether a copy has run from the lower of its two strings into the start of the upper one.
bool ran_together(const char* dest, const char* write, const char* src, const char* read) {
  return address(dest) < address(src) ? write == src : read == dest;
}

}  // namespace

qvr_serv_constraint_handler qvr_serv_set_str_constraint_handler_s(
    qvr_serv_constraint_handler handler) {
  return str_handler.exchange(or_ignore(handler));
}

qvr_serv_constraint_handler qvr_serv_set_mem_constraint_handler_s(
    qvr_serv_constraint_handler handler) {
  return mem_handler.exchange(or_ignore(handler));
}

void qvr_serv_invoke_safe_str_constraint_handler(const char* msg, void* ptr, int error) {
  or_ignore(str_handler)(msg, ptr, error);
}

void qvr_serv_invoke_safe_mem_constraint_handler(const char* msg, void* ptr, int error) {
  or_ignore(mem_handler)(msg, ptr, error);
}

void qvr_serv_ignore_handler_s(const char*, void*, int) {}

size_t qvr_serv_strnlen_s(const char* s, size_t dmax) {
  if (!s) return 0;
  if (dmax == 0) {
    string_error("strnlen_s: dmax is 0", QVR_SERV_ERR_ZERO);
    return 0;
  }
  if (dmax > QVR_SERV_STR_MAX) {
    string_error("strnlen_s: dmax exceeds max", QVR_SERV_ERR_TOO_BIG);
    return 0;
  }
  return strnlen(s, dmax);
}

int qvr_serv_strncpy_s(char* dest, size_t dmax, const char* src, size_t slen) {
  if (!dest) return string_error("strncpy_s: dest is null", QVR_SERV_ERR_NULL);
  if (dmax == 0) return string_error("strncpy_s: dmax is 0", QVR_SERV_ERR_ZERO);
  if (dmax > QVR_SERV_STR_MAX)
    return string_error("strncpy_s: dmax exceeds max", QVR_SERV_ERR_TOO_BIG);
  if (!src) return discard_string(dest, "strncpy_s: src is null", QVR_SERV_ERR_NULL);
  if (slen == 0) return discard_string(dest, "strncpy_s: slen is zero", QVR_SERV_ERR_ZERO);
  if (slen > QVR_SERV_STR_MAX)
    return discard_string(dest, "strncpy_s: slen exceeds max", QVR_SERV_ERR_TOO_BIG);

  for (size_t i = 0; i < dmax; ++i) {
    if (ran_together(dest, dest + i, src, src + i))
      return discard_string(dest, "strncpy_s: overlapping objects", QVR_SERV_ERR_OVERLAP);
    dest[i] = i < slen ? src[i] : '\0';
    if (dest[i] == '\0') return 0;
  }
  return discard_string(dest, "strncpy_s: not enough space for src", QVR_SERV_ERR_NO_SPACE);
}

int qvr_serv_strncat_s(char* dest, size_t dmax, const char* src, size_t slen) {
  if (!dest) return string_error("strncat_s: dest is null", QVR_SERV_ERR_NULL);
  if (!src) return string_error("strncat_s: src is null", QVR_SERV_ERR_NULL);
  if (slen > QVR_SERV_STR_MAX)
    return string_error("strncat_s: slen exceeds max", QVR_SERV_ERR_TOO_BIG);
  if (dmax == 0) return string_error("strncat_s: dmax is 0", QVR_SERV_ERR_ZERO);
  if (dmax > QVR_SERV_STR_MAX)
    return string_error("strncat_s: dmax exceeds max", QVR_SERV_ERR_TOO_BIG);

  // The search for the end stops early at a source inside the string; the loop below reports that.
  size_t end = 0;
  while (dest[end] != '\0' && (end == 0 || dest + end != src)) {
    if (++end == dmax)
      return discard_string(dest, "strncat_s: dest unterminated", QVR_SERV_ERR_UNTERMINATED);
  }
  for (size_t i = 0; end + i < dmax; ++i) {
    char* write = dest + end + i;
    if (ran_together(dest, write, src, src + i))
      return discard_string(dest, "strncat_s: overlapping objects", QVR_SERV_ERR_OVERLAP);
    *write = i < slen ? src[i] : '\0';
    if (*write == '\0') return 0;
  }
  return discard_string(dest, "strncat_s: not enough space for src", QVR_SERV_ERR_NO_SPACE);
}

int qvr_serv_memcpy_s(void* dest, size_t dmax, const void* src, size_t smax) {
  if (!dest) return memory_error("memcpy_s: dest is NULL", QVR_SERV_ERR_NULL);
  if (dmax == 0) return memory_error("memcpy_s: dmax is 0", QVR_SERV_ERR_ZERO);
  if (dmax > QVR_SERV_MEM_MAX)
    return memory_error("memcpy_s: dmax exceeds max", QVR_SERV_ERR_TOO_BIG);
  if (smax == 0) return discard_memory(dest, dmax, "memcpy_s: smax is 0", QVR_SERV_ERR_ZERO);
  if (smax > dmax)
    return discard_memory(dest, dmax, "memcpy_s: smax exceeds dmax", QVR_SERV_ERR_TOO_BIG);
  if (!src) return discard_memory(dest, dmax, "memcpy_s: src is NULL", QVR_SERV_ERR_NULL);

  const uintptr_t to = address(dest), from = address(src);
  if ((to > from && to - from < smax) || (from > to && from - to < dmax))
    return discard_memory(dest, dmax, "memcpy_s: overlap undefined", QVR_SERV_ERR_OVERLAP);
  qvr_serv_mem_prim_move(dest, src, smax);
  return 0;
}

// These two accept any pointers with a length of 0, which the C runtime's functions do not.
void qvr_serv_mem_prim_set(void* dest, size_t len, int value) {
  if (len > 0) memset(dest, value, len);
}

void qvr_serv_mem_prim_move(void* dest, const void* src, size_t len) {
  if (len > 0) memmove(dest, src, len);
}
