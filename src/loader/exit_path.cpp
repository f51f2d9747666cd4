// The exit path. It runs the application's own code, an exit handler or atexit functions, which may
// call entry points that are not resolved yet and may well fail in their turn.
#include "loader/exit_path.h"

#include <qvr/loader.h>
#include <qvr/messages.h>

#include <pthread.h>
#include <unistd.h>
#include <atomic>
#include <cstdlib>

// Written by the stub of QVR_SET_EXIT_HANDLER, before it forwards.
extern "C" {
constinit std::atomic<void (*)(int)> custom_exit;
}

namespace qvr {
namespace {

constexpr int fatal_status = 2;

// One thread at a time is on the exit path, so that threads which fail together print one message.
constinit std::atomic<pthread_t> exiting_thread;
constinit std::atomic<bool> exit_called;

// Returns false if this thread is on the exit path already.
bool enter_exit_path() {
  const pthread_t self = pthread_self();
  if (pthread_equal(exiting_thread, self)) return false;
  // The thread ahead may be waiting to join this one, so the wait must end.
  constexpr int patience_ms = 3000, step_ms = 10;
  for (int waited_ms = 0; waited_ms < patience_ms; waited_ms += step_ms) {
    pthread_t nobody{};
    if (exiting_thread.compare_exchange_strong(nobody, self)) return true;
    usleep(step_ms * 1000);
  }
  exiting_thread = self;
  return true;
}

[[noreturn]] void end_process(int status) {
  if (!exit_called.exchange(true)) exit(status);
  // A program may call exit only once.
  fflush(nullptr);
  _exit(status);
}

void call_exit_service(bool first_failure) {
  // A failure inside the handler would bring us back here without end.
  if (!first_failure) end_process(fatal_status);
  qvr_serv_iface_exit(fatal_status);
  exiting_thread = pthread_t{};
}

}  // namespace

void report_fatal(int stream, Message message, const char* argument) {
  const bool first_failure = enter_exit_path();
  qvr_serv_print(stream, static_cast<int>(message), 1, argument);
  call_exit_service(first_failure);
}

void report_fatal_under_lock(int stream, Message message, const char* argument) {
  qvr_sdl_unlock();
  report_fatal(stream, message, argument);
  qvr_sdl_lock();
}

void repeat_fatal() { call_exit_service(enter_exit_path()); }

void give_up() {
  enter_exit_path();
  end_process(fatal_status);
}

}  // namespace qvr

void qvr_serv_iface_exit(int status) {
  const auto handler = custom_exit.load();
  if (!handler) qvr::end_process(status);
  handler(status);
}
