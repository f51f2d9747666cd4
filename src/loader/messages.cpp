// Numbered messages, from the catalog or the built-in table, and the functions that print them.
#include <qvr/bounds.h>
#include <qvr/messages.h>

#include <nl_types.h>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "loader/varargs.h"

namespace {

enum MessageKind : int { report = 1, warning = 2, error = 4 };

struct MessageRecord {
  int number;
  MessageKind kind;
  const char* text;
};

constexpr MessageRecord qvr_msgtab[] = {
#include "loader/message_table.inc"
};
constexpr int message_count = std::ssize(qvr_msgtab);

constexpr bool numbers_are_row_indices() {
  for (int row = 0; row < message_count; ++row)
    if (qvr_msgtab[row].number != row) return false;
  return true;
}
static_assert(message_count == 1416 && numbers_are_row_indices());

constexpr int catalog_set = 1;

bool first_msg = true;
bool use_internal_msg = true;
nl_catd message_catalog;

char print_buf[512];
char get_msg_buf[512];

bool open_catalog() {
  // The flag 0 has the catalog looked for by LANG, not by the program's locale.
  message_catalog = catopen("qvr_msg.cat", 0);
  return message_catalog != reinterpret_cast<nl_catd>(-1);
}

// Turns a LANG such as de_DE.UTF-8 into de_DE, for the whole process.
bool cut_codeset_from_lang() {
  char lang[64];
  if (qvr_serv_getenv("LANG", lang, sizeof lang) < 1) return false;
  char* dot = strchr(lang, '.');
  if (!dot) return false;
  *dot = '\0';
  setenv("LANG", lang, 1);
  return true;
}

const char* message_text(int number) {
  if (number == 0) return "";
  if (first_msg) {
    first_msg = false;
    use_internal_msg = !(open_catalog() || (cut_codeset_from_lang() && open_catalog()));
  }
  const char* built_in = number > 0 && number < message_count ? qvr_msgtab[number].text : "";
  return use_internal_msg ? built_in : catgets(message_catalog, catalog_set, number, built_in);
}

const char* formatted(char (&buffer)[512], const char* format, qvr::Varargs& args) {
  qvr_serv_vsprintf_s(buffer, sizeof buffer, format, args.list);
  return buffer;
}

void write_and_flush(int stream, const char* text) {
  const auto print = stream == QVR_STDERR && stderr ? qvr_serv_fprintf_stderr_s : qvr_serv_printf_s;
  print("%s", text);
  fflush(nullptr);
}

}  // namespace

const char* qvr_serv_get_msg(int number, int nargs, ...) {
  QVR_VARARGS(args, nargs);
  const char* text = message_text(number);
  return nargs > 0 ? formatted(get_msg_buf, text, args) : text;
}

void qvr_serv_print(int stream, int number, int nargs, ...) {
  QVR_VARARGS(args, nargs);
  if (number != 0) write_and_flush(stream, formatted(print_buf, message_text(number), args));
  write_and_flush(stream, "\n");
}

void qvr_serv_format_print(int stream, const char* format, int nargs, ...) {
  QVR_VARARGS(args, nargs);
  if (nargs > 0) write_and_flush(stream, formatted(print_buf, format, args));
}

void qvr_serv_file_format_print(FILE* file, const char* format, int nargs, ...) {
  QVR_VARARGS(args, nargs);
  if (nargs > 0) qvr_serv_fprintf_s(file, "%s", formatted(print_buf, format, args));
}
