// Calls every function that the library exports, and holds what reaches its routine against what
// the interface list says a call of it passes on. The list is written apart from the tables and the
// generator, so a slip in either shows here as a function that no longer does what is listed.
#include <dlfcn.h>
#include <execinfo.h>
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "rules.h"
#include "support/probe.h"
#include "support/spy.h"
#include "word_codes.h"

namespace {

// ---- What the interface list says, and what the generator wrote for this build

// NAME function FORM ROUTINE FIRST-CALL CODES, with the codes' runs written out. A function
// written in C++ is listed as NAME function C++, and has no entry here.
struct Listed {
  std::string form, routine, first_call;
  Strings codes;
};

std::string described(const std::string& form, const std::string& routine, const Strings& codes) {
  return form + ' ' + routine + (codes.empty() ? "" : ' ' + stubgen::runs_of(codes));
}

Strings words_of(const std::string& line) {
  std::istringstream words(line);
  return {std::istream_iterator<std::string>(words), {}};
}

const std::map<std::string, Listed>& listed_stubs() {
  static const auto stubs = [] {
    std::map<std::string, Listed> stubs;
    std::ifstream list(QVR_INTERFACE_LIST);
    for (std::string line; std::getline(list, line);) {
      const Strings words = words_of(line);
      if (words.size() < 3 || words[1] != "function" || words[2] == "C++") continue;
      stubs[words[0]] = {
          words[2], words.size() > 3 ? words[3] : "", words.size() > 4 ? words[4] : "",
          stubgen::codes_of({words.begin() + std::min(words.size(), size_t{5}), words.end()})};
    }
    return stubs;
  }();
  return stubs;
}

// A line of stubs.s: `stub NAMES, ROUTINE, codes=..., slot=..., resolver=..., form=...`, or
// `exported_call NAMES, ROUTINE, codes=...` for an entry point that calls another by its name.
struct Generated {
  Strings names;
  std::string routine;
  std::map<std::string, std::string> options;

  std::string option(const std::string& key) const {
    return options.contains(key) ? options.at(key) : "";
  }
  Strings codes() const {
    Strings codes;
    const std::string list = option("codes");
    if (list.size() > 2) {
      for (const std::string& code : stubgen::split(list.substr(1, list.size() - 2), ','))
        codes.push_back(stubgen::listed_code(code));
    }
    return codes;
  }
  // In the list's words.
  std::string first_call() const {
    static const std::map<std::string, std::string> resolvers = {
        {"", "exported"},
        {"resolve", "no-check"},
        {"resolve_with_exit_check", "exit-check"},
        {"resolve_with_layer_query", "layer+exit-check"},
    };
    const auto known = resolvers.find(option("resolver"));
    return known == resolvers.end() ? option("resolver") : known->second;
  }
};

const std::vector<Generated>& generated_stubs() {
  static const auto stubs = [] {
    std::vector<Generated> stubs;
    std::ifstream file(QVR_GENERATED_STUBS);
    for (std::string line; std::getline(file, line);) {
      if (!line.starts_with("stub ") && !line.starts_with("exported_call ")) continue;
      Strings fields;
      const std::string rest = line.substr(line.find(' ') + 1);
      for (size_t at = 0, end; at != std::string::npos; at = end == rest.npos ? end : end + 2) {
        end = rest.find(", ", at);
        fields.push_back(rest.substr(at, end - at));
      }
      Generated stub{stubgen::split(fields[0].substr(1, fields[0].size() - 2), ','), fields[1], {}};
      for (size_t i = 2; i < fields.size(); ++i) {
        const size_t equals = fields[i].find('=');
        stub.options[fields[i].substr(0, equals)] = fields[i].substr(equals + 1);
      }
      stubs.push_back(stub);
    }
    return stubs;
  }();
  return stubs;
}

bool sets_mode(const Listed& listed) { return listed.form.starts_with("mode-"); }

// ---- A call with the listed words, and what became of them

// For each argument a page, followed by one that may not be touched. Returns the border.
uint8_t* guard_page(size_t argument) {
  constexpr size_t page = 4096;
  static uint8_t* const pages = [] {
    const size_t count = 2 * Frame{}.size();
    void* area = mmap(nullptr, count * page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* bytes = static_cast<uint8_t*>(area);
    for (size_t i = 0; i < count; i += 2) mprotect(bytes + i * page, page, PROT_READ | PROT_WRITE);
    return bytes;
  }();
  return pages + (2 * argument + 1) * page;
}

const std::map<std::string, size_t> loaded_words = {{"V", 1},  {"V0", 1}, {"D", 2},
                                                    {"C8", 2}, {"W3", 3}, {"C16", 4}};

// Where a word that reached a routine came from: the code that made it, the caller's word that it
// came from, and which word of a loaded value it is.
struct Source {
  std::string code;
  size_t word = 0, part = 0;
};

// Every caller's word points at random bytes: for a code that loads, those that it loads and 16
// more, so that a stub that loads more is seen doing so; for any other, 16 at a random place, so
// that a stub that loads what it should pass is seen too. A page that may not be touched follows.
struct Arguments {
  explicit Arguments(const Listed& listed) {
    for (const std::string& code : listed.codes) {
      const size_t at = given.size();
      if (code == "1" || code == "-1") {
        expect(code == "1" ? 1 : -1, {code});
      } else if (loaded_words.contains(code)) {
        pass(code, 4 * loaded_words.at(code));
        for (size_t part = 0; part < loaded_words.at(code); ++part)
          expect(word_at(at, part), {code, at, part});
      } else if (code == "CH") {
        pass(code, 1);
        expect(*reinterpret_cast<const int8_t*>(given[at]), {code, at});
      } else {
        pass(code, 0);
        // The address of the caller's word, for A, is known only once the frame is.
        expect(code == "B" ? static_cast<int8_t>(given[at]) : given[at], {code, at});
      }
    }
    if (sets_mode(listed)) {
      mode_word = given.size();
      pass("mode", listed.form == "mode-by-value" ? 0 : 4);
    }
  }

  // Byte values that no other word's bytes take, and that a sign-extension makes negative, so that
  // the word made of one is known.
  void pass(const std::string& code, size_t bytes) {
    const size_t at = given.size();
    const size_t low_byte = 0x90 + 2 * at,
                 more = bytes ? 16 : 256 * (random() % 15) + 256 - low_byte;
    uint8_t* value = guard_page(at) - bytes - more;
    std::generate_n(value, bytes + 16, std::ref(random));
    value[0] = low_byte + 1;
    given.push_back(word(value));
    given_codes.push_back(code);
    readable.push_back((bytes + 16) / 4);
  }
  Word word_at(size_t at, size_t part) const {
    Word value;
    memcpy(&value, reinterpret_cast<const uint8_t*>(given[at]) + 4 * part, 4);
    return value;
  }
  void expect(Word value, const Source& source) {
    expected.push_back(value);
    sources.push_back(source);
  }

  // Where a word came from, taking the listed source where that fits.
  Source explain(size_t position, Word value, const Frame& frame, Word frame_address) const {
    if (position < expected.size() && value == expected[position]) return sources[position];
    if (value == 1 || value == Word(-1)) return {value == 1 ? "1" : "-1"};
    for (size_t at = 0; at < frame.size(); ++at)
      if (value == frame[at]) return {"P", at};
    for (size_t at = 0; at < given.size(); ++at) {
      const std::string load = loaded_words.contains(given_codes[at]) ? given_codes[at] : "V";
      for (size_t part = 0; part < readable[at]; ++part)
        if (value == word_at(at, part)) return {load, at, part};
      if (value == frame_address + 4 * at) return {"A", at};
      if (value == Word(static_cast<int8_t>(given[at]))) return {"B", at};
      if (value == Word(*reinterpret_cast<const int8_t*>(given[at]))) return {"CH", at};
    }
    return {"?"};
  }

  static inline std::mt19937 random;
  Words given;
  Strings given_codes;           // as listed, for each given word
  std::vector<size_t> readable;  // words, at each given one
  size_t mode_word = SIZE_MAX;   // the given word that holds the mode, or its address
  Words expected;
  std::vector<Source> sources;  // of each expected word
};

// The sources as codes: the words of one loaded value make one, named as it was listed if it is as
// long, or else for its length.
Strings codes_of(const std::vector<Source>& sources) {
  static const Strings by_length = {"", "V", "D", "W3", "C16"};
  Strings codes;
  for (size_t i = 0, end; i < sources.size(); i = end) {
    for (end = i + 1; end < sources.size() && sources[end].code == sources[i].code &&
                      sources[end].word == sources[i].word && sources[end].part == end - i;)
      ++end;
    const std::string& code = sources[i].code;
    if (!loaded_words.contains(code) || loaded_words.at(code) == end - i) {
      codes.push_back(code);
    } else {
      codes.push_back(end - i < by_length.size() ? by_length[end - i] : "?");
    }
  }
  return codes;
}

// What a call did, in the list's words. Through a jump the routine finds the caller's frame, and
// the words are told up to the last that the stub changed. Through a call they are told up to the
// last listed, and beyond while they are what a stub that passed more would have added.
std::string seen(const Arguments& arguments, const std::vector<recorder::Call>& calls,
                 const Frame& frame, Word frame_address) {
  const recorder::Call& call = calls[calls.size() / 2];
  std::string form = call.return_address == word(probe_return) ? "jump" : "call";
  if (calls.size() == 3) {
    // The routine that sets the mode is given the caller's word, or what that points to.
    const Word mode = calls[0].arguments[0];
    const size_t at = std::min(arguments.mode_word, arguments.given.size() - 1);
    form = at >= arguments.given.size()       ? "mode-by-?"
           : mode == arguments.given[at]      ? "mode-by-value"
           : mode == arguments.word_at(at, 0) ? "mode-by-reference"
                                              : "mode-by-?";
  }

  std::vector<Source> sources;
  const auto add = [&](size_t position) {
    sources.push_back(arguments.explain(position, call.arguments[position], frame, frame_address));
  };
  size_t end = arguments.expected.size();
  if (form == "jump") {
    for (size_t i = end; i < frame.size(); ++i)
      if (call.arguments[i] != frame[i]) end = i + 1;
    for (size_t i = 0; i < end; ++i) add(i);
  } else {
    for (size_t i = 0; i < end; ++i) add(i);
    // Beyond the listed words, those that a stub that passed more would add: a constant, or the
    // caller's next word. Never the mode, which the stub keeps beside the words that it passes.
    size_t next = 0;
    for (const Source& source : sources)
      if (source.code != "1" && source.code != "-1" && source.code != "?")
        next = std::max(next, source.word + 1);
    for (size_t i = end; i < frame.size(); ++i) {
      add(i);
      const Source& more = sources.back();
      const bool constant = more.code == "1" || more.code == "-1";
      if (!constant && (more.code != "P" || more.word != next || next == arguments.mode_word)) {
        sources.pop_back();
        break;
      }
      next += !constant;
    }
  }
  return described(form, call.routine, codes_of(sources));
}

// Told if a stub faults, since the test cannot go on to say so.
char current_call[512];

void on_fault(int) {
  write(STDERR_FILENO, current_call, strlen(current_call));
  // Left to the default action, the fault comes again.
}

void check_call(const Listed& listed, const std::string& name) {
  // A signalling NaN, which any store and reload as a double would change.
  static constexpr Real real = {1, 2, 3, 4, 5, 6, 7, 0x88, 0xFF, 0x7F};
  recorder::real_result = &real;
  const std::string expected = described(listed.form, listed.routine, listed.codes);
  snprintf(current_call, sizeof current_call,
           "\n%s, listed as %s, touched memory that no listed word gives it\n", name.c_str(),
           expected.c_str());
  Arguments arguments(listed);
  const Frame frame = frame_of(arguments.given);
  const Registers after = probe(name, frame);
  const auto calls = recorder::take_calls();

  ASSERT_TRUE(calls.size() == 1 || calls.size() == 3)
      << name << " made " << calls.size() << " calls";
  for (const auto& each : calls) EXPECT_EQ(each.arguments_address % 16, 0u) << name;
  // The address of a caller's word, for A, is known only now.
  for (size_t i = 0; i < arguments.sources.size(); ++i)
    if (arguments.sources[i].code == "A")
      arguments.expected[i] = after.esp + 4 * arguments.sources[i].word;
  const std::string made = seen(arguments, calls, frame, after.esp);
  if (made != expected)
    ADD_FAILURE() << name << "\n  listed: " << expected << "\n    seen: " << made;

  if (calls.size() == 3) {
    EXPECT_EQ(calls[0].routine + calls[2].routine, "vmlSetModevmlSetMode") << name;
    EXPECT_EQ(calls[2].arguments[0], static_cast<Word>(calls[0].result)) << name;
  }
  const bool returns_real = calls.back().routine != "vmlSetMode";
  EXPECT_EQ(after.reals(), returns_real ? 1 : 0) << name;
  EXPECT_TRUE(!returns_real || after.st[0] == real) << name;
  EXPECT_EQ(after.result(), calls.back().result) << name;
  EXPECT_THAT(after.preserved, testing::ElementsAre(1, 2, 3, 4)) << name;
}

// What a call of the stub asks of the loader, given what the calls so far have `done`.
Strings loader_events(const Generated& stub, const Listed& listed, std::set<std::string>& done) {
  Strings resolved;
  const std::string slot = stub.option("slot");
  if (done.insert(slot.empty() ? stub.routine : slot).second) resolved.push_back(stub.routine);
  if (sets_mode(listed) && done.insert("vmlSetMode").second) resolved.push_back("vmlSetMode");
  Strings events = spy::resolutions(resolved);
  if (stub.first_call() == "layer+exit-check" && done.insert("layer of " + stub.routine).second)
    events.insert(events.begin(), "layer?");
  return events;
}

TEST(Interface, EveryFunctionForwardsAsListed) {
  const auto& listed = listed_stubs();
  ASSERT_FALSE(listed.empty()) << QVR_INTERFACE_LIST << " lists no stub";
  struct sigaction action = {};
  action.sa_handler = on_fault;
  action.sa_flags = SA_RESETHAND | SA_NODEFER;
  for (const int signal : {SIGSEGV, SIGBUS}) sigaction(signal, &action, nullptr);

  std::set<std::string> generated, done;
  std::set<void*> functions;
  const auto reports = [] {
    return testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  };
  int failed = 0;
  for (const Generated& stub : generated_stubs()) {
    EXPECT_TRUE(functions.insert(exported(stub.names[0])).second) << stub.names[0];
    for (const std::string& name : stub.names) {
      generated.insert(name);
      if (!listed.contains(name)) {
        ADD_FAILURE() << name << " is a stub, but not listed as one";
        continue;
      }
      const Listed& line = listed.at(name);
      const int reported = reports();
      EXPECT_EQ(exported(name), exported(stub.names[0])) << name;
      if (stub.first_call() != line.first_call)
        ADD_FAILURE() << name << "\n  listed first call: " << line.first_call
                      << "\n      generated: " << stub.first_call();
      // A jump hands on every word, so a call shows only those that it changes.
      if (line.form == "jump" && stub.codes() != line.codes)
        ADD_FAILURE() << name << "\n  listed words: " << stubgen::runs_of(line.codes)
                      << "\n     generated: " << stubgen::runs_of(stub.codes());
      check_call(line, name);
      EXPECT_EQ(spy::take_events(), loader_events(stub, line, done)) << name;
      // One slip can change thousands of names; a few tell it.
      if (reports() > reported && ++failed == 10) {
        ADD_FAILURE() << "and no more names are told";
        return;
      }
    }
  }
  for (const auto& [name, line] : listed)
    EXPECT_TRUE(generated.contains(name)) << name << " is listed, but the generator made no stub";
}

// The README counts each family's entry points and names, which the interface list does not know.
TEST(Tables, EachFamilyHasAllItsMembers) {
  using Totals = std::map<std::string, std::pair<size_t, size_t>>;  // stubs, and their names
  Totals totals;
  for (const std::string& table : stubgen::split(QVR_TABLES, ':')) {
    for (const stubgen::Stub& stub : stubgen::read_tables({table}).stubs) {
      const std::string family = std::filesystem::path(table).parent_path().filename();
      totals[family].first += 1;
      totals[family].second += stub.names.size();
    }
  }
  EXPECT_EQ(totals, (Totals{{"loader", {89, 194}},
                            {"blas", {508, 1710}},
                            {"lapack", {2161, 8644}},
                            {"lapacke", {2639, 10556}},
                            {"fft", {315, 593}},
                            {"vm", {1416, 1416}},
                            {"vs", {501, 653}},
                            {"sparse", {1484, 1916}},
                            {"solvers", {132, 567}},
                            {"dnn", {98, 98}}}));
}

// ---- Stepping through a stub, with the processor's trap flag

constexpr int trap_flag = 0x100;

struct {
  int instructions, lost_unwinds;
} steps;

bool is_in_library(Word address) {
  Dl_info info;
  return dladdr(reinterpret_cast<void*>(address), &info) && strstr(info.dli_fname, "/libqvr.so");
}

void on_step(int, siginfo_t*, void* context) {
  greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
  if (static_cast<Word>(registers[REG_EIP]) == word(probe_return)) {
    registers[REG_EFL] &= ~trap_flag;
  } else if (is_in_library(registers[REG_EIP])) {
    ++steps.instructions;
    void* callers[8];
    void** end = callers + backtrace(callers, std::size(callers));
    for (const Word frame : {static_cast<Word>(registers[REG_EIP]), word(probe_return)})
      if (std::count(callers, end, reinterpret_cast<void*>(frame)) != 1) ++steps.lost_unwinds;
  } else {
    // A routine is entered. It returns at once.
    registers[REG_EIP] = *reinterpret_cast<greg_t*>(registers[REG_ESP]);
    registers[REG_ESP] += 4;
    on_step(0, nullptr, context);
  }
}

// The instructions that a form may add, where a limit is promised.
std::optional<int> cost_limit(const Listed& listed, const Generated& stub) {
  const auto count = [&](const char* code) -> int {
    return std::ranges::count(listed.codes, code);
  };
  if (listed.form == "jump" && stub.option("keeps").empty())
    return 6 + 3 * (count("V") + count("B")) + 5 * count("V0");
  if (listed.form == "call" && count("P") + count("1") == std::ssize(listed.codes) &&
      listed.first_call != "exported")
    return listed.codes.size() + 10;
  return {};
}

TEST(Interface, EveryShapeOfStubKeepsItsCostAndUnwindsAtEachInstruction) {
  struct sigaction action = {};
  action.sa_sigaction = on_step;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGTRAP, &action, nullptr);

  std::set<std::tuple<std::string, Strings, bool, std::string>> shapes;
  for (const Generated& stub : generated_stubs()) {
    const std::string& name = stub.names[0];
    ASSERT_TRUE(listed_stubs().contains(name)) << name;
    const Listed& listed = listed_stubs().at(name);
    if (!shapes
             .emplace(listed.form, listed.codes, listed.first_call == "exported",
                      stub.option("keeps"))
             .second)
      continue;
    SCOPED_TRACE(name);
    const Frame frame = frame_of(Arguments(listed).given);
    Registers after = probe(name, frame);
    steps = {};
    probe_call(exported(name), &frame, &after, trap_flag);
    ASSERT_GT(steps.instructions, 0);
    EXPECT_LE(steps.instructions, cost_limit(listed, stub).value_or(INT_MAX));
    EXPECT_EQ(steps.lost_unwinds, 0);
  }
}

}  // namespace
