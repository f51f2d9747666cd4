// The syntax of a member table.
//
//   # a comment
//   [rule]                          the naming rule of the rows below
//   NAME  column ...  key=value     what may follow the name is the rule's to say
//
// Braces in a name multiply the row, as in a shell: fftw{,f}_free is fftw_free and fftwf_free.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace stubgen {

using Strings = std::vector<std::string>;

struct Row {
  std::string place;  // file:line
  std::string rule;
  std::string name;
  Strings columns;
  std::map<std::string, std::string> options;
};

std::vector<Row> read_rows(const std::string& path);

Strings split(const std::string& text, char separator);

// Ends the program with a message that an editor can jump to.
[[noreturn]] void fail(const std::string& place, const std::string& problem);

}  // namespace stubgen
