#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace {

std::string read_and_close(FILE* file) {
  std::string text;
  rewind(file);
  for (int c; (c = fgetc(file)) != EOF;) text += static_cast<char>(c);
  fclose(file);
  return text;
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome) {
  return stream << "status " << outcome.status << "\n-- out:\n"
                << outcome.out << "-- err:\n"
                << outcome.err;
}

Outcome in_child(const std::function<void()>& body) {
  FILE* out = tmpfile();
  FILE* err = tmpfile();
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    dup2(fileno(out), STDOUT_FILENO);
    dup2(fileno(err), STDERR_FILENO);
    alarm(30);
    body();
    exit(0);
  }
  int status;
  if (child < 0 || waitpid(child, &status, 0) != child) throw std::runtime_error("no child");
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status), read_and_close(out),
          read_and_close(err)};
}

ScratchFolder::ScratchFolder() {
  std::string name = std::filesystem::temp_directory_path() / "qvr-XXXXXX";
  if (!mkdtemp(name.data())) throw std::runtime_error("no scratch folder");
  path = std::filesystem::canonical(name);
}

ScratchFolder::~ScratchFolder() { std::filesystem::remove_all(path); }
