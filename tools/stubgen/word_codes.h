// How src/interface.txt writes the words that a function passes on: a code for each word, and a run
// of one code once, with its count, as in "P*13 1*2".
#pragma once

#include <charconv>

#include "table.h"

namespace stubgen {

// The tables' constants, as the list writes them.
inline std::string listed_code(const std::string& code) {
  return code == "ONE" ? "1" : code == "MINUS_ONE" ? "-1" : code;
}

inline std::string runs_of(const Strings& codes) {
  std::string text;
  for (size_t start = 0, end; start < codes.size(); start = end) {
    for (end = start + 1; end < codes.size() && codes[end] == codes[start];) ++end;
    text += (text.empty() ? "" : " ") + codes[start];
    if (end - start > 1) text += '*' + std::to_string(end - start);
  }
  return text;
}

// A word that is not a code with a sensible count stays as it is, and so matches no code.
inline Strings codes_of(const Strings& runs) {
  Strings codes;
  for (const std::string& run : runs) {
    const size_t star = run.find('*');
    int count = 0;
    const char* end = run.data() + run.size();
    if (star == std::string::npos ||
        std::from_chars(run.data() + star + 1, end, count).ptr != end || count < 2 || count > 99) {
      codes.push_back(run);
    } else {
      codes.insert(codes.end(), count, run.substr(0, star));
    }
  }
  return codes;
}

}  // namespace stubgen
