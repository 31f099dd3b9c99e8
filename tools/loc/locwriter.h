// md_loc: compiles the front end's string sources into the string tables of
// all nine languages, "art/fe/<Language>.loc" and "art/fe/<Language>_game.loc".
//
// ---- the sources (content/fe/strings/) ----------------------------------------------
//
// <Language>.txt and <Language>_game.txt, Language one of English, French,
// German, Spanish, Italian, Japanese and UKEnglish; the two English files
// are required, the others optional.  One string a line:
//
//   <id> <text>
//
// The id is a name, with or without its "LOC_" (in either case), hashed
// lower-case without it, or "0x" and eight hexadecimal digits for an id known
// only by its hash.  The text is the rest of the line, UTF-8, with the
// escapes {{}, {nbs}, {clr:RRGGBB}, {clr:p} and {p} and the arguments {0},
// {1} ... that the game formats in.  A line whose first non-blank character
// is '#' is a comment.
//
// ---- the tables ----------------------------------------------------------------------
//
// Every table holds the ids of its English source: a language without a text
// for an id takes the English text; "Longest" holds each id's longest text
// of the seven languages, "Yemp" each id itself as the English source writes
// it.  Refused, and nothing written: an id given twice, two ids of one hash,
// an id another language gives that English does not, malformed UTF-8, a
// character outside the 16-bit range or below 0x20, an escape that is not
// closed or that the game does not know, and a source of an unknown name.
//
// The table format (big-endian): "TZOC", version 1, the lower-case hash of
// the language's name, the string count, a zero flags word, the lookup
// records {id hash, string offset} ascending by hash, then the UTF-16
// strings, each ended by a 0 character, offsets counted in characters.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tools::loc {

// ---- constants ---------------------------------------------------------------------

inline constexpr std::uint32_t LOC_VERSION = 1;
inline constexpr std::uint32_t LOC_HEADER_BYTES = 20;
inline constexpr std::uint32_t LOC_RECORD_BYTES = 8;

// The nine languages in the game's order, by the names of their files.
inline constexpr const char* kLanguages[] = {"English", "French",    "German",  "Spanish", "Italian",
                                             "Japanese", "UKEnglish", "Longest", "Yemp"};
inline constexpr std::size_t kLanguageCount = 9;
// The languages that have sources: all but "Longest" and "Yemp".
inline constexpr std::size_t kWrittenLanguages = 7;
// The two tables of a language: the front end's and the match's.
inline constexpr const char* kTableSuffixes[] = {"", "_game"};

// ---- strings ------------------------------------------------------------------------

struct LocString {
  int line = 0;
  std::string id;         // as written
  std::uint32_t hash = 0;
  std::u16string text;
};

// The hash of a string id: 0x and eight hex digits as they stand, otherwise
// the lower-case hash of the name without its "LOC_".  False for an empty
// name or malformed digits.
bool StringIdHash(const std::string& id, std::uint32_t* hash);

// The strings of one source, in file order; faults go to errors as
// "<sourceName>:<line>: ...".
std::vector<LocString> ParseStrings(const std::string& text, const std::string& sourceName,
                                    std::vector<std::string>* errors);

// ---- tables ---------------------------------------------------------------------------

// A table's bytes from its strings (any order; ids unique).
std::vector<std::uint8_t> BuildTable(const std::string& language, const std::vector<LocString>& strings);

// The sources of one table kind (suffix "" or "_game") read from dir: every
// language's strings, English first.  False with errors on any fault.
bool ReadSources(const std::string& dir, const std::string& suffix,
                 std::map<std::string, std::vector<LocString>>* sources, std::vector<std::string>* errors);

// The strings of every language's table from the sources of one kind.
bool CompileTables(const std::map<std::string, std::vector<LocString>>& sources,
                   std::map<std::string, std::vector<LocString>>* tables, std::vector<std::string>* errors);

// Every table: "art/fe/<Language><suffix>.loc" to its bytes.
bool CompileAll(const std::string& dir, std::map<std::string, std::vector<std::uint8_t>>* files,
                std::vector<std::string>* errors);

// The command line: md_loc --strings DIR --out DIR.  Returns the exit code.
int LocMain(int argc, char** argv);

}  // namespace tools::loc
