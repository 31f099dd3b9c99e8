// The content tools' command lines: one table of options and operands that
// parses argv and writes the usage from the same entries, so that what a tool
// accepts and what its usage says cannot drift apart.
//
//   std::string recipe, out;
//   tools::FlagTable flags("md_glt", "writes one texture bundle from a recipe");
//   flags.Text("--recipe", "FILE", &recipe, "the recipe", tools::FLAG_REQUIRED);
//   flags.Text("--out", "FILE", &out, "the bundle to write", tools::FLAG_REQUIRED);
//   if (const int exit = flags.Parse(argc, argv); exit != tools::FLAGS_PARSED) return exit;
//
// Every option takes one value, the word after it.  "--help" prints the usage
// on standard output.  A word that starts with '-' and names no option, an
// option without its value, a second value for an option that is not
// repeated, a value its entry refuses, a missing required entry and an
// operand too many are each reported on standard error with the usage.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tools {

// ---- constants -------------------------------------------------------------------

// Parse's result when the tool should go on; any other result is its exit code.
inline constexpr int FLAGS_PARSED = -1;
// The exit code of a command line that was not understood.
inline constexpr int FLAGS_MISUSED = 2;

// ---- enums -------------------------------------------------------------------------

enum FlagNeed {
  FLAG_OPTIONAL = 0,
  FLAG_REQUIRED = 1,
};

enum FlagCount {
  FLAG_ONCE = 0,      // at most once
  FLAG_REPEATED = 1,  // any number of times, each value in turn
};

// ---- the table -----------------------------------------------------------------------

// Takes one value in command-line order: returns an empty text when it took
// the value, else why it refused it (the tool's name and the usage are added).
typedef std::function<std::string(const std::string& value)> FlagTaker;

class FlagTable {
public:
  // program names the tool in messages; summary (may be empty) follows the
  // usage line of --help.
  FlagTable(std::string program, std::string summary);

  // An option whose value is stored in *out.
  FlagTable& Text(const char* name, const char* value, std::string* out, const char* help,
                  FlagNeed need = FLAG_OPTIONAL);
  // A repeated option whose values are appended to *out.
  FlagTable& Texts(const char* name, const char* value, std::vector<std::string>* out, const char* help);
  // An option whose value is a whole decimal number from minimum to maximum.
  FlagTable& Number(const char* name, const char* value, std::uint32_t* out, std::uint32_t minimum,
                    std::uint32_t maximum, const char* help);
  // An option whose values a function takes.
  FlagTable& Custom(const char* name, const char* value, FlagTaker take, const char* help, FlagNeed need,
                    FlagCount count);
  // The words that are not options, each handed to take in turn: at least
  // `least` of them, and at most one unless count is FLAG_REPEATED.
  FlagTable& Operands(const char* value, FlagTaker take, const char* help, int least, FlagCount count);

  // Parses argv[1..argc-1].  FLAGS_PARSED when the tool should run; else the
  // exit code, having printed the usage (0 after --help) or what was wrong
  // and the usage (FLAGS_MISUSED).
  int Parse(int argc, char** argv);

  // "usage: <program> <entries>", one line.
  std::string Usage() const;
  // The usage line, the summary and a line per entry, for --help.
  std::string Help() const;

private:
  struct Entry {
    std::string name;    // empty for the operands
    std::string value;
    std::string help;
    FlagTaker take;
    FlagNeed need;
    FlagCount count;
    int least;           // operands only
    int given = 0;
  };

  FlagTable& Add(Entry entry);
  Entry* Find(const std::string& name);
  int Misuse(const std::string& why) const;

  std::string m_Program;
  std::string m_Summary;
  std::vector<Entry> m_Entries;
};

}  // namespace tools
