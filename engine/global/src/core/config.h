// Config: the engine's store of typed settings, and the ini files that fill it.
//
// A fixed table of tag/value pairs keyed by text without regard to ASCII case.
// Every subsystem reads its switches through typed Gets that carry their own
// defaults; the start-up fills the global store from "common.ini",
// "platform.ini", "locale.ini" and "user.ini" in that order, so a later file
// overrides an earlier one, and tuning tables load their own files into
// private stores.  Entries are never removed and slots never move, so the
// developer tweaker may keep a pointer to a slot's value and edit it in place.
// Tags and texts live in a text pool inside the store: nothing is allocated
// per entry.  Main thread only.
#pragma once

#include "engine/global/src/core/basicstring.h"
#include "engine/global/src/core/lexicalcast.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// Slots of the open-addressing table; a key's start slot is its hash modulo this.
constexpr s32 CONFIG_NUM_SLOTS = 1024;
// Bytes of the text pool.  Its last byte is a zero that no text overwrites.
constexpr u32 CONFIG_STRING_MEMORY_SIZE = 10240;
// Start value of the slot hash (h = h * 33 + c over the upper-cased key).
constexpr u32 CONFIG_HASH_SEED = 5381;
constexpr u32 CONFIG_HASH_MULTIPLIER = 33;

// Alignment of the release program's slot array and pool, by heap end.
constexpr u32 CONFIG_ALIGNMENT_LOW = 8;
constexpr u32 CONFIG_ALIGNMENT_HIGH = 32;
// Alignment of the buffer a configuration file is read into (top of the heap).
constexpr u32 CONFIG_FILE_ALIGNMENT = 32;

// The folder title under which a tweak comment's value appears when it has no section.
constexpr const char* CONFIG_TWEAK_ROOT_TITLE = "Config";
// The tweak range a load starts with, for values its first tweak comment leaves out.
constexpr f32 CONFIG_TWEAK_DEFAULT_MIN = 0.0f;
constexpr f32 CONFIG_TWEAK_DEFAULT_MAX = 100.0f;
constexpr f32 CONFIG_TWEAK_DEFAULT_INCREMENT = 1.0f;

// Alternative output names ("0_<path>" ... ) the write-back tries when the
// output path itself cannot be created, before it gives up and says so.
constexpr s32 CONFIG_WRITE_BACK_MAX_NAMES = 10;

// ---- enums -----------------------------------------------------------------------

// Which end of the main heap the release program's store takes its memory from.
enum AllocateWhere {
  ALLOCATE_LOW = 0,    // the long-lived low end (the global store)
  ALLOCATE_HIGH = 1,   // the short-lived high end (tuning tables' private stores)
};

// ---- the store -------------------------------------------------------------------

class Config {
public:
  // The type of a slot's value.
  enum Type : s32 {  // fixed width: a damaged slot holds any value without undefined behaviour
    BOOL = 0,
    INT = 1,
    FLOAT = 2,
    STRING = 3,
  };

  // A slot's value.  The console's union was 32 bits; the text pointer makes it
  // pointer-sized here.  Every member starts at the union's first byte, which
  // is where the tweaker writes a bool, an int or a float.
  union Value {
    bool asBool;
    s32 asInt;
    f32 asFloat;
    const char* asString;   // inside the owner's pool, case kept
  };

  // One slot of the table.
  struct TagValuePair {
    // An empty slot: only the tag is set.
    TagValuePair() : tag(nullptr) {}

    // The value converted to T (bool, int, float, BasicString<char> or
    // const char*) by LexicalCast; a type outside BOOL..STRING reads as the zero
    // value (false, 0, 0.0, the empty string, null).  An INT or FLOAT viewed as
    // const char* is a formatted text that lives until 16 more such texts have
    // been made.
    template <typename T>
    T Get() const;

    char* tag;     // upper-cased, inside the owner's pool; null for an empty slot
    Type type;
    Value value;
  };

  // The callbacks through which Parse hands an ini text on, line by line in
  // file order.  Each does nothing unless overridden.
  class Parser {
  public:
    virtual ~Parser() = default;
    // A line that holds only spaces and tabs.
    virtual void EmptyLine() {}
    // A comment line, trimmed, with its leading '#'.
    virtual void Comment(BasicString<char> line) {}
    // A section line's name, without its brackets.
    virtual void Section(BasicString<char> name) {}
    // A tag/value line, both sides trimmed of spaces, tabs, quotes and carriage
    // returns, the value cut before its first '#'.
    virtual void TagValuePair(BasicString<char> tag, BasicString<char> value) {}
  };

  // construction

#if TZ_RELEASE
  // An empty store whose slots and pool come from the given end of the main heap.
  explicit Config(AllocateWhere where = ALLOCATE_LOW);
  // Gives the slots and the pool back to the heap.
  ~Config();
#else
  // An empty store: every slot empty, the pool empty, its last byte zero.  The
  // argument only matters to the release program, which allocates the tables.
  explicit Config(AllocateWhere where = ALLOCATE_LOW);
#endif
  // Slots point into their own store's pool: a store is never copied.
  Config(const Config&) = delete;
  Config& operator=(const Config&) = delete;

  // The process-wide store, made on the first call; lives to the end of the program.
  static Config& Global();

  // reading

  // The tag's value as T (bool, int, float, BasicString<char>, const char*).
  // A tag without an entry first stores the default (a text default by its
  // content, as Set does) and then returns the default unchanged; when the
  // store refuses the new entry (reported) the default is still returned.
  template <typename T>
  T Get(const char* tag, T defaultValue);

  // True when the tag has an entry; never probes more than every slot once.
  bool Exists(const char* tag) const;

  // The slot that holds the tag, or the empty slot where it would go (its tag
  // is null).  Null only when the tag is absent and all slots are taken.
  TagValuePair* FindTvp(const char* tag);

  // Slot index (0 to CONFIG_NUM_SLOTS - 1) as it stands, for walks over every
  // entry (an empty slot's tag is null); null outside the table.
  const TagValuePair* GetSlot(s32 index) const;

  // writing

  // Stores the value as BOOL, INT or FLOAT.  A new tag that finds no free slot
  // or no room in the pool is refused with a report; the store is unchanged.
  void Set(const char* tag, bool value);
  void Set(const char* tag, int value);
  void Set(const char* tag, float value);
  // Stores a text under the type its content chooses: INT for digits and minus
  // signs only (the empty text too), FLOAT when a '.' or ',' joins them, BOOL
  // for the boolean words, else STRING with its case kept.  A text that does
  // not fit the pool whole is refused with a report; the entry keeps its value.
  void Set(const char* tag, const char* text);
  // The string's text, as above (the empty text for a string without data).
  void Set(const char* tag, const BasicString<char>& text);

  // True, with result set, when text is one of "true", "yes", "on", "enable"
  // or "false", "no", "off", "disable" in any ASCII case, without spaces.
  // Otherwise false, and result is left alone.
  bool IsBool(const char* text, bool& result) const;

  // ini files

  // Splits text (null reads as empty) into lines and hands each to parser.
  static void Parse(const char* text, Parser& parser);
  // Stores every pair of the file in this store, sections as "section/tag";
  // a missing or empty file changes nothing.
  void LoadFromFile(const char* path);
  // The whole file, or the empty string when it cannot be opened or is empty.
  // The development program reads the host folder, the release program the disc.
  static BasicString<char> LoadFileAsString(const char* path);
  // Rewrites the input file into the output file with this store's values,
  // keeping comments, sections, blank lines and order.  False, reported, when
  // the input reads as empty (the output is then left as it was) or when
  // neither the output path nor any of its alternative names can be created.
  bool ApplyToFile(const char* inputPath, const char* outputPath);

private:
  // The slot index holding key, or the empty slot where it would go; -1 when
  // the key is absent and every slot is taken.  Probes each slot at most once.
  s32 FindSlot(const char* key) const;
  // Finds the slot for a Set and takes it for a new key when the pool holds
  // valueBytes more plus the upper-cased key; null (reported, naming shownValue
  // when given) when refused.
  TagValuePair* SlotForSet(const char* key, u32 valueBytes, const char* shownValue);
  // Bytes the pool can still take, the zero at its last byte included.
  u32 PoolRoom() const;
  // Copies text into the pool (upper-cased when asked) and returns the copy.
  char* CopyToPool(const char* text, bool upperCase);

#if TZ_RELEASE
  TagValuePair* mTvpHash;
  char* mStringMemory;
#else
  TagValuePair mTvpHash[CONFIG_NUM_SLOTS];
  char mStringMemory[CONFIG_STRING_MEMORY_SIZE];
#endif
  char* mStringEnd;   // next free byte; only moves forward, never past the last byte
};

// ---- the loader's parser ----------------------------------------------------------

// Stores each pair of a parsed file in a store.  In the development program a
// comment such as "# tweak min 1 max 5 inc 1" also puts the next pair's value
// into the tweaker; the release program ignores comments.
class SetTagValuePair : public Config::Parser {
public:
  // A loader for config with no section and no tweak pending.
  explicit SetTagValuePair(Config& config);

#if !TZ_RELEASE
  // Cancels a pending tweak; a comment holding the word "tweak" starts one and
  // may set its range with "min", "max" and "inc" followed by numbers.
  void Comment(BasicString<char> line) override;
#endif
  // Later pairs are keyed "name/tag".
  void Section(BasicString<char> name) override;
  // Stores the pair with Set (type chosen by the text) and registers a pending
  // tweak for a BOOL, INT or FLOAT entry.
  void TagValuePair(BasicString<char> tag, BasicString<char> value) override;

  BasicString<char> mCurrentSection;
  Config& mConfig;
  bool mTweaked;
  f32 mTweakMinValue;
  f32 mTweakMaxValue;
  f32 mTweakIncrement;

private:
#if !TZ_RELEASE
  // Adds the two-row table (folder title, value row) for the key's slot.
  void RegisterTweak(const char* key);
#endif
};

// ---- inline reading ----------------------------------------------------------------

template <typename T>
T Config::TagValuePair::Get() const {
  switch (type) {
    case BOOL: return LexicalCast<T>(value.asBool);
    case INT: return LexicalCast<T>(static_cast<int>(value.asInt));
    case FLOAT: return LexicalCast<T>(value.asFloat);
    case STRING: return LexicalCast<T>(value.asString);
  }
  return T();
}

template <typename T>
T Config::Get(const char* tag, T defaultValue) {
  TagValuePair* tvp = FindTvp(tag);
  if (tvp == nullptr || tvp->tag == nullptr) {
    Set(tag, defaultValue);
    return defaultValue;
  }
  return tvp->Get<T>();
}
