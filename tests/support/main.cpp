// The library resolves a slot and chooses a layer once in a process, so each test needs its own.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct FreshProcess : testing::Environment {
  void SetUp() override {
    ASSERT_LE(testing::UnitTest::GetInstance()->test_to_run_count(), 1)
        << "Run these tests through ctest, or choose one with --gtest_filter.";
    for (const char* name : {"QVR_THREADING_LAYER", "QVR_INTERFACE_LAYER", "LANG", "NLSPATH"})
      unsetenv(name);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new FreshProcess);
  return RUN_ALL_TESTS();
}
