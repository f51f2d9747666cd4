// Reading environment variables, under the restriction that the environment mode sets.
#include <qvr/bounds.h>
#include <qvr/messages.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constinit std::atomic<int> qvr_disable_env_variables{0};

constexpr const char* always_readable[] = {"CPX_LD_LIBRARY_PATH", "LD_LIBRARY_PATH", "QVRROOT",
                                           "LANG"};

bool is_readable(const char* name) {
  const auto matches = [name](const char* other) { return strcmp(name, other) == 0; };
  return qvr_disable_env_variables < 1 || std::ranges::any_of(always_readable, matches);
}

}  // namespace

void qvr_serv_set_envmode_variable(int mode) { qvr_disable_env_variables = mode; }

int qvr_serv_get_envmode_variable() { return qvr_disable_env_variables; }

int qvr_serv_getenv(const char* name, char* buf, int size) {
  // The bounded copy refuses a larger destination.
  size = std::min<int>(size, QVR_SERV_STR_MAX);
  const char* value = is_readable(name) ? getenv(name) : nullptr;
  const int length = qvr_serv_strnlen_s(value, QVR_SERV_STR_MAX);
  if (value && length < size) {
    qvr_serv_strncpy_s(buf, size, value, size);
    return length;
  }
  if (size > 0) *buf = '\0';
  return -length;
}
