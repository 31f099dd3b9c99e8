// md_loc: string sources, the nine languages' tables and the command line.
#include "tools/loc/locwriter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "tools/common/flags.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace fs = std::filesystem;

namespace tools::loc {

namespace {

// Compiles string sources, lines of an id and a text, into one binary table a language. CompileAll
// checks the folder's file names, then runs ReadSources, CompileTables and BuildTable for each
// table suffix. The hash of an id ties the languages together: English decides which ids exist and
// in what order, and the other tables start as copies of it. Faults collect in one list, whose
// growth tells a step whether it failed, and LocMain writes files only when CompileAll succeeds.
std::string At(const std::string& file, int line) { return file + ":" + std::to_string(line) + ": "; }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// UTF-8 into UTF-16 of the 16-bit range; false with why for anything else.
bool DecodeText(const std::string& in, std::u16string* out, std::string* why) {
  // The lead byte tells how many bytes follow, and each of those adds six bits: C3 A9 gives 0x03,
  // then (0x03 << 6) | 0x29 = 0xE9. On failure out keeps what was decoded so far, so the caller
  // must drop it.
  for (std::size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    std::uint32_t code = 0;
    std::size_t extra = 0;
    if (c < 0x80) {
      code = c;
    } else if ((c & 0xE0) == 0xC0) {
      code = c & 0x1Fu;
      extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
      code = c & 0x0Fu;
      extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
      *why = "a character beyond the 16-bit range";
      return false;
    } else {
      *why = "malformed UTF-8";
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      // The length is tested first, so a sequence cut short by the end of the text is refused
      // without reading past it.
      if (i + k >= in.size() || (static_cast<unsigned char>(in[i + k]) & 0xC0) != 0x80) {
        *why = "malformed UTF-8";
        return false;
      }
      code = (code << 6) | (static_cast<unsigned char>(in[i + k]) & 0x3Fu);
    }
    const std::uint32_t least[] = {0, 0x80, 0x800};
    // least holds the smallest code each length may carry, which refuses overlong forms: C0 AF
    // would decode to 0x2F, below 0x80. Surrogate halves are no characters in UTF-8.
    if (code < least[extra] || (code >= 0xD800 && code <= 0xDFFF)) {
      *why = "malformed UTF-8";
      return false;
    }
    // This refuses a tab inside a text too, since ParseStrings trims blanks only at the ends.
    if (code < 0x20 || code == 0x7F) {
      *why = "a control character";
      return false;
    }
    out->push_back(static_cast<char16_t>(code));
    i += extra + 1;
  }
  return true;
}

bool AllHex(const std::u16string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  });
}

bool AllDigits(const std::u16string& s) {
  // all_of holds for an empty range; without the first test "{}" would pass as an argument.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= '0' && c <= '9'; });
}

// Every "{" opens an escape the game knows, or an argument.
bool CheckEscapes(const std::u16string& text, std::string* why) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'{') continue;
    // Searching from i + 1 makes "{{}" an escape whose code is "{". Others that pass are "{nbs}",
    // "{0}", "{clr:p}" and "{clr:FF8000}"; codes are compared with case. A "}" outside an escape
    // is plain text.
    const std::size_t close = text.find(u'}', i + 1);
    if (close == std::string::npos) {
      *why = "an escape without its \"}\"";
      return false;
    }
    const std::u16string inside = text.substr(i + 1, close - i - 1);
    const std::size_t colon = inside.find(u':');
    const std::u16string code = inside.substr(0, colon);
    const std::u16string value = colon == std::string::npos ? std::u16string() : inside.substr(colon + 1);
    bool known = false;
    if (colon == std::string::npos) {
      known = code == u"{" || code == u"nbs" || code == u"p" || AllDigits(code);
    } else if (code == u"clr") {
      known = value == u"p" || (value.size() == 6 && AllHex(value));
    }
    if (!known) {
      *why = "an escape the game does not know (\"{" + std::string(inside.begin(), inside.end()) + "}\")";
      return false;
    }
    // Resumes after the closing brace, so the inner "{" of "{{}" does not open another escape.
    i = close;
  }
  return true;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // High byte first, whatever the byte order of the machine running the tool: 0x00000102 becomes
  // 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

}  // namespace

// ---- strings -----------------------------------------------------------------------------

bool StringIdHash(const std::string& id, std::uint32_t* hash) {
  // Such an id is the hash itself, written out. With this length and start a wrong digit fails the
  // id instead of letting it be hashed as a name.
  if (id.size() == 10 && (id.compare(0, 2, "0x") == 0 || id.compare(0, 2, "0X") == 0)) {
    std::uint32_t v = 0;
    for (std::size_t i = 2; i < 10; ++i) {
      const char c = id[i];
      std::uint32_t d = 0;
      if (c >= '0' && c <= '9') {
        d = static_cast<std::uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        d = static_cast<std::uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        d = static_cast<std::uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      v = (v << 4) | d;
    }
    *hash = v;
    return true;
  }
  std::string name = id;
  // The prefix goes in either case, so "LOC_title" and "title" have one hash. "loc_" alone leaves
  // an empty name and is refused.
  if (name.size() >= 4 && std::tolower(static_cast<unsigned char>(name[0])) == 'l' &&
      std::tolower(static_cast<unsigned char>(name[1])) == 'o' &&
      std::tolower(static_cast<unsigned char>(name[2])) == 'c' && name[3] == '_') {
    name = name.substr(4);
  }
  if (name.empty()) return false;
  *hash = LowerNameHash(name);
  return true;
}

std::vector<LocString> ParseStrings(const std::string& text, const std::string& sourceName,
                                    std::vector<std::string>* errors) {
  std::vector<LocString> strings;
  std::set<std::string> ids;
  std::map<std::uint32_t, std::string> hashes;
  std::size_t start = 0;
  // number also counts blank and comment lines, so messages match the line numbers of an editor. A
  // last line without a newline ends at the text's size.
  for (int number = 1; start < text.size(); ++number) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && IsBlank(line.back())) line.pop_back();
    std::size_t p = 0;
    while (p < line.size() && IsBlank(line[p])) ++p;
    // Only a '#' that starts the line makes a comment; inside a text it is an ordinary character.
    if (p == line.size() || line[p] == '#') continue;
    // The id runs to the first blank and the text from the next non-blank to the end, inner blanks
    // kept: "bye  See  you" gives "bye" and "See  you".
    std::size_t q = p;
    while (q < line.size() && !IsBlank(line[q])) ++q;
    LocString s;
    s.line = number;
    s.id = line.substr(p, q - p);
    while (q < line.size() && IsBlank(line[q])) ++q;
    const std::string where = At(sourceName, number);
    if (q == line.size()) {
      errors->push_back(where + "the id " + s.id + " has no text");
      continue;
    }
    if (!StringIdHash(s.id, &s.hash)) {
      errors->push_back(where + "\"" + s.id + "\" is no string id (a name, or 0x and eight hex digits)");
      continue;
    }
    std::string why;
    if (!DecodeText(line.substr(q), &s.text, &why) || !CheckEscapes(s.text, &why)) {
      errors->push_back(where + "the text of " + s.id + " holds " + why);
      continue;
    }
    // Tables store hashes and not names, so two ids with one hash could not be told apart. The
    // first is kept and the later one reported.
    const auto clash = hashes.find(s.hash);
    if (clash != hashes.end()) {
      errors->push_back(where + (clash->second == s.id ? "the id " + s.id + " is given twice"
                                                       : "the ids " + clash->second + " and " + s.id +
                                                             " have one hash; rename one"));
      continue;
    }
    // The id is copied before s is moved from, since the move may empty it.
    hashes[s.hash] = s.id;
    strings.push_back(std::move(s));
  }
  return strings;
}

// ---- tables -----------------------------------------------------------------------------------

std::vector<std::uint8_t> BuildTable(const std::string& language, const std::vector<LocString>& strings) {
  // Sorting pointers leaves the caller's order alone and copies no texts. ParseStrings lets a hash
  // through once, so the order by hash is unambiguous.
  std::vector<const LocString*> sorted;
  for (const LocString& s : strings) sorted.push_back(&s);
  std::sort(sorted.begin(), sorted.end(), [](const LocString* a, const LocString* b) { return a->hash < b->hash; });
  std::vector<std::uint8_t> out;
  Put32(out, 0x545A4F43u);   // "TZOC"
  Put32(out, LOC_VERSION);
  Put32(out, LowerNameHash(language));
  Put32(out, static_cast<std::uint32_t>(sorted.size()));
  Put32(out, 0);
  // Offsets count 16-bit units from the start of the texts, closing zeros included: "OK", "Yes"
  // and "No" in this order start at 0, 3 and 7.
  std::uint32_t offset = 0;
  for (const LocString* s : sorted) {
    Put32(out, s->hash);
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(s->text.size() + 1);
  }
  // Has to walk the same order as the loop above, or the offsets would lead to other texts.
  for (const LocString* s : sorted) {
    for (char16_t c : s->text) {
      out.push_back(static_cast<std::uint8_t>(c >> 8));
      out.push_back(static_cast<std::uint8_t>(c));
    }
    out.push_back(0);
    out.push_back(0);
  }
  return out;
}

bool ReadSources(const std::string& dir, const std::string& suffix,
                 std::map<std::string, std::vector<LocString>>* sources, std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  for (std::size_t l = 0; l < kWrittenLanguages; ++l) {
    const std::string language = kLanguages[l];
    // The suffix is part of the file name but not of the key, so CompileTables finds "English"
    // whichever suffix is being read.
    const fs::path file = fs::path(dir) / (language + suffix + ".txt");
    std::string text;
    if (!ReadWholeFile(file, &text)) {
      // Only the first language has to exist. Any other without a file is left out of sources, and
      // CompileTables gives it the English texts.
      if (l == 0) errors->push_back("cannot read " + file.string() + ": English is every table's source");
      continue;
    }
    (*sources)[language] = ParseStrings(text, file.string(), errors);
  }
  return errors->size() == before;
}

bool CompileTables(const std::map<std::string, std::vector<LocString>>& sources,
                   std::map<std::string, std::vector<LocString>>* tables, std::vector<std::string>* errors) {
  const auto english = sources.find("English");
  if (english == sources.end()) {
    errors->push_back("no English strings: English is every table's source");
    return false;
  }
  const std::size_t before = errors->size();
  // From hash to place in the English list. The tables below keep that list's length and order, so
  // a place means the same id in all of them.
  std::map<std::uint32_t, std::size_t> index;
  for (std::size_t i = 0; i < english->second.size(); ++i) index[english->second[i].hash] = i;

  for (std::size_t l = 0; l < kWrittenLanguages; ++l) {
    const std::string language = kLanguages[l];
    // An id without a translation keeps its English text, because only the texts found in the
    // language's own source are replaced.
    std::vector<LocString> table = english->second;
    const auto source = sources.find(language);
    if (source != sources.end()) {
      for (const LocString& s : source->second) {
        const auto at = index.find(s.hash);
        if (at == index.end()) {
          errors->push_back("the " + language + " strings, line " + std::to_string(s.line) + ": the id " + s.id +
                            " is not in the English strings");
          continue;
        }
        table[at->second].text = s.text;
      }
    }
    (*tables)[language] = std::move(table);
  }
  std::vector<LocString> longest = english->second;
  std::vector<LocString> yemp = english->second;
  // Needs the written languages' tables finished above. Lengths are in 16-bit units, escapes
  // included, and a tie keeps the earlier text: of lengths 5, 9 and 9 the second stays.
  for (std::size_t i = 0; i < longest.size(); ++i) {
    for (std::size_t l = 0; l < kWrittenLanguages; ++l) {
      const LocString& s = (*tables)[kLanguages[l]][i];
      if (s.text.size() > longest[i].text.size()) longest[i].text = s.text;
    }
    // Each text becomes the string's own id, spelled as in the English source.
    yemp[i].text = std::u16string(yemp[i].id.begin(), yemp[i].id.end());
  }
  (*tables)["Longest"] = std::move(longest);
  (*tables)["Yemp"] = std::move(yemp);
  return errors->size() == before;
}

bool CompileAll(const std::string& dir, std::map<std::string, std::vector<std::uint8_t>>* files,
                std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  std::set<std::string> known;
  for (const char* suffix : kTableSuffixes) {
    for (std::size_t l = 0; l < kWrittenLanguages; ++l) known.insert(std::string(kLanguages[l]) + suffix + ".txt");
  }
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    // Without this a misspelt "Frensh.txt" would go unnoticed: French would count as having no
    // file and come out in English. Subfolders and stray files are faults as well.
    if (known.count(name) == 0) {
      errors->push_back(entry.path().string() + ": no language's source has this name (English.txt, "
                        "English_game.txt, French.txt ...; Longest and Yemp are made, not written)");
    }
  }
  // Given ec, the iterator's constructor reports a folder it cannot open without throwing, and the
  // loop runs zero times; the failure has to be picked up here.
  if (ec) errors->push_back("cannot list " + dir + ": " + ec.message());
  for (const char* suffix : kTableSuffixes) {
    std::map<std::string, std::vector<LocString>> sources, tables;
    // A fault skips this suffix only, so one run also reports the faults of later ones. files may
    // then hold part of the tables, and callers must go by the return value.
    if (!ReadSources(dir, suffix, &sources, errors) || !CompileTables(sources, &tables, errors)) continue;
    for (const auto& [language, strings] : tables) {
      (*files)["art/fe/" + language + suffix + ".loc"] = BuildTable(language, strings);
    }
  }
  return errors->size() == before;
}

int LocMain(int argc, char** argv) {
  std::string dir, outDir;
  FlagTable flags("md_loc", "compiles the string sources into the string tables of all nine languages");
  flags.Text("--strings", "DIR", &dir, "the folder of the string sources", FLAG_REQUIRED)
      .Text("--out", "DIR", &outDir, "where art/fe/<Language>.loc and <Language>_game.loc are written", FLAG_REQUIRED);
  if (const int exit = flags.Parse(argc, argv); exit != FLAGS_PARSED) return exit;
  std::vector<std::string> errors;
  std::map<std::string, std::vector<std::uint8_t>> files;
  if (CompileAll(dir, &files, &errors)) {
    // Reached only once every table has compiled, so a fault in the sources leaves the output
    // folder untouched.
    for (const auto& [path, bytes] : files) WriteWholeFile(fs::path(outDir) / path, bytes, &errors);
  }
  if (!errors.empty()) {
    for (const std::string& line : errors) std::fprintf(stderr, "md_loc: %s\n", line.c_str());
    std::fprintf(stderr, "md_loc: the string tables were not written\n");
    return 1;
  }
  return 0;
}

}  // namespace tools::loc
