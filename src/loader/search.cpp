// The directories that the loader searches, and the search itself.
#include "loader/search.h"

#include <qvr/bounds.h>
#include <qvr/messages.h>

#include <dlfcn.h>
#include <unistd.h>
#include <cstring>
#include <initializer_list>

#include "loader/exit_path.h"

namespace qvr {
namespace {

using Path = char[QVR_SERV_STR_MAX];
constexpr size_t longest_path = sizeof(Path) - 1;

// Each ends in '/', or is empty while unknown.
Path DispLibPath;  // this library's directory
Path EXEPath;      // the executable's
Path DispLibCWD;   // the current directory when this library was loaded

constexpr char OMP_Path[] = "../../../compiler/lib/arc32/";  // from DispLibPath
constexpr char loader_name[] = "<qvr-loader>";

// Never called: its address tells dladdr which library is meant.
void Init_QVR_Loader() {}

bool find_own_file(Dl_info& info) {
  return dladdr(reinterpret_cast<void*>(Init_QVR_Loader), &info) != 0;
}

size_t length(const Path& path) { return qvr_serv_strnlen_s(path, sizeof path); }

// Leaves the path empty and returns false if the pieces do not fit.
bool join(Path& path, std::initializer_list<const char*> pieces) {
  *path = '\0';
  for (const char* piece : pieces)
    if (qvr_serv_strncat_s(path, sizeof path, piece, sizeof path) != 0) return false;
  return true;
}

void cut_file_name(Path& path) {
  char* slash = strrchr(path, '/');
  if (slash && length(path) < longest_path) slash[1] = '\0';
}

bool read_executable_path(Path& path) {
  const ssize_t count = readlink("/proc/self/exe", path, sizeof path);
  const bool whole = count > 0 && static_cast<size_t>(count) <= longest_path;
  path[whole ? count : 0] = '\0';
  if (!whole) report_fatal_under_lock(QVR_STDERR, Message::cannot_load_library, loader_name);
  return whole;
}

void* try_open(std::initializer_list<const char*> pieces) {
  Path path;
  // An empty path would make dlopen return the main program, so one that does not fit is skipped.
  if (!join(path, pieces)) return nullptr;
  void* handle = dlopen(path, RTLD_LAZY | RTLD_GLOBAL);
  if (!handle) dlerror();  // or the application would find our error as its own
  return handle;
}

void* open_in_known_directories(const char* file) {
  void* handle = try_open({DispLibPath, file});
  if (!handle && strcmp(DispLibPath, EXEPath) != 0) handle = try_open({EXEPath, file});
  return handle;
}

// If this library was loaded by a relative name, that name means nothing after a chdir.
[[gnu::constructor]] void _Init_QVR_Loader() {
  if (!getcwd(DispLibCWD, sizeof DispLibCWD)) {
    Dl_info info;
    const bool named = find_own_file(info) && info.dli_fname;
    report_fatal(QVR_STDERR, Message::cannot_load_library, named ? info.dli_fname : loader_name);
  } else if (length(DispLibCWD) < longest_path) {
    qvr_serv_strncat_s(DispLibCWD, sizeof DispLibCWD, "/", 1);
  }
}

}  // namespace

void locate_directories() {
  if (*DispLibPath) return;
  if (Dl_info info; find_own_file(info)) {
    if (info.dli_fname) {
      join(DispLibPath, {*info.dli_fname == '/' ? "" : DispLibCWD, info.dli_fname});
    } else if (!read_executable_path(DispLibPath)) {
      return;
    }
    cut_file_name(DispLibPath);
  }
  if (read_executable_path(EXEPath)) cut_file_name(EXEPath);
}

void* open_sibling(const char* file) {
  void* handle = open_in_known_directories(file);
  return handle ? handle : try_open({file});
}

void* QVR_Load_OMP_Lib(const char* file) {
  void* handle = open_in_known_directories(file);
  // Without our own directory in front, OMP_Path would start from the current one.
  if (!handle && *DispLibPath) handle = try_open({DispLibPath, OMP_Path, file});
  return handle ? handle : try_open({file});
}

}  // namespace qvr
