// The choice of layers and the search for their files, in real folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <regex>
#include <sstream>

#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const fs::path built = QVR_TESTS_FOLDER;

const Strings defaults = {"libqvr_core.so", "libqvr_torvane_thread.so", "libqvr_torvane.so"};

std::string cannot_load(const std::string& file) {
  return "Torvane QVR FATAL ERROR: Cannot load " + file + ".\n";
}

// In a scratch folder, shown as ~: the library in a/b/lib, the program in bin, and path on the
// default search path.
struct Search : testing::Test {
  Search() {
    fs::current_path(scratch.path);
    for (const char* folder : {"a/b/lib", "bin", "path"}) fs::create_directories(folder);
    fs::copy(QVR_LIBRARY, "a/b/lib");
    fs::copy(built / "search_program", "bin");
  }

  void put(const fs::path& folder, const Strings& files) {
    fs::create_directories(folder);
    for (const std::string& file : files)
      fs::copy(built / (file == "libqvr_core.so" ? file : "libqvr_sequential.so"), folder / file);
  }

  // A new folder whose path has the given length.
  std::string folder_of_length(size_t length) {
    std::string folder = scratch.path;
    while (length - folder.size() > 250) folder += "/" + std::string(200, 'x');
    folder += "/" + std::string(length - folder.size() - 1, 'y');
    fs::create_directories(folder);
    return folder;
  }

  Outcome run(Strings arguments, const std::string& program = "bin/search_program") {
    const std::string root = scratch.path;
    arguments.insert(arguments.begin(), {QVR_RUN32, "LD_LIBRARY_PATH=" + root + "/path", program});
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    Outcome outcome = in_child([&] { execv(argv[0], argv.data()); });
    for (std::string* text : {&outcome.out, &outcome.err})
      for (size_t at; (at = text->find(root)) != text->npos;) text->replace(at, root.size(), "~");
    return outcome;
  }

  ScratchFolder scratch;
  const std::string load = "load=" + scratch.path.string() + "/a/b/lib/libqvr.so";
};

TEST_F(Search, TriesOwnFolderThenTheProgramsThenTheDefaultPath) {
  put("a/b/lib", {"libqvr_core.so"});
  put("bin", {"libqvr_core.so", "libqvr_torvane_thread.so"});
  put("path", {"libtvrt5.so", "libqvr_torvane_thread.so", "libqvr_torvane.so"});
  EXPECT_EQ(run({load}), (Outcome{0, ""}));
  EXPECT_EQ(run({load, "call", "handler"}), (Outcome{0, R"(+~/a/b/lib/libqvr_core.so
-~/a/b/lib/libtvrt5.so
-~/bin/libtvrt5.so
-~/a/b/lib/../../../compiler/lib/arc32/libtvrt5.so
+libtvrt5.so
-~/a/b/lib/libqvr_torvane_thread.so
+~/bin/libqvr_torvane_thread.so
-~/a/b/lib/libqvr_torvane.so
-~/bin/libqvr_torvane.so
+libqvr_torvane.so
)"}));
}

TEST_F(Search, TriesASharedFolderOnce) {
  fs::copy("bin/search_program", "a/b/lib");
  EXPECT_EQ(
      run({load, "call"}, "a/b/lib/search_program"),
      (Outcome{2, "-~/a/b/lib/libqvr_core.so\n-libqvr_core.so\n" + cannot_load(defaults[0])}));
}

TEST_F(Search, ARelativeNameCountsFromTheFolderCurrentAtLoadTime) {
  put("a/b/lib", defaults);
  put("compiler/lib/arc32", {"libtvrt5.so"});
  EXPECT_EQ(run({"cd=a", "load=b/lib/libqvr.so", "cd=/", "call"}),
            (Outcome{0, R"(+~/a/b/lib/libqvr_core.so
-~/a/b/lib/libtvrt5.so
-~/bin/libtvrt5.so
+~/a/b/lib/../../../compiler/lib/arc32/libtvrt5.so
+~/a/b/lib/libqvr_torvane_thread.so
+~/a/b/lib/libqvr_torvane.so
)"}));
}

TEST_F(Search, SkipsACandidateThatDoesNotFit) {
  // Room for libqvr.so, but for no longer name.
  const std::string deep = folder_of_length(4095 - sizeof("/libqvr.so") + 1);
  fs::copy(QVR_LIBRARY, deep);
  put("bin", defaults);
  EXPECT_EQ(run({"load=" + deep + "/libqvr.so", "call"}), (Outcome{0, R"(+~/bin/libqvr_core.so
-~/bin/libtvrt5.so
-libtvrt5.so
+~/bin/libqvr_torvane_thread.so
+~/bin/libqvr_torvane.so
)"}));
}

TEST_F(Search, RunsAProgramOnTheLongestPathButCutsOnlyAShorterOneToItsFolder) {
  put("a/b/lib", defaults);
  for (const size_t length : {4094, 4095}) {
    const std::string folder = folder_of_length(length - sizeof("/search_program") + 1);
    fs::copy("bin/search_program", folder);
    const std::string tried =
        length < 4095 ? "-~" + folder.substr(scratch.path.string().size()) + "/libtvrt5.so\n" : "";
    EXPECT_EQ(run({load, "call"}, folder + "/search_program"),
              (Outcome{0, "+~/a/b/lib/libqvr_core.so\n-~/a/b/lib/libtvrt5.so\n" + tried +
                              R"(-~/a/b/lib/../../../compiler/lib/arc32/libtvrt5.so
-libtvrt5.so
+~/a/b/lib/libqvr_torvane_thread.so
+~/a/b/lib/libqvr_torvane.so
)"})) << length;
  }
}

TEST_F(Search, WithoutItsOwnFolderNeverLooksRelativeToTheCurrentOne) {
  put("bin", defaults);
  put("compiler/lib/arc32", {"libtvrt5.so"});
  EXPECT_EQ(run({load, "break=own-address", "cd=a/b/lib", "call"}), (Outcome{0, R"(-libqvr_core.so
+~/bin/libqvr_core.so
-libtvrt5.so
-~/bin/libtvrt5.so
-libtvrt5.so
-libqvr_torvane_thread.so
+~/bin/libqvr_torvane_thread.so
-libqvr_torvane.so
+~/bin/libqvr_torvane.so
)"}));
}

TEST_F(Search, WithoutItsOwnFileNameTakesTheProgramsFolder) {
  put("bin", defaults);
  const Outcome outcome = run({load, "break=own-name", "call"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(outcome.out.starts_with("+~/bin/libqvr_core.so\n")) << outcome;
}

TEST_F(Search, FailuresOfThePlatform) {
  put("a/b/lib", defaults);
  EXPECT_EQ(run({load, "break=printf-address", "call"}), (Outcome{2, cannot_load(defaults[0])}));
  EXPECT_EQ(run({load, "break=readlink", "call"}), (Outcome{2, "", cannot_load("<qvr-loader>")}));
  EXPECT_EQ(run({"cd=path", "rmdir=../path", load}),
            (Outcome{2, "", cannot_load("~/a/b/lib/libqvr.so")}));
  // Without its own name, one failed readlink leaves both folders unknown, and is reported once.
  EXPECT_EQ(run({load, "break=own-name", "break=readlink", "handler", "call"}),
            (Outcome{2,
                     "handler\n-libqvr_core.so\n-libqvr_core.so\n" + cannot_load(defaults[0]) +
                         "handler\nhandler\n",
                     cannot_load("<qvr-loader>")}));

  const Outcome went_on = run({load, "break=readlink", "handler", "call"});
  EXPECT_EQ(went_on.status, 0);
  EXPECT_TRUE(went_on.out.starts_with("handler\n+~/a/b/lib/libqvr_core.so\n")) << went_on;
}

struct Choice : Search {
  Choice() {
    put("a/b/lib", defaults);
    put("a/b/lib", {"libqvr_sequential.so", "libqvr_pgi_thread.so", "libqvr_gnu_thread.so",
                    "libqvr_wrk_thread.so", "libqvr_gf.so", "libtvrt5.so", "libpgmp.so",
                    "libgomp.so", "libwrk.so.2"});
  }

  // What the program prints, less the failed tries, and with short names for the files.
  std::string summary(Strings arguments = {"call"}) {
    arguments.insert(arguments.begin(), load);
    std::istringstream lines(run(arguments).out);
    static const std::regex opened(R"(\+.*/lib(qvr_)?(\w+)\.so.*)");
    std::string text;
    for (std::string line; std::getline(lines, line);)
      if (line[0] != '-')
        text += (text.empty() ? "" : " ") + std::regex_replace(line, opened, "$2");
    return text;
  }
};

TEST_F(Choice, ByTheThreadingVariable) {
  const std::string usual = "tvrt5 torvane_thread";
  const std::pair<std::string, std::string> values_and_files[] = {
      {"SEQUENTIAL", "sequential"},
      {" 'sequential' x", "sequential"},
      {"\"SEQ\"", "sequential"},
      {"seq", "sequential"},
      {"PGI", "pgmp pgi_thread"},
      {"pgi", "pgmp pgi_thread"},
      {"GNU", "gomp gnu_thread"},
      {"gnu", "gomp gnu_thread"},
      {"WRK", "wrk wrk_thread"},
      {"wrk", "wrk wrk_thread"},
      {"Sequential", usual},
      {"gnu,x", usual},
      {"", usual},
      {std::string(29, ' ') + "sequential", "sequential"},  // read as seq
      {std::string(25, ' ') + "sequential", usual},         // read as sequent
      {std::string(32, ' ') + "seq", usual},
  };
  for (const auto& [value, files] : values_and_files) {
    setenv("QVR_THREADING_LAYER", value.c_str(), 1);
    EXPECT_EQ(summary(), "core " + files + " torvane") << value;
  }
}

TEST_F(Choice, ByTheInterfaceVariable) {
  for (const auto& [value, file] :
       {std::pair{"gnu", "gf"}, {"'x,GNU,y'", "gf"}, {"x, GNU", "torvane"}, {"Gnu", "torvane"}}) {
    setenv("QVR_INTERFACE_LAYER", value, 1);
    EXPECT_EQ(summary(), "core tvrt5 torvane_thread " + std::string(file)) << value;
  }
}

TEST_F(Choice, OnlyAVariableOfBlanksReportsAnEmptyCopy) {
  const std::pair<const char*, std::string> values_and_reports[] = {
      {nullptr, ""},
      {"", ""},
      {"a-word-longer-than-the-32-characters-read", ""},
      {" '\" ", "memory handler: memcpy_s: smax is 0 "},
  };
  for (const auto& [value, reports] : values_and_reports) {
    if (value) setenv("QVR_THREADING_LAYER", value, 1);
    EXPECT_EQ(summary({"memory-handler", "call"}),
              "core " + reports + "tvrt5 torvane_thread torvane")
        << (value ? value : "unset");
  }
}

TEST_F(Choice, TheVariablesCountWhateverTheEnvironmentMode) {
  setenv("QVR_THREADING_LAYER", "seq", 1);
  setenv("QVR_INTERFACE_LAYER", "gnu", 1);
  EXPECT_EQ(summary({"envmode=1", "call"}), "core sequential gf");
}

TEST_F(Choice, TheFirstStandsAndOutranksTheEnvironment) {
  setenv("QVR_THREADING_LAYER", "seq", 1);
  setenv("QVR_INTERFACE_LAYER", "gnu", 1);
  EXPECT_EQ(summary({"threading=3", "threading=4", "interface=0", "interface=2", "call"}),
            "threading 3 threading 3 interface 0 interface 0 core gomp gnu_thread torvane");
  EXPECT_EQ(summary({"threading=-1", "interface=1", "call", "threading=0", "interface=1"}),
            "threading -1 interface -1 core sequential gf threading 1 interface 2");
  for (const std::string unknown : {"-7", "5"})
    EXPECT_EQ(summary({"threading=" + unknown, "call", "threading=1"}),
              "threading " + unknown + " core tvrt5 torvane_thread gf threading 0");
}

TEST_F(Choice, TheGnuLayerFallsBackOnTheDefaultRuntime) {
  fs::remove("a/b/lib/libgomp.so");
  EXPECT_EQ(summary({"threading=3", "call"}), "threading 3 core tvrt5 gnu_thread torvane");
}

TEST_F(Choice, AMissingLayerIsNamedAndNotReplaced) {
  fs::remove("a/b/lib/libqvr_gf.so");
  EXPECT_EQ(summary({"threading=1", "interface=2", "call"}) + "\n",
            "threading 1 interface 2 core sequential " + cannot_load("libqvr_gf.so"));
}

TEST_F(Choice, AMissingLibraryStopsTheLoadingThoughTheHandlerReturns) {
  // The loader calls the handler, and then the exit check.
  for (const auto& [file, opened] : {std::pair{"libqvr_core.so", ""},
                                     {"libqvr_sequential.so", "core "},
                                     {"libqvr_gf.so", "core sequential "}}) {
    const fs::path path = fs::path("a/b/lib") / file;
    fs::rename(path, "hidden");
    EXPECT_EQ(summary({"threading=1", "interface=2", "handler", "call"}),
              "threading 1 interface 2 " + std::string(opened) +
                  "Torvane QVR FATAL ERROR: Cannot load " + file + ". handler handler");
    fs::rename("hidden", path);
  }
}

}  // namespace
