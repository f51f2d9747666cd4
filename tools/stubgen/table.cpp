// Reads a member table into rows.
#include "table.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace stubgen {
namespace {

// As in a shell, braces without a comma between them stay in the name, and so does an unmatched
// one; either is then refused like any other bad character.
Strings expand_braces(const std::string& name) {
  const size_t open = name.find('{');
  const size_t close = name.find('}', open);
  if (close == std::string::npos || name.find(',', open) > close) return {name};
  Strings names;
  for (const std::string& choice : split(name.substr(open + 1, close - open - 1), ','))
    for (const std::string& rest : expand_braces(name.substr(close + 1)))
      names.push_back(name.substr(0, open) + choice + rest);
  return names;
}

Strings words_before_comment(const std::string& line) {
  std::istringstream words(line.substr(0, line.find('#')));
  return {std::istream_iterator<std::string>(words), {}};
}

void add_word(Row& row, const std::string& word) {
  const size_t equals = word.find('=');
  if (equals == std::string::npos) {
    row.columns.push_back(word);
  } else if (equals + 1 == word.size() ||
             !row.options.emplace(word.substr(0, equals), word.substr(equals + 1)).second) {
    fail(row.place, "empty or repeated option " + word);
  }
}

}  // namespace

std::vector<Row> read_rows(const std::string& path) {
  std::ifstream file(path);
  if (!file) fail(path, "cannot be read");
  std::vector<Row> rows;
  std::string rule, line;
  for (int number = 1; std::getline(file, line); ++number) {
    const Strings words = words_before_comment(line);
    if (words.empty()) continue;
    if (words.size() == 1 && words[0].starts_with('[') && words[0].ends_with(']')) {
      rule = words[0].substr(1, words[0].size() - 2);
      continue;
    }
    for (const std::string& name : expand_braces(words[0])) {
      rows.push_back({path + ':' + std::to_string(number), rule, name, {}, {}});
      for (size_t i = 1; i < words.size(); ++i) add_word(rows.back(), words[i]);
    }
  }
  return rows;
}

Strings split(const std::string& text, char separator) {
  Strings pieces(1);
  for (const char c : text) {
    if (c == separator) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  return pieces;
}

void fail(const std::string& place, const std::string& problem) {
  std::fprintf(stderr, "%s: error: %s\n", place.c_str(), problem.c_str());
  std::exit(EXIT_FAILURE);
}

}  // namespace stubgen
