// The layers of the tree, checked on its sources and on the targets the build
// configured: who may include whom, and a library graph without cycles.  A
// failure names each offending include or target.
//
// The sdk's public headers: a library `sdk/<lib>/` shows itself to the game
// through `sdk/<lib>/<lib>.h`, plus the few headers listed in
// kSdkExtraPublicHeaders.  Everything else in an sdk folder is the library's
// own: its internals, the seams its tests use (dvd_faults.h), and the path
// rule it shares with the disc builder (dvd_path.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = MD_SOURCE_DIR;
const fs::path kTargetGraph = MD_TARGET_GRAPH;
const fs::path kArchives = MD_ARCHIVES;

// The top folders whose sources are checked.
const char* const kSourceFolders[] = {"sdk", "engine", "global", "lunabox", "tools", "tests", "bench", "fuzz"};
// The game's own code: the engine, the game and its generated code.
const char* const kGameFolders[] = {"engine/", "global/", "lunabox/"};
// sdk headers the game may include besides each library's main header.
const char* const kSdkExtraPublicHeaders[] = {
    "sdk/os/os_fpe.h",   // the floating-point traps of the console OS
};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

bool IsSourceFile(const fs::path& p) {
  static const std::set<std::string> kExtensions = {".h", ".hpp", ".inl", ".cpp", ".cc", ".c"};
  return kExtensions.count(p.extension().string()) != 0;
}

// Every source file of the checked folders, relative to the root with '/'.
// Build folders and corpora inside them are left out.
std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (const char* top : kSourceFolders) {
    const fs::path dir = kRoot / top;
    if (!fs::is_directory(dir)) continue;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
      const std::string name = it->path().filename().string();
      if (it->is_directory() && (StartsWith(name, "build") || name == "corpus" || name == "data")) {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && IsSourceFile(it->path()))
        files.push_back(fs::relative(it->path(), kRoot).generic_string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

struct Include {
  std::string file;     // the including file, from the root
  int line;
  std::string target;   // what is included
  bool angled;          // <...> rather than "..."
};

std::vector<Include> Includes() {
  static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> includes;
  for (const std::string& file : SourceFiles()) {
    std::ifstream in(kRoot / file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
      ++line;
      std::smatch m;
      if (std::regex_search(text, m, kInclude)) includes.push_back({file, line, m[2].str(), m[1].str() == "<"});
    }
  }
  return includes;
}

bool InGame(const std::string& file) {
  return std::any_of(std::begin(kGameFolders), std::end(kGameFolders),
                     [&](const char* top) { return StartsWith(file, top); });
}

// SDL, OpenGL, OpenGL ES, EGL and Khronos headers, however they are spelled.
bool IsSystemGraphicsHeader(const std::string& target) {
  static const std::regex kGraphics(R"(^(SDL2?/|GL/|GLES\d*/|EGL/|KHR/|SDL[_.]|gl\.h$|egl\.h$))");
  return std::regex_search(target, kGraphics);
}

// A test header that another folder may include: tests/support/'s.
bool IsSharedTestHeader(const Include& i) {
  return !StartsWith(i.target, "tests/") || StartsWith(i.target, "tests/support/") ||
         fs::path(i.file).parent_path() == fs::path(i.target).parent_path();
}

// `sdk/<lib>/<lib>.h` or one of the listed extras.
bool IsSdkPublicHeader(const std::string& target) {
  static const std::regex kMainHeader(R"(^sdk/([A-Za-z0-9_]+)/\1\.h$)");
  if (std::regex_match(target, kMainHeader)) return true;
  return std::any_of(std::begin(kSdkExtraPublicHeaders), std::end(kSdkExtraPublicHeaders),
                     [&](const char* h) { return target == h; });
}

struct IncludeRule {
  const char* name;
  std::function<bool(const Include&)> breaks;
};

const IncludeRule kIncludeRules[] = {
    {"sdk/ includes only sdk/ (and system headers)",
     [](const Include& i) { return StartsWith(i.file, "sdk/") && !i.angled && !StartsWith(i.target, "sdk/"); }},
    {"SDL, GL and EGL headers are included only in sdk/",
     [](const Include& i) { return !StartsWith(i.file, "sdk/") && IsSystemGraphicsHeader(i.target); }},
    {"engine/ never includes global/",
     [](const Include& i) { return StartsWith(i.file, "engine/") && StartsWith(i.target, "global/"); }},
    {"nothing but tests includes tools/",
     [](const Include& i) {
       return !StartsWith(i.file, "tests/") && !StartsWith(i.file, "tools/") && StartsWith(i.target, "tools/");
     }},
    {"a test header is included from its own folder, or from tests/support/ by any",
     [](const Include& i) { return !IsSharedTestHeader(i); }},
    {"the game includes only the sdk's public headers",
     [](const Include& i) { return InGame(i.file) && StartsWith(i.target, "sdk/") && !IsSdkPublicHeader(i.target); }},
};

TEST(IncludeLayers, EveryIncludeKeepsTheLayers) {
  const std::vector<Include> includes = Includes();
  ASSERT_GT(includes.size(), 100u) << "no sources found below " << kRoot;
  for (const IncludeRule& rule : kIncludeRules) {
    std::ostringstream offenders;
    int count = 0;
    for (const Include& i : includes) {
      if (!rule.breaks(i)) continue;
      ++count;
      offenders << "  " << i.file << ":" << i.line << ": #include " << (i.angled ? '<' : '"') << i.target
                << (i.angled ? '>' : '"') << "\n";
    }
    EXPECT_EQ(count, 0) << "rule: " << rule.name << "\n" << offenders.str();
  }
}

// The cases the include rules must tell apart.
TEST(IncludeLayers, RulesTellTheCasesApart) {
  struct Case {
    Include include;
    bool breaksSome;
  };
  const Case cases[] = {
      {{"sdk/zk/zk_api.cpp", 1, "sdk/zk/zk_internal.h", false}, false},
      {{"sdk/zk/zk_gl.h", 1, "GL/gl.h", true}, false},
      {{"sdk/zk/zk_api.cpp", 1, "engine/global/src/core/types.h", false}, true},
      {{"engine/global/src/gl/glframe.cpp", 1, "SDL2/SDL.h", true}, true},
      {{"tests/sdk/test_zk_draw.cpp", 1, "EGL/egl.h", true}, true},
      {{"global/src/main/entry.cpp", 1, "SDL.h", true}, true},
      {{"engine/global/src/gl/glview.h", 1, "global/src/render/glhooks.h", false}, true},
      {{"global/src/render/glhooks.cpp", 1, "engine/global/src/gl/glview.h", false}, false},
      {{"fuzz/gl/fuzz_glg.cpp", 1, "tools/glg/glgwriter.h", false}, true},
      {{"tests/engine/gl/test_glxmodel.cpp", 1, "tools/glg/glgwriter.h", false}, false},
      {{"tools/glg/main.cpp", 1, "tools/glg/glgwriter.h", false}, false},
      {{"global/src/debug/fpehandler.h", 1, "sdk/os/os_fpe.h", false}, false},
      {{"engine/global/src/core/memory.cpp", 1, "sdk/pad/pad.h", false}, false},
      {{"engine/lunabox/src/glplat/glxzk.cpp", 1, "sdk/zk/zk_internal.h", false}, true},
      {{"global/src/main/startup.cpp", 1, "sdk/dvd/dvd_faults.h", false}, true},
      {{"tests/engine/core/test_file.cpp", 1, "sdk/dvd/dvd_path.h", false}, false},
      {{"tools/discbuild/discbuild.cpp", 1, "sdk/dvd/dvd_path.h", false}, false},
      {{"tests/global/ai/test_team.cpp", 1, "tests/global/ai/player_fixture.h", false}, false},
      {{"tests/global/camera/test_goalcamera.cpp", 1, "tests/support/matchworld.h", false}, false},
      {{"fuzz/fe/fuzz_options_pages.cpp", 1, "tests/support/fetestframe.h", false}, false},
      {{"tests/global/camera/test_goalcamera.cpp", 1, "tests/global/ai/player_fixture.h", false}, true},
      {{"tests/global/fe/popupfixture.h", 1, "tests/global/fe/overlay/matchoverlaystest.h", false}, true},
      {{"tests/support/matchworld.h", 1, "tests/global/physics/stadium_shapes.h", false}, true},
      {{"bench/bench_match.cpp", 1, "tests/global/main/headless_match.h", false}, true},
  };
  for (const Case& c : cases) {
    const bool breaks = std::any_of(std::begin(kIncludeRules), std::end(kIncludeRules),
                                    [&](const IncludeRule& r) { return r.breaks(c.include); });
    EXPECT_EQ(breaks, c.breaksSome) << c.include.file << " including " << c.include.target;
  }
}

// ---- the target graph ---------------------------------------------------------------

struct Target {
  std::string kind;   // "library" or "program"
  std::string name;
  std::string folder;
  std::vector<std::string> sources;
  std::vector<std::string> deps;
  std::vector<std::string> hooks;
};

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::map<std::string, Target> ReadTargets() {
  std::map<std::string, Target> targets;
  std::ifstream in(kTargetGraph);
  std::string line;
  Target* current = nullptr;
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "library" || key == "program") {
      current = &targets[value];
      current->kind = key;
      current->name = value;
    } else if (current == nullptr) {
      ADD_FAILURE() << kTargetGraph << ": \"" << line << "\" before the first target";
    } else if (key == "folder") {
      current->folder = fs::relative(value, kRoot).generic_string();
    } else if (key == "sources") {
      for (const std::string& s : Words(value)) current->sources.push_back(fs::relative(s, kRoot).generic_string());
    } else if (key == "deps") {
      current->deps = Words(value);
    } else if (key == "hooks") {
      current->hooks = Words(value);
    }
  }
  return targets;
}

// The nearest folder at or above the file's that has a CMakeLists.txt.
std::string OwningFolder(const std::string& file) {
  for (fs::path dir = fs::path(file).parent_path(); !dir.empty(); dir = dir.parent_path()) {
    if (fs::exists(kRoot / dir / "CMakeLists.txt")) return dir.generic_string();
  }
  return ".";
}

class TargetGraph : public ::testing::Test {
protected:
  void SetUp() override {
    m_Targets = ReadTargets();
    ASSERT_FALSE(m_Targets.empty()) << "no targets in " << kTargetGraph;
    for (const auto& [name, target] : m_Targets) {
      if (target.kind == "library") m_Libraries[name] = &target;
    }
  }

  // True when `to` is reached from `from` by DEPS.
  bool StandsOn(const std::string& from, const std::string& to) const {
    std::set<std::string> seen;
    std::vector<std::string> todo = {from};
    while (!todo.empty()) {
      const std::string name = todo.back();
      todo.pop_back();
      if (!seen.insert(name).second) continue;
      auto it = m_Libraries.find(name);
      if (it == m_Libraries.end()) continue;
      for (const std::string& dep : it->second->deps) {
        if (dep == to) return true;
        todo.push_back(dep);
      }
    }
    return false;
  }

  // Every library `from` may use: what it stands on, and its hooks' definers
  // with what they stand on.
  std::set<std::string> Reach(const std::string& from) const {
    std::set<std::string> reach;
    std::vector<std::string> todo = {from};
    for (const std::string& hook : m_Libraries.at(from)->hooks) todo.push_back(hook);
    while (!todo.empty()) {
      const std::string name = todo.back();
      todo.pop_back();
      if (!reach.insert(name).second) continue;
      auto it = m_Libraries.find(name);
      if (it != m_Libraries.end()) todo.insert(todo.end(), it->second->deps.begin(), it->second->deps.end());
    }
    return reach;
  }

  std::map<std::string, Target> m_Targets;
  std::map<std::string, const Target*> m_Libraries;
};

// The external symbols an archive defines (code and data) and the ones it
// leaves undefined, read with nm.
struct ArchiveSymbols {
  std::set<std::string> defined;
  std::set<std::string> undefined;
};

bool ReadArchiveSymbols(const std::string& archive, ArchiveSymbols& out) {
  const std::string command = "nm -g -C '" + archive + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    line.assign(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    // "<16 hex digits or blanks> <type> <name>"
    if (line.size() < 20 || line[16] != ' ' || line[18] != ' ') continue;
    const char type = line[17];
    const std::string name = line.substr(19);
    if (type == 'U')
      out.undefined.insert(name);
    else if (type == 'T' || type == 'D' || type == 'B' || type == 'R')
      out.defined.insert(name);
  }
  return pclose(pipe) == 0;
}

// The global allocation functions are the language's to replace: every
// library's `new` binds to the engine heap's when the core is linked.
bool IsReplaceableAllocation(const std::string& symbol) {
  return StartsWith(symbol, "operator new") || StartsWith(symbol, "operator delete");
}

// The layering as the linker sees it: a library uses symbols only of the
// libraries it stands on, or of the definers of its hooks.
TEST_F(TargetGraph, EveryLibraryUsesOnlyWhatItStandsOn) {
  std::ifstream in(kArchives);
  ASSERT_TRUE(in) << "cannot read " << kArchives;
  std::map<std::string, ArchiveSymbols> symbols;
  for (std::string name, archive; in >> name >> archive;) {
    ASSERT_TRUE(ReadArchiveSymbols(archive, symbols[name])) << "nm could not read " << archive;
  }
  ASSERT_EQ(symbols.size(), m_Libraries.size()) << kArchives << " does not list every library";
  std::map<std::string, std::vector<std::string>> definers;
  for (const auto& [name, archive] : symbols) {
    for (const std::string& symbol : archive.defined) definers[symbol].push_back(name);
  }
  for (const auto& [name, archive] : symbols) {
    const std::set<std::string> reach = Reach(name);
    std::map<std::string, std::vector<std::string>> offending;   // library used -> symbols
    const std::string& library = name;   // clang 14 cannot capture a structured binding in a lambda
    for (const std::string& symbol : archive.undefined) {
      auto it = definers.find(symbol);
      if (it == definers.end() || IsReplaceableAllocation(symbol)) continue;
      const bool allowed = std::any_of(it->second.begin(), it->second.end(),
                                       [&](const std::string& d) { return d == library || reach.count(d) != 0; });
      if (!allowed) offending[it->second.front()].push_back(symbol);
    }
    for (const auto& [used, list] : offending) {
      std::ostringstream out;
      for (size_t i = 0; i < list.size() && i < 5; ++i) out << "\n  " << list[i];
      ADD_FAILURE() << name << " uses " << list.size() << " symbol(s) of " << used
                    << ", which it neither stands on (DEPS) nor names in HOOKS:" << out.str();
    }
  }
}

TEST_F(TargetGraph, LibraryDependenciesFormALayering) {
  // Depth-first search; a dependency met again while still on the path closes a cycle.
  std::map<std::string, int> state;   // 1 on the path, 2 done
  std::vector<std::string> path;
  std::vector<std::string> cycles;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    state[name] = 1;
    path.push_back(name);
    for (const std::string& dep : m_Libraries.at(name)->deps) {
      if (m_Libraries.count(dep) == 0) continue;
      if (state[dep] == 1) {
        std::string cycle;
        for (auto it = std::find(path.begin(), path.end(), dep); it != path.end(); ++it) cycle += *it + " -> ";
        cycles.push_back(cycle + dep);
      } else if (state[dep] == 0) {
        visit(dep);
      }
    }
    path.pop_back();
    state[name] = 2;
  };
  for (const auto& [name, library] : m_Libraries) {
    if (state[name] == 0) visit(name);
  }
  std::ostringstream out;
  for (const std::string& c : cycles) out << "  " << c << "\n";
  EXPECT_TRUE(cycles.empty()) << "DEPS cycles (a call back up is a HOOKS entry, named where the hook is "
                                 "declared):\n"
                              << out.str();
}

// A hook's definer is an md library (DEPS may also name the rigid-body
// library, and programs the content tools' plain libraries).
TEST_F(TargetGraph, HooksNameMdLibraries) {
  for (const auto& [name, library] : m_Libraries) {
    for (const std::string& hook : library->hooks) EXPECT_TRUE(m_Libraries.count(hook)) << name << " HOOKS " << hook;
  }
}

TEST_F(TargetGraph, HooksAreDefinedAbove) {
  for (const auto& [name, library] : m_Libraries) {
    for (const std::string& hook : library->hooks) {
      EXPECT_TRUE(StandsOn(hook, name)) << name << " HOOKS " << hook << ", but " << hook << " does not stand on "
                                        << name << ": list it in DEPS instead";
    }
  }
}

TEST_F(TargetGraph, EveryTargetBuildsFromItsOwnFolder) {
  for (const auto& [name, target] : m_Targets) {
    for (const std::string& source : target.sources) {
      EXPECT_EQ(OwningFolder(source), target.folder)
          << name << " (" << target.folder << "/CMakeLists.txt) compiles " << source
          << ", which belongs to the CMakeLists of " << OwningFolder(source);
    }
  }
}

// Every engine and sdk folder builds from a CMakeLists of its own; a game folder
// may also build its subfolders (global/src/fe/overlay).
TEST_F(TargetGraph, EveryGameAndSdkSourceIsBuiltByItsFolder) {
  std::map<std::string, std::string> builtBy;
  for (const auto& [name, target] : m_Targets) {
    for (const std::string& source : target.sources) builtBy[source] = name;
  }
  for (const std::string& file : SourceFiles()) {
    if (!(InGame(file) || StartsWith(file, "sdk/")) || fs::path(file).extension() != ".cpp") continue;
    const bool ownFolder = StartsWith(file, "engine/") || StartsWith(file, "sdk/");
    const std::string folder = ownFolder ? fs::path(file).parent_path().generic_string() : OwningFolder(file);
    auto it = builtBy.find(file);
    if (it == builtBy.end()) {
      // Sources the folder hands to a library that is not an md library (the
      // rigid-body library's additions go into md_ode) are named in its own
      // CMakeLists.
      std::ifstream cmake(kRoot / folder / "CMakeLists.txt");
      const std::string text((std::istreambuf_iterator<char>(cmake)), std::istreambuf_iterator<char>());
      if (text.find(fs::path(file).filename().string()) == std::string::npos)
        ADD_FAILURE() << file << " is built by no target; " << folder << "/CMakeLists.txt should list it";
    } else {
      EXPECT_EQ(m_Targets.at(it->second).folder, folder)
          << file << " is built by " << it->second << " from " << m_Targets.at(it->second).folder << ", not from "
          << folder << "/CMakeLists.txt";
    }
  }
}

}  // namespace
