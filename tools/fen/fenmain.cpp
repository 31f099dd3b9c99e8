// md_fen: the package list, the lookups, building one package and the
// command line.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "tools/common/flags.h"
#include "tools/common/toolio.h"
#include "tools/fen/fen_internal.h"
#include "tools/fen/fenwriter.h"
#include "tools/fetex/fetexwriter.h"
#include "tools/fontbake/fontlist.h"
#include "tools/loc/locwriter.h"

namespace fs = std::filesystem;

namespace tools::fen {

using namespace detail;

namespace {

// Gives a message the start "list.txt:12: ", for faults found in the package list and the lookup
// list. Faults inside a package source go through Where with the model instead.
std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

// Where a package is stored: the path as the game opens it, normalised as the
// disc stores it ("\\" as "/", no leading "/", lower case).
std::string StoredPath(const std::string& path) {
  // Package list entries, lookups and output files all go through this function, so spellings that
  // differ only in case, slash direction or leading slashes count as one package: "\FE\Menu.bin"
  // and "fe/menu.bin" both give "fe/menu.bin".
  std::string out = Lower(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  const std::size_t first = out.find_first_not_of('/');
  // A path that is empty or made of slashes alone gives an empty string, which ParsePackageList
  // refuses.
  return first == std::string::npos ? std::string() : out.substr(first);
}

// The lines of a list, split quote-aware; faults for open quotes.
std::vector<std::pair<int, std::vector<std::string>>> ListLines(const std::string& text, const std::string& name,
                                                                 std::vector<std::string>* errors) {
  std::vector<std::pair<int, std::vector<std::string>>> lines;
  std::size_t start = 0;
  // The number goes up for every line, including blank and faulty ones, so messages point at the
  // real line of the list. With <= the loop also visits the empty rest after a final newline; it
  // holds no words and adds nothing.
  for (int number = 1; start <= text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words;
    if (!SplitWords(text.substr(start, end - start), &words)) {
      // A line with an open quote is reported and left out, and reading goes on, so one run shows
      // the faults of the whole list.
      errors->push_back(At(name, number) + "a quote is left open");
    } else if (!words.empty()) {
      lines.emplace_back(number, words);
    }
    start = end + 1;
  }
  return lines;
}

// These words must match the spellings in LookupTypes, since CheckLookup compares a lookup's type
// with them directly. A kind without a case of its own falls through to "instance".
const char* KindWord(Kind kind) {
  switch (kind) {
    case Kind::Layer: return "layer";
    case Kind::Image: return "image";
    case Kind::Text: return "text";
    case Kind::Component: return "component";
    case Kind::Group: return "group";
  }
  return "instance";
}

// The types a lookup line may ask for: the words KindWord gives for the kinds, plus "slide" for a
// path that stops at a slide and "instance" for an instance of whatever kind.
const std::set<std::string>& LookupTypes() {
  static const std::set<std::string> types = {"slide", "instance", "image", "text", "component", "layer", "group"};
  return types;
}

// Searches only the slides whose indices are passed in, so the caller sets the scope: the
// presentation's own slides or those of one component. Returns an index into m.slides, not a
// position in the list, or -1; the first match wins.
int FindSlide(const Model& m, const std::vector<int>& slides, const std::string& name) {
  for (int s : slides) {
    if (m.slides[static_cast<std::size_t>(s)].name == name) return s;
  }
  return -1;
}

// Answers one lookup from the package; an error line when it is not answered.
void CheckLookup(const Model& m, const Lookup& lookup, std::vector<std::string>* errors) {
  // The path is kept twice: joined as the handler spells it, for the messages, and lowered below,
  // for the comparisons. The model's names are compared as they stand, so a lookup only matches a
  // name that the model holds in lower case.
  std::string joined;
  for (const std::string& name : lookup.path) joined += (joined.empty() ? "" : "/") + name;
  // The prefix ends in a comma and each fault below completes the sentence, so a new message has
  // to read on from "in <package>, ".
  const std::string prefix = At(lookup.file, lookup.line) + "handler " + lookup.handler + " looks up the " +
                             lookup.type + " \"" + joined + "\" in " + lookup.package + ", ";
  std::vector<std::string> path;
  for (const std::string& name : lookup.path) path.push_back(Lower(name));
  // Index of the first name below the slide. "appear/panel" starts at the presentation slide
  // "appear" and leaves next at 1; "@sweep/sweep/highlight" names the component "sweep", then its
  // slide "sweep", and sets next to 2.
  std::size_t next = 1;
  int slide = -1;
  std::size_t limit = FEN_MAX_PATH - 1;
  // path[0] needs a path of at least one name. ParseLookups refuses empty names, so the first
  // character can be tested for the "@" that marks a component.
  if (!path[0].empty() && path[0][0] == '@') {
    const std::string component = path[0].substr(1);
    const LibObject* comp = nullptr;
    for (const LibObject& lib : m.library) {
      if (lib.kind == Kind::Component && lib.name == component) comp = &lib;
    }
    if (comp == nullptr) {
      errors->push_back(prefix + "which has no component \"" + component + "\"");
      return;
    }
    // Without this test path[1] would be read past the end for a lookup such as "@sweep". It also
    // keeps next within path.size(), so the unsigned subtraction further down cannot wrap.
    if (path.size() < 2) {
      errors->push_back(prefix + "but names no slide of the component");
      return;
    }
    slide = FindSlide(m, comp->slides, path[1]);
    next = 2;
    limit = FEN_MAX_PATH;
  } else {
    slide = FindSlide(m, m.presentationSlides, path[0]);
  }
  if (slide < 0) {
    errors->push_back(prefix + "which has no such slide");
    return;
  }
  if (path.size() - next > limit) {
    errors->push_back(prefix + "a path longer than a finder takes");
    return;
  }
  // The path stops at the slide itself, so only the type "slide" fits; even "instance" is refused
  // here.
  if (next == path.size()) {
    if (lookup.type != "slide") errors->push_back(prefix + "which is a slide there");
    return;
  }
  // Walks down one name at a time: ring holds the indices of the instances at the current level,
  // and each match replaces it with that instance's children. An instance without children leaves
  // an empty ring, so a further name fails.
  const std::vector<int>* ring = &m.slides[static_cast<std::size_t>(slide)].instances;
  const Instance* found = nullptr;
  for (std::size_t i = next; i < path.size(); ++i) {
    // Cleared on each level, or the match of the level above would hide a missing name.
    found = nullptr;
    for (int k : *ring) {
      if (m.instances[static_cast<std::size_t>(k)].name == path[i]) found = &m.instances[static_cast<std::size_t>(k)];
    }
    if (found == nullptr) {
      errors->push_back(prefix + "which has no such instance");
      return;
    }
    ring = &found->children;
  }
  // "instance" accepts whatever kind was found. KindWord never gives "slide", so a slide lookup
  // that ends on an instance is reported here.
  if (lookup.type != "instance" && lookup.type != KindWord(found->kind)) {
    errors->push_back(prefix + "which is a " + KindWord(found->kind) + " there");
  }
}

// Refuses what the package names that the discs do not hold.
void CheckHoldings(const Model& m, const std::string& sourceName, const PackageChecks& checks,
                   std::vector<std::string>* errors) {
  // The caller must have tested checks.holdings for null, as BuildPackage does.
  const DiscHoldings& holdings = *checks.holdings;
  // Textures are looked up by state, so a package without states would pass the texture test
  // without one comparison. It is refused instead, and the other holdings checks are skipped for
  // it.
  if (checks.states.empty()) {
    errors->push_back(sourceName + ": the package list names no state that pushes it");
    return;
  }
  for (const LibObject& lib : m.library) {
    if (lib.kind == Kind::Image) {
      // The texture must be there in every state that pushes the package, not just in one. A
      // package listed for "frontend,match" whose texture is only in a frontend bundle gets one
      // error, for match.
      for (const std::string& state : checks.states) {
        const auto textures = holdings.texturesByState.find(state);
        if (textures == holdings.texturesByState.end() || textures->second.count(Lower(lib.texture)) == 0) {
          errors->push_back(Where(m, lib.line) + "the texture \"" + lib.texture +
                            "\" is in no bundle the state " + state + " opens");
        }
      }
    } else if (lib.kind == Kind::Text && holdings.fonts.count(Lower(lib.font)) == 0) {
      errors->push_back(Where(m, lib.line) + "the font \"" + lib.font + "\" is not one the game loads");
    }
  }
  const bool match = std::find(checks.states.begin(), checks.states.end(), "match") != checks.states.end();
  for (const Instance& inst : m.instances) {
    // Only text instances that carry a string id are checked.
    if (inst.kind != Kind::Text || !inst.hasLoc) continue;
    if (holdings.strings.count(inst.locId) == 0) {
      // A match package needs the id in both sets. The else keeps an id missing from both to a
      // single error.
      errors->push_back(Where(m, inst.line) + "the text " + inst.name + " names a string id the English strings lack");
    } else if (match && holdings.gameStrings.count(inst.locId) == 0) {
      errors->push_back(Where(m, inst.line) + "the text " + inst.name +
                        " names a string id the English match strings lack");
    }
  }
}

}  // namespace

bool ReadDiscHoldings(const std::string& texturesFile, const std::string& fontsFile, const std::string& stringsDir,
                      DiscHoldings* out, std::vector<std::string>* errors) {
  // The caller's list may already hold errors, so success means that none were added here, not
  // that the list is empty. Each unreadable file is reported and the rest are still read.
  const std::size_t before = errors->size();
  std::string text;
  if (!tools::ReadWholeFile(texturesFile, &text)) {
    errors->push_back("cannot read the texture list " + texturesFile);
  } else {
    for (const tools::fetex::TextureBundle& bundle : tools::fetex::ParseTextureList(text, texturesFile, errors)) {
      // Bundles of the same state pour into one set, so a texture counts as held if at least one
      // bundle of that state has it.
      std::set<std::string>& names = out->texturesByState[bundle.state];
      for (const glt::GltTexture& texture : bundle.textures) names.insert(Lower(texture.name));
    }
  }
  if (!tools::ReadWholeFile(fontsFile, &text)) {
    errors->push_back("cannot read the font list " + fontsFile);
  } else {
    for (const tools::fontbake::FontSpec& font : tools::fontbake::ParseFontList(text, fontsFile, errors).fonts) {
      out->fonts.insert(Lower(font.name));
    }
  }
  for (const char* suffix : tools::loc::kTableSuffixes) {
    const fs::path file = fs::path(stringsDir) / (std::string("English") + suffix + ".txt");
    if (!tools::ReadWholeFile(file, &text)) {
      errors->push_back("cannot read the English strings " + file.string());
      continue;
    }
    // The table with the empty suffix fills strings; the tables with other suffixes share
    // gameStrings. An id found in one of those is enough for the match check.
    std::set<std::uint32_t>& ids = std::string(suffix).empty() ? out->strings : out->gameStrings;
    for (const tools::loc::LocString& s : tools::loc::ParseStrings(text, file.string(), errors)) ids.insert(s.hash);
  }
  return errors->size() == before;
}

std::vector<PackageEntry> ParsePackageList(const std::string& text, const std::string& listName,
                                           std::vector<std::string>* errors) {
  std::vector<PackageEntry> entries;
  std::set<std::string> names, paths;
  for (const auto& [line, words] : ListLines(text, listName, errors)) {
    // Two words give name and path, three add the states, six add the whole placeholder. Four or
    // five would be a placeholder cut short and are refused.
    if (words.size() != 2 && words.size() != 3 && words.size() != 6) {
      errors->push_back(At(listName, line) +
                        "a package line is: <name> <path> [<states> [scene|overlay <R,G,B> <title string id>]]");
      continue;
    }
    PackageEntry entry{line, words[0], words[1], {}, {}, {}, {}};
    if (words.size() == 6) {
      if (words[3] != "scene" && words[3] != "overlay") {
        errors->push_back(At(listName, line) + "a placeholder is a scene or an overlay, not \"" + words[3] + "\"");
        continue;
      }
      int channels = 0;
      bool ok = !words[4].empty();
      // Reads one channel per round and counts it. "10,20,30" starts at 0, 3 and 6, then start
      // becomes 9, past the size of 8, with three channels counted. "10,20," starts its third
      // round at the end of the text, finds an empty part and fails.
      for (std::size_t start = 0; ok && start <= words[4].size(); ++channels) {
        std::size_t comma = words[4].find(',', start);
        if (comma == std::string::npos) comma = words[4].size();
        const std::string part = words[4].substr(start, comma - start);
        // The order matters: std::stoi runs only on one to three digits, so it can neither throw
        // nor overflow, and the last test then refuses 256 to 999.
        ok = !part.empty() && part.size() <= 3 && part.find_first_not_of("0123456789") == std::string::npos &&
             std::stoi(part) <= 255;
        start = comma + 1;
      }
      if (!ok || channels != 3) {
        errors->push_back(At(listName, line) + "a placeholder's colour is R,G,B from 0 to 255, not \"" + words[4] + "\"");
        continue;
      }
      entry.placeholder = words[3];
      entry.colour = words[4];
      entry.title = words[5];
    }
    if (words.size() >= 3) {
      const std::vector<std::string>& known = tools::fetex::BundleStates();
      std::size_t start = 0;
      bool ok = true;
      // Runs at least once and ends at the part with no comma after it. "frontend,match,frontend"
      // gives the states frontend and match, since a repeat is dropped quietly. An unknown state
      // does not stop the loop, so all of them are reported before the line is skipped.
      for (;;) {
        const std::size_t comma = words[2].find(',', start);
        const std::string state = words[2].substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (std::find(known.begin(), known.end(), state) == known.end()) {
          errors->push_back(At(listName, line) + "unknown state \"" + state + "\" (frontend, match or boot)");
          ok = false;
        } else if (std::find(entry.states.begin(), entry.states.end(), state) == entry.states.end()) {
          entry.states.push_back(state);
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      if (!ok) continue;
    }
    // Refuses ".." anywhere in the name, even inside a word such as "a..b". The name is used to
    // find the source file below the sources folder.
    if (entry.name.find("..") != std::string::npos || entry.name.front() == '/') {
      errors->push_back(At(listName, line) + "the name \"" + entry.name + "\" leaves the package folder");
      continue;
    }
    // A repeated name or stored path is an error, but the entry is kept so that its package is
    // still built and checked in the same run. The error alone is enough to stop FenMain from
    // writing.
    if (!names.insert(entry.name).second) errors->push_back(At(listName, line) + "\"" + entry.name + "\" is listed twice");
    const std::string stored = StoredPath(entry.path);
    // The slashes added at both ends let one search find ".." as the first, a middle or the last
    // part: "../a" becomes "/../a/". A name like "a..b" passes, as the dots are not a whole part.
    if (stored.empty() || ("/" + stored + "/").find("/../") != std::string::npos) {
      errors->push_back(At(listName, line) + "\"" + entry.path + "\" is no path on the disc");
      continue;
    }
    if (!paths.insert(stored).second) {
      errors->push_back(At(listName, line) + "two packages are stored at " + entry.path);
    }
    entries.push_back(entry);
  }
  return entries;
}

std::vector<Lookup> ParseLookups(const std::string& text, const std::string& listName,
                                 std::vector<std::string>* errors) {
  std::vector<Lookup> lookups;
  for (const auto& [line, words] : ListLines(text, listName, errors)) {
    if (words.size() < 4) {
      errors->push_back(At(listName, line) + "a lookup line is: <handler> <package path> <type> <path>");
      continue;
    }
    // The path is the rest of the line, so that a name may hold blanks
    // unquoted ("KNOCKOUT 8/Layer"); a run of blanks stands for one.
    std::string pathWord = words[3];
    for (std::size_t w = 4; w < words.size(); ++w) pathWord += " " + words[w];
    // The package path is kept as written, for the messages; those who compare it call StoredPath
    // on both sides.
    Lookup lookup{listName, line, words[0], words[1], words[2], SplitPath(pathWord)};
    if (LookupTypes().count(lookup.type) == 0) {
      errors->push_back(At(listName, line) + "unknown type \"" + lookup.type +
                        "\" (slide, instance, image, text, component, layer or group)");
      continue;
    }
    bool empty = false;
    // CheckLookup relies on this: it takes the first character of names and joins them with "/" by
    // testing whether the text so far is empty.
    for (const std::string& name : lookup.path) empty = empty || name.empty();
    if (empty) {
      errors->push_back(At(listName, line) + "the path \"" + pathWord + "\" has an empty name");
      continue;
    }
    lookups.push_back(lookup);
  }
  return lookups;
}

std::set<std::string> ParseSoundEvents(const std::string& text) {
  std::set<std::string> names;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Drops the carriage return of a CRLF line ending, which would otherwise stay on the last
    // token of the row.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    // Blank rows, and rows whose first character after spaces and tabs is "#", hold no events.
    if (first == std::string::npos || line[first] == '#') continue;
    std::size_t from = 0;
    // Tokens are split at tabs only, so spaces stay part of a token.
    while (from <= line.size()) {
      std::size_t tab = line.find('\t', from);
      if (tab == std::string::npos) tab = line.size();
      const std::string token = line.substr(from, tab - from);
      // Moves on before the continue below; otherwise a token without "=" would be read again for
      // ever.
      from = tab + 1;
      const std::size_t equals = token.find('=');
      // A token counts only with text on both sides of its "=", so "=x" and "x=" are passed over
      // like a token without one.
      if (equals == std::string::npos || equals == 0 || equals + 1 == token.size()) continue;
      names.insert(token.substr(0, equals - 1));
    }
  }
  return names;
}

namespace {

// Every sound cue names an event of the sound table: the game looks a cue up
// by the lower-case hash of its name, so only a lower-case key answers it.
void CheckSoundCues(const Model& m, const std::set<std::string>& events,
                    std::vector<std::string>* errors) {
  for (const Instance& inst : m.instances) {
    // The name prefix "sfx", in lower case, is what makes an instance a cue; its kind is not
    // looked at.
    if (inst.name.compare(0, 3, "sfx") != 0) continue;
    if (events.count(Lower(inst.name)) == 0) {
      errors->push_back(Where(m, inst.line) + "the sound cue " + inst.name +
                        " has no lower-case row in the front-end sound table");
    }
  }
}

}  // namespace

bool BuildPackage(const std::string& source, const std::string& sourceName, const std::string& packageName,
                  const std::string& packagePath, const std::vector<Lookup>& lookups, std::vector<std::uint8_t>* out,
                  std::vector<std::string>* errors, const PackageChecks* checks, const PartReader& readPart) {
  // errors is shared by all packages of a run, so this package is judged by how many errors it
  // adds. One faulty package does not make the next one fail.
  const std::size_t before = errors->size();
  Model model;
  // A failed parse or nesting check ends the build at once. The later checks run one after another
  // whatever they find, so their faults are reported together.
  if (!ParsePackage(source, sourceName, packageName, &model, errors, readPart)) return false;
  if (!CheckNesting(model, errors)) return false;
  // Both checks are optional: a null checks, or a null member in it, skips them.
  if (checks != nullptr && checks->holdings != nullptr) CheckHoldings(model, sourceName, *checks, errors);
  if (checks != nullptr && checks->soundEvents != nullptr) CheckSoundCues(model, *checks->soundEvents, errors);
  for (const Lookup& lookup : lookups) {
    // The full lookup list comes in with every package and is filtered here. Lookups for a package
    // that is not in the list at all would go unnoticed, so FenMain reports those itself.
    if (StoredPath(lookup.package) == StoredPath(packagePath)) CheckLookup(model, lookup, errors);
  }
  // out is touched only when the package added no errors.
  if (errors->size() != before) return false;
  *out = LayOut(model);
  return true;
}

std::string PlaceholderSource(const PackageEntry& entry) {
  // Same derivation as packageName in FenMain, so the presentation is named as the caller expects:
  // "menus/main" gives "main".
  const std::string name = fs::path(entry.name).filename().string();
  std::string text = "# A placeholder " + entry.placeholder + ", written by md_fen.\npresentation " + name + "\n\n";
  // Both placeholders get the whole library. CheckHoldings looks at library entries whether or not
  // a slide uses them, so an overlay too needs all three textures in each of its states.
  text += "library\n";
  text += "  image panel texture=fe/test/panel\n";
  text += "  image bar texture=fe/test/bar\n";
  text += "  image highlight texture=fe/test/highlight\n";
  text += "  text title font=cepoitalic24 box=600,32\n";
  // The front-end view draws a slide's instances in reverse order, so the
  // first one listed is seen on top: the title, then its band, then the rest.
  if (entry.placeholder == "overlay") {
    // A title band along the top edge.
    text += "\nslide main duration=0.5\n";
    text += "  text title lib=title pos=0,220,0 loc=" + entry.title + " align=center valign=center\n";
    // The list's colour has three channels, as ParsePackageList ensures, and the fourth is added
    // here: "10,20,30" becomes "10,20,30,255".
    text += "  image bar lib=bar pos=0,220,0 scale=6.4,0.4,1 colour=" + entry.colour + ",255\n";
    return text;
  }
  // The highlight bar sweeps down the panel and back, over and over.
  text += "  component sweep\n";
  text += "    slide sweep duration=2 mode=loop\n";
  text += "      image highlight lib=highlight pos=0,120,0 scale=5.6,0.3,1 colour=255,255,255,160\n";
  // The last key, at 2 seconds, equals the first and falls on the slide's duration, so the loop
  // restarts without a jump: y goes from 120 to -160 and back.
  text += "      key highlight position 0:0,120,0 1:0,-160,0 2:0,120,0\n";
  // The full-screen panel fades in over half a second under its header band.
  text += "\nslide appear duration=0.5\n";
  text += "  text title lib=title pos=0,200,0 loc=" + entry.title + " align=center valign=center\n";
  text += "  image bar lib=bar pos=0,200,0 scale=6.4,0.5,1 colour=0,0,0,160\n";
  text += "  component sweep lib=sweep\n";
  // The fourth colour value is 0, matching the first opacity key below, which then rises to 255 at
  // 0.5, the end of the slide.
  text += "  image panel lib=panel scale=6.4,4.8,1 colour=" + entry.colour + ",0\n";
  text += "  key panel opacity 0:0 0.5:255 hold\n";
  return text;
}

int FenMain(int argc, char** argv) {
  std::string list, sources, lookupsFile, outDir, texturesFile, fontsFile, stringsDir, soundsFile, partsDir;
  FlagTable flags("md_fen", "builds the front-end packages of a list and checks the handlers' lookups in them, "
                            "and, given the texture list, the font list and the string sources, what they name");
  flags.Text("--list", "FILE", &list, "the package list", FLAG_REQUIRED)
      .Text("--sources", "DIR", &sources, "the folder of the package sources", FLAG_REQUIRED)
      .Text("--lookups", "FILE", &lookupsFile, "the handlers' lookups", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where the packages are written", FLAG_REQUIRED)
      .Text("--textures", "FILE", &texturesFile, "the front end's texture list (with --fonts and --strings)")
      .Text("--fonts", "FILE", &fontsFile, "the font list (with --textures and --strings)")
      .Text("--strings", "DIR", &stringsDir, "the folder of the string sources (with --textures and --fonts)")
      .Text("--sounds", "FILE", &soundsFile, "the front-end sound table every sound cue must find a row in")
      .Text("--parts", "DIR", &partsDir, "the folder of the parts the packages include");
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  // Each test adds 0 or 1, so the sum is 0 or 3 when the flags are left out or given together; 1
  // or 2 is misuse.
  const int holdingLists = !texturesFile.empty() + !fontsFile.empty() + !stringsDir.empty();
  if (holdingLists != 0 && holdingLists != 3) {
    std::fprintf(stderr, "md_fen: --textures, --fonts and --strings go together\n%s\n", flags.Usage().c_str());
    return FLAGS_MISUSED;
  }
  std::vector<std::string> errors;
  std::string listText, lookupsText;
  if (!ReadWholeFile(list, &listText)) errors.push_back("cannot read the package list " + list);
  if (!ReadWholeFile(lookupsFile, &lookupsText)) errors.push_back("cannot read the lookups " + lookupsFile);
  std::vector<PackageEntry> entries;
  std::vector<Lookup> lookups;
  // The lists are parsed only if both could be read. The holdings and the sound table are still
  // read afterwards, so that their faults show in the same run.
  if (errors.empty()) {
    entries = ParsePackageList(listText, list, &errors);
    lookups = ParseLookups(lookupsText, lookupsFile, &errors);
  }
  DiscHoldings holdings;
  const bool checkHoldings = holdingLists == 3;
  // The result can be dropped, because a failure has already added to errors and that alone stops
  // the writing.
  if (checkHoldings) ReadDiscHoldings(texturesFile, fontsFile, stringsDir, &holdings, &errors);
  std::set<std::string> soundEvents;
  if (!soundsFile.empty()) {
    std::string soundsText;
    if (!ReadWholeFile(soundsFile, &soundsText)) errors.push_back("cannot read the sound table " + soundsFile);
    soundEvents = ParseSoundEvents(soundsText);
  }
  std::set<std::string> listed;
  for (const PackageEntry& entry : entries) listed.insert(StoredPath(entry.path));
  for (const Lookup& lookup : lookups) {
    if (listed.count(StoredPath(lookup.package)) == 0) {
      errors.push_back(At(lookup.file, lookup.line) + "handler " + lookup.handler + " looks up a package " +
                       lookup.package + " that " + list + " does not list");
    }
  }
  // Stays an empty function when --parts is not given. The lambda holds partsDir by reference,
  // which works because readPart is used only inside this function's own loop.
  PartReader readPart;
  if (!partsDir.empty()) {
    readPart = [&partsDir](const std::string& name, std::string* part) {
      return ReadWholeFile(fs::path(partsDir) / name, part);
    };
  }
  // Finished packages wait in memory until the whole list has been built and checked.
  std::vector<std::pair<fs::path, std::vector<std::uint8_t>>> built;
  for (const PackageEntry& entry : entries) {
    const fs::path sourceFile = fs::path(sources) / (entry.name + ".txt");
    std::string text;
    // A source file on disc takes the place of the placeholder, so a list line can keep its
    // placeholder words once the real source exists. Without placeholder words a missing source is
    // an error.
    if (!entry.placeholder.empty() && !fs::exists(sourceFile)) {
      text = PlaceholderSource(entry);
    } else if (!ReadWholeFile(sourceFile, &text)) {
      errors.push_back(At(list, entry.line) + "cannot read " + sourceFile.string());
      continue;
    }
    std::vector<std::uint8_t> bytes;
    const std::string packageName = fs::path(entry.name).filename().string();
    const PackageChecks checks{entry.states, checkHoldings ? &holdings : nullptr,
                               soundsFile.empty() ? nullptr : &soundEvents};
    if (BuildPackage(text, sourceFile.string(), packageName, entry.path, lookups, &bytes, &errors, &checks, readPart)) {
      // The file is written under the stored form of the path, so "FE\Menu.bin" lands in
      // fe/menu.bin below the output folder.
      built.emplace_back(fs::path(outDir) / StoredPath(entry.path), std::move(bytes));
    }
  }
  // Nothing is written unless every package is sound.
  if (errors.empty()) {
    for (const auto& [path, bytes] : built) WriteWholeFile(path, bytes, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_fen: %s\n", line.c_str());
    std::fprintf(stderr, "md_fen: the packages were not written\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::fen
