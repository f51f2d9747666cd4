// Each form and naming rule on a few members, with the words written out. The sweep takes its
// expectations from the same tables and rules as the stubs; these cases do not.
#include <gmock/gmock.h>

#include <barrier>
#include <stdexcept>
#include <thread>

#include "support/probe.h"
#include "support/spy.h"

namespace {

constexpr bool jumps = true, calls = false;

// 101, 102, ... and then the rest.
Words counted(Word count, const Words& rest = {}) {
  Words words;
  for (Word i = 1; i <= count; ++i) words.push_back(100 + i);
  words.insert(words.end(), rest.begin(), rest.end());
  return words;
}

struct Case {
  Strings names;
  std::string routine;
  bool jump;
  Words given, expected;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (const std::string& name : c.names) {
      SCOPED_TRACE(name);
      const Frame frame = frame_of(c.given);
      const Registers after = probe(name, frame);
      const recorder::Call call = expect_call(c.routine, c.expected);
      EXPECT_EQ(call.return_address == word(probe_return), c.jump);
      EXPECT_EQ(call.arguments[c.expected.size()] == frame[c.given.size()], c.jump);
      EXPECT_EQ(after.result(), call.result);
    }
  }
}

// The words arrive as they are; through a call, no more than these.
Case unchanged(const Strings& names, const std::string& routine, bool jump, Word words) {
  return {names, routine, jump, counted(words), counted(words)};
}

TEST(Forms, TailForwardsLeaveEveryWord) {
  const auto tail = [](const Strings& names, const std::string& routine) {
    return unchanged(names, routine, jumps, 32);
  };
  check({
      tail({"DAXPY", "daxpy", "daxpy_", "qvr_blas__daxpy"}, "DAXPY"),
      tail({"DDOT_DIRECT", "ddot_direct", "ddot_direct_"}, "DDOT_DIRECT"),
      tail({"CBLAS_DGEMM", "cblas_dgemm", "cblas_dgemm_"}, "cblas_dgemm"),
      tail({"QVR_DOMATADD", "qvr_domatadd", "qvr_domatadd_"}, "qvr_domatadd"),
      tail({"QVR_Domatadd"}, "QVR_Domatadd"),
      tail({"QVR_CALLOC", "qvr_calloc", "qvr_calloc_"}, "QVR_CALLOC"),
      tail({"QVR_calloc"}, "QVR_calloc"),
      tail({"QVR_MEM_STAT", "QVR_Mem_Stat", "qvr_mem_stat", "qvr_mem_stat_"}, "QVR_MEM_STAT"),
      tail({"QVR_Set_Exit_Handler", "qvr_set_exit_handler_"}, "QVR_SET_EXIT_HANDLER"),
      tail({"xerbla_"}, "xerbla_"),
      tail({"XERBLA_"}, "XERBLA_"),
      tail({"F_NAME_U", "F_NAME_L_"}, "qvr_serv_get_mpi_wrappers"),
      tail({"lsame_", "qvr_lapack__lsame_"}, "LSAME"),
      tail({"lsamen_"}, "LSAMEN"),
      tail({"qvr_lapack__qvr_cgetrfnp_"}, "QVR_CGETRFNP"),
      tail({"LAPACKE_dgesv", "LAPACKE_DGESV", "lapacke_dgesv", "lapacke_dgesv_"}, "LAPACKE_dgesv"),
      tail({"LAPACKE_CLASET_WORK"}, "LAPACKE_claset_work"),
      tail({"vslsConvExec1D"}, "vslsConvExec1D"),
      tail({"VSLSCONVEXEC1D_", "vslsconvexec1d", "vslsconvexec1d_"}, "vslsconvexec1d"),
      tail({"viRngNegBinomial", "viRngNegbinomial"}, "viRngNegbinomial"),
      tail({"vmlseterrorcallback_"}, "vmlSetErrorCallBack"),
      tail({"vdPowx"}, "vdPowx"),
      tail({"qvr_sparse_d_xESB_SpMV_8"}, "qvr_sparse_d_xESB_SpMV_8"),
      tail({"dnnLRNCreateBackward_F64"}, "dnnLRNCreateBackward_F64"),
  });
}

TEST(Forms, LengthAppendingCallsReplaceTheCallersLengths) {
  const auto with_lengths = [](const Strings& names, const std::string& routine, Word n, Word k) {
    return Case{names, routine, calls, counted(n, Words(k, 9)), counted(n, Words(k, 1))};
  };
  check({
      {{"DGEMM", "dgemm_"}, "DGEMM", calls, counted(13, {5, 7}), counted(13, {1, 1})},
      {{"dlamch_"}, "DLAMCH", calls, {101, 7}, {101, 1}},
      with_lengths({"ztrsm_batch_"}, "ZTRSM_BATCH", 13, 5),
      with_lengths({"qvr_lapack__qvr_ao_inquiry_"}, "QVR_AO_INQUIRY", 6, 2),
      with_lengths({"ILAENV", "ilaenv", "ilaenv_", "qvr_lapack__ilaenv_"}, "ILAENV", 7, 2),
      with_lengths({"zuncsd_"}, "ZUNCSD", 32, 6),
      with_lengths({"dlasyf_aa_"}, "DLASYF_AA", 11, 1),
      with_lengths({"slarfx_"}, "SLARFX", 8, 1),
  });
}

TEST(Forms, CallForwardsCopyTheirDeclaredWords) {
  check({
      unchanged({"QVR_Zomatadd"}, "QVR_Zomatadd", calls, 19),
      unchanged({"dlarfx_", "qvr_lapack__dlarfx_"}, "DLARFX", calls, 9),
      unchanged({"lapacke_zlaset_work_"}, "LAPACKE_zlaset_work", calls, 14),
      unchanged({"DftiErrorClass"}, "DftiErrorClass", calls, 4),
      unchanged({"DFTI_GET_VALUE_CHARS_", "dfti_get_value_chars__"}, "DFTI_GET_VALUE_CHARS", calls,
                4),
      unchanged({"fftw_cleanup"}, "fftw_cleanup", calls, 0),
      unchanged({"fftwf_set_timelimit"}, "fftwf_set_timelimit", calls, 2),
      unchanged({"sfftw_plan_guru_dft_"}, "sfftw_plan_guru_dft_", calls, 13),
      unchanged({"_d_init_trig_transform_"}, "_D_INIT_TRIG_TRANSFORM", calls, 5),
      unchanged({"vzPowx"}, "vzPowx", calls, 7),
      unchanged({"qvr_cspblas_dcsrgemv_"}, "QVR_CSPBLAS_DCSRGEMV", calls, 8),
      unchanged({"DSS_CREATE", "DSS_CREATE__", "dss_create_"}, "dss_create", calls, 2),
      unchanged({"DTRNLSP_SOLVE", "dtrnlsp_solve_"}, "DTRNLSP_SOLVE", calls, 4),
  });
}

TEST(Forms, AdaptersLoadWhatTheirCodesName) {
  // Signalling NaNs, as floats and as doubles.
  constexpr Word f = 0x7F800001, g = 0xFF800002, high = 0x7FF00000;
  static const Word seven = 7, eight = 8, floats[] = {f, g}, doubles[] = {1, high, 2, high};
  static const Word descriptor[] = {21, 22, 23};
  static const char letters[] = "\xE9!";
  const Word n = word(&seven), m = word(&eight), s = word(floats), d = word(doubles);
  const Word w3 = word(descriptor), ch = word(letters), minus_1 = -1, minus_23 = -23;
  check({
      {{"VMLSETMODE_", "vmlsetmode_"}, "vmlSetMode", jumps, {n}, {7}},
      {{"VSEXP_", "vsexp_"}, "vsExp", jumps, {n, 2, 3}, {7, 2, 3}},
      {{"vdunpacki_"}, "vdUnpackI", jumps, {n, 2, 3, m}, {7, 2, 3, 8}},
      {{"vspowx_"}, "vsPowx", jumps, {n, 2, s, 4}, {7, 2, f, 4}},
      {{"vdpowx_"}, "vdPowx", calls, {n, 2, d, 4}, {7, 2, 1, high, 4}},
      {{"vcpowx_"}, "vcPowx", calls, {n, 2, s, 4}, {7, 2, f, g, 4}},
      {{"vzpowx_"}, "vzPowx", calls, {n, 2, d, 4}, {7, 2, 1, high, 2, high, 4}},
      {{"vslnewstream_"}, "vslNewStreamEx", calls, {9, n, m}, {9, 7, 1, m}},
      {{"vslSaveStreamF"}, "vslSaveStreamF", calls, {1, 2}, {1, 2, minus_1}},
      {{"vslsavestreamf_"}, "vslSaveStreamF", jumps, {n, 2, 12}, {7, 2, 12}},
      {{"VIRNGBINOMIAL_"}, "viRngBinomial", calls, {n, m, n, 4, m, d}, {7, 8, 7, 4, 8, 1, high}},
      {{"vslssscompute_"}, "vslsSSCompute", calls, {n, d, m}, {7, 1, high, 8}},
      {{"dfsnewtask1d_"}, "dfsNewTask1D", jumps, {1, n, 3, 0, m, 6, 0}, {1, 7, 3, 0, 8, 6, 0}},
      {{"QVR_SPARSE_TRANSPOSEMATRIX"}, "qvr_sparse_transposeMatrix", calls, {n, m}, {7, 8}},
      {{"QVR_SPARSE_Z_MV"},
       "qvr_sparse_z_mv",
       calls,
       {n, d, m, w3, 5, d, 6},
       {7, 1, high, 2, high, 8, 21, 22, 23, 5, 1, high, 2, high, 6}},
      {{"QVR_SPARSE_S_BSR_NTD_SV_KER"},
       "qvr_sparse_s_bsr_ntd_sv_ker",
       calls,
       {ch, n, m, s, 5, 6, 7, 8},
       {minus_23, 7, 8, f, 5, 6, 7, 8}},
      {{"qvr_sparse_d_bsr_nt_sv_noopt"},
       "qvr_sparse_d_bsr_nt_sv_noopt",
       jumps,
       counted(13, {0x123456E9}),
       counted(13, {minus_23})},
  });
}

TEST(Forms, NewStreamPassesItsSeedAsAnArrayOfOne) {
  recorder::during_call = [](const recorder::Call& call) {
    EXPECT_EQ(*reinterpret_cast<Word*>(call.arguments[3]), 777u);
  };
  probe("vslNewStream", Words{5, 6, 777});
  expect_call("vslNewStreamEx", {5, 6, 1});
}

TEST(Slots, AreSharedAsEachFamilyPromises) {
  static const Word value[2] = {};
  const std::pair<Strings, Strings> names_and_resolutions[] = {
      {{"dgemm_", "DGEMM", "qvr_blas__dgemm"}, {"DGEMM"}},
      {{"qvr_calloc_", "QVR_calloc", "QVR_CALLOC"}, {"QVR_CALLOC", "QVR_calloc"}},
      {{"vmsexp_", "vsExp", "vmsExp", "VSEXP_", "VMSEXP_", "vsexp_", "vmlSetMode"},
       {"vsExp", "vmlSetMode"}},
      {{"vslNewStream", "VSLNEWSTREAMEX_", "vslnewstream_", "vslNewStreamEx"}, {"vslNewStreamEx"}},
      {{"viRngNegBinomial", "virngnegbinomial_", "viRngNegbinomial"}, {"viRngNegbinomial"}},
      {{"vsldSSCompute", "vsldsscompute_", "VSLDSSCOMPUTE_"}, Strings(3, "vsldSSCompute")},
      {{"QVR_SPARSE_DESTROY", "qvr_sparse_destroy"}, {"qvr_sparse_destroy"}},
  };
  for (const auto& [names, resolved] : names_and_resolutions) {
    for (const std::string& name : names) probe(name, Words(8, word(value)));
    EXPECT_EQ(spy::take_events(), spy::resolutions(resolved));
  }
}

TEST(Slots, ThreadsRacingIntoFirstCallsAllArrive) {
  constexpr Word thread_count = 8;
  std::barrier start(thread_count);
  std::vector<std::jthread> threads;
  for (Word id = 0; id < thread_count; ++id) {
    threads.emplace_back([&start, id] {
      for (const char* name : {"DGEMM", "DAXPY", "cblas_ddot", "LAPACKE_dgesv", "fftw_free"}) {
        start.arrive_and_wait();
        probe(name, Words{id});
        expect_call(name, {id});
      }
    });
  }
}

TEST(Slots, TheLockHoldsUpFirstCallsOnly) {
  probe("DAXPY");
  probe("qvr_sdl_lock");
  std::atomic<int> calls_made = 0;
  std::jthread thread([&] {
    for (const char* name : {"DAXPY", "SAXPY"}) {
      probe(name);
      ++calls_made;
    }
  });
  while (calls_made == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(calls_made, 1);
  probe("qvr_sdl_unlock");
  thread.join();
  EXPECT_EQ(calls_made, 2);
}

TEST(Forms, ARoutinesExceptionReachesTheCaller) {
  recorder::during_call = [](const recorder::Call& call) {
    if (call.routine != "vmlSetMode") throw std::range_error(call.routine);
  };
  static const Word value[8] = {};
  for (const char* name : {"daxpy_", "dgemm_", "fftw_execute", "vzpowx_", "vmzpowx_",
                           "QVR_SPARSE_Z_MV", "DftiComputeForward"}) {
    const Words words(8, word(value));
    EXPECT_THROW(probe(name, words), std::range_error) << name;
  }
}

}  // namespace
