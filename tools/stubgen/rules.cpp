// The naming rules: for a row, which names are exported, which is resolved, and who shares a slot.
#include "rules.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace stubgen {
namespace {

using std::string;
using Stubs = std::vector<Stub>;

string upper(string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(c));
  return text;
}

string lower(string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(c));
  return text;
}

// ---- The columns. A rule takes those that it understands; any left over make the row malformed.

string take_column(Row& row) {
  if (row.columns.empty()) return "";
  const string column = row.columns.front();
  row.columns.erase(row.columns.begin());
  return column;
}

string take_option(Row& row, const string& key) {
  const auto option = row.options.extract(key);
  return option ? option.mapped() : "";
}

// A stub that resolves its first name. With no column it jumps; with N it calls with N words; with
// N+k it also appends k lengths of 1.
Stub forwarder(Row& row, const Strings& names, FirstCall first_call = FirstCall::exit_check) {
  Stub stub{names, names[0], names[0], first_call};
  const string column = take_column(row);
  if (column.empty()) return stub;

  const Strings counts = split(column, '+');
  const auto is_count = [](const string& text) {
    return !text.empty() && text.size() <= 2 && std::ranges::all_of(text, isdigit);
  };
  if (counts.size() > 2 || !std::ranges::all_of(counts, is_count))
    fail(row.place, "expected N or N+k, not " + column);
  stub.form = Form::call;
  stub.codes.assign(std::stoi(counts[0]), "P");
  if (counts.size() == 2) stub.codes.insert(stub.codes.end(), std::stoi(counts[1]), "ONE");
  return stub;
}

// Several functions from one row, each resolving its first name, all called as its column says.
Stubs forwarders(Row& row, const std::vector<Strings>& functions) {
  const Stub model = forwarder(row, functions[0]);
  Stubs stubs;
  for (const Strings& names : functions) {
    stubs.push_back(model);
    stubs.back().names = names;
    stubs.back().routine = stubs.back().slot = names[0];
  }
  return stubs;
}

// T is the scalar of the type letter.
Strings parse_codes(const Row& row, Strings codes, char type) {
  static const std::map<char, string> scalars = {{'s', "V"}, {'d', "D"}, {'c', "C8"}, {'z', "C16"}};
  static const std::set<string> known = {"P", "V", "V0", "D", "C8", "C16", "W3", "CH", "A"};
  for (string& code : codes) {
    if (code == "T" && scalars.contains(type)) {
      code = scalars.at(type);
    } else if (code == "1" || code == "-1") {
      code = code == "1" ? "ONE" : "MINUS_ONE";
    } else if (!known.contains(code)) {
      fail(row.place, "no code " + code + " for " + row.name);
    }
  }
  return codes;
}

// The type letter is the second of the name, as in vdExp.
Strings take_codes(Row& row) {
  return parse_codes(row, std::exchange(row.columns, {}), row.name[1]);
}

// A stub with a slot of its own. It jumps if the routine's words can take the place of the
// caller's.
Stub adapter(const string& name, const string& routine, const Strings& codes) {
  const auto in_place = [](const string& c) {
    return c == "P" || c == "V" || c == "V0" || c == "B";
  };
  const Form form = std::ranges::all_of(codes, in_place) ? Form::jump : Form::call;
  return {{name}, routine, name, FirstCall::exit_check, form, codes};
}

Stubs sharing_one_slot(Stubs stubs) {
  for (Stub& stub : stubs) stub.slot = stub.routine;
  return stubs;
}

// ---- One function under several names

Strings fortran_names(const string& name) { return {upper(name), lower(name), lower(name) + "_"}; }

Strings operator+(Strings names, const string& name) {
  names.push_back(name);
  return names;
}

Strings lapack_names(const string& name) {
  return fortran_names(name) + ("qvr_lapack__" + lower(name) + "_");
}

Stubs single(Row& row) {
  Strings names = {row.name};
  if (const string also = take_option(row, "also"); !also.empty())
    for (const string& alias : split(also, ',')) names.push_back(alias);
  return {forwarder(row, names)};
}

Stubs fortran(Row& row) { return {forwarder(row, fortran_names(row.name))}; }

Stubs blas(Row& row) {
  const Strings names = fortran_names(row.name) + ("qvr_blas__" + lower(row.name));
  return {forwarder(row, names, FirstCall::plain)};
}

Stubs blas_extension(Row& row) {
  return {forwarder(row, fortran_names(row.name), FirstCall::plain)};
}

Stubs cblas(Row& row) { return {forwarder(row, {row.name, upper(row.name), row.name + "_"})}; }

Stubs lapack(Row& row) { return {forwarder(row, lapack_names(row.name), FirstCall::plain)}; }

Stubs lapack_checked(Row& row) { return {forwarder(row, lapack_names(row.name))}; }

Stubs lapacke_utility(Row& row) {
  const string name = "LAPACKE_" + row.name;
  return {forwarder(row, {name, upper(name), lower(name), lower(name) + "_"})};
}

Stubs dft_fortran(Row& row) {
  return {forwarder(row, fortran_names(row.name) + (row.name + "_") + (lower(row.name) + "__"))};
}

Stubs direct_solver(Row& row) {
  const string l = lower(row.name), u = upper(row.name);
  return {forwarder(row, {l, l + "_", l + "__", u, u + "_", u + "__"})};
}

Stubs service(Row& row) {
  Stub stub = forwarder(row, fortran_names(row.name) + row.name);
  stub.keeps = take_option(row, "keeps");
  return {stub};
}

// ---- Several functions, each resolving a name of its own

Stubs service_pair(Row& row) { return forwarders(row, {fortran_names(row.name), {row.name}}); }

Stubs callback(Row& row) {
  std::vector<Strings> functions;
  for (const string& name : fortran_names(row.name) + (row.name + "_")) functions.push_back({name});
  return forwarders(row, functions);
}

Stubs lapacke(Row& row) {
  Row work = row;
  work.name += "_work";
  return {lapacke_utility(row)[0], lapacke_utility(work)[0]};
}

Stubs convolution(Row& row) {
  const string l = lower(row.name);
  return forwarders(row, {{row.name}, {l, l + "_", upper(l) + "_"}});
}

// ---- A C form and Fortran adapters for one routine. The columns are the adapters' codes.

// c= gives the C form codes too, also= adds a second C form, and resolves= names another routine.
Stubs three_forms_apart(Row& row) {
  const string resolves = take_option(row, "resolves");
  const string routine = resolves.empty() ? row.name : resolves;
  const string c = take_option(row, "c");
  const Strings c_codes = c.empty() ? Strings{} : parse_codes(row, split(c, ','), '-');
  const Strings codes = take_codes(row);
  Stubs stubs = {adapter(row.name, routine, c_codes),
                 adapter(upper(row.name) + "_", routine, codes),
                 adapter(lower(row.name) + "_", routine, codes)};
  if (const string also = take_option(row, "also"); !also.empty())
    stubs.push_back(adapter(also, routine, c_codes));
  return stubs;
}

Stubs three_forms(Row& row) { return sharing_one_slot(three_forms_apart(row)); }

Stubs data_fitting(Row& row) {
  Stubs stubs = three_forms_apart(row);
  for (Stub& stub : stubs) stub.first_call = FirstCall::layer_query_and_exit_check;
  return stubs;
}

// The words that a C caller passes where a Fortran caller's references are loaded by these codes.
// A character by value is widened again, since its word may hold anything above the low byte.
Strings by_value(const Strings& codes) {
  static const std::map<string, int> widths = {{"D", 2}, {"C8", 2}, {"W3", 3}, {"C16", 4}};
  Strings words;
  for (const string& code : codes)
    words.insert(words.end(), widths.contains(code) ? widths.at(code) : 1,
                 code == "CH" ? "B" : "P");
  return words;
}

// vdExp in three forms, and vmdExp, which also takes an accuracy mode, in three more.
Stubs vector_math(Row& row) {
  const Strings codes = take_codes(row);
  const string& plain = row.name;
  const string in_mode = "vm" + plain.substr(1);
  Stubs stubs;
  const auto add = [&](const string& name, const Strings& passed, std::optional<Form> form = {}) {
    stubs.push_back(adapter(name, plain, passed));
    if (form) stubs.back().form = *form;
  };
  const bool takes_double_complex = std::ranges::count(codes, "C16") > 0;
  add(plain, by_value(codes), takes_double_complex ? Form::call : Form::jump);
  add(in_mode, by_value(codes), Form::mode_by_value);
  for (const auto spell : {upper, lower}) {
    add(spell(plain) + "_", codes);
    add(spell(in_mode) + "_", codes, Form::mode_by_reference);
  }
  return sharing_one_slot(stubs);
}

// The first column holds the type letters, or "-". The adapter has no slot: it calls the C form.
Stubs sparse(Row& row) {
  const string types = take_column(row);
  if (types != "-" && (types.empty() || types.find_first_not_of("sdcz") != string::npos))
    fail(row.place, "expected type letters or - after " + row.name);
  Stubs stubs;
  for (const char type : types) {
    const string name = "qvr_sparse_" + (type == '-' ? "" : string{type, '_'}) + row.name;
    const Strings codes = parse_codes(row, row.columns, type);
    stubs.push_back(adapter(name, name, by_value(codes)));
    stubs.push_back({{upper(name)}, name, "", FirstCall::plain, Form::call, codes});
  }
  row.columns.clear();
  return stubs;
}

const std::map<string, Stubs (*)(Row&)> rules = {
    {"blas", blas},
    {"blas_extension", blas_extension},
    {"callback", callback},
    {"cblas", cblas},
    {"convolution", convolution},
    {"data_fitting", data_fitting},
    {"dft_fortran", dft_fortran},
    {"direct_solver", direct_solver},
    {"fortran", fortran},
    {"lapack", lapack},
    {"lapack_checked", lapack_checked},
    {"lapacke", lapacke},
    {"lapacke_utility", lapacke_utility},
    {"service", service},
    {"service_pair", service_pair},
    {"single", single},
    {"sparse", sparse},
    {"three_forms", three_forms},
    {"three_forms_apart", three_forms_apart},
    {"vector_math", vector_math},
};

// The assembler would take anything else apart, or stop far from the row.
void check_name(const Row& row, const string& name) {
  const auto allowed = [](unsigned char c) { return std::isalnum(c) || c == '_'; };
  if (name.empty() || std::isdigit(name[0]) || !std::ranges::all_of(name, allowed))
    fail(row.place, "'" + name + "' is not a name");
}

void add_export(Library& library, const Row& row, const string& name) {
  check_name(row, name);
  const auto [first, added] = library.exports.emplace(name, row.place);
  if (!added) fail(row.place, name + " is exported twice, first at " + first->second);
}

void add_row(Library& library, Row& row) {
  if (row.rule == "own" || row.rule == "own_adapter") {
    // Written in C++. An adapter resolves its own name.
    add_export(library, row, row.name);
    if (row.rule == "own_adapter") library.routines.insert(row.name);
    return;
  }
  if (!rules.contains(row.rule)) fail(row.place, "no rule [" + row.rule + "]");
  for (const Stub& stub : rules.at(row.rule)(row)) {
    if (stub.form != Form::jump && std::ranges::count(stub.codes, "V0") > 0)
      fail(row.place, "a call cannot load V0");
    for (const string& name : stub.names) add_export(library, row, name);
    check_name(row, stub.routine);
    if (!stub.keeps.empty()) check_name(row, stub.keeps);
    library.routines.insert(stub.routine);
    library.stubs.push_back(stub);
  }
}

}  // namespace

Library read_tables(const Strings& paths) {
  Library library;
  for (const string& path : paths) {
    for (Row& row : read_rows(path)) {
      add_row(library, row);
      if (!row.columns.empty()) fail(row.place, "unexpected " + row.columns.front());
      if (!row.options.empty()) fail(row.place, "unexpected " + row.options.begin()->first + "=");
    }
  }
  return library;
}

}  // namespace stubgen
