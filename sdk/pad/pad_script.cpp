// sdk/pad: scripted pads.  A script is a list of timed changes per channel;
// a read takes, for each channel, the last change at or before its number.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "sdk/os/os.h"
#include "sdk/pad/pad_internal.h"

namespace {

// The longest script line the reader takes.
constexpr std::size_t kMaxLineLength = 1024;
// The most lines a script may hold (a scripted minute at 60 reads is 3600).
constexpr std::size_t kMaxChanges = 1u << 16;

// A change is a complete pad state, not a difference from the one before. After "10 0 a 0.5", the
// line "20 0 b" releases a and centres the stick as well.
struct ScriptChange {
  std::uint32_t frame;
  std::size_t order;   // line order, so equal frames keep the file's order
  PADStatus status;
};

struct ButtonName {
  const char* name;
  std::uint16_t bit;
};
// ParseButtons compares these without regard to case and ORs the bits of the names it finds.
const ButtonName kButtonNames[] = {
    {"left", PAD_BTN_LEFT}, {"right", PAD_BTN_RIGHT}, {"down", PAD_BTN_DOWN}, {"up", PAD_BTN_UP},
    {"z", PAD_BTN_Z},       {"r", PAD_BTN_R},         {"l", PAD_BTN_L},       {"a", PAD_BTN_A},
    {"b", PAD_BTN_B},       {"x", PAD_BTN_X},         {"y", PAD_BTN_Y},       {"start", PAD_BTN_START},
};

// State words that stand in the button column. Such a line sets only the channel's err and leaves
// buttons, sticks and triggers at zero.
struct ErrorWord {
  const char* word;
  std::int8_t err;
};
const ErrorWord kErrorWords[] = {
    {"unplugged", PAD_ERR_NO_CONTROLLER},
    {"notready", PAD_ERR_NOT_READY},
    {"error", PAD_ERR_TRANSFER},
};

// A script lives for the whole run beside the game's heaps, not in them.
template <typename T>
struct SystemAllocator {
  using value_type = T;
  // Declared because the converting constructor below suppresses the implicit default one, which
  // the vectors need.
  SystemAllocator() = default;
  // Containers may rebind an allocator to another element type and convert between the two. There
  // is no state to carry over.
  template <typename U>
  SystemAllocator(const SystemAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::malloc(n * sizeof(T));
    // A vector expects allocate to throw on failure and does not check for null.
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  // Without state, any instance can free what another allocated, so moving a vector hands over its
  // buffer instead of moving the elements one by one.
  friend bool operator==(const SystemAllocator&, const SystemAllocator&) { return true; }
};
typedef std::vector<ScriptChange, SystemAllocator<ScriptChange>> ChangeList;

// Each list is sorted by frame, which the binary search in PadScriptRead relies on. An empty list
// means the channel reports no controller.
ChangeList s_Changes[PAD_MAX_CONTROLLERS];

// The reset button's lines: held from the frame of a "down" line to the next "up".
struct ResetChange {
  std::uint32_t frame;
  std::size_t order;
  bool down;
};
typedef std::vector<ResetChange, SystemAllocator<ResetChange>> ResetList;
// Sorted by frame like the pad lists, for the search in PadScriptResetButton.
ResetList s_ResetChanges;

// The channel word of a reset line, instead of a pad number.
constexpr const char* kResetWord = "reset";

bool ParseWhole(const std::string& text, unsigned long long limit, std::uint32_t& out) {
  // strtoull would accept a minus sign and wrap the value round, and would read empty text as 0,
  // so both are turned away first.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but never clears it, so an older error would otherwise be
  // taken for this one.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value > limit) return false;
  out = static_cast<std::uint32_t>(value);
  return true;
}

// Takes "-" for no buttons or names such as "a+start". On failure out may hold the bits of the
// names before the bad one, so it is of use only when the result is true.
bool ParseButtons(const std::string& text, std::uint16_t& out) {
  out = 0;
  if (text == "-") return true;
  std::size_t start = 0;
  // The bound includes the end of the text so that a trailing '+' is caught: "a+" leaves start at
  // 2, equal to the size, and the empty name there is refused. After a proper last name start is
  // size + 1 and the loop ends.
  while (start <= text.size()) {
    std::size_t plus = text.find('+', start);
    if (plus == std::string::npos) plus = text.size();
    const std::string name = text.substr(start, plus - start);
    bool known = false;
    for (const ButtonName& b : kButtonNames) {
      if (strcasecmp(name.c_str(), b.name) == 0) {
        out |= b.bit;
        known = true;
      }
    }
    if (!known) return false;
    start = plus + 1;
  }
  return true;
}

// A fraction of full travel in [low, 1] to the raw value at the given full travel.
bool ParseTravel(const std::string& text, double low, int full, int& out) {
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // The range test is written as a negation so that "nan", which strtod accepts, fails it too.
  if (text.empty() || errno != 0 || *end != '\0' || !(value >= low && value <= 1.0)) return false;
  // Rounds to nearest with halves away from zero, so both directions match: for a full travel of
  // 127, 0.5 gives 64 and -0.5 gives -64.
  out = static_cast<int>(std::lround(value * full));
  return true;
}

// The channel ParseLine gives a reset line (its button word 1 for down).
constexpr int kResetLine = -1;

// One line into a change; false with the reason when malformed.
bool ParseLine(const std::string& line, ScriptChange& change, int& chan, std::string& reason) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  // Splitting on white space also drops the carriage return of a CR LF line ending.
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() < 3) {
    reason = "a line needs FRAME PAD and BUTTONS or a state word, or FRAME reset down|up";
    return false;
  }
  if (!ParseWhole(fields[0], 0xFFFFFFFFull, change.frame)) {
    reason = "the frame \"" + fields[0] + "\" is not a whole number";
    return false;
  }
  // Tested before the pad number, since the word would fail to parse as one.
  if (strcasecmp(fields[1].c_str(), kResetWord) == 0) {
    chan = kResetLine;
    if (fields.size() != 3 || (strcasecmp(fields[2].c_str(), "down") != 0 && strcasecmp(fields[2].c_str(), "up") != 0)) {
      reason = "a reset line is FRAME reset down or FRAME reset up";
      return false;
    }
    change.status = PADStatus{};
    // The button word only carries the flag to PADLoadScriptText, which turns it into
    // ResetChange::down.
    change.status.button = strcasecmp(fields[2].c_str(), "down") == 0 ? 1 : 0;
    return true;
  }
  std::uint32_t pad = 0;
  if (!ParseWhole(fields[1], PAD_MAX_CONTROLLERS - 1, pad)) {
    reason = "the pad \"" + fields[1] + "\" is not 0 to 3";
    return false;
  }
  chan = static_cast<int>(pad);
  // Columns the line leaves out stay at zero, so sticks are centred and triggers released.
  std::memset(&change.status, 0, sizeof(change.status));
  for (const ErrorWord& w : kErrorWords) {
    if (strcasecmp(fields[2].c_str(), w.word) == 0) {
      if (fields.size() != 3) {
        reason = "nothing may follow \"" + fields[2] + "\"";
        return false;
      }
      change.status.err = w.err;
      return true;
    }
  }
  if (!ParseButtons(fields[2], change.status.button)) {
    reason = "the buttons \"" + fields[2] + "\" are not '-' or names joined by '+'";
    return false;
  }
  // Frame, pad and buttons plus six values make nine fields at most.
  if (fields.size() > 9) {
    reason = "more than six stick and trigger values";
    return false;
  }
  // Full travel by column: stick X and Y, substick X and Y, then left and right trigger. The first
  // four are signed.
  static const int kFull[6] = {PAD_STICK_RADIUS,    PAD_STICK_RADIUS, PAD_SUBSTICK_RADIUS,
                               PAD_SUBSTICK_RADIUS, PAD_TRIGGER_MAX,  PAD_TRIGGER_MAX};
  int raw[6] = {};
  for (std::size_t i = 3; i < fields.size(); ++i) {
    const std::size_t v = i - 3;
    const double low = v < 4 ? -1.0 : 0.0;
    if (!ParseTravel(fields[i], low, kFull[v], raw[v])) {
      reason = "the value \"" + fields[i] + (v < 4 ? "\" is not a stick value -1 to 1" : "\" is not a trigger value 0 to 1");
      return false;
    }
  }
  change.status.stickX = static_cast<std::int8_t>(raw[0]);
  change.status.stickY = static_cast<std::int8_t>(raw[1]);
  change.status.substickX = static_cast<std::int8_t>(raw[2]);
  change.status.substickY = static_cast<std::int8_t>(raw[3]);
  change.status.triggerLeft = static_cast<std::uint8_t>(raw[4]);
  change.status.triggerRight = static_cast<std::uint8_t>(raw[5]);
  change.status.err = PAD_ERR_NONE;
  return true;
}

}  // namespace

// Loads all or nothing: lines are parsed into local lists, and the script in use is replaced only
// once the last line has passed. A refusal therefore leaves the earlier script running.
bool PADLoadScriptText(const char* text, const char* name) {
  if (name == nullptr) name = "(script)";
  if (text == nullptr) {
    OSReport("PAD: the scripted pads %s were refused: no text\n", name);
    return false;
  }
  ChangeList changes[PAD_MAX_CONTROLLERS];
  ResetList resets;
  std::istringstream in(text);
  std::string line;
  std::size_t lineNumber = 0;
  std::size_t total = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    // Measured before the comment is cut off, so a long comment counts too.
    if (line.size() > kMaxLineLength) {
      OSReport("PAD: %s line %zu refused: longer than %zu characters; the script is not used\n", name, lineNumber,
               kMaxLineLength);
      return false;
    }
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ScriptChange change{};
    int chan = 0;
    std::string reason;
    if (!ParseLine(line, change, chan, reason)) {
      OSReport("PAD: %s line %zu refused: %s; the script is not used\n", name, lineNumber, reason.c_str());
      return false;
    }
    if (++total > kMaxChanges) {
      OSReport("PAD: %s refused: more than %zu lines; the script is not used\n", name, kMaxChanges);
      return false;
    }
    change.order = lineNumber;
    if (chan == kResetLine)
      resets.push_back(ResetChange{change.frame, lineNumber, change.status.button != 0});
    else
      changes[chan].push_back(change);
  }
  // Stability matters: of two lines with the same frame the later in the file stays last, and that
  // is the one the lookup picks.
  std::stable_sort(resets.begin(), resets.end(),
                   [](const ResetChange& a, const ResetChange& b) { return a.frame < b.frame; });
  s_ResetChanges = std::move(resets);
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
    std::stable_sort(changes[chan].begin(), changes[chan].end(),
                     [](const ScriptChange& a, const ScriptChange& b) { return a.frame < b.frame; });
    s_Changes[chan] = std::move(changes[chan]);
  }
  // Comes after the lists are in place. A script with only comments also counts as loaded, and
  // then every channel reads as having no controller.
  PadScriptSetLoaded(true);
  return true;
}

bool PADLoadScript(const char* path) {
  if (path == nullptr) {
    OSReport("PAD: a scripted-pad file without a name was refused\n");
    return false;
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    OSReport("PAD: the scripted-pad file %s cannot be read: %s\n", path, std::strerror(errno));
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    OSReport("PAD: the scripted-pad file %s could not be read to its end\n", path);
    return false;
  }
  // The path serves as the script's name in the reports. An empty file is accepted as an empty
  // script.
  return PADLoadScriptText(text.str().c_str(), path);
}

void PADClearScript() {
  for (ChangeList& changes : s_Changes) changes.clear();
  s_ResetChanges.clear();
  PadScriptSetLoaded(false);
}

bool PadScriptResetButton(std::uint32_t readNumber) {
  // Finds the first change past this read, so the one before it is in force. With "10 reset down"
  // and "12 reset up", read 9 finds nothing earlier and is up, reads 10 and 11 are down, and read
  // 12 is up.
  auto after = std::upper_bound(s_ResetChanges.begin(), s_ResetChanges.end(), readNumber,
                                [](std::uint32_t frame, const ResetChange& c) { return frame < c.frame; });
  return after != s_ResetChanges.begin() && (after - 1)->down;
}

// Writes PAD_MAX_CONTROLLERS entries. The result depends only on the lists and readNumber, so
// reads may skip or repeat numbers.
bool PadScriptRead(std::uint32_t readNumber, PADStatus* status) {
  for (int chan = 0; chan < PAD_MAX_CONTROLLERS; ++chan) {
    const ChangeList& changes = s_Changes[chan];
    // The last change at or before this read.
    auto after = std::upper_bound(changes.begin(), changes.end(), readNumber,
                                  [](std::uint32_t frame, const ScriptChange& c) { return frame < c.frame; });
    // Before its first line a channel has no controller, so a script can plug a pad in late.
    if (after == changes.begin()) {
      status[chan] = PADStatus{};
      status[chan].err = PAD_ERR_NO_CONTROLLER;
    } else {
      // With changes at 10 and 20, read 15 takes the first and read 20 the second. The last change
      // holds for all later reads.
      status[chan] = (after - 1)->status;
    }
  }
  return true;
}
