// The cut-scene writer: the scene list, the expansion of its words, each
// scene's file, the dictionaries and the two trigger scripts.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <set>
#include <sstream>

#include "tools/bcasm/bcasm.h"
#include "tools/cam/camwriter.h"
#include "tools/charset/charset.h"
#include "tools/nis/niswriter.h"
#include "tools/sanim/sanimwriter.h"

namespace tools::nis {

namespace {

// Turns the scene list into cut-scene files, one dictionary and one trigger script per program,
// and the manifest that lists them. ParseScenes makes blocks from the text, ReadWords gathers the
// words that the name patterns stand for, and Expand copies each patterned block once per word.
// BuildScene then encodes each scene block, while ScriptSource writes the triggers of the blocks
// as assembler text, once for each program. All stages append to one error list and compare its
// size with an earlier count, so many faults show up in one run. The caller's file map is filled
// only after the last such check.
constexpr int kDev = 1;
constexpr int kRelease = 2;
// The discs are a bit mask, 1 | 2 = 3, so Expand can narrow a block with & and a test for one
// program is a single bit test.
constexpr int kBoth = kDev | kRelease;

// The script functions: their argument kinds after the frame in script
// order (s text, i integer, f float), and whether the release program adds
// the flag.
struct Function {
  const char* name;
  const char* args;
  bool flag;
};
// The length of args is the number of arguments a trigger line must give after its frame: "sifs"
// asks for a text, an integer, a float and a text. ParseScenes checks lines against this table and
// ScriptSource pushes by it, so a change here changes both. The name is also what the script
// calls, so it is assembled against each program's native table.
constexpr Function kFunctions[] = {
    {"TriggerEffect", "ssi", false},          {"TriggerCharSound", "sis", true},
    {"TriggerCharSoundVolume", "sifs", true}, {"TriggerRandomDialogue", "iis", true},
    {"TriggerPlayStream", "iiii", false},     {"TriggerWorldSound", "ss", true},
    {"TriggerWorldSoundVolume", "sfs", true}, {"TriggerRaiseEvent", "ss", false},
    {"TriggerRegisterGoalAudio", "", false},  {"TriggerSetActiveStreamLooping", "ii", false},
    {"TriggerStopAllStreams", "", false},     {"TriggerStopCharSound", "sis", false},
    {"TriggerStopStream", "i", false},        {"TriggerStopWorldSound", "ss", false},
    {"TriggerTimeDilation", "f", false},
};

struct Anim {
  float x = 0, y = 0, facing = 0;
  std::string clip;   // KEYS PLAY MOTION ...
  int line = 0;
};

struct Trigger {
  // Points into the static kFunctions table, so it stays valid when Expand copies the block.
  const Function* function = nullptr;
  std::string frame;
  std::vector<std::string> args;   // as written (texts keep their quotes)
  std::string flag;                // empty: none given
  int line = 0;
};

struct Block {
  bool scene = false;
  std::string name;
  bool keeper = false;
  bool ball = false;
  int discs = kBoth;
  std::vector<Anim> anims;
  // The last list is the current camera. ParseScenes gives each block one empty list at its start,
  // so back() is valid before the first key, and "cut" adds another.
  std::vector<std::vector<std::string>> cameras;   // per camera, its key lines
  std::vector<Trigger> triggers;
  int line = 0;
};

// Words of a line; a quoted text is one word with its quotes.
std::vector<std::string> Words(const std::string& line, bool* open) {
  std::vector<std::string> words;
  std::string w;
  bool quoted = false;
  *open = false;
  // A quote does not split a word by itself, only blanks outside quotes do. A '\r' counts as a
  // blank, so files with CRLF line ends parse the same.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      w += c;
      // The backslash and the character after it are both kept and the second is not examined, so
      // \" inside a text does not close it and the escape reaches the assembler as written.
      if (c == '\\' && i + 1 < line.size()) w += line[++i];
      else if (c == '"') quoted = false;
      continue;
    }
    // Outside quotes a '#' ends the line even in the middle of a word: abc#d gives the word abc,
    // which is still pushed after the loop.
    if (c == '#') break;
    if (c == '"') {
      quoted = true;
      w += c;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      if (!w.empty()) words.push_back(w);
      w.clear();
    } else {
      w += c;
    }
  }
  if (quoted) *open = true;
  if (!w.empty()) words.push_back(w);
  return words;
}

// The whole word has to be consumed: "12abc" fails, and so does "1.5" as an integer, because
// strtol stops at the '.'. Base 0 also lets integers be written in hexadecimal, such as 0x10.
bool IsNumber(const std::string& w, bool integer) {
  if (w.empty()) return false;
  char* end = nullptr;
  if (integer) std::strtol(w.c_str(), &end, 0);
  else std::strtod(w.c_str(), &end);
  return *end == '\0';
}

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative values other than EOF, which a
  // signed char gives for bytes above 0x7F.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A whole number such as 12 becomes 12.0, while 1.5 and 1e3 pass unchanged. Without the suffix the
// assembler would not take a frame of 12 as a float.
std::string FloatWord(const std::string& w) {
  // The assembler takes a number with a '.' or an exponent as a float.
  if (w.find_first_of(".eE") != std::string::npos) return w;
  return w + ".0";
}

std::vector<Block> ParseScenes(const std::string& text, std::vector<std::string>* errors) {
  std::vector<Block> blocks;
  std::istringstream in(text);
  std::string raw;
  int n = 0;
  // Points at the last element of blocks. It stays valid because blocks grows only while open is
  // null, that is between an "end" and the next header; adding a block at another moment could
  // leave it dangling.
  Block* open = nullptr;
  auto error = [&](const std::string& what) { errors->push_back("scenes.txt:" + std::to_string(n) + ": " + what); };
  while (std::getline(in, raw)) {
    ++n;
    bool unterminated = false;
    const std::vector<std::string> w = Words(raw, &unterminated);
    if (unterminated) error("a text is not closed");
    if (w.empty()) continue;
    // A refused header leaves open null, so the lines that follow it are read as headers too and
    // are reported as well.
    if (open == nullptr) {
      if ((w[0] == "scene" && w.size() >= 3) || (w[0] == "triggers" && w.size() >= 2)) {
        blocks.emplace_back();
        open = &blocks.back();
        open->scene = w[0] == "scene";
        open->name = w[1];
        open->line = n;
        // The index of the first optional word: 2 after "triggers NAME", 3 after "scene NAME
        // SKELETON".
        std::size_t i = 2;
        if (open->scene) {
          if (w[2] != "field" && w[2] != "keeper") error("the skeleton is field or keeper, not \"" + w[2] + "\"");
          open->keeper = w[2] == "keeper";
          i = 3;
        }
        for (; i < w.size(); ++i) {
          if (open->scene && w[i] == "ball") open->ball = true;
          else if (w[i] == "dev") open->discs = kDev;
          else if (w[i] == "release") open->discs = kRelease;
          else error("unknown word \"" + w[i] + "\"");
        }
        open->cameras.emplace_back();
      } else {
        error("expected \"scene NAME SKELETON\" or \"triggers NAME\"");
      }
      continue;
    }
    if (w[0] == "end") {
      open = nullptr;
    } else if (w[0] == "anim" && open->scene) {
      if (w.size() < 7 || !IsNumber(w[1], false) || !IsNumber(w[2], false) || !IsNumber(w[3], false)) {
        error("anim X Y FACING KEYS PLAY MOTION [ARGS]");
        continue;
      }
      Anim a;
      a.x = std::stof(w[1]);
      a.y = std::stof(w[2]);
      a.facing = std::stof(w[3]);
      // The words are joined again with single spaces, because BuildScene hands the clip to the
      // character clip parser as one line of text.
      for (std::size_t i = 4; i < w.size(); ++i) a.clip += (i > 4 ? " " : "") + w[i];
      a.line = n;
      open->anims.push_back(a);
    } else if (w[0] == "camera" && open->scene) {
      std::string keyLine;
      for (std::size_t i = 1; i < w.size(); ++i) keyLine += (i > 1 ? " " : "") + w[i];
      open->cameras.back().push_back(keyLine);
    } else if (w[0] == "cut" && open->scene) {
      open->cameras.emplace_back();
    } else if (w[0] == "trigger") {
      Trigger t;
      t.line = n;
      for (const Function& f : kFunctions)
        if (w.size() > 1 && w[1] == f.name) t.function = &f;
      if (t.function == nullptr) {
        error("unknown trigger function \"" + (w.size() > 1 ? w[1] : std::string()) + "\"");
        continue;
      }
      // A function was found, so w has at least two words and the range is valid, though it may be
      // empty. rest then holds the frame, the arguments and perhaps the flag.
      std::vector<std::string> rest(w.begin() + 2, w.end());
      // The flag is recognised only as the last word and is taken off before the count below. A
      // quoted text begins with its quote, so it cannot be mistaken for the flag.
      if (!rest.empty() && rest.back().rfind("flag=", 0) == 0) {
        t.flag = rest.back().substr(5);
        rest.pop_back();
        if (!t.function->flag || !IsNumber(t.flag, true)) error("flag=N goes with the five sound functions only");
      }
      const std::string kinds = t.function->args;
      // One more than the kinds, for the frame: TriggerEffect has "ssi" and so needs four words
      // here. The loop below relies on this when it reads rest[i + 1].
      if (rest.size() != kinds.size() + 1) {
        error(std::string(t.function->name) + " takes a frame and " + std::to_string(kinds.size()) + " arguments");
        continue;
      }
      if (!IsNumber(rest[0], false)) error("the frame is a number");
      t.frame = rest[0];
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        const std::string& a = rest[i + 1];
        const bool isText = a.size() >= 2 && a.front() == '"' && a.back() == '"';
        // The first test works both ways: it refuses a bare word where a text is due and a quoted
        // text where a number is due.
        if ((kinds[i] == 's') != isText || (kinds[i] == 'i' && !IsNumber(a, true)) ||
            (kinds[i] == 'f' && !IsNumber(a, false)))
          error(std::string(t.function->name) + ": argument " + std::to_string(i + 1) + " is not " +
                (kinds[i] == 's' ? "a text" : kinds[i] == 'i' ? "an integer" : "a number"));
        t.args.push_back(a);
      }
      open->triggers.push_back(t);
    } else {
      error("unknown line \"" + w[0] + "\"");
    }
  }
  // The header's line is named instead of n, which by now is the last line of the file and would
  // not show which block was left open.
  if (open != nullptr) errors->push_back("scenes.txt:" + std::to_string(open->line) + ": the block has no end");
  return blocks;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // expanded again and the loop ends.
  for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
}

// The words of a team, a sidekick, a stadium.
struct Words3 {
  std::vector<std::string> teams, sidekicks, stadiums;
};

// Collects the values of {team}, {sidekick} and {stadium}, and returns the keeper's class through
// keeper for the choice of its skeleton. An empty list is an error, since a block with that
// pattern would otherwise vanish in Expand without a message.
Words3 ReadWords(const Inputs& in, std::string* keeper, std::vector<std::string>* errors) {
  Words3 w;
  const charset::ClassTable table = charset::ParseClassTable(in.classes, in.aliases, errors);
  *keeper = table.keeper;
  // The front end's word of a class: the alias table's fe-word, else the class word.
  std::map<std::string, std::string> feWords;
  std::istringstream aliases(in.aliases);
  std::string line;
  while (std::getline(aliases, line)) {
    bool open = false;
    const std::vector<std::string> words = Words(line, &open);
    // Keyed by the first word of an alias line, with the third as its value. Shorter lines are
    // passed over, and their classes fall back to the lower-case class name below.
    if (words.size() >= 3) feWords[words[0]] = words[2];
  }
  for (const charset::CharacterClass& c : table.fielders) {
    const auto alias = feWords.find(c.className);
    const std::string word = alias != feWords.end() ? alias->second : Lower(c.className);
    (c.sidekick ? w.sidekicks : w.teams).push_back(word);
  }
  std::istringstream names(in.worldNames);
  while (std::getline(names, line)) {
    bool open = false;
    const std::vector<std::string> words = Words(line, &open);
    if (!words.empty()) w.stadiums.push_back(words[0]);
  }
  if (w.teams.empty() || w.sidekicks.empty() || w.stadiums.empty())
    errors->push_back("the class, alias and world-name tables give no teams, sidekicks or stadiums");
  return w;
}

// A block once for each word of its pattern, on the discs each word goes to.
std::vector<Block> Expand(const std::vector<Block>& blocks, const Words3& words) {
  std::vector<Block> out;
  for (const Block& b : blocks) {
    std::vector<std::pair<std::string, int>> values;
    std::string key;
    // One kind of pattern is expanded per block, looked for in the order team, sidekick, stadium.
    // Each occurrence of it in the name gets the same word.
    if (b.name.find("{team}") != std::string::npos) {
      key = "{team}";
      for (const std::string& t : words.teams) values.push_back({t, kBoth});
    } else if (b.name.find("{sidekick}") != std::string::npos) {
      key = "{sidekick}";
      for (const std::string& s : words.sidekicks) values.push_back({s, kBoth});
      // This word exists for the release program only, so its copy of a block loses the dev bit
      // below.
      values.push_back({kMystSidekick, kRelease});
    } else if (b.name.find("{stadium}") != std::string::npos) {
      key = "{stadium}";
      for (const std::string& s : words.stadiums) values.push_back({s, kBoth});
    }
    if (key.empty()) {
      out.push_back(b);
      continue;
    }
    for (const auto& [value, discs] : values) {
      Block e = b;
      ReplaceAll(e.name, key, value);
      // A block for both discs combined with a release-only word gives 3 & 2 = 2, release. A dev
      // block gives 1 & 2 = 0, so that copy is dropped.
      e.discs &= discs;
      if (e.discs != 0) out.push_back(e);
    }
  }
  return out;
}

// Cuts at the last dot only, so "a.b.nis" gives "a.b", and a name without a dot is returned whole.
// The result names both the script function and the scene's clips.
std::string FunctionName(const std::string& scene) {
  const std::size_t dot = scene.rfind('.');
  return dot == std::string::npos ? scene : scene.substr(0, dot);
}

std::string Format(const char* format, double x, double y, double z) {
  char text[128];
  std::snprintf(text, sizeof text, format, x, y, z);
  return text;
}

// One scene's file and dictionary block.
bool BuildScene(const Block& b, const sanim::Skeleton& skeleton, std::vector<std::uint8_t>* file, std::string* dict,
                std::vector<std::string>* errors) {
  const std::string at = "scenes.txt:" + std::to_string(b.line) + ": scene " + b.name + ": ";
  // Faults are collected instead of returned at once. The function fails at the end if the list
  // has grown past this count, including by errors the called builders add.
  const std::size_t before = errors->size();
  if (static_cast<int>(b.name.size()) > kMaxNameLength)
    errors->push_back(at + "the name is longer than " + std::to_string(kMaxNameLength) + " characters");
  if (b.name != Lower(b.name)) errors->push_back(at + "the name is not in lower case");
  if (b.anims.empty() || static_cast<int>(b.anims.size()) > kMaxAnimations)
    errors->push_back(at + "a scene has 1 to " + std::to_string(kMaxAnimations) + " animations");
  if (static_cast<int>(b.triggers.size()) > kMaxTriggers)
    errors->push_back(at + "more than " + std::to_string(kMaxTriggers) + " triggers");
  std::vector<std::uint8_t> bytes;
  // Starting with the extremes reversed lets the first root position set both bounds. They cover
  // the root positions of all the scene's animations, not the bodies.
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  std::vector<std::array<float, 3>> begins;
  for (std::size_t k = 0; k < b.anims.size(); ++k) {
    const Anim& a = b.anims[k];
    std::vector<std::string> clipErrors;
    // The clip parser expects a named line, so one is made from the scene and the animation's
    // index: the second animation of "kick.nis" is named "kick_1". Exactly one clip must come
    // back.
    const std::vector<charset::ClipLine> clips =
        charset::ParseClipList(FunctionName(b.name) + "_" + std::to_string(k) + " " + a.clip + "\n", "scenes.txt", &clipErrors);
    if (clips.size() != 1 || !clipErrors.empty()) {
      for (const std::string& e : clipErrors) errors->push_back(at + e);
      if (clipErrors.empty()) errors->push_back(at + "animation " + std::to_string(k) + " is not a clip line");
      continue;
    }
    sanim::Animation anim = charset::BuildClip(skeleton, clips[0], errors);
    // The root track starts where the character stands, facing its way.
    const float radians = a.facing * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    // The same facing as a 16-bit angle, where 65536 is a full turn: 90 degrees gives 16384.
    const long turn = std::lround(a.facing * 65536.0f / 360.0f);
    for (std::size_t i = 0; i + 2 < anim.rootTrans.size(); i += 3) {
      // Both values are copied first because each result needs both. The point is rotated, then
      // moved: with facing 90 at (10, 5), a root at (1, 0) ends at (10, 6). The third coordinate
      // is unchanged but counts in the bounds.
      const float x = anim.rootTrans[i], y = anim.rootTrans[i + 1];
      anim.rootTrans[i] = a.x + c * x - s * y;
      anim.rootTrans[i + 1] = a.y + s * x + c * y;
      for (int j = 0; j < 3; ++j) {
        lo[j] = std::min(lo[j], anim.rootTrans[i + j]);
        hi[j] = std::max(hi[j], anim.rootTrans[i + j]);
      }
    }
    // The mask wraps the sum into one turn and also handles negative facings: -90 degrees on a
    // rotation of 0 gives -16384, stored as 49152.
    for (std::uint16_t& r : anim.rootRot) r = static_cast<std::uint16_t>((r + turn) & 0xFFFF);
    // Taken after the placement above, so begin_pos in the dictionary is where the animation
    // starts in the scene and not in its clip.
    if (anim.rootTrans.size() >= 3) begins.push_back({anim.rootTrans[0], anim.rootTrans[1], anim.rootTrans[2]});
    sanim::ChunkBuilder builder;
    sanim::WriteAnimation(builder, anim, errors);
    bytes.insert(bytes.end(), builder.Bytes().begin(), builder.Bytes().end());
  }
  int cameras = 0;
  for (const std::vector<std::string>& keys : b.cameras) {
    // An empty list comes from a block without keys before a "cut" or after its last one. It makes
    // no camera and is not counted.
    if (keys.empty()) continue;
    std::string text;
    for (const std::string& k : keys) text += k + "\n";
    std::vector<std::string> camErrors;
    const std::vector<cam::SourceKey> source = cam::ParseCamText(text, &camErrors);
    std::vector<cam::CamKey> resampled;
    if (camErrors.empty()) resampled = cam::ResampleKeys(source, &camErrors);
    if (camErrors.empty() && resampled.size() < 2) camErrors.push_back("a camera needs two keys or more");
    for (const std::string& e : camErrors) errors->push_back(at + "camera " + std::to_string(cameras) + ": " + e);
    if (!camErrors.empty()) continue;
    const std::vector<std::uint8_t> camBytes = cam::WriteCam(resampled);
    bytes.insert(bytes.end(), camBytes.begin(), camBytes.end());
    ++cameras;
  }
  if (cameras == 0) errors->push_back(at + "a scene has a camera or more");
  // Leaving here keeps file and dict untouched, so a scene with a fault adds no partial entry.
  // Past this point there is at least one animation and one camera.
  if (errors->size() != before) return false;
  float centre[3];
  for (int j = 0; j < 3; ++j) centre[j] = (lo[j] + hi[j]) * 0.5f;
  *dict += "name " + b.name + "\n";
  *dict += "\tsize " + std::to_string(bytes.size()) + "\n";
  *dict += std::string("\thas_ball ") + (b.ball ? "1" : "0") + "\n";
  *dict += "\tnum_animations " + std::to_string(b.anims.size()) + "\n";
  *dict += "\tnum_cameras " + std::to_string(cameras) + "\n";
  *dict += Format("\tcenter %.4f, %.4f, %.4f\n", centre[0], centre[1], centre[2]);
  *dict += Format("\tmin_bounds %.4f, %.4f, %.4f\n", lo[0], lo[1], lo[2]);
  *dict += Format("\tmax_bounds %.4f, %.4f, %.4f\n", hi[0], hi[1], hi[2]);
  for (const auto& p : begins) *dict += Format("\tbegin_pos %.4f, %.4f, %.4f\n", p[0], p[1], p[2]);
  *file = std::move(bytes);
  return true;
}

// One program's script source for the blocks on its disc.
std::string ScriptSource(const std::vector<Block>& blocks, int disc) {
  std::string src = "# The cut-scene trigger script, written by md_nis from content/nis/scenes.txt.\n";
  for (const Block& b : blocks) {
    // A scene without triggers gets no function, but a "triggers" block gets one even when it is
    // empty, with just a return in it.
    if ((b.discs & disc) == 0 || (b.scene && b.triggers.empty())) continue;
    src += "function " + FunctionName(b.name) + "\n";
    for (const Trigger& t : b.triggers) {
      // The push order is the argument order of the native: frame, arguments, then the flag.
      // "trigger TriggerStopStream 30 2" becomes push 30.0, push 2, calln TriggerStopStream.
      src += "  push " + FloatWord(t.frame) + "\n";
      const std::string kinds = t.function->args;
      for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == 's') src += "  pushs " + t.args[i] + "\n";
        else if (kinds[i] == 'f') src += "  push " + FloatWord(t.args[i]) + "\n";
        else src += "  push " + t.args[i] + "\n";
      }
      // The release native takes one argument more for these functions, so a value is pushed even
      // when the line gave none. For the dev script a given flag is left out.
      if (disc == kRelease && t.function->flag) src += "  push " + (t.flag.empty() ? std::string("0") : t.flag) + "\n";
      src += std::string("  calln ") + t.function->name + "\n";
    }
    src += "  ret\nend\n";
  }
  return src;
}

std::vector<std::uint8_t> Bytes(const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); }

}  // namespace

bool BuildCutScenes(const Inputs& in, std::map<std::string, std::vector<std::uint8_t>>* files,
                    std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  std::vector<Block> parsed = ParseScenes(in.scenes, errors);
  std::string keeper;
  const Words3 words = ReadWords(in, &keeper, errors);
  // Expansion needs complete blocks and word lists, so faults in the texts stop the build before
  // it.
  if (errors->size() != before) return false;
  const std::vector<Block> blocks = Expand(parsed, words);
  const sanim::Skeleton field = charset::CharacterSkeleton(charset::kFieldAnimationSet);
  const sanim::Skeleton keeperSkeleton = charset::CharacterSkeleton(keeper);
  std::map<std::string, std::vector<std::uint8_t>> out;
  // Index 0 is dev and 1 is release, here and in functions, programs and natives below. The orders
  // must stay the same, or a program would get the other one's dictionary or native table.
  std::string dict[2];
  std::string manifest = "# The cut-scenes md_nis writes from content/nis/scenes.txt.\n";
  std::set<std::string> functions[2];
  for (const Block& b : blocks) {
    for (int p = 0; p < 2; ++p) {
      if ((b.discs & (p == 0 ? kDev : kRelease)) == 0) continue;
      if (!functions[p].insert(FunctionName(b.name)).second && (b.scene ? !b.triggers.empty() : true))
        errors->push_back("scenes.txt:" + std::to_string(b.line) + ": " + b.name + " is made twice");
    }
    if (!b.scene) {
      // BuildScene makes this check for scenes; a "triggers" block does not pass through it and
      // has no file or dictionary entry, so it is checked here.
      if (static_cast<int>(b.triggers.size()) > kMaxTriggers)
        errors->push_back("scenes.txt:" + std::to_string(b.line) + ": triggers " + b.name + ": more than " +
                          std::to_string(kMaxTriggers) + " triggers");
      continue;
    }
    std::vector<std::uint8_t> file;
    std::string entry;
    // A failed scene is skipped so that the others are still checked; the error count after the
    // loop then stops the build.
    if (!BuildScene(b, b.keeper ? keeperSkeleton : field, &file, &entry, errors)) continue;
    const std::string path = "art/nis/" + b.name;
    out[path] = file;
    const char* disc = b.discs == kBoth ? "both" : b.discs == kDev ? "dev" : "release";
    // A scene file is stored once and its last word says which disc takes it. The dictionary and
    // script differ by program, so below they are stored under "dev/" or "release/" and listed
    // with a second path that lacks this prefix.
    manifest += "build:" + path + " " + path + " " + disc + "\n";
    if (b.discs & kDev) dict[0] += entry;
    if (b.discs & kRelease) dict[1] += entry;
  }
  if (errors->size() != before) return false;
  const char* const programs[2] = {"dev", "release"};
  const std::string* natives[2] = {&in.devNatives, &in.releaseNatives};
  for (int p = 0; p < 2; ++p) {
    const std::string prefix = std::string(programs[p]) + "/";
    out[prefix + "art/nis/nis_dict.txt"] = Bytes(dict[p]);
    bcasm::NativeTable table;
    std::vector<std::string> messages;
    if (!bcasm::ParseNativeTable(*natives[p], std::string("nistriggers (") + programs[p] + ")", table, messages)) {
      errors->insert(errors->end(), messages.begin(), messages.end());
      // Going on to the other program instead of returning reports the faults of both in one run.
      continue;
    }
    const bcasm::Result result =
        bcasm::Assemble(ScriptSource(blocks, p == 0 ? kDev : kRelease), "nis_triggers.bcs", table);
    if (!result.ok) {
      errors->insert(errors->end(), result.messages.begin(), result.messages.end());
      continue;
    }
    out[prefix + "art/presentation/nis_triggers.byte_code"] = result.image;
    manifest += "build:" + prefix + "art/nis/nis_dict.txt art/nis/nis_dict.txt " + programs[p] + "\n";
    manifest += "build:" + prefix + "art/presentation/nis_triggers.byte_code art/presentation/nis_triggers.byte_code " +
                programs[p] + "\n";
  }
  if (errors->size() != before) return false;
  // Added after the loops so that it holds every line, and it does not list itself. NisMain looks
  // it up by this key to write it last.
  out[kManifestName] = Bytes(manifest);
  *files = std::move(out);
  return true;
}

}  // namespace tools::nis
