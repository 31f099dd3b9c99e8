// The assembler's first pass: source text and native tables into the working form.
//
// Everything that can be judged from one line is judged here (operand ranges,
// names, declarations); what needs the whole program (calls, natives, stack use)
// is left to the check pass.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "tools/bcasm/bcasm_internal.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace bcasm {

// ---- messages -----------------------------------------------------------------------

void Program::Error(int line, const std::string& text) {
  ErrorAt(line > 0 ? sourceName + ":" + std::to_string(line) : sourceName, text);
}

// Takes a place that is already worded in full. The message and the failed flag are set together,
// so a pass can carry on after an error and still report failure at its end.
void Program::ErrorAt(const std::string& where, const std::string& text) {
  messages.push_back(where + ": error: " + text);
  failed = true;
}

// ---- tokens and literals ---------------------------------------------------------------

bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  // Clearing here lets callers reuse one vector for line after line. After a false return it may
  // still hold the words before the malformed text, so it must not be used.
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    // A comma counts as a blank, so "args a,b" and "args a b" give the same tokens. Dropping '\r'
    // keeps the line ends of CRLF files out of the last word.
    if (c == ' ' || c == '\t' || c == '\r' || c == ',') { ++i; continue; }
    // Reached only between tokens; inside quotes the inner loop takes '#' and ';' as ordinary
    // characters.
    if (c == '#' || c == ';') break;
    if (c == '"') {
      Token t;
      t.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') { closed = true; break; }
        if (d == '\\') {
          // A backslash as the last character leaves closed false, so it is reported as text that
          // is not closed.
          if (i >= line.size()) break;
          const char e = line[i++];
          switch (e) {
            case 'n': d = '\n'; break;
            case 't': d = '\t'; break;
            case '\\': d = '\\'; break;
            case '"': d = '"'; break;
            case 'x': {
              // Exactly two digits are taken: \x414 is the byte 0x41 followed by the character 4.
              // The length test must come first, because both digits are read from the line after
              // it.
              if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                  !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                error = "\\x needs two hexadecimal digits";
                return false;
              }
              d = static_cast<char>(std::strtoul(line.substr(i, 2).c_str(), nullptr, 16));
              i += 2;
              if (d == '\0') { error = "a text cannot hold a zero byte"; return false; }
              break;
            }
            default:
              error = std::string("unknown escape \\") + e;
              return false;
          }
        }
        t.text.push_back(d);
      }
      if (!closed) { error = "quoted text not closed"; return false; }
      // An empty pair of quotes still yields a token, with no text and quoted set, so pushs can
      // take an empty text.
      tokens.push_back(t);
      continue;
    }
    Token t;
    // A quote also ends a bare word, so pushs"hi" gives two tokens. Blanks, comment signs and
    // quotes were handled above, so at least one character is taken and an unquoted token is never
    // empty.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ',' &&
           line[i] != '#' && line[i] != ';' && line[i] != '"')
      t.text.push_back(line[i++]);
    tokens.push_back(t);
  }
  return true;
}

// Reads an optional sign, an optional 0x and then digits to the very end; value is written only on
// success. It accepts -2^32 to 2^32, wider than a 32-bit word, so callers must apply their own
// limits.
bool ParseInteger(const std::string& text, s64& value) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int base = 10;
  if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses a sign or 0x with no digits after it. Leading zeros count towards the 16 digits.
  if (i >= text.size() || text.size() - i > 16) return false;
  u64 v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    u32 digit;
    if (c >= '0' && c <= '9') digit = static_cast<u32>(c - '0');
    else if (base == 16 && c >= 'a' && c <= 'f') digit = static_cast<u32>(c - 'a' + 10);
    else if (base == 16 && c >= 'A' && c <= 'F') digit = static_cast<u32>(c - 'A' + 10);
    else return false;
    v = v * static_cast<u64>(base) + digit;
    // Tested after each digit, so v is at most 2^32 before the next multiplication and the 64-bit
    // value cannot wrap.
    if (v > 0xFFFFFFFFull + 1) return false;
  }
  value = negative ? -static_cast<s64>(v) : static_cast<s64>(v);
  return true;
}

bool IsIdentifier(const std::string& text) {
  if (text.empty()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    // A digit is refused in first place, so no identifier can also read as a number. Constants and
    // local names can therefore be looked up before literals without hiding one.
    if (!(letter || (i > 0 && c >= '0' && c <= '9'))) return false;
  }
  return true;
}

namespace {

// A float literal: digits with a '.', an exponent or an 'f' suffix.
bool ParseFloat(const std::string& text, u32& bits) {
  // strtof would accept hexadecimal by itself; these texts are left to ParseInteger alone.
  if (text.empty() || text.find("0x") != std::string::npos || text.find("0X") != std::string::npos)
    return false;
  std::string body = text;
  bool suffix = false;
  // The suffix has to go before strtof, which would stop at it. "50f" becomes "50", and the flag
  // then stands in for the missing point or exponent.
  if (body.back() == 'f' || body.back() == 'F') { body.pop_back(); suffix = true; }
  if (!suffix && body.find_first_of(".eE") == std::string::npos) return false;
  // Keeps out words that strtof understands, such as inf and nan, and a lone "f", whose body is
  // now empty.
  if (body.empty() || body.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
  // strtof sets errno on a range error but does not clear it on success, so a leftover ERANGE
  // would refuse a good number.
  errno = 0;
  char* end = nullptr;
  const float f = std::strtof(body.c_str(), &end);
  // The end pointer must reach the end of the body: in "1.0.0" or "1e" strtof stops early, and the
  // text is refused.
  if (end != body.c_str() + body.size() || errno == ERANGE || !std::isfinite(f)) return false;
  // The word keeps the float's bit pattern, not its rounded value: 1.0 becomes 0x3F800000.
  std::memcpy(&bits, &f, sizeof(bits));
  return true;
}

// A 32-bit word literal: an integer in -2^31..2^32-1 or a float.
bool ParseWordLiteral(const std::string& text, u32& bits, bool& isInteger) {
  s64 v = 0;
  // Integers are tried first, and one outside the range is refused without a try as a float:
  // 4294967296 passes ParseInteger and fails the test below. "1e2" stops ParseInteger at the 'e'
  // and goes on to ParseFloat.
  if (ParseInteger(text, v)) {
    if (v < -0x80000000ll || v > 0xFFFFFFFFll) return false;
    // Negative values wrap to two's complement, so -1 and 4294967295 give the same word,
    // 0xFFFFFFFF.
    bits = static_cast<u32>(v);
    isInteger = true;
    return true;
  }
  isInteger = false;
  return ParseFloat(text, bits);
}

// The kind is kept beside the bits because the bits alone cannot tell 0 from 0.0, and push chooses
// its form by the kind.
struct Constant {
  u32 bits = 0;
  bool isInteger = false;
};

// Reads the source line by line in one of two states, set by m_Current: null at top level, else
// the function whose body is being read. BeginFunction enters the second state and an "end" line
// leaves it. The helpers that return false have already reported the error, so their callers just
// return.
class Parser {
public:
  explicit Parser(Program& program) : m_Program(program) {}
  bool Run(const std::string& source);

private:
  void TopLevel(const std::vector<Token>& t);
  void BeginFunction(const std::vector<Token>& t);
  void Instruction(std::vector<Token> t);
  bool Word(const Token& token, u32& bits, bool& isInteger);
  bool LocalIndex(const Token& token, s32& index);
  bool Count(const Token& token, u32& count);
  bool Expect(const std::vector<Token>& t, size_t count, const char* form);
  void Error(const std::string& text) { m_Program.Error(m_Line, text); }

  Program& m_Program;
  // Filled as the lines are read, which is why a constant is usable only below its declaration.
  std::map<std::string, Constant> m_Constants;
  std::set<std::string> m_FunctionNames;
  // Points into m_Program.functions, so nothing may be added to that vector while it is set.
  Function* m_Current = nullptr;
  int m_Line = 0;
};

bool Parser::Run(const std::string& source) {
  std::istringstream in(source);
  std::string line;
  std::vector<Token> tokens;
  std::string error;
  while (std::getline(in, line)) {
    ++m_Line;
    // A bad line is reported and skipped, so one run can list errors from many lines.
    if (!Tokenize(line, tokens, error)) { Error(error); continue; }
    if (tokens.empty()) continue;
    if (m_Current != nullptr) Instruction(tokens);
    else TopLevel(tokens);
  }
  // Reported at the line that opened the function, since the last line of the source would say
  // little about where the end is missing.
  if (m_Current != nullptr) m_Program.Error(m_Current->line, "function " + m_Current->name + " has no end");
  return !m_Program.failed;
}

bool Parser::Expect(const std::vector<Token>& t, size_t count, const char* form) {
  if (t.size() == count) return true;
  Error(std::string("expected: ") + form);
  return false;
}

void Parser::TopLevel(const std::vector<Token>& t) {
  const std::string& key = t[0].text;
  if (t[0].quoted) { Error("a line begins with a keyword, not quoted text"); return; }
  if (key == "function") { BeginFunction(t); return; }
  if (key == "const") {
    if (!Expect(t, 3, "const <name> <value>")) return;
    if (!IsIdentifier(t[1].text) || t[1].quoted) { Error("\"" + t[1].text + "\" is not a constant name"); return; }
    if (m_Constants.count(t[1].text) != 0) { Error("constant " + t[1].text + " declared twice"); return; }
    Constant c;
    // Word accepts a constant too, so one constant can be declared from an earlier one and takes
    // over its kind. The name is stored only afterwards, so a constant cannot refer to itself.
    if (!Word(t[2], c.bits, c.isInteger)) return;
    m_Constants[t[1].text] = c;
    return;
  }
  if (key == "native") {
    std::string error;
    if (!DeclareNative(t, m_Program.sourceName + ":" + std::to_string(m_Line), m_Program.natives, error))
      Error(error);
    return;
  }
  if (key == "natives") {
    if (!Expect(t, 2, "natives \"<file>\"")) return;
    std::string path = t[1].text;
    const size_t slash = m_Program.sourceName.find_last_of('/');
    // A relative path is taken from the source's folder: "a/b/x.txt" naming "t.txt" reads
    // "a/b/t.txt". A source name without a slash leaves the path as it is.
    if (!path.empty() && path[0] != '/' && slash != std::string::npos)
      path = m_Program.sourceName.substr(0, slash + 1) + path;
    std::vector<std::string> messages;
    if (!LoadNativeTable(path, m_Program.natives, messages)) {
      // These messages already carry the table's own file and line, so they are added unchanged.
      // The Error call after them names the line of the natives statement and marks the program as
      // failed.
      for (const std::string& m : messages) m_Program.messages.push_back(m);
      Error("native table \"" + path + "\" not usable");
    }
    return;
  }
  if (key == "end") { Error("end without a function"); return; }
  Error("unknown keyword \"" + key + "\" outside a function");
}

void Parser::BeginFunction(const std::vector<Token>& t) {
  if (t.size() < 2) { Error("expected: function <name> [args <name>...] [locals <name>...]"); return; }
  const std::string& name = t[1].text;
  if (name.empty() || (!t[1].quoted && !IsIdentifier(name))) {
    Error("\"" + name + "\" is not a function name (quote names that are not identifiers)");
    return;
  }
  if (!m_FunctionNames.insert(name).second) { Error("function " + name + " defined twice"); return; }
  Function f;
  f.name = name;
  f.hash = tools::NameHash(name);
  f.line = m_Line;
  // Points at the list that receives the next names; it is null until args or locals is met, so a
  // stray word right after the function name is refused.
  std::vector<std::string>* list = nullptr;
  // Shared by both lists: an argument and a local of one name would make LocalIndex ambiguous.
  std::set<std::string> seen;
  for (size_t i = 2; i < t.size(); ++i) {
    // Tested before the name check, so args and locals cannot themselves be names in these lists.
    if (!t[i].quoted && t[i].text == "args") {
      if (f.argsDeclared) { Error("args given twice"); return; }
      f.argsDeclared = true;
      list = &f.args;
      continue;
    }
    if (!t[i].quoted && t[i].text == "locals") {
      if (f.localsDeclared) { Error("locals given twice"); return; }
      f.localsDeclared = true;
      list = &f.locals;
      continue;
    }
    if (list == nullptr || t[i].quoted || !IsIdentifier(t[i].text)) {
      Error("\"" + t[i].text + "\" is not an argument or local name");
      return;
    }
    if (!seen.insert(t[i].text).second) { Error("name " + t[i].text + " given twice"); return; }
    list->push_back(t[i].text);
  }
  // Locals are reached by a signed byte from the frame base: -1 and -2 are the
  // frame's own words, the arguments below them.
  if (f.args.size() > static_cast<size_t>(-kMinLocal - 2)) { Error("too many arguments"); return; }
  // The arguments stop at 126, the first then being local -(2+126) = -128; the locals stop at 128,
  // the last being 127.
  if (f.locals.size() > static_cast<size_t>(kMaxLocal + 1)) { Error("too many locals"); return; }
  m_Program.functions.push_back(f);
  // The pointer stays valid because functions grow only here, and this is reached only from top
  // level, after the previous function's end has cleared m_Current.
  m_Current = &m_Program.functions.back();
}

bool Parser::Word(const Token& token, u32& bits, bool& isInteger) {
  if (!token.quoted) {
    // A quoted token is never looked up or parsed, so "5" in quotes is an error and not the number
    // 5.
    const auto c = m_Constants.find(token.text);
    if (c != m_Constants.end()) {
      bits = c->second.bits;
      isInteger = c->second.isInteger;
      return true;
    }
    if (ParseWordLiteral(token.text, bits, isInteger)) return true;
  }
  Error("\"" + token.text + "\" is neither a 32-bit number nor a constant declared above");
  return false;
}

bool Parser::Count(const Token& token, u32& count) {
  s64 v = 0;
  if (token.quoted || !ParseInteger(token.text, v) || v < 0 || v > kMaxByte) {
    Error("\"" + token.text + "\" is not a count from 0 to 255");
    return false;
  }
  count = static_cast<u32>(v);
  return true;
}

// Tries argument names, then local names, then a plain number. With the arguments a and b, a is at
// i = 0 and gives -(2+2-0) = -4, and b gives -3. A number is checked only against the signed byte
// range here, not against what the function declares.
bool Parser::LocalIndex(const Token& token, s32& index) {
  if (!token.quoted) {
    const std::vector<std::string>& args = m_Current->args;
    for (size_t i = 0; i < args.size(); ++i)
      if (args[i] == token.text) {
        // The last argument is local -3, the one before it -4, and so on.
        index = -static_cast<s32>(2 + args.size() - i);
        return true;
      }
    const std::vector<std::string>& locals = m_Current->locals;
    for (size_t i = 0; i < locals.size(); ++i)
      if (locals[i] == token.text) {
        index = static_cast<s32>(i);
        return true;
      }
    s64 v = 0;
    if (ParseInteger(token.text, v) && v >= kMinLocal && v <= kMaxLocal) {
      index = static_cast<s32>(v);
      return true;
    }
  }
  Error("\"" + token.text + "\" is not an argument, a local or an index from -128 to 127");
  return false;
}

// Takes its own copy of the tokens, because a leading label is erased before the rest is read as
// an instruction.
void Parser::Instruction(std::vector<Token> t) {
  Function& f = *m_Current;
  // "name:" marks an entry point; an instruction may follow on the line.
  if (!t[0].quoted && t[0].text.size() > 1 && t[0].text.back() == ':') {
    Instr label;
    label.op = Op::Label;
    label.line = m_Line;
    label.text = t[0].text.substr(0, t[0].text.size() - 1);
    if (!IsIdentifier(label.text)) { Error("\"" + label.text + "\" is not a label name"); return; }
    // Stored ahead of the instruction on its line, so the label's place in the code is that of the
    // instruction after it. Only one label is taken from a line; a second would be read as an
    // unknown instruction.
    f.code.push_back(label);
    t.erase(t.begin());
    if (t.empty()) return;
  }
  // Bound only after the erase above, which moves the remaining tokens forward.
  const std::string& m = t[0].text;
  if (t[0].quoted) { Error("an instruction begins with its name, not quoted text"); return; }
  if (m == "end") {
    if (Expect(t, 1, "end")) m_Current = nullptr;
    return;
  }
  if (m == "function") {
    Error("function inside function " + f.name + " (is its end missing?)");
    return;
  }
  Instr in;
  in.line = m_Line;
  if (m == "push" || m == "pushd" || m == "pushb") {
    if (!Expect(t, 2, (m + " <value>").c_str())) return;
    bool isInteger = false;
    if (!Word(t[1], in.value, isInteger)) return;
    // The kind must be tested as well as the size: 0.0 has the bits 0 but is no integer. -1 fails
    // on size, being 0xFFFFFFFF by now. For push, both 0.0 and -1 therefore become data words.
    if (m == "pushb" && (!isInteger || in.value > kMaxByte)) {
      Error("pushb takes an integer from 0 to 255");
      return;
    }
    // push picks the one-unit form for the small integers.
    in.op = (m == "pushb" || (m == "push" && isInteger && in.value <= kMaxByte)) ? Op::PushByte : Op::PushData;
  } else if (m == "pushs") {
    if (!Expect(t, 2, "pushs \"<text>\"")) return;
    if (!t[1].quoted) { Error("pushs takes a quoted text"); return; }
    in.op = Op::PushString;
    in.text = t[1].text;
  } else if (m == "pushl" || m == "popl" || m == "storer" || m == "loadr") {
    if (!Expect(t, 2, (m + " <local>").c_str())) return;
    if (!LocalIndex(t[1], in.local)) return;
    in.op = m == "pushl" ? Op::PushLocal : m == "popl" ? Op::PopLocal : m == "storer" ? Op::StoreReturn : Op::LoadReturn;
  } else if (m == "popr" || m == "pushr") {
    if (!Expect(t, 1, m.c_str())) return;
    in.op = m == "popr" ? Op::PopReturn : Op::PushReturn;
  } else if (m == "enter" || m == "leave" || m == "ret") {
    if (t.size() > 2) { Error("expected: " + m + " [<count>]"); return; }
    in.op = m == "enter" ? Op::Enter : m == "leave" ? Op::Leave : Op::Return;
    // Without the flag a bare "ret" would look the same as "ret 0", since value is 0 in both.
    in.defaulted = t.size() == 1;
    if (!in.defaulted && !Count(t[1], in.value)) return;
  } else if (m == "call" || m == "calln") {
    if (!Expect(t, 2, (m + " <name>").c_str())) return;
    in.op = m == "call" ? Op::Call : Op::CallNative;
    // The name may be quoted, which is how a function such as "all_goal-1" is called. Whether it
    // exists cannot be judged yet, as it may be defined further down.
    in.text = t[1].text;
  } else {
    Error("unknown instruction \"" + m + "\"");
    return;
  }
  f.code.push_back(in);
}

}   // namespace

// ---- native tables ----------------------------------------------------------------------------

bool DeclareNative(const std::vector<Token>& t, const std::string& where, NativeTable& table,
                   std::string& error) {
  // The callers have already matched the first word, so only the count of words is checked here.
  // On an error the table is left as it was.
  if (t.size() != 4 && t.size() != 5) {
    error = "expected: native <name> <number> <pops> [<pushes>]";
    return false;
  }
  Native n;
  n.name = t[1].text;
  n.where = where;
  if (t[1].quoted || !IsIdentifier(n.name)) {
    error = "\"" + n.name + "\" is not a native name";
    return false;
  }
  s64 v = 0;
  if (t[2].quoted || !ParseInteger(t[2].text, v) || v < 0 || v > kMaxOperand) {
    error = "native " + n.name + ": \"" + t[2].text + "\" is not a number from 0 to 16383";
    return false;
  }
  n.number = static_cast<u32>(v);
  if (t[3].quoted || !ParseInteger(t[3].text, v) || v < 0 || v > kMaxByte) {
    error = "native " + n.name + ": \"" + t[3].text + "\" is not a count of popped words";
    return false;
  }
  n.pops = static_cast<u32>(v);
  if (t.size() == 5) {
    if (t[4].quoted || !ParseInteger(t[4].text, v) || v < 0 || v > kMaxByte) {
      error = "native " + n.name + ": \"" + t[4].text + "\" is not a count of pushed words";
      return false;
    }
    n.pushes = static_cast<u32>(v);
  }
  const auto old = table.find(n.name);
  if (old != table.end()) {
    // An identical repeat is accepted and the first entry stays, so its place is the one named in
    // a later conflict. This lets several tables share declarations.
    if (old->second.number == n.number && old->second.pops == n.pops && old->second.pushes == n.pushes) return true;
    error = "native " + n.name + " declared again with other values (first at " + old->second.where + ")";
    return false;
  }
  table[n.name] = n;
  return true;
}

bool ParseNativeTable(const std::string& text, const std::string& name, NativeTable& table,
                      std::vector<std::string>& messages) {
  std::istringstream in(text);
  std::string line;
  std::vector<Token> tokens;
  std::string error;
  bool ok = true;
  // Lines are counted from 1, blank and comment lines included, so the place matches the file. A
  // bad line does not stop the loop, and good ones are entered in the table even when the result
  // is false.
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string where = name + ":" + std::to_string(number);
    if (!Tokenize(line, tokens, error)) {
      messages.push_back(where + ": error: " + error);
      ok = false;
      continue;
    }
    if (tokens.empty()) continue;
    if (tokens[0].quoted || tokens[0].text != "native") {
      messages.push_back(where + ": error: a native table holds only native lines");
      ok = false;
      continue;
    }
    if (!DeclareNative(tokens, where, table, error)) {
      messages.push_back(where + ": error: " + error);
      ok = false;
    }
  }
  return ok;
}

bool LoadNativeTable(const std::string& path, NativeTable& table, std::vector<std::string>& messages) {
  std::string text;
  if (!tools::ReadWholeFile(path, &text)) {
    messages.push_back(path + ": error: cannot read the native table");
    return false;
  }
  return ParseNativeTable(text, path, table, messages);
}

bool ParseSource(const std::string& source, Program& program) {
  Parser parser(program);
  return parser.Run(source);
}

}   // namespace bcasm
