// md_fen: reading a package's indented text into the model.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "tools/fen/fen_internal.h"
#include "tools/fen/fenwriter.h"
#include "tools/loc/locwriter.h"

namespace tools::fen::detail {

// ---- text -------------------------------------------------------------------------------------

bool SplitWords(const std::string& line, std::vector<std::string>* words) {
  // Works in one pass and leaves the quotes in the words, since Split, Unquote and SplitPath still
  // need to see what was quoted. For example pos="1, 2" x gives two words, pos="1, 2" and x. The
  // result is false when a quote is still open at the end of the line; words then holds what was
  // read so far.
  words->clear();
  std::string word;
  bool quoted = false;
  bool inWord = false;
  for (char c : line) {
    // An unquoted # ends the line even in the middle of a word, so a#b yields the word a. Inside
    // quotes it is an ordinary character.
    if (!quoted && c == '#') break;
    // getline leaves the carriage return of a CRLF line in place; counting it as blank keeps it
    // out of the last word.
    if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
      if (inWord) words->push_back(word);
      word.clear();
      inWord = false;
      continue;
    }
    if (c == '"') quoted = !quoted;
    word += c;
    inWord = true;
  }
  if (inWord) words->push_back(word);
  return !quoted;
}

// Drops the quotes wherever they stand, not just at the ends, so a"b c"d becomes ab cd. There is
// no escape, hence no value can contain a quote itself.
std::string Unquote(const std::string& word) {
  std::string out;
  for (char c : word) {
    if (c != '"') out += c;
  }
  return out;
}

// Splits at slashes outside quotes and removes the quotes on the way: "a/b"/c gives the two names
// a/b and c. There is at least one name in the result; an empty word or a doubled slash gives an
// empty name.
std::vector<std::string> SplitPath(const std::string& word) {
  std::vector<std::string> names;
  std::string name;
  bool quoted = false;
  for (char c : word) {
    if (c == '"') {
      quoted = !quoted;
      continue;
    }
    if (c == '/' && !quoted) {
      names.push_back(name);
      name.clear();
      continue;
    }
    name += c;
  }
  names.push_back(name);
  return names;
}

// Changes ASCII letters alone, so the result does not depend on the locale and the bytes of UTF-8
// characters stay as they are. Names are lowered both where they are defined and where they are
// referred to, which is what makes lookups ignore case.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

namespace {

// Files give angles in degrees, the model holds radians: 90 becomes about 1.5708. Instance and
// library rotations and rotation keys all go through this factor.
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Draw options of the text box code.
constexpr std::uint32_t kAlignCenter = 0x1;
constexpr std::uint32_t kAlignRight = 0x2;
constexpr std::uint32_t kVAlignCenter = 0x10;
constexpr std::uint32_t kVAlignBottom = 0x20;
constexpr std::uint32_t kDontWrapOnSpaces = 0x400;

// Bits that record which attributes an instance line gave itself. CommonAttributes sets them, and
// Resolve reads them to decide which values win over the library object's.
constexpr std::uint32_t kOverloadPosition = 0x1;
constexpr std::uint32_t kOverloadRotation = 0x2;
constexpr std::uint32_t kOverloadScale = 0x4;
constexpr std::uint32_t kOverloadColour = 0x10;

// ---- includes ----------------------------------------------------------------------------

// The deepest chain of parts including parts.
constexpr int kMaxIncludeDepth = 16;

// Splices the parts a text includes into one text, each part once, its lines
// indented by the include line's indent, and records each line's origin.
class Includer {
public:
  Includer(Model* model, const PartReader& readPart, std::vector<std::string>* errors)
      : m_Model(model), m_Read(readPart), m_Errors(errors) {}

  // Appends the file's lines to out; file indexes m_Model->files.
  void Expand(const std::string& text, int file, const std::string& indent, int depth, std::string* out) {
    std::istringstream in(text);
    std::string line;
    std::size_t includeIndent = std::string::npos;   // of the include above, while its file goes on
    for (int number = 1; std::getline(in, line); ++number) {
      // Blank and comment lines give no words. They are passed through like others, and they do
      // not end the check for lines indented under an include.
      std::vector<std::string> words;
      const bool closed = SplitWords(line, &words);
      const std::size_t first = line.find_first_not_of(" \t");
      if (closed && !words.empty()) {
        // The include line itself vanishes from the spliced text, so a line indented under it
        // would otherwise attach to whatever the part ended with.
        if (includeIndent != std::string::npos && first > includeIndent) {
          Error(file, number, "an include holds nothing: this line is indented under it");
          continue;
        }
        includeIndent = std::string::npos;
      }
      // A line with an open quote is passed on untouched; BuildTree meets it again and reports it,
      // with its origin looked up through Where.
      if (!closed || words.empty() || words[0] != "include") {
        Append(indent + line, file, number, out);
        continue;
      }
      // Set before the checks below, so that lines indented under a refused or skipped include are
      // reported too.
      includeIndent = first;
      // Without a tab find returns npos, which is larger than any indent, so this holds only when
      // a tab stands before the first word. Tabs further along the line are accepted.
      if (line.find('\t') < first) {
        Error(file, number, "indent with spaces, not tabs");
        continue;
      }
      if (words.size() != 2) {
        Error(file, number, "an include line is: include PART");
        continue;
      }
      const std::string name = Unquote(words[1]);
      // The added slashes let one search find a .. step at the start, middle or end: a/../b
      // becomes /a/../b/ and matches, while a..b becomes /a..b/ and does not. Absolute names and
      // backslashes are refused as well.
      if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
          ("/" + name + "/").find("/../") != std::string::npos) {
        Error(file, number, "the part \"" + name + "\" is no name in the parts folder");
        continue;
      }
      // This has to come before the m_Taken test. A part that is still open is also in m_Taken, so
      // a cycle would otherwise be skipped without a message.
      if (std::find(m_Open.begin(), m_Open.end(), name) != m_Open.end()) {
        Error(file, number, "the part \"" + name + "\" includes itself");
        continue;
      }
      // The package's own text runs at depth 0 and each include adds one, so a chain of 16 parts
      // passes and an include in the sixteenth is refused.
      if (depth >= kMaxIncludeDepth) {
        Error(file, number, "parts include parts more than " + std::to_string(kMaxIncludeDepth) + " deep");
        continue;
      }
      // A part the package already took in (another part's include) is not
      // taken again: its library objects would stand twice.
      if (!m_Taken.insert(name).second) continue;
      std::string part;
      if (!m_Read || !m_Read(name, &part)) {
        Error(file, number, "cannot read the part \"" + name + "\"");
        continue;
      }
      // The name is added to the file list before expanding, because the nested call reports
      // errors and records origins through this index.
      const int index = static_cast<int>(m_Model->files.size());
      m_Model->files.push_back(name);
      m_Open.push_back(name);
      Expand(part, index, indent + line.substr(0, first), depth + 1, out);
      m_Open.pop_back();
    }
  }

private:
  void Append(const std::string& line, int file, int number, std::string* out) {
    *out += line;
    *out += '\n';
    // One entry per line written to out. Where uses a spliced line number as an index into this
    // list, so text and origins must grow together.
    m_Model->origins.emplace_back(file, number);
  }
  // Builds the position from file and number directly instead of calling Where, since the line at
  // fault has no entry in origins.
  void Error(int file, int line, const std::string& message) {
    m_Errors->push_back(m_Model->files[static_cast<std::size_t>(file)] + ":" + std::to_string(line) + ": " + message);
  }

  Model* m_Model;
  // A reference, so the reader must outlive this object.
  const PartReader& m_Read;
  std::vector<std::string>* m_Errors;
  std::vector<std::string> m_Open;   // the parts being expanded, outermost first
  // Every part name accepted so far, compared as written. Unlike m_Open it does not shrink when a
  // part ends.
  std::set<std::string> m_Taken;
};

// ---- the indented tree ---------------------------------------------------------------------

struct Node {
  // Counted from 1 in the spliced text, not in the file the line came from; Where translates it
  // for messages.
  int line = 0;
  std::size_t indent = 0;
  std::vector<std::string> words;
  // Indexes into the parser's m_Nodes, which stay valid while that vector grows.
  std::vector<int> children;
};

// One line's words: its keyword, its plain words and its attributes.
struct Statement {
  std::string keyword;
  std::vector<std::string> plain;   // after the keyword, unquoted where quoted
  // Shrinks as Take removes what a statement understands; what is left when Done runs is unknown
  // to that statement.
  std::map<std::string, std::string> attributes;
};

// Works in three stages: BuildTree turns the text into nodes by indent, the statement methods turn
// nodes into model entries, and Resolve links names to indexes. References between objects are
// kept as names until the last stage, so a file may use a library object or instance before the
// line that defines it.
class Parser {
public:
  Parser(Model* model, std::vector<std::string>* errors) : m_Model(model), m_Errors(errors) {}

  // Meant for one call per object, since m_Nodes and m_Top are filled but not cleared.
  bool Parse(const std::string& text, const std::string& packageName);

private:
  void Error(int line, const std::string& message) { m_Errors->push_back(Where(*m_Model, line) + message); }

  bool BuildTree(const std::string& text);
  bool Split(const Node& node, Statement* out);
  // Takes the attribute out of the statement; false when it is absent.
  bool Take(Statement& s, const std::string& key, std::string* value);
  bool Done(const Node& node, const Statement& s);
  bool Name(const Node& node, const Statement& s, std::string* name);

  // values
  bool Number(int line, const std::string& what, const std::string& text, float* out);
  bool Numbers(int line, const std::string& what, const std::string& text, std::size_t count, float* out);
  bool Colour(int line, const std::string& what, const std::string& text, Rgba* out);
  bool Flag(int line, const std::string& what, const std::string& text, std::uint8_t* out);
  // The attributes of both library objects and instances; sets flag bits of
  // the ones given.
  bool CommonAttributes(const Node& node, Statement& s, Attributes* attrs, std::uint32_t* given);

  // statements
  void Presentation(const Node& node);
  void Library(const Node& node);
  void LibraryObject(const Node& node);
  // This and InstanceLine return the index of the new model entry, or -1 once the fault has been
  // reported.
  int SlideBlock(const Node& node);
  int InstanceLine(const Node& node, int slide);
  void KeyLine(const Node& node, Slide* slide);

  // resolving
  void Resolve();
  int FindInstance(const std::vector<int>& ring, const std::string& name) const;
  void CheckUnique(const std::vector<int>& ring, const char* what);

  Model* m_Model;
  std::vector<std::string>* m_Errors;
  // Complete once BuildTree returns. The statement methods hold references to its elements while
  // they recurse, so nothing may be added after that.
  std::vector<Node> m_Nodes;
  std::vector<int> m_Top;
};

// Keeps the chain of nodes that could still be a parent, outermost first. It goes on after a fault
// so that one run reports several, but the result is then false and Parse does not use the tree.
bool Parser::BuildTree(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  std::vector<int> open;   // the nodes that may still take children
  bool ok = true;
  for (int number = 1; std::getline(in, line); ++number) {
    Node node;
    node.line = number;
    if (!SplitWords(line, &node.words)) {
      Error(number, "a quote is left open");
      ok = false;
      continue;
    }
    if (node.words.empty()) continue;
    const std::size_t first = line.find_first_not_of(" \t");
    if (line.find('\t') < first) {
      Error(number, "indent with spaces, not tabs");
      ok = false;
      continue;
    }
    // Nodes at the same or a deeper indent can take no more children. What remains on top is the
    // nearest line above with a smaller indent, which is the parent.
    node.indent = first;
    while (!open.empty() && m_Nodes[static_cast<std::size_t>(open.back())].indent >= node.indent) open.pop_back();
    const int index = static_cast<int>(m_Nodes.size());
    if (open.empty()) {
      if (node.indent != 0) {
        Error(number, "this line is indented but nothing above it is less indented");
        ok = false;
        continue;
      }
      m_Top.push_back(index);
    } else {
      // This reference ends its use before the push_back below, which may move the nodes.
      Node& parent = m_Nodes[static_cast<std::size_t>(open.back())];
      // Siblings stand at one indent.
      if (!parent.children.empty() && m_Nodes[static_cast<std::size_t>(parent.children.back())].indent != node.indent) {
        Error(number, "this line's indent matches none of the lines above it");
        ok = false;
        continue;
      }
      parent.children.push_back(index);
    }
    m_Nodes.push_back(node);
    open.push_back(index);
  }
  return ok;
}

// A word is an attribute when its = comes before any quote: name="a=b" is one, while "a=b" is a
// plain word. BuildTree drops lines without words, so words[0] exists.
bool Parser::Split(const Node& node, Statement* out) {
  *out = Statement{};
  out->keyword = node.words[0];
  for (std::size_t i = 1; i < node.words.size(); ++i) {
    const std::string& word = node.words[i];
    const std::size_t eq = word.find('=');
    const std::size_t quote = word.find('"');
    if (eq != std::string::npos && (quote == std::string::npos || eq < quote)) {
      const std::string key = word.substr(0, eq);
      // emplace refuses a key that is already there, which is how a repeated attribute is noticed.
      if (!out->attributes.emplace(key, Unquote(word.substr(eq + 1))).second) {
        Error(node.line, "\"" + key + "\" is given twice");
        return false;
      }
    } else {
      // Stored with its quotes; Name removes them.
      out->plain.push_back(word);
    }
  }
  return true;
}

// Removes the attribute as it hands it over. When it is absent value keeps its old content, so
// callers must look at the result first.
bool Parser::Take(Statement& s, const std::string& key, std::string* value) {
  auto it = s.attributes.find(key);
  if (it == s.attributes.end()) return false;
  *value = it->second;
  s.attributes.erase(it);
  return true;
}

// Call this after the last Take: whatever attributes remain are reported, one message each. It
// does not look at plain words, which Name counts.
bool Parser::Done(const Node& node, const Statement& s) {
  bool ok = true;
  for (const auto& [key, value] : s.attributes) {
    Error(node.line, "\"" + s.keyword + "\" takes no attribute \"" + key + "\"");
    ok = false;
  }
  return ok;
}

bool Parser::Name(const Node& node, const Statement& s, std::string* name) {
  if (s.plain.size() != 1) {
    Error(node.line, "\"" + s.keyword + "\" takes one name");
    return false;
  }
  *name = Lower(Unquote(s.plain[0]));
  if (name->empty() || name->size() > FEN_MAX_NAME) {
    Error(node.line, "the name \"" + *name + "\" must have 1 to " + std::to_string(FEN_MAX_NAME) + " characters");
    return false;
  }
  return true;
}

// ---- values -------------------------------------------------------------------------------------------

bool Parser::Number(int line, const std::string& what, const std::string& text, float* out) {
  // strtof stops at the first character it cannot use, so 12px leaves end short of the end and is
  // refused. The isfinite test turns away inf, nan and numbers too large for a float, which strtof
  // accepts or returns as infinity.
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) {
    Error(line, what + " \"" + text + "\" is not a number");
    return false;
  }
  *out = value;
  return true;
}

bool Parser::Numbers(int line, const std::string& what, const std::string& text, std::size_t count, float* out) {
  std::vector<std::string> parts;
  std::string part;
  // The added comma closes the last part like the others: 1,2,3 gives three parts. 1,2, also gives
  // three, but the last is empty and Number refuses it.
  for (char c : text + ",") {
    if (c == ',') {
      parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (parts.size() != count) {
    Error(line, what + " \"" + text + "\" needs " + std::to_string(count) + " numbers joined by commas");
    return false;
  }
  // On failure the numbers before the bad one are already in out, so callers should drop the whole
  // result.
  for (std::size_t i = 0; i < count; ++i) {
    if (!Number(line, what, parts[i], &out[i])) return false;
  }
  return true;
}

bool Parser::Colour(int line, const std::string& what, const std::string& text, Rgba* out) {
  float v[4];
  if (!Numbers(line, what, text, 4, v)) return false;
  for (int i = 0; i < 4; ++i) {
    // Checked before the cast, because converting a float outside the target's range to an integer
    // is undefined. 127.5 is refused rather than cut to 127.
    if (v[i] < 0.0f || v[i] > 255.0f || v[i] != std::floor(v[i])) {
      Error(line, what + " \"" + text + "\" takes whole numbers from 0 to 255");
      return false;
    }
    out->c[i] = static_cast<std::uint8_t>(v[i]);
  }
  return true;
}

bool Parser::Flag(int line, const std::string& what, const std::string& text, std::uint8_t* out) {
  if (text != "0" && text != "1") {
    Error(line, what + " takes 0 or 1, not \"" + text + "\"");
    return false;
  }
  *out = text == "1" ? 1 : 0;
  return true;
}

// The flag of an attribute is set after its value has parsed. LibraryObject ignores the flags,
// while InstanceLine keeps them for Resolve.
bool Parser::CommonAttributes(const Node& node, Statement& s, Attributes* attrs, std::uint32_t* given) {
  std::string value;
  float v[3];
  if (Take(s, "pos", &value)) {
    if (!Numbers(node.line, "pos", value, 3, v)) return false;
    attrs->pos = {v[0], v[1], v[2]};
    *given |= kOverloadPosition;
  }
  if (Take(s, "rot", &value)) {
    if (!Numbers(node.line, "rot", value, 3, v)) return false;
    attrs->rot = {v[0] * kDegreesToRadians, v[1] * kDegreesToRadians, v[2] * kDegreesToRadians};
    *given |= kOverloadRotation;
  }
  if (Take(s, "scale", &value)) {
    if (!Numbers(node.line, "scale", value, 3, v)) return false;
    attrs->scale = {v[0], v[1], v[2]};
    *given |= kOverloadScale;
  }
  if (Take(s, "colour", &value)) {
    if (!Colour(node.line, "colour", value, &attrs->colour)) return false;
    *given |= kOverloadColour;
  }
  return true;
}

// ---- statements ---------------------------------------------------------------------------------------

void Parser::Presentation(const Node& node) {
  Statement s;
  if (!Split(node, &s)) return;
  std::string name, value;
  if (!Name(node, s, &name)) return;
  // Replaces the package name that Parse put there as a default.
  m_Model->name = name;
  if (Take(s, "active", &value)) m_Model->active = Lower(value);
  if (Take(s, "id", &value)) {
    char* end = nullptr;
    // Base 0 takes the base from the prefix: 0x10 is 16, 010 is 8 and 10 is ten. An id of 0 counts
    // as not given, and Parse then derives one from the name.
    const unsigned long id = std::strtoul(value.c_str(), &end, 0);
    if (value.empty() || *end != '\0' || id > 0xFFFFFFFFul) {
      Error(node.line, "id \"" + value + "\" is not a 32-bit number");
    } else {
      m_Model->id = static_cast<std::uint32_t>(id);
    }
  }
  Done(node, s);
  if (!node.children.empty()) Error(node.line, "\"presentation\" holds nothing");
}

void Parser::Library(const Node& node) {
  if (node.words.size() != 1) Error(node.line, "\"library\" takes nothing on its line");
  for (int child : node.children) LibraryObject(m_Nodes[static_cast<std::size_t>(child)]);
}

void Parser::LibraryObject(const Node& node) {
  Statement s;
  if (!Split(node, &s)) return;
  LibObject lib;
  lib.line = node.line;
  if (s.keyword == "image") {
    lib.kind = Kind::Image;
  } else if (s.keyword == "text") {
    lib.kind = Kind::Text;
    // Sets only red, green and blue; the fourth component keeps the default of its type until
    // effect= replaces all four.
    lib.effect.c[0] = lib.effect.c[1] = lib.effect.c[2] = 0;
  } else if (s.keyword == "component") {
    lib.kind = Kind::Component;
  } else {
    Error(node.line, "unknown library object \"" + s.keyword + "\" (image, text or component)");
    return;
  }
  if (!Name(node, s, &lib.name)) return;
  std::uint32_t given = 0;
  // The pivot and visible values below go into the same attrs, which Resolve copies whole into
  // each instance that names this object.
  if (!CommonAttributes(node, s, &lib.attrs, &given)) return;
  std::string value;
  if (Take(s, "pivot", &value)) {
    float v[3];
    if (!Numbers(node.line, "pivot", value, 3, v)) return;
    lib.attrs.pivot = {v[0], v[1], v[2]};
  }
  if (Take(s, "visible", &value) && !Flag(node.line, "visible", value, &lib.attrs.visible)) return;
  if (lib.kind == Kind::Image) {
    if (!Take(s, "texture", &value) || value.empty()) {
      Error(node.line, "image \"" + lib.name + "\" needs texture=");
      return;
    }
    lib.texture = Lower(value);
  } else if (lib.kind == Kind::Text) {
    if (!Take(s, "font", &value) || value.empty()) {
      Error(node.line, "text \"" + lib.name + "\" needs font=");
      return;
    }
    lib.font = Lower(value);
    if (Take(s, "box", &value) && !Numbers(node.line, "box", value, 2, lib.box)) return;
    if (Take(s, "effect", &value) && !Colour(node.line, "effect", value, &lib.effect)) return;
  } else {
    if (Take(s, "active", &value)) lib.active = Lower(value);
  }
  // Everything that can fail on the object's own line is checked before it enters the model.
  // Faults in its slides come later and leave the object in place.
  if (!Done(node, s)) return;
  if (lib.kind != Kind::Component && !node.children.empty()) {
    Error(node.line, "only a component holds slides");
    return;
  }
  const int index = static_cast<int>(m_Model->library.size());
  m_Model->library.push_back(lib);
  for (int child : node.children) {
    const Node& sub = m_Nodes[static_cast<std::size_t>(child)];
    if (sub.words[0] != "slide") {
      Error(sub.line, "a component holds slides, not \"" + sub.words[0] + "\"");
      continue;
    }
    const int slide = SlideBlock(sub);
    // Goes through the index, because lib was copied into the model and adding to the local object
    // would have no effect.
    if (slide >= 0) m_Model->library[static_cast<std::size_t>(index)].slides.push_back(slide);
  }
}

int Parser::SlideBlock(const Node& node) {
  Statement s;
  if (!Split(node, &s)) return -1;
  Slide slide;
  slide.line = node.line;
  // Here and below a slide that fails is dropped together with its children, so faults inside
  // those are not reported until the slide line is right.
  if (!Name(node, s, &slide.name)) return -1;
  std::string value;
  if (!Take(s, "duration", &value)) {
    Error(node.line, "slide \"" + slide.name + "\" needs duration=");
    return -1;
  }
  if (!Number(node.line, "duration", value, &slide.duration)) return -1;
  if (Take(s, "start", &value) && !Number(node.line, "start", value, &slide.start)) return -1;
  if (slide.duration < 0.0f || slide.start < 0.0f) {
    Error(node.line, "slide \"" + slide.name + "\" needs a start and a duration of 0 or more");
    return -1;
  }
  if (Take(s, "mode", &value)) {
    if (value == "stop") {
      slide.mode = 0;
    } else if (value == "loop") {
      slide.mode = 1;
    } else {
      Error(node.line, "mode \"" + value + "\" is neither stop nor loop");
      return -1;
    }
  }
  if (!Done(node, s)) return -1;
  const int index = static_cast<int>(m_Model->slides.size());
  m_Model->slides.push_back(slide);
  for (int child : node.children) {
    const Node& sub = m_Nodes[static_cast<std::size_t>(child)];
    if (sub.words[0] == "key") {
      // The pointer stays valid because KeyLine adds no slides. Tracks may stand before the
      // instances they name, as Resolve looks the paths up later.
      KeyLine(sub, &m_Model->slides[static_cast<std::size_t>(index)]);
    } else {
      const int inst = InstanceLine(sub, index);
      if (inst >= 0) m_Model->slides[static_cast<std::size_t>(index)].instances.push_back(inst);
    }
  }
  return index;
}

// Reads one instance and then, by recursion, the instances indented under it. A parent enters the
// model before its children, so its index is the smaller one.
int Parser::InstanceLine(const Node& node, int slide) {
  Statement s;
  if (!Split(node, &s)) return -1;
  Instance inst;
  inst.line = node.line;
  if (s.keyword == "image") {
    inst.kind = Kind::Image;
  } else if (s.keyword == "text") {
    inst.kind = Kind::Text;
  } else if (s.keyword == "component") {
    inst.kind = Kind::Component;
  } else if (s.keyword == "layer") {
    inst.kind = Kind::Layer;
  } else if (s.keyword == "group") {
    inst.kind = Kind::Group;
  } else {
    Error(node.line, "unknown instance \"" + s.keyword + "\" (image, text, component, layer or group)");
    return -1;
  }
  if (!Name(node, s, &inst.name)) return -1;
  std::string value;
  // Images, texts and components must name a library object with lib=; layers and groups must not.
  const bool drawsLibrary = inst.kind == Kind::Image || inst.kind == Kind::Text || inst.kind == Kind::Component;
  if (Take(s, "lib", &value)) {
    if (!drawsLibrary) {
      Error(node.line, "a " + s.keyword + " shows no library object");
      return -1;
    }
    inst.libName = Lower(value);
  } else if (drawsLibrary) {
    Error(node.line, s.keyword + " \"" + inst.name + "\" needs lib=");
    return -1;
  }
  // At this point over holds just what the line gave. Resolve later merges it with the library
  // object's attributes.
  if (!CommonAttributes(node, s, &inst.over, &inst.overloadFlags)) return -1;
  if (Take(s, "start", &value)) {
    if (!Number(node.line, "start", value, &inst.start)) return -1;
    inst.hasStart = true;
  }
  if (Take(s, "duration", &value)) {
    if (!Number(node.line, "duration", value, &inst.duration)) return -1;
    // Without this mark Resolve lets the instance last until the end of its slide.
    inst.hasDuration = true;
  }
  if (Take(s, "visible", &value) && !Flag(node.line, "visible", value, &inst.visible)) return -1;
  if (Take(s, "priority", &value)) {
    float p = 0.0f;
    if (!Number(node.line, "priority", value, &p)) return -1;
    if (p < 0.0f || p > 65535.0f || p != std::floor(p)) {
      Error(node.line, "priority takes a whole number from 0 to 65535");
      return -1;
    }
    inst.priority = static_cast<std::uint16_t>(p);
  }
  // The attributes in this block are taken for texts alone. On another kind they stay in the
  // statement, and Done reports them.
  if (inst.kind == Kind::Text) {
    if (Take(s, "loc", &value)) {
      inst.hasLoc = true;
      // The same hash the string-table compiler gives the id.
      if (!tools::loc::StringIdHash(value, &inst.locId)) {
        Error(node.line, "loc \"" + value + "\" names no string id (a name, or 0x and eight hex digits)");
        return -1;
      }
    }
    // The draw options start from the instance's default, and left sets no bit; the same goes for
    // top under valign.
    if (Take(s, "align", &value)) {
      if (value == "center") {
        inst.drawOptions |= kAlignCenter;
      } else if (value == "right") {
        inst.drawOptions |= kAlignRight;
      } else if (value != "left") {
        Error(node.line, "align \"" + value + "\" is not left, center or right");
        return -1;
      }
    }
    if (Take(s, "valign", &value)) {
      if (value == "center") {
        inst.drawOptions |= kVAlignCenter;
      } else if (value == "bottom") {
        inst.drawOptions |= kVAlignBottom;
      } else if (value != "top") {
        Error(node.line, "valign \"" + value + "\" is not top, center or bottom");
        return -1;
      }
    }
    if (Take(s, "wrap", &value)) {
      if (value != "off") {
        Error(node.line, "wrap takes only \"off\"");
        return -1;
      }
      inst.drawOptions |= kDontWrapOnSpaces;
    }
    if (Take(s, "box", &value)) {
      if (!Numbers(node.line, "box", value, 2, inst.box)) return -1;
      inst.hasBox = true;
    }
    if (Take(s, "effect", &value)) {
      if (!Colour(node.line, "effect", value, &inst.effect)) return -1;
      inst.hasEffect = true;
    }
    if (Take(s, "scissor", &value)) {
      float v[4];
      if (!Numbers(node.line, "scissor", value, 4, v)) return -1;
      // Same order as in Colour: range and wholeness first, then the cast to 16 bits.
      for (int i = 0; i < 4; ++i) {
        if (v[i] < 0.0f || v[i] > 65535.0f || v[i] != std::floor(v[i])) {
          Error(node.line, "scissor takes whole numbers from 0 to 65535");
          return -1;
        }
        inst.scissor[i] = static_cast<std::uint16_t>(v[i]);
      }
      inst.hasScissor = true;
    }
  }
  if (!Done(node, s)) return -1;
  const int index = static_cast<int>(m_Model->instances.size());
  m_Model->instances.push_back(inst);
  for (int child : node.children) {
    const Node& sub = m_Nodes[static_cast<std::size_t>(child)];
    if (sub.words[0] == "key") {
      Error(sub.line, "keys belong to the slide, not to an instance");
      continue;
    }
    const int c = InstanceLine(sub, slide);
    // Indexed anew after the call, since the recursion adds to instances and may move them; a
    // reference taken before it would dangle.
    if (c >= 0) m_Model->instances[static_cast<std::size_t>(index)].children.push_back(c);
  }
  return index;
}

// Reads the words directly instead of using Split, as time:value words are no attributes. For
// example, key a/b opacity 0:255 hold 1:0 makes two keys on the instance b inside a, the first of
// them marked hold.
void Parser::KeyLine(const Node& node, Slide* slide) {
  Track track;
  track.line = node.line;
  if (node.words.size() < 4) {
    Error(node.line, "a key line is: key PATH PROPERTY TIME:VALUE...");
    return;
  }
  // The lookup compares with instance names, which Name has lowered, so the path is lowered too.
  for (const std::string& name : SplitPath(node.words[1])) track.path.push_back(Lower(name));
  const std::string& property = node.words[2];
  // Opacity takes one value per key, the other properties three joined by commas.
  std::size_t values = 3;
  if (property == "opacity") {
    track.property = Property::Opacity;
    values = 1;
  } else if (property == "position") {
    track.property = Property::Position;
  } else if (property == "rotation") {
    track.property = Property::Rotation;
  } else if (property == "scale") {
    track.property = Property::Scale;
  } else {
    Error(node.line, "unknown property \"" + property + "\" (opacity, position, rotation or scale)");
    return;
  }
  for (std::size_t i = 3; i < node.words.size(); ++i) {
    const std::string& word = node.words[i];
    if (word == "hold") {
      if (track.keys.empty()) {
        Error(node.line, "\"hold\" follows the key it marks");
        return;
      }
      track.keys.back().hold = true;
      continue;
    }
    const std::size_t colon = word.find(':');
    Key key;
    if (colon == std::string::npos) {
      Error(node.line, "key \"" + word + "\" is not TIME:VALUE");
      return;
    }
    if (!Number(node.line, "key time", word.substr(0, colon), &key.time) ||
        !Numbers(node.line, "key value", word.substr(colon + 1), values, key.v)) {
      return;
    }
    // Fractions are allowed here, unlike in Colour.
    if (track.property == Property::Opacity && (key.v[0] < 0.0f || key.v[0] > 255.0f)) {
      Error(node.line, "opacity \"" + word + "\" lies outside 0 to 255");
      return;
    }
    if (track.property == Property::Rotation) {
      for (float& v : key.v) v *= kDegreesToRadians;
    }
    // Strictly increasing, so two keys at one time are refused as well.
    if (!track.keys.empty() && !(key.time > track.keys.back().time)) {
      Error(node.line, "key times must increase: " + word + " follows a key at " + std::to_string(track.keys.back().time));
      return;
    }
    track.keys.push_back(key);
  }
  if (track.keys.empty()) {
    Error(node.line, "a track needs at least one key");
    return;
  }
  slide->tracks.push_back(track);
}

// ---- resolving --------------------------------------------------------------------------------------------

int Parser::FindInstance(const std::vector<int>& ring, const std::string& name) const {
  for (int i : ring) {
    if (m_Model->instances[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

// Names need to be unique among siblings only; the same name may stand again at another level.
// Without this a path could fit two instances, and FindInstance would return the first.
void Parser::CheckUnique(const std::vector<int>& ring, const char* what) {
  std::set<std::string> seen;
  for (int i : ring) {
    const Instance& inst = m_Model->instances[static_cast<std::size_t>(i)];
    if (!seen.insert(inst.name).second) Error(inst.line, std::string(what) + " already holds an instance \"" + inst.name + "\"");
    // The temporary string behind c_str() lives until this call returns, which covers the whole
    // recursion.
    CheckUnique(inst.children, ("instance \"" + inst.name + "\"").c_str());
  }
}

// Parse runs this only when no fault was reported so far, so the index lists it walks are
// complete. The order matters within a slide: names are checked for uniqueness before the tracks
// look them up.
void Parser::Resolve() {
  Model& m = *m_Model;
  // Library names, one object each; components and the rest share them.
  std::map<std::string, int> byName;
  for (std::size_t i = 0; i < m.library.size(); ++i) {
    LibObject& lib = m.library[i];
    if (!byName.emplace(lib.name, static_cast<int>(i)).second) {
      Error(lib.line, "the library already holds \"" + lib.name + "\"");
    }
  }
  // Instances: their library objects, and their attributes, which start from
  // the library object's so that a track setting one of them keeps the rest.
  for (Instance& inst : m.instances) {
    // Set aside because over is rebuilt from the library object's attributes. If the library has
    // pos 1,2,3 and scale 2,2,2 and the instance gives pos=0,0,0, the outcome is position 0,0,0
    // with scale 2,2,2.
    const Attributes given = inst.over;
    inst.over = Attributes{};
    if (!inst.libName.empty()) {
      auto it = byName.find(inst.libName);
      if (it != byName.end()) inst.over = m.library[static_cast<std::size_t>(it->second)].attrs;
    }
    if ((inst.overloadFlags & kOverloadPosition) != 0) inst.over.pos = given.pos;
    if ((inst.overloadFlags & kOverloadRotation) != 0) inst.over.rot = given.rot;
    if ((inst.overloadFlags & kOverloadScale) != 0) inst.over.scale = given.scale;
    if ((inst.overloadFlags & kOverloadColour) != 0) inst.over.colour = given.colour;
    // Layers and groups end here, with default attributes plus those they gave.
    if (inst.libName.empty()) continue;
    auto it = byName.find(inst.libName);
    if (it == byName.end()) {
      Error(inst.line, "the library holds no \"" + inst.libName + "\"");
      continue;
    }
    const LibObject& lib = m.library[static_cast<std::size_t>(it->second)];
    // An image line, for instance, may not name a text object, even though the name exists. The
    // lib index is set only when both name and kind fit.
    if (lib.kind != inst.kind) {
      Error(inst.line, "\"" + inst.libName + "\" is not a library object of this instance's kind");
      continue;
    }
    inst.lib = it->second;
  }
  // Slides: unique names per list, active slides, unique instances, times.
  auto slideList = [&](const std::vector<int>& list, const std::string& active, int* activeSlide, int line,
                       const std::string& owner) {
    std::set<std::string> seen;
    for (int s : list) {
      const Slide& slide = m.slides[static_cast<std::size_t>(s)];
      if (!seen.insert(slide.name).second) Error(slide.line, owner + " already holds a slide \"" + slide.name + "\"");
      if (slide.name == active) *activeSlide = s;
    }
    if (!active.empty() && *activeSlide < 0) Error(line, owner + " has no slide \"" + active + "\" to make active");
    if (active.empty() && !list.empty()) *activeSlide = list.front();
  };
  slideList(m.presentationSlides, m.active, &m.activeSlide, 1, "the presentation");
  for (LibObject& lib : m.library) {
    if (lib.kind == Kind::Component) slideList(lib.slides, lib.active, &lib.activeSlide, lib.line, "component \"" + lib.name + "\"");
  }
  for (Slide& slide : m.slides) {
    CheckUnique(slide.instances, ("slide \"" + slide.name + "\"").c_str());
    // An instance without a duration runs to this time: in a slide with start 0 and duration 2, an
    // instance starting at 0.5 gets 1.5.
    const float end = slide.start + slide.duration;
    // Walks the whole instance tree of the slide with a list of its own instead of recursion. The
    // order of the visits does not matter, as each instance is set by itself.
    std::vector<int> stack(slide.instances.begin(), slide.instances.end());
    while (!stack.empty()) {
      Instance& inst = m.instances[static_cast<std::size_t>(stack.back())];
      stack.pop_back();
      if (!inst.hasDuration) inst.duration = end - inst.start;
      stack.insert(stack.end(), inst.children.begin(), inst.children.end());
    }
    for (Track& track : slide.tracks) {
      if (track.path.size() > FEN_MAX_NESTING) {
        Error(track.line, "the path names more levels than instances can nest");
        continue;
      }
      // Goes down one level per path name. It follows children written under an instance and does
      // not enter the slides of a component the instance shows.
      const std::vector<int>* ring = &slide.instances;
      int found = -1;
      for (const std::string& name : track.path) {
        found = FindInstance(*ring, name);
        if (found < 0) break;
        ring = &m.instances[static_cast<std::size_t>(found)].children;
      }
      if (found < 0) {
        std::string joined;
        for (const std::string& name : track.path) joined += (joined.empty() ? "" : "/") + name;
        Error(track.line, "slide \"" + slide.name + "\" has no instance \"" + joined + "\"");
        continue;
      }
      // An index into the model's instances, not into the slide's list.
      track.target = found;
    }
  }
  // Resources: each texture and font once, in order of first use.
  std::map<std::pair<ResourceType, std::string>, int> resources;
  for (LibObject& lib : m.library) {
    if (lib.kind != Kind::Image && lib.kind != Kind::Text) continue;
    const ResourceType type = lib.kind == Kind::Image ? ResourceType::Texture : ResourceType::Font;
    const std::string& name = lib.kind == Kind::Image ? lib.texture : lib.font;
    // The size before the push is the index the new entry will get. If the pair is known, emplace
    // changes nothing and it points to the earlier entry, whose index the object then shares.
    auto [it, added] = resources.emplace(std::make_pair(type, name), static_cast<int>(m.resources.size()));
    if (added) m.resources.push_back({type, name});
    lib.resource = it->second;
  }
}

bool Parser::Parse(const std::string& text, const std::string& packageName) {
  // The default when the text has no presentation line; Presentation overwrites it.
  m_Model->name = Lower(packageName);
  // Faults in the indents end the work here, since statements read from a damaged tree would bring
  // misleading follow-up messages.
  if (!BuildTree(text)) return false;
  bool first = true;
  bool seenLibrary = false;
  for (int top : m_Top) {
    const Node& node = m_Nodes[static_cast<std::size_t>(top)];
    const std::string& keyword = node.words[0];
    if (keyword == "presentation") {
      // Since first turns false after any top line, this also catches a second presentation line.
      // The statement is still read, so its own faults show in the same run.
      if (!first) Error(node.line, "\"presentation\" comes first");
      Presentation(node);
    } else if (keyword == "library") {
      if (seenLibrary) Error(node.line, "one library per package");
      seenLibrary = true;
      Library(node);
    } else if (keyword == "slide") {
      const int slide = SlideBlock(node);
      if (slide >= 0) m_Model->presentationSlides.push_back(slide);
    } else {
      Error(node.line, "unknown keyword \"" + keyword + "\" (presentation, library or slide)");
    }
    first = false;
  }
  // Name has checked a name from the text, but the package name has not been checked until here.
  if (m_Model->name.size() > FEN_MAX_NAME) Error(1, "the presentation's name \"" + m_Model->name + "\" is too long");
  // This tests the whole error list, so the caller should hand in an empty one, as ParsePackage
  // does.
  if (m_Errors->empty()) Resolve();
  // Has to wait until the name is final, because the id is derived from it.
  if (m_Model->id == 0) m_Model->id = LowerNameHash(m_Model->name);
  return m_Errors->empty();
}

// ---- nesting --------------------------------------------------------------------------------------------------

class NestingCheck {
public:
  NestingCheck(const Model& model, std::vector<std::string>* errors)
      : m_Model(model), m_Errors(errors), m_Height(model.library.size(), -1),
        m_OnStack(model.library.size(), false) {}

  // The levels of a list of instances standing depthAbove + 1 deep; -1 after a fault.
  int Ring(const std::vector<int>& ring, int depthAbove) {
    int height = 0;
    for (int i : ring) {
      const Instance& inst = m_Model.instances[static_cast<std::size_t>(i)];
      if (depthAbove + 1 > FEN_MAX_NESTING) {
        Error(inst.line, "instance \"" + inst.name + "\" is nested more than " + std::to_string(FEN_MAX_NESTING) +
                             " levels deep");
        return -1;
      }
      // Children and the inside of a shown component both hang below this instance, so the larger
      // of the two counts, not their sum.
      int below = Ring(inst.children, depthAbove + 1);
      if (below < 0) return -1;
      if (inst.kind == Kind::Component && inst.lib >= 0) {
        // The instances in the component's slides stand one level below the instance that shows
        // it, hence the same depth as for children.
        const int inside = Component(inst.lib, depthAbove + 1, inst.line);
        if (inside < 0) return -1;
        if (inside > below) below = inside;
      }
      if (1 + below > height) height = 1 + below;
    }
    return height;
  }

  // Returns the number of levels inside the component, over all its slides and not just the active
  // one; a component without instances has height 0.
  int Component(int lib, int depthAbove, int line) {
    const std::size_t c = static_cast<std::size_t>(lib);
    const LibObject& comp = m_Model.library[c];
    // The component is still being measured further up the call chain, so it contains itself,
    // directly or through others. Without this test the recursion would not end.
    if (m_OnStack[c]) {
      Error(line, "component \"" + comp.name + "\" contains itself");
      return -1;
    }
    if (m_Height[c] < 0) {
      m_OnStack[c] = true;
      int height = 0;
      for (int s : comp.slides) {
        const int h = Ring(m_Model.slides[static_cast<std::size_t>(s)].instances, depthAbove);
        if (h < 0) return -1;
        if (h > height) height = h;
      }
      m_OnStack[c] = false;
      m_Height[c] = height;
    }
    // Needed although Ring checks depth too: a stored height skips Ring, and this use may stand
    // deeper than the first. A component of height 2 shown at depth 3 reaches level 5, while the
    // same one at depth 1 reaches 3.
    if (depthAbove + m_Height[c] > FEN_MAX_NESTING) {
      Error(line, "component \"" + comp.name + "\" nests its instances more than " + std::to_string(FEN_MAX_NESTING) +
                      " levels deep here");
      return -1;
    }
    return m_Height[c];
  }

private:
  void Error(int line, const std::string& message) { m_Errors->push_back(Where(m_Model, line) + message); }

  const Model& m_Model;
  std::vector<std::string>* m_Errors;
  // By library index; -1 means not measured yet.
  std::vector<int> m_Height;
  std::vector<bool> m_OnStack;
};

}  // namespace

std::string Where(const Model& model, int line) {
  if (line >= 1 && static_cast<std::size_t>(line) <= model.origins.size()) {
    const auto& [file, number] = model.origins[static_cast<std::size_t>(line - 1)];
    return model.files[static_cast<std::size_t>(file)] + ":" + std::to_string(number) + ": ";
  }
  return (model.files.empty() ? std::string() : model.files.front()) + ":" + std::to_string(line) + ": ";
}

bool ParsePackage(const std::string& text, const std::string& sourceName, const std::string& packageName,
                  Model* model, std::vector<std::string>* errors, const PartReader& readPart) {
  const std::size_t before = errors->size();
  // A list of its own keeps earlier messages of the caller from stopping the parser, which tests
  // whether its list is empty.
  std::vector<std::string> mine;
  // Index 0 stands for the package's own text, which is the file number passed to Expand below.
  // Only files and origins are reset here; the other lists are appended to, so the model should
  // arrive empty.
  model->files = {sourceName};
  model->origins.clear();
  std::string expanded;
  Includer(model, readPart, &mine).Expand(text, 0, std::string(), 0, &expanded);
  // Stops before parsing, as the spliced text lacks the lines of the includes that failed.
  if (!mine.empty()) {
    errors->insert(errors->end(), mine.begin(), mine.end());
    return false;
  }
  Parser parser(model, &mine);
  parser.Parse(expanded, packageName);
  errors->insert(errors->end(), mine.begin(), mine.end());
  return errors->size() == before;
}

// Expects a model that ParsePackage accepted, since it follows the slide, instance and library
// indexes without checking their upper bounds. It stops at the first fault.
bool CheckNesting(const Model& model, std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  NestingCheck check(model, errors);
  for (int s : model.presentationSlides) {
    if (check.Ring(model.slides[static_cast<std::size_t>(s)].instances, 0) < 0) return false;
  }
  // Starts from each component as well, so that one no slide shows is still checked for depth and
  // for containing itself. Those already measured return their stored height.
  for (std::size_t i = 0; i < model.library.size(); ++i) {
    if (model.library[i].kind == Kind::Component && check.Component(static_cast<int>(i), 0, model.library[i].line) < 0) {
      return false;
    }
  }
  return errors->size() == before;
}

}  // namespace tools::fen::detail
