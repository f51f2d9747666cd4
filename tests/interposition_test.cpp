// The calls that one entry point makes of another. They go through exported names, so this program
// defines those names and receives them.
#include <gmock/gmock.h>
#include <qvr/cblas_xerbla.h>
#include <qvr/fftw_plan.h>

#include "support/probe.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Event = std::pair<std::string, Words>;
std::vector<Event> events;

std::vector<Event> take_events() { return std::exchange(events, {}); }

void* next_allocation;
Word vector_length;

}  // namespace

extern "C" {

int cdecl_xerbla(const char* name, const Word* info, Word length) {
  events.push_back({"cdecl_xerbla", {word(name), *info, length}});
  return 100 + *info;
}

void* fftw_malloc(size_t size) {
  events.push_back({"malloc", {size}});
  return next_allocation;
}

void fftw_free(void* block) { events.push_back({"free", {word(block)}}); }

long long DftiFreeDescriptor(void* handle) {
  events.push_back({"free descriptor", {word(handle)}});
  return -1;
}

Word VMLSETMODE_(const Word* mode) {
  events.push_back({"mode", {mode[0], mode[1], recorder::take_calls().size()}});
  ++vector_length;
  return 0x80000000 + mode[0];
}

int qvr_sparse_d_mv(Word operation, std::array<Word, 10> rest) {
  events.push_back({"mv", {operation}});
  events.back().second.insert(events.back().second.end(), rest.begin(), rest.end());
  return 42;
}

int qvr_sparse_s_bsr_ntd_sv_ker(std::array<Word, 8> words) {
  events.push_back({"sv", {words.begin(), words.end()}});
  return 43;
}

}  // extern "C"

namespace {

TEST(ErrorReporters, PassTheNameTheCodeAndTheLengthAndReturnTheResult) {
  const char* name = "cblas_dgemm";
  const std::string endless(5000, 'x');
  // What the handler returns comes back.
  EXPECT_EQ(cblas_xerbla(name, 3), 103);
  EXPECT_EQ(cblas_xerbla_malloc_error(name), 1100);
  EXPECT_EQ(cblas_xerbla(nullptr, 4), 104);
  EXPECT_EQ(cblas_xerbla(endless.c_str(), 5), 105);
  EXPECT_THAT(events, ElementsAre(Event{"cdecl_xerbla", {word(name), 3, 11}},
                                  Event{"cdecl_xerbla", {word(name), 1000, 11}},
                                  Event{"cdecl_xerbla", {0, 4, 0}},
                                  Event{"cdecl_xerbla", {word(endless.c_str()), 5, 4096}}));
}

TEST(SparseAdapter, CallsTheApplicationsCForm) {
  const Word operation = 10, alpha[] = {1, 2}, matrix = 3, descriptor[] = {4, 5, 6};
  const Word beta[] = {8, 9};
  const Words words = {word(&operation), word(alpha), word(&matrix), word(descriptor), 70,
                       word(beta),       71};
  EXPECT_EQ(probe("QVR_SPARSE_D_MV", words).eax, 42u);
  EXPECT_THAT(take_events(), ElementsAre(Event{"mv", {10, 1, 2, 3, 4, 5, 6, 70, 8, 9, 71}}));

  // A character arrives sign-extended to a whole word.
  const char letter = '\xE9';
  const Words more = {word(&letter), word(&operation), word(&matrix), word(alpha), 5, 6, 7, 8};
  EXPECT_EQ(probe("QVR_SPARSE_S_BSR_NTD_SV_KER", more).eax, 43u);
  EXPECT_THAT(events, ElementsAre(Event{"sv", {Word(-23), 10, 3, 1, 5, 6, 7, 8}}));
  EXPECT_THAT(recorder::take_calls(), IsEmpty());
}

TEST(AccuracyMode, IsSetBeforeTheLoadsAndRestoredAfterTheCall) {
  static Words received;
  recorder::during_call = [](const recorder::Call& call) { received = call.first(3); };
  const Word mode[] = {5, 6};
  const struct {
    const char* name;
    Words given, expected;
  } cases[] = {
      {"vmdExp", {10, 20, 30, 5, 6}, {10, 20, 30}},
      {"vmzPowx", {10, 20, 30, 31, 32, 33, 40, 5, 6}, {10, 20, 30}},
      // Setting the mode adds 1 to the length.
      {"VMDEXP_", {word(&vector_length), 20, 30, word(mode)}, {11, 20, 30}},
  };
  for (const auto& [name, given, expected] : cases) {
    SCOPED_TRACE(name);
    vector_length = 10;
    EXPECT_EQ(probe(name, given).eax, 5u);  // what the second call returns
    EXPECT_EQ(received, expected);
    // The mode's two halves, and the routines reached since the last event.
    EXPECT_THAT(take_events(),
                ElementsAre(Event{"mode", {5, 6, 0}}, Event{"mode", {0x80000005, 0, 1}}));
  }
}

TEST(PlanRecord, IsMadeEmptyAndReleasedInOrder) {
  EXPECT_EQ(fftw3_qvr.new_plan(), nullptr);
  take_events();

  Words record(11, 0xDEADBEEF);
  next_allocation = record.data();
  qvr_fftw_plan* plan = fftw3_qvr.new_plan();
  ASSERT_EQ(plan, next_allocation);
  EXPECT_THAT(take_events(), ElementsAre(Event{"malloc", {44}}));
  ASSERT_THAT(record, ElementsAre(0, 0, 0, 0, 0, 0, 0, 0, 0, testing::Ne(0u), 0));

  const auto destroy = reinterpret_cast<void (*)(void*)>(record[9]);
  destroy(nullptr);
  destroy(plan);
  EXPECT_THAT(take_events(), ElementsAre(Event{"free", {word(plan)}}));

  std::ranges::copy(Words{90, 1, 2, 3, 4, 50, 60, 70, 8}, record.begin());
  destroy(plan);
  EXPECT_THAT(events,
              ElementsAre(Event{"free", {70}}, Event{"free", {60}}, Event{"free", {50}},
                          Event{"free descriptor", {word(plan)}}, Event{"free", {word(plan)}}));
}

}  // namespace
