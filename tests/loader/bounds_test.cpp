// The bounds-checking string, memory and print functions.
#include <gtest/gtest.h>
#include <qvr/bounds.h>

#include <algorithm>
#include <array>
#include <numeric>

#include "support/process.h"

namespace {

std::string reported;

void note(const char* message, void* pointer, int error) {
  EXPECT_EQ(pointer, nullptr);
  reported += std::to_string(error) + " " + message;
}

// Destination and source lie in one buffer, at these offsets, so that they can overlap.
constexpr int null = -1;

struct Case {
  std::string before;  // with a dot for a zero byte
  int dest;
  size_t dmax;
  int src;
  size_t count;
  std::string after, report = "";
};

void check(auto function, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + " to " + c.after + ", " + c.report);
    std::string buffer = c.before;
    std::ranges::replace(buffer, '.', '\0');
    const auto at = [&](int offset) { return offset == null ? nullptr : &buffer[offset]; };
    reported = "";
    EXPECT_EQ(function(at(c.dest), c.dmax, at(c.src), c.count), atoi(c.report.c_str()));
    EXPECT_EQ(reported, c.report);
    std::ranges::replace(buffer, '\0', '.');
    EXPECT_EQ(buffer, c.after);
  }
}

TEST(Bounds, Copy) {
  qvr_serv_set_str_constraint_handler_s(note);
  check(qvr_serv_strncpy_s,
        {
            {"xxxx|ab.", 0, 4, 5, 10, "ab.x|ab."},
            {"xxxx|abc.", 0, 4, 5, 10, "abc.|abc."},
            {"xxxx|abcd.", 0, 4, 5, 3, "abc.|abcd."},
            {"xxxx|abcd.", 0, 4, 5, 4, ".bcd|abcd.", "406 strncpy_s: not enough space for src"},
            {"x|a.", null, 0, 2, 1, "x|a.", "400 strncpy_s: dest is null"},
            {"x|a.", 0, 0, null, 1, "x|a.", "401 strncpy_s: dmax is 0"},
            {"x|a.", 0, 4097, null, 1, "x|a.", "403 strncpy_s: dmax exceeds max"},
            {"x|a.", 0, 1, null, 0, ".|a.", "400 strncpy_s: src is null"},
            {"x|a.", 0, 1, 2, 0, ".|a.", "401 strncpy_s: slen is zero"},
            {"x|a.", 0, 1, 2, 4097, ".|a.", "403 strncpy_s: slen exceeds max"},
            {"ab.", 0, 3, 0, 2, ".b.", "404 strncpy_s: overlapping objects"},
            {"xxab.", 0, 5, 2, 2, ".bab.", "404 strncpy_s: overlapping objects"},
            {"abc.xx", 2, 4, 0, 9, "ab.bxx", "404 strncpy_s: overlapping objects"},
        });
}

TEST(Bounds, Append) {
  qvr_serv_set_str_constraint_handler_s(note);
  check(qvr_serv_strncat_s,
        {
            {"ab.x|c.", 0, 4, 5, 9, "abc.|c."},
            {"ab.x|cd.", 0, 4, 5, 1, "abc.|cd."},
            {"ab.x|cd.", 0, 4, 5, 0, "ab.x|cd."},
            {"ab.x|cd.", 0, 4, 5, 9, ".bcd|cd.", "406 strncat_s: not enough space for src"},
            {"abcd|e.", 0, 4, 5, 1, ".bcd|e.", "407 strncat_s: dest unterminated"},
            {"abcd.e.", 0, 4, 5, 1, ".bcd.e.", "407 strncat_s: dest unterminated"},
            {"abcd", 0, 4, 0, 1, ".bcd", "407 strncat_s: dest unterminated"},
            {"abc.|d.", 0, 4, 5, 0, "abc.|d."},
            {"a.", null, 0, null, 1, "a.", "400 strncat_s: dest is null"},
            {"a.", 0, 0, null, 4097, "a.", "400 strncat_s: src is null"},
            {"a.b.", 0, 0, 2, 4097, "a.b.", "403 strncat_s: slen exceeds max"},
            {"a.b.", 0, 0, 2, 1, "a.b.", "401 strncat_s: dmax is 0"},
            {"a.b.", 0, 4097, 2, 1, "a.b.", "403 strncat_s: dmax exceeds max"},
            {"ab.x", 0, 4, 0, 0, ".b.x", "404 strncat_s: overlapping objects"},
            {"abcd", 0, 4, 2, 1, ".bcd", "404 strncat_s: overlapping objects"},
            {"a.bc.", 0, 5, 2, 2, ".bbc.", "404 strncat_s: overlapping objects"},
            {"ab.xxx", 1, 5, 0, 4, "a.axxx", "404 strncat_s: overlapping objects"},
        });
}

TEST(Bounds, CopyMemory) {
  qvr_serv_set_mem_constraint_handler_s(note);
  check(qvr_serv_memcpy_s,
        {
            {"xxxxab", 0, 4, 4, 2, "abxxab"},
            {"abxx", 2, 2, 0, 2, "abab"},
            {"abc", 0, 3, 0, 3, "abc"},
            {"abxxx", 2, 3, 0, 2, "ababx"},
            {"abxx", 2, 268435456, 0, 2, "abab"},
            {"xxab", null, 0, 2, 2, "xxab", "400 memcpy_s: dest is NULL"},
            {"xxab", 0, 0, 2, 2, "xxab", "401 memcpy_s: dmax is 0"},
            {"xxab", 0, 268435457, 2, 2, "xxab", "403 memcpy_s: dmax exceeds max"},
            {"xxab", 0, 2, null, 0, "..ab", "401 memcpy_s: smax is 0"},
            {"xxab", 0, 2, null, 3, "..ab", "403 memcpy_s: smax exceeds dmax"},
            {"xxab", 0, 2, null, 2, "..ab", "400 memcpy_s: src is NULL"},
            {"xxab", 0, 3, null, 2, "...b", "400 memcpy_s: src is NULL"},
            {"xxab", 0, 3, 2, 1, "...b", "404 memcpy_s: overlap undefined"},
            {"abxx", 1, 2, 0, 2, "a..x", "404 memcpy_s: overlap undefined"},
        });

  char text[] = "abcdef";
  qvr_serv_mem_prim_move(text + 1, text, 4);
  qvr_serv_mem_prim_set(text, 1, 0x100 + 'x');
  EXPECT_STREQ(text, "xabcdf");
}

// Moves in both directions between ranges that overlap or not, at each pair of alignments.
TEST(Bounds, MovingAndFillingActAsByteLoops) {
  std::array<unsigned char, 256> start;
  std::iota(start.begin(), start.end(), 0);
  for (size_t length = 0; length < 200; ++length) {
    for (size_t to = 0; to < 8; ++to) {
      for (size_t from = 0; from < 8; ++from) {
        auto moved = start, expected = start;
        std::copy_n(&start[from], length, &expected[to]);
        qvr_serv_mem_prim_move(&moved[to], &moved[from], length);
        ASSERT_EQ(moved, expected) << length << " bytes from " << from << " to " << to;
      }
      auto filled = start, expected = start;
      std::fill_n(&expected[to], length, 0xA5);
      qvr_serv_mem_prim_set(&filled[to], length, 0x3A5);
      ASSERT_EQ(filled, expected) << length << " bytes at " << to;
    }
  }
}

TEST(Bounds, LengthAndHandlers) {
  const std::string text(5000, 'x');
  EXPECT_EQ(qvr_serv_strnlen_s(text.c_str(), 4097), 0u);  // with no handler to call
  EXPECT_EQ(qvr_serv_set_str_constraint_handler_s(note), nullptr);
  EXPECT_EQ(qvr_serv_strnlen_s(text.c_str(), 4096), 4096u);
  EXPECT_EQ(qvr_serv_strnlen_s("abc", 2), 2u);
  EXPECT_EQ(qvr_serv_strnlen_s("abc", 9), 3u);
  EXPECT_EQ(qvr_serv_strnlen_s(nullptr, 0), 0u);
  EXPECT_EQ(qvr_serv_memcpy_s(nullptr, 1, "", 1), 400);  // the other handler's affair
  EXPECT_EQ(qvr_serv_strnlen_s("a", 4097) + qvr_serv_strnlen_s(nullptr, 1), 0u);
  EXPECT_EQ(qvr_serv_strnlen_s("a", 0), 0u);
  EXPECT_EQ(reported, "403 strnlen_s: dmax exceeds max401 strnlen_s: dmax is 0");
  EXPECT_EQ(qvr_serv_set_str_constraint_handler_s(nullptr), note);
  EXPECT_EQ(qvr_serv_set_str_constraint_handler_s(nullptr), qvr_serv_ignore_handler_s);
}

TEST(Bounds, EachSetterReturnsTheHandlerItReplaces) {
  for (const auto set :
       {qvr_serv_set_str_constraint_handler_s, qvr_serv_set_mem_constraint_handler_s}) {
    const qvr_serv_constraint_handler before = set(note);
    EXPECT_EQ(set(nullptr), note);
    EXPECT_EQ(set(before), qvr_serv_ignore_handler_s);
  }
}

TEST(Bounds, InvokingPassesAllThreeArgumentsOn) {
  static void* pointer;
  const auto hear = [](const char* message, void* given, int error) {
    pointer = given;
    reported += std::to_string(error) + " " + message;
  };
  int objects[2];
  reported = "";
  qvr_serv_set_str_constraint_handler_s(hear);
  qvr_serv_set_mem_constraint_handler_s(hear);
  qvr_serv_invoke_safe_str_constraint_handler("first", &objects[0], 1);
  EXPECT_EQ(pointer, &objects[0]);
  qvr_serv_invoke_safe_mem_constraint_handler("second", &objects[1], 2);
  EXPECT_EQ(pointer, &objects[1]);
  EXPECT_EQ(reported, "1 first2 second");
}

// A handler need not return, so it must find the destination already in its error state.
TEST(Bounds, AHandlerFindsTheDestinationAlreadyEmptied) {
  static char text[] = "wxyz";
  const auto look = [](const char*, void*, int) {
    reported = std::string(text, 4);
    std::ranges::replace(reported, '\0', '.');
  };
  qvr_serv_set_str_constraint_handler_s(look);
  qvr_serv_set_mem_constraint_handler_s(look);
  EXPECT_EQ(qvr_serv_strncpy_s(text, 4, "abcd", 9), QVR_SERV_ERR_NO_SPACE);
  EXPECT_EQ(reported, ".bcd");
  EXPECT_EQ(qvr_serv_memcpy_s(text, 4, nullptr, 2), QVR_SERV_ERR_NULL);
  EXPECT_EQ(reported, "....");
}

int vsnprintf_through(char* dest, size_t dmax, size_t count, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int result = qvr_serv_vsnprintf_s(dest, dmax, count, format, args);
  va_end(args);
  return result;
}

TEST(Bounds, FormattingCutsOnlyWhenAsked) {
  const struct {
    size_t count;
    const char* text;
    int result;
    const char* left;
  } cases[] = {
      {4, "abcd", 4, "abcd"},
      {4, "abcde", -1, "abcd"},
      {0, "a", -1, ""},
      {100, "abcdefg", 7, "abcdefg"},
      {100, "abcdefghijkl", -1, ""},  // a count beyond the destination asks for no cut
      {SIZE_MAX, "abcdefgh", -1, "abcdefg"},
      {8, "abcdefgh", -1, ""},
      {4, "", 0, ""},
  };
  char buffer[8];
  for (const auto function : {qvr_serv_snprintf_s, vsnprintf_through}) {
    for (const auto& [count, text, result, left] : cases) {
      EXPECT_EQ(function(buffer, sizeof buffer, count, "%s", text), result) << count << " " << text;
      EXPECT_STREQ(buffer, left);
    }
  }
  EXPECT_EQ(qvr_serv_sprintf_s(buffer, sizeof buffer, "%7d", 1), 7);
  EXPECT_EQ(qvr_serv_sprintf_s(buffer, 0, "a"), -1);
  EXPECT_EQ(qvr_serv_sprintf_s(buffer, sizeof buffer, nullptr), -1);
  EXPECT_EQ(qvr_serv_sprintf_s(nullptr, sizeof buffer, "a"), -1);
  EXPECT_STREQ(buffer, "      1");
  EXPECT_EQ(qvr_serv_sprintf_s(buffer, sizeof buffer, "%8d", 1), -1);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(qvr_serv_snprintf_s(buffer, sizeof buffer, 4, "a%ls", L"\x20AC"), -1);
  EXPECT_STREQ(buffer, "");
}

TEST(Bounds, FormattingClearsTheLastByteThatItMayWrite) {
  char buffer[] = "xxxxxxxxx";
  const auto shown = [&] {
    std::string bytes(buffer, sizeof buffer);
    std::ranges::replace(bytes, '\0', '.');
    return bytes;
  };
  EXPECT_EQ(qvr_serv_sprintf_s(buffer, 8, "ab"), 2);
  EXPECT_EQ(shown(), "ab.xxxx.x.");
  EXPECT_EQ(qvr_serv_snprintf_s(buffer, 8, 4, "cd"), 2);
  EXPECT_EQ(shown(), "cd.x.xx.x.");
}

TEST(Bounds, AnOverlongTextForAFileIsAFailure) {
  FILE* file = tmpfile();
  EXPECT_EQ(qvr_serv_fprintf_s(file, "%512d", 1), -1);
  EXPECT_EQ(ftell(file), 0);
  EXPECT_GE(qvr_serv_fprintf_s(file, "%511d", 23), 0);
  EXPECT_EQ(ftell(file), 511);
  EXPECT_EQ(qvr_serv_fprintf_s(file, "%s", ""), fputs("", file));
  EXPECT_EQ(qvr_serv_fprintf_s(nullptr, "%512d", 1), 1);

  int number = 0, other = 0;
  rewind(file);
  EXPECT_EQ(qvr_serv_fscanf_s(file, "%d", &number), 1);
  EXPECT_EQ(qvr_serv_fscanf_s(file, "%d", &number), EOF);
  EXPECT_EQ(qvr_serv_sscanf_s("", "%d", &number), EOF);
  EXPECT_EQ(qvr_serv_sscanf_s("45 x", "%d %d", &other, &number), 1);
  EXPECT_EQ(std::pair(number, other), std::pair(23, 45));
}

void print_through(int (*function)(const char*, va_list), const char* format, ...) {
  va_list args;
  va_start(args, format);
  function(format, args);
  va_end(args);
}

TEST(Bounds, EachPrintFunctionHasItsStream) {
  const Outcome outcome = in_child([] {
    qvr_serv_printf_s("%d", 1);
    qvr_serv_fprintf_stdout_s("%d", 2);
    print_through(qvr_serv_vfprintf_stdout_s, "%d", 3);
    qvr_serv_fprintf_stderr_s("%d", 4);
    print_through(qvr_serv_vfprintf_stderr_s, "%d", 5);
    print_through([](const char* f, va_list a) { return qvr_serv_vfprintf_s(stderr, f, a); }, "%d",
                  6);
  });
  EXPECT_EQ(outcome, (Outcome{0, "123", "456"}));
}

}  // namespace
