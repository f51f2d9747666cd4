// The data-fitting entry points' question for the interface layer.
#include <gtest/gtest.h>

#include "support/probe.h"
#include "support/spy.h"

namespace {

TEST(DataFitting, AsksForTheLayerOnceForEachRoutineAndBeforeResolving) {
  const Word value = 0;
  const std::pair<const char*, Strings> calls[] = {
      {"dfdeletetask_", {"lock", "dfDeleteTask", "unlock"}},
      {"dfdConstruct1D", {"layer?", "lock", "dfdConstruct1D", "unlock"}},
      {"dfdConstruct1D", {}},
      {"dfdconstruct1d_", {"lock", "dfdConstruct1D", "unlock"}},
      {"DFSCONSTRUCT1D_", {"layer?", "lock", "dfsConstruct1D", "unlock"}},
  };
  for (const auto& [name, events] : calls) {
    probe(name, Words(3, word(&value)));
    EXPECT_EQ(spy::take_events(), events) << name;
  }
}

}  // namespace
