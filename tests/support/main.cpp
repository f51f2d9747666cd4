// The library resolves a slot and chooses a layer once in a process, so each test needs its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct FreshProcess : testing::Environment {
  void SetUp() override {
    ASSERT_LE(testing::UnitTest::GetInstance()->test_to_run_count(), 1)
        << "Run these tests through ctest, or choose one with --gtest_filter.";
    // What the shell that runs the tests may export; a test sets those that it relies on.
    std::string names = QVR_SHELL_VARIABLES;
    for (char* name = strtok(names.data(), ":"); name; name = strtok(nullptr, ":")) unsetenv(name);
  }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::AddGlobalTestEnvironment(new FreshProcess);
  return RUN_ALL_TESTS();
}
