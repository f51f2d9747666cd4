// The variadic DFT adapters, and the family's data.
#include <dlfcn.h>
#include <elf.h>
#include <gmock/gmock.h>
#include <qvr/fftw_plan.h>
#include <qvr/loader.h>

#include "support/probe.h"
#include "support/process.h"
#include "support/spy.h"

namespace {

using testing::IsEmpty;

// By byte offsets, as the sibling libraries lay it out.
struct Descriptor {
  Descriptor() { at(32) = 5523012; }
  Word& at(size_t offset) { return words[offset / 4]; }
  Word handle() const { return word(words); }

  Word words[115] = {};
};

// Expects a call with the first `count` of the words, and not the next.
void expect_forwarded(const std::string& name, const Words& words, size_t count) {
  SCOPED_TRACE(name + " with " + testing::PrintToString(words));
  const Frame frame = frame_of(words);
  const Word status = probe(name, frame).eax;
  const auto call = expect_call(name, {frame.begin(), frame.begin() + count});
  EXPECT_NE(call.arguments[count], frame[count]);
  EXPECT_NE(call.return_address, word(probe_return));
  EXPECT_EQ(status, static_cast<Word>(call.result));
}

void expect_status(const std::string& name, const Words& words, Word status) {
  SCOPED_TRACE(name + " with " + testing::PrintToString(words));
  EXPECT_EQ(probe(name, words).eax, status);
  EXPECT_THAT(recorder::take_calls(), IsEmpty());
}

TEST(Dft, CreationChecksTheHandleAddressThenTheDimension) {
  expect_status("DftiCreateDescriptor", {0, 2, 3, 0}, 3);
  for (const Word dimension : {0, 8, -1, INT_MIN})
    expect_status("DftiCreateDescriptor", {1, 2, 3, dimension}, 2);
  expect_forwarded("DftiCreateDescriptor", {1, 2, 3, 1}, 6);
  expect_forwarded("DftiCreateDescriptor", {1, 2, 3, 7}, 5);

  for (const std::string name : {"DftiCreateDescriptor_s", "DftiCreateDescriptor_d"}) {
    expect_status(name + "_1d", {0, 2}, 3);
    expect_forwarded(name + "_1d", {1, 2}, 4);
    expect_status(name + "_md", {0, 2, 8}, 3);
    expect_status(name + "_md", {1, 2, 8}, 2);
    expect_forwarded(name + "_md", {1, 2, 1}, 4);
  }
}

TEST(Dft, ComputingPassesAsManyDataWordsAsTheDescriptorCounts) {
  Descriptor descriptor;
  descriptor.at(32) = 0;  // the tag is not looked at
  for (const char* name : {"DftiComputeForward", "DftiComputeBackward"}) {
    expect_status(name, {0}, 5);
    for (const auto& [count, words] :
         {std::pair{-1, 2}, {0, 2}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {9, 5}}) {
      descriptor.at(24) = count;
      expect_forwarded(name, {descriptor.handle()}, words);
    }
  }
}

TEST(Dft, SettingReadsEachCodesValueAtItsWidth) {
  // For the codes from -1 to 29.
  const std::string_view value_words = "-12-122-211111122-111111---221-";
  Descriptor descriptor;
  for (int code = -1; code <= 29; ++code) {
    // As a double, a signalling NaN.
    const Words words = {descriptor.handle(), Word(code), 0x1000u + code, 0x7FF00100u + code};
    const char width = value_words.at(code + 1);
    if (width == '-') {
      expect_status("DftiSetValue", words, 3);
    } else {
      expect_forwarded("DftiSetValue", words, 2 + width - '0');
    }
  }
}

TEST(Dft, GettingForwardsPreparesOrRefusesByCode) {
  // For the codes from -1 to 29; those marked + are answered from the descriptor.
  const std::string_view treatment = "-ffffpp-fffffffff-+ffffff--ff+-";
  static Words prepared;
  const auto prepare = +[](Word handle, double* scratch, Word code) {
    EXPECT_THAT(recorder::take_calls(), IsEmpty());
    *scratch = 1;
    prepared = {handle, code};
  };
  Word functions[10] = {};
  functions[9] = reinterpret_cast<Word>(prepare);
  Descriptor descriptor;
  descriptor.at(88) = word(functions);

  for (int code = -1; code <= 29; ++code) {
    const char letter = treatment.at(code + 1);
    if (letter == '+') continue;
    prepared = {};
    // Nothing may be written through the address 4.
    const Words words = {descriptor.handle(), Word(code), 4};
    if (letter == '-') {
      expect_status("DftiGetValue", words, 3);
    } else {
      expect_forwarded("DftiGetValue", words, 3);
    }
    EXPECT_EQ(prepared, letter == 'p' ? Words({descriptor.handle(), Word(code)}) : Words()) << code;
  }
}

TEST(Dft, TwoQueriesAreAnsweredFromTheDescriptor) {
  Descriptor descriptor;
  descriptor.at(156) = 1234;
  for (const auto& [code, flags, answer] :
       {std::array<Word, 3>{17, 0, 1234}, {28, 0x10, 51}, {28, ~0u, 51}, {28, ~0x10u, 52}}) {
    descriptor.at(456) = flags;
    Words result = {0, 99};
    expect_status("DftiGetValue", {descriptor.handle(), code, word(result.data())}, 0);
    EXPECT_EQ(result, Words({answer, 99}));
  }
}

TEST(Dft, ABadHandleOutranksABadCodeButCode23NeedsNone) {
  Descriptor untagged;
  untagged.at(32) += 1 << 24;
  for (const Word handle : {0u, untagged.handle()}) {
    for (int code = -1; code <= 29; ++code) {
      if (code != 23) expect_status("DftiGetValue", {handle, Word(code), 4}, 5);
      expect_status("DftiSetValue", {handle, Word(code), 4}, 5);
    }
    expect_forwarded("DftiGetValue", {handle, 23, 4}, 3);
  }
}

TEST(Dft, OnlyComputingAndSettingCheckTheHandleBeforeResolving) {
  for (const char* name : {"DftiComputeForward", "DftiSetValue", "DftiGetValue",
                           "DftiCreateDescriptor", "DftiGetValue"})
    probe(name, Words{0, 0});
  EXPECT_EQ(spy::take_events(), spy::resolutions({"DftiGetValue", "DftiCreateDescriptor"}));
}

TEST(Dft, AMissingRoutineGivesStatus7OnceTheHandlerReturns) {
  Descriptor descriptor;
  for (const std::string name :
       {"DftiCreateDescriptor", "DftiCreateDescriptor_s_1d", "DftiCreateDescriptor_d_1d",
        "DftiCreateDescriptor_s_md", "DftiCreateDescriptor_d_md", "DftiComputeForward",
        "DftiComputeBackward", "DftiGetValue", "DftiSetValue"}) {
    const Outcome outcome = in_child([&] {
      QVR_Set_Interface_Layer(QVR_INTERFACE_GNU);  // which holds no routine
      QVR_Set_Exit_Handler([](int) { puts("handler"); });
      // Code 29, and for those that resolve first a null handle too: resolution outranks both.
      const bool handle_first = name.starts_with("DftiCompute") || name == "DftiSetValue";
      const Words words = {handle_first ? descriptor.handle() : 0, 29};
      for (int i = 0; i < 2; ++i) printf("%u\n", probe(name, words).eax);
    });
    const std::string once =
        "Torvane QVR FATAL ERROR: Error on loading function " + name + ".\nhandler\n7\n";
    EXPECT_EQ(outcome, (Outcome{0, once + once}));
  }
}

TEST(Dft, ExportedDataHoldsItsFirstValues) {
  const auto* record = static_cast<const Word*>(exported("fftw3_qvr"));
  EXPECT_THAT(Words(record, record + 7), testing::ElementsAre(0, 1, 0, 0, 1, testing::Ne(0u), 64));
  for (const char* text : {fftw_version, fftwf_version})
    EXPECT_STREQ(text, "FFTW 3.3.4 wrappers to Torvane(R) QVR");
  EXPECT_NE(exported("fftw_version"), exported("fftwf_version"));
  for (const char* text : {fftw_cc, fftwf_cc, fftw_codelet_optim, fftwf_codelet_optim})
    EXPECT_STREQ(text, "");
  // A program that refers to a string copies as many bytes as its symbol has.
  for (const char* name : {"fftw_version", "fftwf_version", "fftw_cc", "fftwf_cc",
                           "fftw_codelet_optim", "fftwf_codelet_optim"}) {
    Dl_info info;
    void* symbol = nullptr;
    const char* text = static_cast<const char*>(exported(name));
    ASSERT_TRUE(dladdr1(text, &info, &symbol, RTLD_DL_SYMENT)) << name;
    EXPECT_EQ(static_cast<const Elf32_Sym*>(symbol)->st_size, strlen(text) + 1) << name;
  }
  for (void* hook : {dfti_allocate, dfti_calloc, dfti_deallocate, dfti_free, dfti_malloc})
    EXPECT_EQ(hook, nullptr);
}

}  // namespace
