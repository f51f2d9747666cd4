// stubgen: turns member tables into one of the files that the build needs.
//
//   stubgen stubs    OUTPUT TABLE...   the entry points, as uses of the macros in forms.s
//   stubgen exports  OUTPUT TABLE...   the linker's version script
//   stubgen routines OUTPUT TABLE...   a line "routine NAME" for each name resolved, from which a
//                                      stand-in for the sibling libraries can be assembled
//   stubgen calls    OUTPUT TABLE...   for each entry point, what a call of it passes on, in the
//                                      words of the interface list
#include <fstream>

#include "rules.h"
#include "word_codes.h"

namespace stubgen {
namespace {

const std::map<Form, std::string> form_macros = {
    {Form::jump, "jump_form"},
    {Form::call, "call_form"},
    {Form::mode_by_value, "mode_by_value_form"},
    {Form::mode_by_reference, "mode_by_reference_form"},
};

const std::map<FirstCall, std::string> resolvers = {
    {FirstCall::plain, "resolve"},
    {FirstCall::exit_check, "resolve_with_exit_check"},
    {FirstCall::layer_query_and_exit_check, "resolve_with_layer_query"},
};

// The quotes make a list one macro argument.
std::string list(const Strings& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return '"' + text + '"';
}

void write_stubs(std::ostream& out, const Library& library) {
  out << ".include \"forms.s\"\n";
  for (const Stub& stub : library.stubs) {
    out << (stub.slot.empty() ? "exported_call " : "stub ") << list(stub.names) << ", "
        << stub.routine << ", codes=" << list(stub.codes);
    if (!stub.slot.empty()) {
      out << ", slot=" << stub.slot << ", resolver=" << resolvers.at(stub.first_call)
          << ", form=" << form_macros.at(stub.form);
    }
    if (!stub.keeps.empty()) out << ", keeps=" << stub.keeps;
    out << '\n';
  }
}

void write_exports(std::ostream& out, const Library& library) {
  out << "{\nglobal:\n";
  for (const auto& [name, place] : library.exports) out << "  " << name << ";\n";
  out << "local:\n  *;\n};\n";
}

void write_routines(std::ostream& out, const Library& library) {
  for (const std::string& name : library.routines) out << "routine " << name << '\n';
}

// NAME FORM ROUTINE FIRST-CALL CODES, sorted by name. The codes are the tables' own.
void write_calls(std::ostream& out, const Library& library) {
  static const std::map<Form, std::string> forms = {
      {Form::jump, "jump"},
      {Form::call, "call"},
      {Form::mode_by_value, "mode-by-value"},
      {Form::mode_by_reference, "mode-by-reference"},
  };
  static const std::map<FirstCall, std::string> first_calls = {
      {FirstCall::plain, "no-check"},
      {FirstCall::exit_check, "exit-check"},
      {FirstCall::layer_query_and_exit_check, "layer+exit-check"},
  };
  std::map<std::string, std::string> lines;
  for (const Stub& stub : library.stubs) {
    Strings codes;
    for (const std::string& code : stub.codes) codes.push_back(listed_code(code));
    std::string line = forms.at(stub.form) + ' ' + stub.routine + ' ' +
                       (stub.slot.empty() ? "exported" : first_calls.at(stub.first_call));
    if (!codes.empty()) line += ' ' + runs_of(codes);
    for (const std::string& name : stub.names) lines[name] = line;
  }
  for (const auto& [name, line] : lines) out << name << ' ' << line << '\n';
}

const std::map<std::string, void (*)(std::ostream&, const Library&)> writers = {
    {"stubs", write_stubs},
    {"exports", write_exports},
    {"routines", write_routines},
    {"calls", write_calls},
};

}  // namespace
}  // namespace stubgen

int main(int argc, char** argv) {
  using namespace stubgen;
  if (argc < 4 || !writers.contains(argv[1]))
    fail("stubgen", "usage: stubgen stubs|exports|routines|calls OUTPUT TABLE...");
  const Library library = read_tables({argv + 3, argv + argc});
  std::ofstream out(argv[2]);
  writers.at(argv[1])(out, library);
  out.close();
  if (!out) fail(argv[2], "cannot be written");
}
