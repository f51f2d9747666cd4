// What the naming rules make of the tables.
#pragma once

#include <set>

#include "table.h"

namespace stubgen {

enum class Form { jump, call, mode_by_value, mode_by_reference };

// What a stub does about an empty slot, beyond asking the loader.
enum class FirstCall { plain, exit_check, layer_query_and_exit_check };

struct Stub {
  Strings names;        // exported, all at one address
  std::string routine;  // the name resolved; without a slot, the exported name called
  std::string slot;     // stubs with the same one share it
  FirstCall first_call = FirstCall::exit_check;
  Form form = Form::jump;
  Strings codes = {};      // one for each argument that the routine gets; forms.s defines them
  std::string keeps = {};  // a variable that receives the first word of every call
};

struct Library {
  std::vector<Stub> stubs;
  std::map<std::string, std::string> exports;  // each name, with the place of its row
  std::set<std::string> routines;              // the names that the siblings are asked for
};

// Fails on a malformed row, and on a name that is exported twice.
Library read_tables(const Strings& paths);

}  // namespace stubgen
