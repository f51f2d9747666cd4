// Calls every exported name of every table, and holds what happens against the row.
#include <dlfcn.h>
#include <execinfo.h>
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <random>

#include "rules.h"
#include "support/probe.h"
#include "support/spy.h"

namespace {

using stubgen::FirstCall;
using stubgen::Form;
using stubgen::Stub;

const Strings tables = stubgen::split(QVR_TABLES, ':');

std::string family_of(const std::filesystem::path& table) { return table.parent_path().filename(); }

bool sets_mode(const Stub& stub) {
  return stub.form == Form::mode_by_value || stub.form == Form::mode_by_reference;
}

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

// A call that faults if the stub reads one byte more than its codes name.
struct Arguments {
  explicit Arguments(const Stub& stub) {
    static const std::map<std::string, int> loaded_words = {{"V", 1},  {"V0", 1}, {"D", 2},
                                                            {"C8", 2}, {"W3", 3}, {"C16", 4}};
    for (const std::string& code : stub.codes) {
      if (code == "ONE" || code == "MINUS_ONE") {
        expected.push_back(code == "ONE" ? 1 : -1);
      } else if (code == "CH") {
        expected.push_back(*reinterpret_cast<int8_t*>(pass_reference(1)));
      } else if (loaded_words.contains(code)) {
        const auto* value = reinterpret_cast<Word*>(pass_reference(4 * loaded_words.at(code)));
        expected.insert(expected.end(), value, value + loaded_words.at(code));
      } else {
        if (code == "A") own_address = {expected.size(), given.size()};
        given.push_back(word(guard_page(given.size())) + random() % 4096);
        expected.push_back(code == "B" ? static_cast<int8_t>(given.back()) : given.back());
      }
    }
    if (stub.form == Form::mode_by_value) given.push_back(mode = random());
    if (stub.form == Form::mode_by_reference) memcpy(&mode, pass_reference(4), 4);
  }

  uint8_t* pass_reference(size_t bytes) {
    uint8_t* value = guard_page(given.size()) - bytes;
    std::generate_n(value, bytes, std::ref(random));
    given.push_back(word(value));
    return value;
  }

  static inline std::mt19937 random;
  Words given, expected;
  Word mode = 0;
  std::optional<std::pair<size_t, size_t>> own_address;  // this expected word, of that given one
};

void check_call(const Stub& stub, const std::string& name) {
  // A signalling NaN, which any store and reload as a double would change.
  static constexpr Real real = {1, 2, 3, 4, 5, 6, 7, 0x88, 0xFF, 0x7F};
  recorder::real_result = &real;
  Arguments arguments(stub);
  const Frame frame = frame_of(arguments.given);
  const Registers after = probe(name, frame);
  const auto calls = recorder::take_calls();

  ASSERT_EQ(calls.size(), sets_mode(stub) ? 3u : 1u);
  for (const auto& each : calls) EXPECT_EQ(each.arguments_address % 16, 0u);
  const recorder::Call& call = calls[calls.size() / 2];
  EXPECT_EQ(call.routine, stub.routine);

  Words& expected = arguments.expected;
  if (const auto at = arguments.own_address) expected[at->first] = after.esp + 4 * at->second;
  if (stub.form == Form::jump) {
    EXPECT_EQ(call.return_address, word(probe_return));
    expected.insert(expected.end(), frame.begin() + expected.size(), frame.end());
  } else {
    EXPECT_NE(call.return_address, word(probe_return));
    EXPECT_NE(call.arguments[expected.size()], frame[arguments.given.size()]);
  }
  EXPECT_EQ(call.first(expected.size()), expected);

  if (sets_mode(stub)) {
    EXPECT_EQ(calls[0].routine + calls[2].routine, "vmlSetModevmlSetMode");
    EXPECT_EQ(calls[0].arguments[0], arguments.mode);
    EXPECT_EQ(calls[2].arguments[0], static_cast<Word>(calls[0].result));
  }
  const bool returns_real = calls.back().routine != "vmlSetMode";
  EXPECT_EQ(after.reals(), returns_real ? 1 : 0);
  EXPECT_TRUE(!returns_real || after.st[0] == real);
  EXPECT_EQ(after.result(), calls.back().result);
  EXPECT_THAT(after.preserved, testing::ElementsAre(1, 2, 3, 4));
}

// What a call of the stub asks of the loader, given what the calls so far have `done`.
Strings loader_events(const Stub& stub, std::set<std::string>& done) {
  Strings resolved;
  if (done.insert(stub.slot.empty() ? stub.routine : stub.slot).second)
    resolved.push_back(stub.routine);
  if (sets_mode(stub) && done.insert("vmlSetMode").second) resolved.push_back("vmlSetMode");
  Strings events = spy::resolutions(resolved);
  if (stub.first_call == FirstCall::layer_query_and_exit_check &&
      done.insert("layer of " + stub.routine).second)
    events.insert(events.begin(), "layer?");
  return events;
}

struct Sweep : testing::TestWithParam<std::string> {};

TEST_P(Sweep, EveryNameForwardsAsItsRowSays) {
  const auto library = stubgen::read_tables({GetParam()});
  ASSERT_FALSE(library.exports.empty());
  for (const auto& [name, place] : library.exports) EXPECT_NO_THROW(exported(name)) << place;

  std::set<std::string> done;
  std::set<void*> functions;
  for (const Stub& stub : library.stubs) {
    EXPECT_TRUE(functions.insert(exported(stub.names[0])).second);
    for (const std::string& name : stub.names) {
      SCOPED_TRACE(name);
      EXPECT_EQ(exported(name), exported(stub.names[0]));
      check_call(stub, name);
      EXPECT_EQ(spy::take_events(), loader_events(stub, done));
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Sweep, testing::ValuesIn(tables), [](const auto& table) {
  return family_of(table.param) + "_" + std::filesystem::path(table.param).stem().string();
});

// The sweep cannot notice a row that is lost.
TEST(Tables, EachFamilyHasAllItsMembers) {
  using Totals = std::map<std::string, std::pair<size_t, size_t>>;  // stubs, and their names
  Totals totals;
  for (const std::string& table : tables) {
    for (const Stub& stub : stubgen::read_tables({table}).stubs) {
      totals[family_of(table)].first += 1;
      totals[family_of(table)].second += stub.names.size();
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
std::optional<int> cost_limit(const Stub& stub) {
  const auto count = [&](const char* code) -> int { return std::ranges::count(stub.codes, code); };
  if (stub.form == Form::jump && stub.keeps.empty())
    return 6 + 3 * (count("V") + count("B")) + 5 * count("V0");
  if (stub.form == Form::call && count("P") + count("ONE") == std::ssize(stub.codes) &&
      !stub.slot.empty())
    return stub.codes.size() + 10;
  return {};
}

TEST(Tables, EveryShapeOfStubKeepsItsCostAndUnwindsAtEachInstruction) {
  struct sigaction action = {};
  action.sa_sigaction = on_step;
  action.sa_flags = SA_SIGINFO;
  sigaction(SIGTRAP, &action, nullptr);

  std::set<std::tuple<Form, Strings, bool, std::string>> shapes;
  for (const Stub& stub : stubgen::read_tables(tables).stubs) {
    if (!shapes.emplace(stub.form, stub.codes, stub.slot.empty(), stub.keeps).second) continue;
    SCOPED_TRACE(stub.names[0]);
    const Frame frame = frame_of(Arguments(stub).given);
    Registers after = probe(stub.names[0], frame);
    steps = {};
    probe_call(exported(stub.names[0]), &frame, &after, trap_flag);
    ASSERT_GT(steps.instructions, 0);
    EXPECT_LE(steps.instructions, cost_limit(stub).value_or(INT_MAX));
    EXPECT_EQ(steps.lost_unwinds, 0);
  }
}

}  // namespace
