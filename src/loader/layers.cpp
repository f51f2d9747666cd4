// The choice of layers: by the set functions, else by the environment, and only once.
#include "loader/layers.h"

#include <qvr/bounds.h>
#include <qvr/loader.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qvr {
namespace {

// Both tables are indexed by the layer's code.
constexpr ThreadingLayer threading_layers[] = {
    {{}, "libqvr_torvane_thread.so", {"libtvrt5.so"}},
    {{"SEQUENTIAL", "sequential", "SEQ", "seq"}, "libqvr_sequential.so", {}},
    {{"PGI", "pgi"}, "libqvr_pgi_thread.so", {"libpgmp.so"}},
    {{"GNU", "gnu"}, "libqvr_gnu_thread.so", {"libgomp.so", "libtvrt5.so"}},
    {{"WRK", "wrk"}, "libqvr_wrk_thread.so", {"libwrk.so.2"}},
};
constexpr const char* interface_cfg_names[] = {"libqvr_torvane.so", "", "libqvr_gf.so"};

constexpr int not_chosen = -1;
constinit std::atomic<int> qvr_threading{not_chosen};
constinit std::atomic<int> qvr_interface{not_chosen};

// Stores the code unless a choice is made already, and returns the one that stands.
int choose(std::atomic<int>& choice, int code) {
  int standing = not_chosen;
  return choice.compare_exchange_strong(standing, code) ? code : standing;
}

constexpr size_t characters_read = 32;
using Token = char[characters_read + 1];

// The first word within the first 32 characters of a variable. Quotes count as blanks.
void read_token(const char* variable, Token& token) {
  *token = '\0';
  const char* value = getenv(variable);
  const size_t length = std::min(qvr_serv_strnlen_s(value, QVR_SERV_STR_MAX), characters_read);
  if (length == 0) return;
  const auto is_blank = [](char c) { return c == ' ' || c == '"' || c == '\''; };
  const char* first = std::find_if_not(value, value + length, is_blank);
  const char* last = std::find_if(first, value + length, is_blank);
  qvr_serv_memcpy_s(token, sizeof token, first, last - first);
  token[last - first] = '\0';
}

int threading_from_environment() {
  Token token;
  read_token("QVR_THREADING_LAYER", token);
  for (int code = 0; code < std::ssize(threading_layers); ++code)
    for (const char* word : threading_layers[code].words)
      if (word && strcmp(token, word) == 0) return code;
  return QVR_THREADING_TORVANE;
}

int interface_from_environment() {
  Token token;
  read_token("QVR_INTERFACE_LAYER", token);
  char* rest;
  for (char* piece = strtok_r(token, ",", &rest); piece; piece = strtok_r(nullptr, ",", &rest))
    if (strcmp(piece, "GNU") == 0 || strcmp(piece, "gnu") == 0) return QVR_INTERFACE_GNU;
  return QVR_INTERFACE_TORVANE;
}

}  // namespace

const ThreadingLayer& chosen_threading_layer() {
  if (qvr_threading == not_chosen) choose(qvr_threading, threading_from_environment());
  if (static_cast<unsigned>(qvr_threading) >= std::size(threading_layers))
    qvr_threading = QVR_THREADING_TORVANE;
  return threading_layers[qvr_threading];
}

const char* chosen_interface_library() {
  return interface_cfg_names[qvr_determine_interface_layer()];
}

}  // namespace qvr

using namespace qvr;

int qvr_determine_interface_layer() {
  if (qvr_interface == not_chosen) choose(qvr_interface, interface_from_environment());
  return qvr_interface;
}

int QVR_Set_Threading_Layer(int code) { return choose(qvr_threading, code); }

int QVR_Set_Interface_Layer(int code) {
  const bool known = code == QVR_INTERFACE_TORVANE || code == QVR_INTERFACE_GNU;
  return known ? choose(qvr_interface, code) : qvr_interface.load();
}

int qvr_set_threading_layer(const int* code) { return QVR_Set_Threading_Layer(*code); }

int qvr_set_interface_layer(const int* code) { return QVR_Set_Interface_Layer(*code); }
