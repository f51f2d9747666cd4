// The messages, their catalog, and the environment.
#include <gtest/gtest.h>
#include <qvr/bounds.h>
#include <qvr/messages.h>

#include <fstream>

#include "support/process.h"

namespace {

TEST(Messages, BuiltInTexts) {
  EXPECT_STREQ(qvr_serv_get_msg(6, 0),
               "Torvane QVR ERROR: Parameter %d was incorrect on entry to %s.");
  EXPECT_STREQ(qvr_serv_get_msg(6, 2, 3, "DGEMM"),
               "Torvane QVR ERROR: Parameter 3 was incorrect on entry to DGEMM.");
  EXPECT_STREQ(qvr_serv_get_msg(11, 0), "Torvane QVR POISSON SOLVER ERROR: ");
  EXPECT_NE(strstr(qvr_serv_get_msg(1415, 0), "Try\n increasing"), nullptr);
  const std::string longest_name(473, 'x');  // makes message 1 as long as a text may be
  EXPECT_EQ(strlen(qvr_serv_get_msg(1, 1, longest_name.c_str())), 511u);
  EXPECT_STREQ(qvr_serv_get_msg(1, 1, (longest_name + "x").c_str()), "");
  for (const int number : {0, 1006, 1416, -1, INT_MAX, INT_MIN})
    EXPECT_STREQ(qvr_serv_get_msg(number, 0), "") << number;
}

// Writes past the streams' buffers, as another part of the program may.
void mark(int descriptor) { EXPECT_EQ(write(descriptor, "|", 1), 1); }

TEST(Messages, PrintingChoosesTheStreamAndFlushes) {
  const Outcome outcome = in_child([] {
    // A print reaches the file before the program writes there itself, even from a buffered stream.
    setvbuf(stderr, nullptr, _IOFBF, BUFSIZ);
    qvr_serv_print(1, 1, 0, "a");
    mark(STDERR_FILENO);
    qvr_serv_print(2, 1, 1, std::string(600, 'x').c_str());
    mark(STDOUT_FILENO);
    qvr_serv_print(0, 0, 0);
    qvr_serv_print(0, 5000, 0);
    qvr_serv_format_print(0, "never", 0);
    qvr_serv_file_format_print(stdout, "never", 0);
    qvr_serv_file_format_print(nullptr, "never", 1);
    qvr_serv_file_format_print(stdout, "%s", 1, "100%d");
    qvr_serv_format_print(1, "%d", 1, 7);
    stderr = nullptr;
    qvr_serv_format_print(1, "<%s>", 1, "%s");
    qvr_serv_file_format_print(stdout, "not flushed", 1);
    _exit(0);
  });
  EXPECT_EQ(outcome,
            (Outcome{0, "\n|\n\n100%d<%s>", "Torvane QVR FATAL ERROR: Cannot load a.\n|7"}));
}

TEST(Messages, AFormattedTextCanBePrinted) {
  const Outcome outcome = in_child([] {
    const char* text = qvr_serv_get_msg(6, 2, 3, "DGEMM");
    qvr_serv_print(0, 3, 1, text);
    qvr_serv_format_print(0, "<%s>", 1, text);
    qvr_serv_file_format_print(stdout, "<%s>", 1, text);
  });
  const std::string text = "Torvane QVR ERROR: Parameter 3 was incorrect on entry to DGEMM.";
  EXPECT_EQ(outcome, (Outcome{0, "Torvane QVR FATAL ERROR: Error on loading function " + text +
                                     ".\n<" + text + "><" + text + ">"}));
}

TEST(Messages, ACatalogIsFoundByLangOrElseWithoutItsCodeset) {
  const ScratchFolder scratch;
  std::filesystem::current_path(scratch.path);
  std::ofstream("source") << "$set 1\n1 Kann %s nicht laden.\n2000 Neu.\n";
  ASSERT_EQ(system("mkdir de_DE de_AT.UTF-8 && gencat de_DE/qvr_msg.cat source &&"
                   "cp de_DE/qvr_msg.cat de_AT.UTF-8"),
            0);
  setenv("NLSPATH", (scratch.path / "%L/%N").c_str(), 1);

  const std::string built_in_3 = "Torvane QVR FATAL ERROR: Error on loading function y.\n";
  const std::string german = "Kann x nicht laden.\n" + built_in_3 + "Neu.\n";
  const std::string english = "Torvane QVR FATAL ERROR: Cannot load x.\n" + built_in_3 + "\n";
  const std::string longest = "de_DE.UTF-8." + std::string(51, 'x');  // cut at its first dot
  const std::string too_long = "de_DE." + std::string(58, 'x');
  const std::pair<std::string, std::string> lang_and_output[] = {
      {"de_DE", german + "de_DE"},
      {"de_AT.UTF-8", german + "de_AT.UTF-8"},
      {"de_DE.UTF-8", german + "de_DE"},
      {"fr_FR.UTF-8", english + "fr_FR"},
      {longest, german + "de_DE"},
      {too_long, english + too_long},
      {"C", english + "C"},
  };
  for (const auto& [lang, output] : lang_and_output) {
    const Outcome outcome = in_child([&lang = lang] {
      qvr_serv_get_msg(0, 0);  // leaves the catalog untried
      setenv("LANG", lang.c_str(), 1);
      qvr_serv_print(0, 1, 1, "x");
      const std::string left = getenv("LANG");
      setenv("LANG", "de_DE", 1);  // too late
      qvr_serv_print(0, 3, 1, "y");
      qvr_serv_print(0, 2000, 0);
      fputs(left.c_str(), stdout);
    });
    EXPECT_EQ(outcome, (Outcome{0, output}));
  }
}

std::pair<int, std::string> read_variable(const char* name, int size) {
  std::string buffer = "untouched";
  buffer.resize(8192);
  const int result = qvr_serv_getenv(name, buffer.data(), size);
  return {result, buffer.c_str()};
}

TEST(Environment, AValueIsCopiedOnlyIfItFits) {
  // Nothing here is a misuse of the bounded copy, so a sibling's handler must not hear of it.
  qvr_serv_set_str_constraint_handler_s(
      [](const char* message, void*, int) { ADD_FAILURE() << message; });
  const std::string longest(4095, 'x');
  const struct {
    std::string value;
    int size, result;
    std::string left;
  } cases[] = {
      {"abc", 4, 3, "abc"},
      {"abc", 3, -3, ""},
      {"abc", 0, -3, "untouched"},
      {"", 4, 0, ""},
      {"", 1, 0, ""},
      {longest + "xx", 64, -4096, ""},
      {"abc", 8192, 3, "abc"},
      {longest, 8192, 4095, longest},
      {longest + "x", 8192, -4096, ""},
  };
  for (const auto& [value, size, result, left] : cases) {
    setenv("VARIABLE", value.c_str(), 1);
    EXPECT_EQ(read_variable("VARIABLE", size), std::pair(result, left)) << size;
  }
  EXPECT_EQ(read_variable("NO_SUCH_VARIABLE", 1), std::pair(0, std::string()));
}

TEST(Environment, APositiveModeLeavesFourNamesReadable) {
  for (const int mode : {1, -1, 0, 2}) {
    qvr_serv_set_envmode_variable(mode);
    EXPECT_EQ(qvr_serv_get_envmode_variable(), mode);
    for (const std::string name :
         {"CPX_LD_LIBRARY_PATH", "LD_LIBRARY_PATH", "QVRROOT", "LANG", "LANGUAGE", "LAN"}) {
      setenv(name.c_str(), "v", 1);
      const bool hidden = mode > 0 && (name == "LANGUAGE" || name == "LAN");
      EXPECT_EQ(read_variable(name.c_str(), 8).second, hidden ? "" : "v") << name;
    }
  }
}

}  // namespace
