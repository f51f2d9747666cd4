// An application for search_test.cpp to copy about. It prints each file that the library tries to
// open, marked + or -, and obeys its arguments in turn:
//
//   load=FILE  cd=FOLDER  rmdir=FOLDER  threading=CODE  interface=CODE  envmode=MODE
//   handler  memory-handler  call
//   break=readlink|own-address|own-name|printf-address, any number of them
#include <dlfcn.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

std::string broken = " ";  // each name followed by a blank

bool is_broken(const std::string& what) { return broken.find(" " + what + " ") != broken.npos; }

template <typename Function>
Function* find(void* handle, const char* name) {
  return reinterpret_cast<Function*>(dlsym(handle, name));
}

#define REAL(function) find<decltype(function)>(RTLD_NEXT, #function)

// The dynamic loader looks for a plain file name on LD_LIBRARY_PATH, which the test sets, and then
// in the machine's own folders, which may hold an installed copy of any sibling. Only the first
// counts here.
bool on_library_path(const char* file) {
  const char* path = getenv("LD_LIBRARY_PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (access((folder + '/' + file).c_str(), F_OK) == 0) return true;
  return false;
}

}  // namespace

void* dlopen(const char* file, int flags) noexcept {
  const bool plain = file && !strchr(file, '/');
  void* handle = plain && !on_library_path(file) ? nullptr : REAL(dlopen)(file, flags);
  printf("%c%s%s\n", handle ? '+' : '-', file, flags == (RTLD_LAZY | RTLD_GLOBAL) ? "" : " flags?");
  return handle;
}

int dladdr(const void* address, Dl_info* info) noexcept {
  const bool is_printf = address == reinterpret_cast<void*>(printf);
  if (is_broken(is_printf ? "printf-address" : "own-address")) return 0;
  const int found = REAL(dladdr)(address, info);
  if (is_broken("own-name")) info->dli_fname = nullptr;
  return found;
}

ssize_t readlink(const char* link, char* buffer, size_t size) noexcept {
  return is_broken("readlink") ? -1 : REAL(readlink)(link, buffer, size);
}

int main(int, char** argv) {
  void* library = nullptr;
  while (*++argv) {
    const std::string argument = *argv;
    const std::string command = argument.substr(0, argument.find('='));
    const std::string value = argument.substr(argument.find('=') + 1);
    if (command == "load") {
      library = REAL(dlopen)(value.c_str(), RTLD_LAZY);
      if (!library) return 1;
    } else if (command == "cd" || command == "rmdir") {
      if ((command == "cd" ? chdir : rmdir)(value.c_str()) != 0) return 1;
    } else if (command == "threading" || command == "interface") {
      const std::string name = "qvr_set_" + command + "_layer";
      const int code = std::stoi(value);
      printf("%s %d\n", command.c_str(), find<int(const int*)>(library, name.c_str())(&code));
    } else if (command == "handler") {
      find<int(void (*)(int))>(library, "QVR_Set_Exit_Handler")([](int) { puts("handler"); });
    } else if (command == "memory-handler") {
      using Handler = void (*)(const char*, void*, int);
      find<Handler(Handler)>(library, "qvr_serv_set_mem_constraint_handler_s")(
          [](const char* message, void*, int) { printf("memory handler: %s\n", message); });
    } else if (command == "envmode") {
      find<void(int)>(library, "qvr_serv_set_envmode_variable")(std::stoi(value));
    } else if (command == "call") {
      find<int()>(library, "QVR_Get_Max_Threads")();
    } else {
      broken += value + " ";
    }
  }
}
