// The tools' flag table.
#include "tools/common/flags.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace tools {

namespace {

// "a", "a and b", "a, b and c".
std::string JoinedNames(const std::vector<std::string>& names) {
  // The separator goes in front of each name after the first, chosen by whether that name is the
  // last: for three names, i = 1 adds ", " and i = 2 adds " and ".
  std::string all;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) all += i + 1 == names.size() ? " and " : ", ";
    all += names[i];
  }
  return all;
}

// Digits alone are accepted, so a sign, a blank or an empty text is refused. Testing against
// maximum after each digit stops a long number early: with a 32-bit maximum, value * 10 + 9 still
// fits in 64 bits. *out is written on success only.
bool ParseWhole(const std::string& text, std::uint64_t maximum, std::uint64_t* out) {
  if (text.empty()) return false;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > maximum) return false;
  }
  *out = value;
  return true;
}

}  // namespace

FlagTable::FlagTable(std::string program, std::string summary)
    : m_Program(std::move(program)), m_Summary(std::move(summary)) {}

// Entries keep the order in which they were added, and Usage and Help list them in that order.
FlagTable& FlagTable::Add(Entry entry) {
  m_Entries.push_back(std::move(entry));
  return *this;
}

// The taker keeps the pointer, so *out must live until Parse has run. It is written as soon as its
// word is reached, so it may already have changed when a later word makes Parse fail.
FlagTable& FlagTable::Text(const char* name, const char* value, std::string* out, const char* help, FlagNeed need) {
  return Custom(
      name, value,
      [out](const std::string& v) {
        *out = v;
        return std::string();
      },
      help, need, FLAG_ONCE);
}

// Nothing clears *out first: values already in the vector stay in front of those from the command
// line.
FlagTable& FlagTable::Texts(const char* name, const char* value, std::vector<std::string>* out, const char* help) {
  return Custom(
      name, value,
      [out](const std::string& v) {
        out->push_back(v);
        return std::string();
      },
      help, FLAG_OPTIONAL, FLAG_REPEATED);
}

FlagTable& FlagTable::Number(const char* name, const char* value, std::uint32_t* out, std::uint32_t minimum,
                             std::uint32_t maximum, const char* help) {
  // The lambda runs during Parse, long after this call, so it captures its own copy of the name
  // rather than the pointer.
  const std::string flag = name;
  return Custom(
      name, value,
      [=](const std::string& v) {
        std::uint64_t parsed = 0;
        // ParseWhole enforces the upper bound and this line the lower one. As maximum is a 32-bit
        // value, the cast below loses nothing.
        if (!ParseWhole(v, maximum, &parsed) || parsed < minimum) {
          return flag + " takes a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum) +
                 ", not \"" + v + "\"";
        }
        *out = static_cast<std::uint32_t>(parsed);
        return std::string();
      },
      help, FLAG_OPTIONAL, FLAG_ONCE);
}

FlagTable& FlagTable::Custom(const char* name, const char* value, FlagTaker take, const char* help, FlagNeed need,
                             FlagCount count) {
  return Add(Entry{name, value, help, std::move(take), need, count, 0});
}

// The empty name marks the operand entry, and Parse judges it by `least` instead of by need.
FlagTable& FlagTable::Operands(const char* value, FlagTaker take, const char* help, int least, FlagCount count) {
  return Add(Entry{"", value, help, std::move(take), least > 0 ? FLAG_REQUIRED : FLAG_OPTIONAL, count, least});
}

// Returns the first match, or null. An empty name finds the operand entry. The pointer leads into
// m_Entries, so adding an entry can invalidate it.
FlagTable::Entry* FlagTable::Find(const std::string& name) {
  for (Entry& entry : m_Entries) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

int FlagTable::Misuse(const std::string& why) const {
  std::fprintf(stderr, "%s: %s\n%s\n", m_Program.c_str(), why.c_str(), Usage().c_str());
  return FLAGS_MISUSED;
}

// Walks the words once, handing each value to its entry's taker, and looks for missing entries
// only after the last word. That is why --help works without the required options. The counts are
// reset at the start, but the variables the takers fill are not.
int FlagTable::Parse(int argc, char** argv) {
  for (Entry& entry : m_Entries) entry.given = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--help") {
      std::fputs(Help().c_str(), stdout);
      return 0;
    }
    // A lone "-" is too short to be an option and counts as an operand.
    const bool option = word.size() > 1 && word[0] == '-';
    Entry* entry = Find(option ? word : std::string());
    std::string value = word;
    if (option) {
      if (entry == nullptr) return Misuse("unknown option " + word);
      if (i + 1 >= argc) return Misuse(word + " needs a value");
      // The next word is taken whatever it looks like, so a value may start with '-', and "--help"
      // in this place is a value too.
      value = argv[++i];
    } else if (entry == nullptr) {
      return Misuse("\"" + word + "\" is not an option, and the tool takes no other words");
    }
    // Checked before the taker runs, so a second value cannot overwrite the first.
    if (entry->count == FLAG_ONCE && entry->given > 0) {
      return Misuse(option ? word + " is given twice" : "\"" + word + "\" is one " + entry->value + " too many");
    }
    const std::string why = entry->take(value);
    if (!why.empty()) return Misuse(why);
    ++entry->given;
  }
  std::vector<std::string> missing;
  for (const Entry& entry : m_Entries) {
    // Operands are counted against `least`: with least 2 and one word given, the entry is still
    // lacking. Options go by need.
    const bool lacking = entry.name.empty() ? entry.given < entry.least : entry.need == FLAG_REQUIRED && entry.given == 0;
    if (lacking) missing.push_back(entry.name.empty() ? entry.value : entry.name);
  }
  if (!missing.empty()) return Misuse(JoinedNames(missing) + (missing.size() == 1 ? " is required" : " are required"));
  return FLAGS_PARSED;
}

// Brackets mark what may be left out and dots what may be repeated. An optional repeated option
// reads "[--in FILE]...", as its name comes again with each value, while optional repeated
// operands read "[FILE ...]".
std::string FlagTable::Usage() const {
  std::string usage = "usage: " + m_Program;
  for (const Entry& entry : m_Entries) {
    std::string shown = entry.name.empty() ? entry.value : entry.name + " " + entry.value;
    const bool optional = entry.name.empty() ? entry.least == 0 : entry.need == FLAG_OPTIONAL;
    if (entry.name.empty() && entry.count == FLAG_REPEATED && optional) {
      shown = "[" + shown + " ...]";
    } else {
      if (optional) shown = "[" + shown + "]";
      if (entry.count == FLAG_REPEATED) shown += "...";
    }
    usage += " " + shown;
  }
  return usage;
}

std::string FlagTable::Help() const {
  std::string help = Usage() + "\n";
  if (!m_Summary.empty()) help += "  " + m_Summary + "\n";
  std::size_t width = 0;
  // The width of the widest left column, counting the blank between name and value: "--recipe
  // FILE" is 8 + 1 + 4 = 13.
  for (const Entry& entry : m_Entries) width = std::max(width, (entry.name.empty() ? 0 : entry.name.size() + 1) + entry.value.size());
  for (const Entry& entry : m_Entries) {
    std::string shown = entry.name.empty() ? entry.value : entry.name + " " + entry.value;
    shown.resize(width, ' ');
    help += "  " + shown + "  " + entry.help + "\n";
  }
  return help;
}

}  // namespace tools
