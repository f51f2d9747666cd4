// Child processes and scratch folders.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

struct Outcome {
  int status;  // or minus the signal that ended it
  std::string out;
  std::string err = "";

  bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& stream, const Outcome& outcome);

// Runs the function in a forked child, which exits with 0 if it returns and is killed if it hangs.
Outcome in_child(const std::function<void()>& body);

struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();

  std::filesystem::path path;
};
