// The layers of the tree, checked on its sources and on the targets the build
// configured: who may include whom, and a library graph without cycles.  A
// failure names each offending include or target.
//
// The sdk's public headers: a library `sdk/<lib>/` shows itself to the game
// through `sdk/<lib>/<lib>.h`, plus the few headers listed in
// kSdkExtraPublicHeaders.  Everything else in an sdk folder is the library's
// own: its internals, the seams its tests use (dvd_faults.h), and the path
// rule it shares with the disc builder (dvd_path.h).
//
// The game's headers stand on floors (kGameFloors): a header of
// global/src/<folder> includes only headers of its own folder (its subfolders
// with it) or of a lower floor.  Its sources may include any header of the
// game: the game links as one group.  Of global/src/main the rest of the game
// includes only the ground header, gameclock.h.
//
// The build groups, lowest first: sdk, engine (the core), graphics (the
// engine's graphics and platform), game, programs.  DEPS point into the same
// group or a lower one; a game library's DEPS lie below the game; HOOKS run
// only from the engine into the game for the names bound at link time, and
// from the portable graphics libraries to their platform (kAllowedHooks).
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

// ---- the game's header floors ---------------------------------------------------------

// The ground header of the game frame: the program's states and the fixed
// update's clock, which every floor may read.
const char* const kGroundHeaderOfMain = "global/src/main/gameclock.h";

// The floors of the game's folders (global/src/<folder>, its subfolders on
// the same floor), lowest first.  A folder on no floor includes nothing of
// the game until it is given one here.
struct GameFloor {
  int level;
  const char* folder;
};
const GameFloor kGameFloors[] = {
    // ground: the game's events, its database, the pads, the debugging aids,
    // the application's graphics start-up and statics (which every drawable
    // reads), and the ground header of main
    {0, "gevent"},
    {0, "db"},
    {0, "pad"},
    {0, "debug"},
    {0, "glapp"},
    // the match's drawables, the stadium world, the match physics
    {1, "render"},
    {2, "world"},
    {3, "physics"},
    // the match core and its AI (ai/scripts, ai/scripts/plays); the game's
    // render objects, which own physics bodies and are drawn
    {4, "ai"},
    {4, "gamerender"},
    // the cameras, the audio and the animation triggers
    {5, "camera"},
    {5, "audio"},
    {5, "triggers"},
    // the front end with its overlays and scenes (fe/overlay, fe/cup,
    // fe/friendly)
    {6, "fe"},
    // the game frame
    {7, "main"},
};

bool IsHeader(const std::string& file) {
  const std::string ext = fs::path(file).extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".inl";
}

// The folder of a file of global/src/ ("" elsewhere).
std::string GameFolder(const std::string& file) {
  static const std::regex kFolder(R"(^global/src/([^/]+)/)");
  std::smatch m;
  return std::regex_search(file, m, kFolder) ? m[1].str() : "";
}

// The floor of a file of global/src/, -1 on none.
int FloorOf(const std::string& file) {
  if (file == kGroundHeaderOfMain) return 0;
  const std::string folder = GameFolder(file);
  for (const GameFloor& f : kGameFloors) {
    if (folder == f.folder) return f.level;
  }
  return -1;
}

// A game header including a header of global/: its own folder's (no higher
// than itself: the ground header of main includes nothing else of main), or
// a lower floor's.
bool BreaksTheFloors(const Include& i) {
  if (!StartsWith(i.file, "global/") || !IsHeader(i.file) || !StartsWith(i.target, "global/")) return false;
  const int from = FloorOf(i.file);
  const int to = FloorOf(i.target);
  if (from < 0 || to < 0) return true;
  if (GameFolder(i.file) == GameFolder(i.target)) return to > from;
  return to >= from;
}

// SDL, OpenGL, OpenGL ES, EGL and Khronos headers, however they are spelled.
bool IsSystemGraphicsHeader(const std::string& target) {
  static const std::regex kGraphics(R"(^(SDL2?/|GL/|GLES\d*/|EGL/|KHR/|SDL[_.]|gl\.h$|egl\.h$))");
  return std::regex_search(target, kGraphics);
}

// libjpeg's headers.
bool IsJpegHeader(const std::string& target) {
  static const std::regex kJpeg(R"(^(jpeglib|jerror|jconfig|jmorecfg|turbojpeg)\.h$)");
  return std::regex_search(target, kJpeg);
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
    {"libjpeg's headers are included only in sdk/",
     [](const Include& i) { return !StartsWith(i.file, "sdk/") && IsJpegHeader(i.target); }},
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
    {"a game header includes only headers of its own folder or of a lower floor (kGameFloors)", BreaksTheFloors},
    {"outside global/src/main the game includes of global/src/main/ only its ground header",
     [](const Include& i) {
       return InGame(i.file) && !StartsWith(i.file, "global/src/main/") && StartsWith(i.target, "global/src/main/") &&
              i.target != kGroundHeaderOfMain;
     }},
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
      {{"sdk/qmv/qmv.cpp", 1, "jpeglib.h", true}, false},
      {{"tools/qmv/moviegen.cpp", 1, "jpeglib.h", true}, true},
      {{"tests/sdk/test_qmv.cpp", 1, "jerror.h", true}, true},
      {{"tests/sdk/test_zk_draw.cpp", 1, "EGL/egl.h", true}, true},
      {{"global/src/main/entry.cpp", 1, "SDL.h", true}, true},
      {{"engine/global/src/gl/glview.h", 1, "global/src/glapp/glapp.h", false}, true},
      {{"global/src/glapp/glapp.cpp", 1, "engine/global/src/gl/glview.h", false}, false},
      {{"fuzz/gl/fuzz_glg.cpp", 1, "tools/glg/glgwriter.h", false}, true},
      {{"tests/engine/gl/test_glxmodel.cpp", 1, "tools/glg/glgwriter.h", false}, false},
      {{"tools/glg/main.cpp", 1, "tools/glg/glgwriter.h", false}, false},
      {{"global/src/debug/fpehandler.h", 1, "sdk/os/os_fpe.h", false}, false},
      {{"engine/global/src/core/memory.cpp", 1, "sdk/pad/pad.h", false}, false},
      {{"engine/lunabox/src/glplat/glxzk.cpp", 1, "sdk/zk/zk_internal.h", false}, true},
      {{"global/src/main/startup.cpp", 1, "sdk/dvd/dvd_faults.h", false}, true},
      {{"tests/engine/core/test_file.cpp", 1, "sdk/dvd/dvd_path.h", false}, false},
      {{"tools/discbuild/discbuild.cpp", 1, "sdk/dvd/dvd_path.h", false}, false},
      // the header floors: up is refused, down and the own folder are not
      {{"global/src/physics/scratch.h", 1, "global/src/ai/game.h", false}, true},
      {{"global/src/physics/physicsworld.h", 1, "global/src/physics/netmesh.h", false}, false},
      {{"global/src/ai/game.h", 1, "global/src/physics/physicsworld.h", false}, false},
      {{"global/src/db/gameinfo.h", 1, "global/src/ai/difficulty.h", false}, true},
      {{"global/src/render/rendersnapshot.h", 1, "global/src/physics/netmesh.h", false}, true},
      {{"global/src/world/world.h", 1, "global/src/render/drawableobject.h", false}, false},
      // one floor, two folders: neither includes the other
      {{"global/src/audio/audio.h", 1, "global/src/triggers/nischaracterclass.h", false}, true},
      {{"global/src/camera/basecamera.h", 1, "global/src/audio/audio.h", false}, true},
      {{"global/src/db/gameinfo.h", 1, "global/src/pad/flicks.h", false}, true},
      // subfolders stand with their folder
      {{"global/src/fe/frontend.h", 1, "global/src/fe/overlay/overlaymanager.h", false}, false},
      {{"global/src/fe/overlay/hudoverlay.h", 1, "global/src/fe/fehelpers.h", false}, false},
      {{"global/src/fe/cup/cupscene.h", 1, "global/src/fe/friendly/friendlyscene.h", false}, false},
      {{"global/src/ai/scripts/plays/play.h", 1, "global/src/ai/game.h", false}, false},
      {{"global/src/ai/team.h", 1, "global/src/ai/scripts/scriptcontext.h", false}, false},
      {{"global/src/render/detail/shadow.h", 1, "global/src/world/world.h", false}, true},
      // the folders still to come have their floors
      {{"global/src/gamerender/explodable.h", 1, "global/src/physics/physicsitems.h", false}, false},
      {{"global/src/gamerender/explodable.h", 1, "global/src/ai/game.h", false}, true},
      {{"global/src/render/drawableobject.h", 1, "global/src/glapp/glapp.h", false}, false},
      {{"global/src/glapp/glapp.h", 1, "global/src/render/drawableobject.h", false}, true},
      // a folder on no floor
      {{"global/src/newfolder/thing.h", 1, "global/src/db/gameinfo.h", false}, true},
      {{"global/src/ai/game.h", 1, "global/src/newfolder/thing.h", false}, true},
      // the ground header of main: every floor reads it, it reads nothing of main
      {{"global/src/render/presentation.h", 1, "global/src/main/gameclock.h", false}, false},
      {{"global/src/main/gameclock.h", 1, "global/src/main/fixedupdate.h", false}, true},
      {{"global/src/main/frametasks.h", 1, "global/src/main/gameclock.h", false}, false},
      {{"global/src/main/frametasks.h", 1, "global/src/fe/frontend.h", false}, false},
      // the game's sources include any header of the game but main's own
      {{"global/src/physics/physicsball.cpp", 1, "global/src/ai/game.h", false}, false},
      {{"global/src/render/presentation.cpp", 1, "global/src/fe/frontend.h", false}, false},
      {{"global/src/physics/physicsball.cpp", 1, "global/src/main/fixedupdate.h", false}, true},
      {{"global/src/fe/frontend.cpp", 1, "global/src/main/devtasks.h", false}, true},
      {{"global/src/camera/cameramanager.cpp", 1, "global/src/main/gameclock.h", false}, false},
      {{"global/src/main/frametasks.cpp", 1, "global/src/main/devtasks.h", false}, false},
      {{"lunabox/artbuild/source/animtagfunctions.cpp", 1, "global/src/main/frametasks.h", false}, true},
      // tests read the game frame's headers
      {{"tests/global/main/test_boot.cpp", 1, "global/src/main/frametasks.h", false}, false},
      {{"tests/global/physics/ball_fixture.h", 1, "global/src/main/fixedupdate.h", false}, false},
      // test headers: their own folder, or tests/support/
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
  std::string group;  // its build group (kGroups)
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
    } else if (key == "group") {
      current->group = value;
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

// The build groups, lowest first.
const char* const kGroups[] = {"sdk", "engine", "graphics", "game", "programs"};

int GroupLevel(const std::string& group) {
  for (size_t i = 0; i < std::size(kGroups); ++i) {
    if (group == kGroups[i]) return int(i);
  }
  return -1;
}

// The HOOKS entries the tree has, each a name bound at link time: the engine
// calls into the game for the event destination table, the packet hooks, the
// front end's animation sounds, the transitions' step sounds and the debug
// shape renderer the physics shapes draw through; the portable
// graphics libraries call their platform.
struct AllowedHook {
  const char* library;
  const char* definer;
};
const AllowedHook kAllowedHooks[] = {
    {"md_eventman", "md_gevent"},       // EventManager::SetupDestArray (eventman.h)
    {"md_gl", "md_glapp"},              // the game's packet hooks (glview.h)
    {"md_feruntime", "md_fe"},          // FEAudio (feaudio.h)
    {"md_transitions", "md_fe"},        // TransitionSounds (transitionsounds.h)
    {"md_physicscore", "md_gamedebug"}, // the debug shape renderer (shaperender.h)
    {"md_gl", "md_glplat"},             // the graphics platform's entry points
    {"md_glu", "md_glplat"},            // the skin builder and skinning
    {"md_effects", "md_glplat"},        // the sprite renderer
};

// A HOOKS entry is legal when it is listed, runs from the engine into the
// game or from a portable graphics library to the graphics platform, and the
// definer stands above the library: the game above the engine groups, the
// platform on what calls it.
bool HookIsLegal(const std::string& library, const std::string& libraryGroup, const std::string& definer,
                 const std::string& definerGroup, bool definerStandsOnLibrary) {
  const bool listed = std::any_of(std::begin(kAllowedHooks), std::end(kAllowedHooks), [&](const AllowedHook& h) {
    return library == h.library && definer == h.definer;
  });
  if (!listed) return false;
  const bool fromEngine = libraryGroup == "engine" || libraryGroup == "graphics";
  if (definerGroup == "game") return fromEngine;
  return definer == "md_glplat" && libraryGroup == "graphics" && definerStandsOnLibrary;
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

  bool InGameGroup(const std::string& name) const {
    auto it = m_Libraries.find(name);
    return it != m_Libraries.end() && it->second->group == "game";
  }

  // Every library `from` may use: what it stands on, its hooks' definers with
  // what they stand on and, for the game's libraries and what stands on one
  // of them, every library of the game (they link as one group).  What a game
  // library uses below the game it names in its own DEPS.
  std::set<std::string> Reach(const std::string& from) const {
    std::set<std::string> reach;
    // Each name with whether it was reached over DEPS (a hook's definer
    // brings only itself and what it stands on).
    std::vector<std::pair<std::string, bool>> todo = {{from, true}};
    for (const std::string& hook : m_Libraries.at(from)->hooks) todo.push_back({hook, false});
    bool wholeGame = false;
    while (!todo.empty()) {
      const auto [name, overDeps] = todo.back();
      todo.pop_back();
      wholeGame = wholeGame || (overDeps && InGameGroup(name));
      if (!reach.insert(name).second) continue;
      auto it = m_Libraries.find(name);
      if (it == m_Libraries.end()) continue;
      for (const std::string& dep : it->second->deps) todo.push_back({dep, true});
    }
    if (wholeGame) {
      for (const auto& [other, library] : m_Libraries) {
        if (library->group == "game") reach.insert(other);
      }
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
// libraries it stands on, of the definers of its hooks, or, in the game or
// above it, of the game's libraries (they link as one group).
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
                    << ", which it neither stands on (DEPS), nor names in HOOKS, nor links in the game's group:" << out.str();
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

// A hook is named where it is listed, from below: the engine's calls into
// the game and the portable graphics libraries' into their platform.  No game
// library has one (the game links as one group), and no cycle becomes legal
// by calling one of its arrows a hook.
TEST_F(TargetGraph, HooksAreDefinedAbove) {
  for (const auto& [name, library] : m_Libraries) {
    for (const std::string& hook : library->hooks) {
      auto definer = m_Libraries.find(hook);
      if (definer == m_Libraries.end()) continue;   // HooksNameMdLibraries says so
      EXPECT_TRUE(HookIsLegal(name, library->group, hook, definer->second->group, StandsOn(hook, name)))
          << name << " (" << library->group << ") HOOKS " << hook << " (" << definer->second->group
          << "): a hook runs only from the engine into the game for a name bound at link time, or from md_gl, "
             "md_glu and md_effects to md_glplat (kAllowedHooks); inside the game the libraries call each other "
             "through the game's link group, below it the call belongs in DEPS";
    }
  }
  for (const AllowedHook& h : kAllowedHooks) {
    auto it = m_Libraries.find(h.library);
    ASSERT_NE(it, m_Libraries.end()) << h.library;
    EXPECT_NE(std::find(it->second->hooks.begin(), it->second->hooks.end(), h.definer), it->second->hooks.end())
        << h.library << " no longer HOOKS " << h.definer << ": drop it from kAllowedHooks";
  }
}

// The cases the hook rule must tell apart.
TEST(HookRule, TellsTheCasesApart) {
  struct Case {
    const char* library;
    const char* libraryGroup;
    const char* definer;
    const char* definerGroup;
    bool definerStandsOnLibrary;
    bool legal;
  };
  const Case cases[] = {
      {"md_gl", "graphics", "md_glapp", "game", false, true},
      {"md_eventman", "engine", "md_gevent", "game", true, true},
      {"md_transitions", "graphics", "md_fe", "game", false, true},
      {"md_glu", "graphics", "md_glplat", "graphics", true, true},
      // a game library calling another game library or the programs
      {"md_ai", "game", "md_triggers", "game", true, false},
      {"md_physics", "game", "md_game", "programs", true, false},
      {"md_audio", "game", "md_fe", "game", false, false},
      // an engine call into the game that is not listed
      {"md_gl", "graphics", "md_fe", "game", false, false},
      {"md_sanim", "engine", "md_ai", "game", true, false},
      // the platform must stand on its caller
      {"md_glu", "graphics", "md_glplat", "graphics", false, false},
      // a listed name whose definer has left the game
      {"md_gl", "graphics", "md_glapp", "programs", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HookIsLegal(c.library, c.libraryGroup, c.definer, c.definerGroup, c.definerStandsOnLibrary), c.legal)
        << c.library << " HOOKS " << c.definer;
  }
}

// Every target has its build group, the one its folder gives.
TEST_F(TargetGraph, EveryTargetHasTheGroupOfItsFolder) {
  for (const auto& [name, target] : m_Targets) {
    ASSERT_GE(GroupLevel(target.group), 0) << name << " has no build group (\"" << target.group << "\")";
    const std::string& f = target.folder;
    std::set<std::string> allowed;
    if (target.kind == "program" || StartsWith(f, "tests/") || StartsWith(f, "bench") || StartsWith(f, "fuzz") ||
        StartsWith(f, "tools/"))
      allowed = {"programs"};
    else if (StartsWith(f, "sdk/"))
      allowed = {"sdk"};
    else if (StartsWith(f, "engine/"))
      allowed = {"engine", "graphics"};
    else if (StartsWith(f, "global/src/main"))
      allowed = {"game", "programs"};
    else if (StartsWith(f, "global/") || StartsWith(f, "lunabox/"))
      allowed = {"game"};
    EXPECT_TRUE(allowed.count(target.group)) << name << " (" << f << ") is in the group " << target.group;
  }
}

// Between groups DEPS point only downward; a game library stands on nothing of
// the game (the game's libraries link as one group and call each other there).
TEST_F(TargetGraph, DepsPointDownTheGroups) {
  for (const auto& [name, target] : m_Targets) {
    const int level = GroupLevel(target.group);
    for (const std::string& dep : target.deps) {
      auto it = m_Libraries.find(dep);
      if (it == m_Libraries.end()) continue;
      const int depLevel = GroupLevel(it->second->group);
      if (target.group == "game") {
        EXPECT_LT(depLevel, level) << name << " (game) DEPS " << dep << " (" << it->second->group
                                   << "): the game's libraries reach each other through its link group";
      } else {
        EXPECT_LE(depLevel, level) << name << " (" << target.group << ") DEPS " << dep << " ("
                                   << it->second->group << "), a higher build group";
      }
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
