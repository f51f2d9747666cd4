// What happens when a routine or a library is missing.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <qvr/bounds.h>
#include <qvr/dfti.h>
#include <qvr/loader.h>

#include <latch>
#include <thread>

#include "support/probe.h"
#include "support/process.h"
#include "support/spy.h"

namespace {

std::string missing(const std::string& routine) {
  return "Torvane QVR FATAL ERROR: Error on loading function " + routine + ".\n";
}

// The recording layer's GNU interface is empty, and its core holds only three services.
struct ExitPath : testing::Test {
  ExitPath() { QVR_Set_Interface_Layer(QVR_INTERFACE_GNU); }
};

void announce(int status) { printf("handler %d\n", status); }

void free_buffers() {
  probe("QVR_Free_Buffers");
  puts(recorder::take_calls().back().routine.c_str());
}

void call_missing() { probe("daxpy_"); }

void clean_up() { puts("cleaned up"); }

TEST_F(ExitPath, AMissingRoutineHarmsNoOtherAndEndsWithStatus2) {
  const Outcome outcome = in_child([] {
    QVR_Set_Exit_Handler(announce);
    QVR_Set_Exit_Handler(nullptr);
    free_buffers();
    probe("dgetrf_");
  });
  EXPECT_EQ(outcome, (Outcome{2, "QVR_FREE_BUFFERS\n" + missing("DGETRF")}));
}

TEST_F(ExitPath, AHandlerThatReturnsIsCalledAgainByAnExitCheckAndThenTheProcessEnds) {
  const std::pair<const char*, int> routines_and_handler_calls[] = {
      {"DGEMM", 1},          {"DGEMM_DIRECT", 1},  {"DGETRF", 1},
      {"QVR_AO_INQUIRY", 1}, {"LSAMEN", 1},        {"LSAME", 2},
      {"DLARFX", 2},         {"cblas_dgemm", 2},   {"QVR_Zomatadd", 2},
      {"QVR_malloc", 2},     {"LAPACKE_dgesv", 2}, {"DftiCommitDescriptor", 2},
      {"vsExp", 2},          {"dfiEditVal", 2},    {"qvr_sparse_d_mv", 2},
      {"QVR_DCSRMV", 2},     {"dss_create", 2},    {"dnnDelete_F32", 2},
  };
  for (const auto& [routine, handler_calls] : routines_and_handler_calls) {
    const Outcome outcome = in_child([name = routine] {
      QVR_Set_Exit_Handler(announce);
      probe(name);
    });
    const std::string again = handler_calls == 2 ? "handler 2\n" : "";
    EXPECT_EQ(outcome, (Outcome{2, missing(routine) + "handler 2\n" + again}));
  }
}

TEST_F(ExitPath, AHandlerThatReturnsLeavesTheLoaderLockAsItWas) {
  // A thread that the handler starts takes the lock, and holds it after the handler returns.
  static std::atomic<int> other_thread = 0;  // 1 while it holds the lock, 2 once it lets go
  const Outcome outcome = in_child([] {
    QVR_Set_Exit_Handler([](int) {
      std::thread([] {
        qvr_sdl_lock();
        other_thread = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other_thread = 2;
        qvr_sdl_unlock();
      }).detach();
      while (other_thread == 0) std::this_thread::yield();
    });
    static int data;
    printf("%d\n", DftiComputeForward(reinterpret_cast<qvr_dft_descriptor*>(&data), &data));
    qvr_sdl_lock();
    printf("%d\n", other_thread.load());
  });
  EXPECT_EQ(outcome, (Outcome{0, missing("DftiComputeForward") + "7\n2\n"}));
}

TEST_F(ExitPath, TheExitServicePassesItsStatusOn) {
  const std::pair<std::function<void()>, Outcome> calls_and_outcomes[] = {
      {[] {
         atexit(clean_up);
         qvr_serv_iface_exit(5);
       },
       {5, "cleaned up\n"}},
      {[] {
         QVR_Set_Exit_Handler(announce);
         qvr_serv_iface_exit(5);
       },
       {0, "handler 5\n"}},
      // While the library ends the process.
      {[] {
         atexit([] {
           clean_up();
           qvr_serv_iface_exit(5);
         });
         probe("dgemm_");
       },
       {5, missing("DGEMM") + "cleaned up\n"}},
  };
  for (const auto& [call, expected] : calls_and_outcomes) EXPECT_EQ(in_child(call), expected);
}

TEST_F(ExitPath, AHandlerHearsOfTheFailureOfItsOwnInstallation) {
  const Outcome outcome = in_child([] {
    QVR_Set_Threading_Layer(QVR_THREADING_PGI);
    QVR_Set_Exit_Handler([](int status) { exit(40 + status); });
  });
  EXPECT_EQ(outcome, (Outcome{42, "Torvane QVR FATAL ERROR: Cannot load libqvr_pgi_thread.so.\n"}));
}

TEST_F(ExitPath, GoesThroughTheExportedExitServiceBeforeAnyModeIsSet) {
  const Outcome outcome = in_child([] {
    QVR_Set_Exit_Handler([](int) {
      puts(spy::take_events().back().c_str());
      exit(0);
    });
    probe("vmsExp");
  });
  EXPECT_EQ(outcome, (Outcome{0, missing("vsExp") + "exit\n"}));
}

TEST_F(ExitPath, HandlersAndAtexitFunctionsMayMakeFirstCalls) {
  const std::function<void()> preparations[] = {
      [] { atexit(free_buffers); },
      [] { QVR_Set_Exit_Handler([](int) { free_buffers(); }); },
      [] { QVR_Set_Exit_Handler([](int) { std::jthread{free_buffers}; }); },
  };
  for (const auto& prepare : preparations) {
    const Outcome outcome = in_child([&] {
      prepare();
      probe("dgemm_");
    });
    EXPECT_EQ(outcome, (Outcome{2, missing("DGEMM") + "QVR_FREE_BUFFERS\n"}));
  }
}

TEST_F(ExitPath, AFailureOnTheExitPathEndsTheProcess) {
  const std::string no_layer = "Torvane QVR FATAL ERROR: Cannot load libqvr_pgi_thread.so.\n";
  const std::pair<std::function<void()>, std::string> preparations_and_output[] = {
      // Once the library has called exit, no other atexit function runs.
      {[] {
         atexit(clean_up);
         atexit(call_missing);
       },
       missing("DGEMM") + missing("DAXPY")},
      {[] {
         atexit(clean_up);
         atexit([] { std::jthread{call_missing}; });
       },
       missing("DGEMM") + missing("DAXPY")},
      {[] { QVR_Set_Exit_Handler([](int) { call_missing(); }); },
       missing("DGEMM") + missing("DAXPY")},
      {[] {
         atexit(call_missing);
         QVR_Set_Exit_Handler([](int) { exit(9); });
       },
       missing("DGEMM") + missing("DAXPY")},
      // The handler returned, and the library ends the process itself.
      {[] {
         atexit(call_missing);
         QVR_Set_Exit_Handler(announce);
       },
       missing("DGEMM") + "handler 2\n" + missing("DAXPY")},
      // The thread that waited for its turn fails again in the handler.
      {[] {
         static std::atomic<bool> first = true;
         QVR_Set_Exit_Handler([](int) {
           if (first.exchange(false))
             std::jthread{call_missing};
           else
             call_missing();
         });
       },
       missing("DGEMM") + missing("DAXPY") + missing("DAXPY")},
      // An atexit function that fails to load the same library.
      {[] {
         QVR_Set_Threading_Layer(QVR_THREADING_PGI);
         atexit(free_buffers);
       },
       no_layer + no_layer},
  };
  for (const auto& [prepare, output] : preparations_and_output) {
    const Outcome outcome = in_child([&] {
      prepare();
      probe("dgemm_");
    });
    EXPECT_EQ(outcome, (Outcome{2, output}));
  }
}

TEST_F(ExitPath, ThreadsThatFailTogetherPrintOneMessage) {
  const Outcome outcome = in_child([] {
    atexit([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      puts("cleaned up");
    });
    std::latch start(4);
    std::vector<std::jthread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        call_missing();
      });
    }
  });
  EXPECT_EQ(outcome, (Outcome{2, missing("DAXPY") + "cleaned up\n"}));
}

TEST(Loader, LooksInTheInterfaceLayerAndThenInTheCore) {
  const auto provider = [] {
    probe("QVR_Get_Max_Threads");
    Dl_info info;
    dladdr(recorder::take_calls().at(0).library, &info);
    fputs(basename(info.dli_fname), stdout);
  };
  EXPECT_EQ(in_child(provider).out, "libqvr_torvane.so");
  QVR_Set_Interface_Layer(QVR_INTERFACE_GNU);
  EXPECT_EQ(in_child(provider).out, "libqvr_core.so");
}

TEST(Loader, ReportsNoViolationOfItsOwnWhileLoading) {
  // The default threading runtime is missing here, and no other is named in its place.
  qvr_serv_set_str_constraint_handler_s(
      [](const char* message, void*, int) { ADD_FAILURE() << message; });
  probe("DAXPY");
  expect_call("DAXPY", {});
}

TEST(Loader, OffersTheCRuntimesMemoryFunctions) {
  EXPECT_EQ(std::tuple(i_malloc, i_calloc, i_realloc, i_free),
            std::tuple(&malloc, &calloc, &realloc, &free));
}

}  // namespace
