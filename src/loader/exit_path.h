// What happens when a library or a routine cannot be loaded.
#pragma once

namespace qvr {

enum class Message { cannot_load_library = 1, cannot_load_function = 3 };

// Prints the message and takes the exit path. Returns only if an exit handler does.
// The caller must not hold the loader lock.
void report_fatal(int stream, Message message, const char* argument);

// The same for a caller that holds the loader lock, and holds it again on return.
void report_fatal_under_lock(int stream, Message message, const char* argument);

// Takes the exit path once more, for a failure that is already reported.
void repeat_fatal();

// Ends the process with status 2, whatever handler is installed.
[[noreturn]] void give_up();

}  // namespace qvr
