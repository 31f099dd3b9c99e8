// The configuration store: slots, the text pool, typed and text Sets, the
// boolean words.  The ini files are in configfile.cpp.
#include "engine/global/src/core/config.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "sdk/os/os.h"

#include <new>

namespace {

// The boolean words, compared with the text lowered.
const char* const kTrueWords[] = {"true", "yes", "on", "enable"};
const char* const kFalseWords[] = {"false", "no", "off", "disable"};

// Index of the pool's last byte: always zero, never written by text.
constexpr u32 kPoolLastByte = CONFIG_STRING_MEMORY_SIZE - 1;

// The start slot of a key: h = h * 33 + c from 5381 over the upper-cased
// characters taken as signed bytes, in wrapping 32-bit arithmetic.
s32 StartSlot(const char* key) {
  u32 h = CONFIG_HASH_SEED;
  for (const char* c = key; *c != '\0'; ++c) {
    const s8 upper = static_cast<s8>(tzToUpper(*c));
    h = h * CONFIG_HASH_MULTIPLIER + static_cast<u32>(static_cast<s32>(upper));
  }
  return static_cast<s32>(h % static_cast<u32>(CONFIG_NUM_SLOTS));
}

u32 TextBytes(const char* text) { return tzStrLen(text) + 1; }

bool IsIntChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// Equal to word after lowering 'A'..'Z' of text (no other character changes).
bool EqualsLowered(const char* text, const char* word) {
  for (; *text != '\0' && *word != '\0'; ++text, ++word) {
    if (tzToLower(*text) != *word) return false;
  }
  return *text == '\0' && *word == '\0';
}

}  // namespace

// ---- construction -------------------------------------------------------------------

#if TZ_RELEASE

Config::Config(AllocateWhere where) {
  const bool fromTop = (where == ALLOCATE_HIGH);
  const u32 alignment = fromTop ? CONFIG_ALIGNMENT_HIGH : CONFIG_ALIGNMENT_LOW;
  void* slots = TZ_MALLOC(static_cast<u32>(sizeof(TagValuePair) * CONFIG_NUM_SLOTS), alignment, fromTop,
                          "Config slots");
  mTvpHash = static_cast<TagValuePair*>(slots);
  for (s32 i = 0; i < CONFIG_NUM_SLOTS; ++i) new (&mTvpHash[i]) TagValuePair();
  mStringMemory = static_cast<char*>(TZ_MALLOC(CONFIG_STRING_MEMORY_SIZE, alignment, fromTop, "Config strings"));
  mStringMemory[kPoolLastByte] = '\0';
  mStringEnd = mStringMemory;
}

Config::~Config() {
  tzFree(mTvpHash);
  tzFree(mStringMemory);
}

Config& Config::Global() {
  static Config global(ALLOCATE_LOW);
  return global;
}

#else

Config::Config(AllocateWhere) : mStringEnd(mStringMemory) { mStringMemory[kPoolLastByte] = '\0'; }

Config& Config::Global() {
  static Config global;
  return global;
}

#endif

// ---- the table ----------------------------------------------------------------------

s32 Config::FindSlot(const char* key) const {
  if (key == nullptr) {
    OSReport("Config: refused a lookup with a null key\n");
    return -1;
  }
  s32 slot = StartSlot(key);
  // Every slot once at most: with all of them taken a missing key would
  // otherwise be searched for ever.
  for (s32 probes = 0; probes < CONFIG_NUM_SLOTS; ++probes) {
    const char* tag = mTvpHash[slot].tag;
    if (tag == nullptr || tzStrICmp(tag, key) == 0) return slot;
    slot = (slot + 1) % CONFIG_NUM_SLOTS;
  }
  return -1;
}

Config::TagValuePair* Config::FindTvp(const char* tag) {
  const s32 slot = FindSlot(tag);
  return slot < 0 ? nullptr : &mTvpHash[slot];
}

const Config::TagValuePair* Config::GetSlot(s32 index) const {
  return index >= 0 && index < CONFIG_NUM_SLOTS ? &mTvpHash[index] : nullptr;
}

bool Config::Exists(const char* tag) const {
  const s32 slot = FindSlot(tag);
  return slot >= 0 && mTvpHash[slot].tag != nullptr;
}

// ---- the pool ------------------------------------------------------------------------

u32 Config::PoolRoom() const {
  return static_cast<u32>(&mStringMemory[kPoolLastByte] - mStringEnd) + 1;
}

char* Config::CopyToPool(const char* text, bool upperCase) {
  // Callers check the room first, so the cut at the last byte below is only a
  // guard: the last byte is the terminator of anything that reaches it.
  char* const lastByte = &mStringMemory[kPoolLastByte];
  char* const copy = mStringEnd;
  for (const char* c = text; *c != '\0'; ++c) {
    if (mStringEnd == lastByte) return copy;
    *mStringEnd++ = upperCase ? tzToUpper(*c) : *c;
  }
  *mStringEnd = '\0';
  if (mStringEnd != lastByte) ++mStringEnd;
  return copy;
}

Config::TagValuePair* Config::SlotForSet(const char* key, u32 valueBytes, const char* shownValue) {
  const s32 slot = FindSlot(key);
  if (slot < 0) {
    if (key != nullptr) {
      OSReport("Config: refused the new key \"%s\": all %d slots are taken\n", key, CONFIG_NUM_SLOTS);
    }
    return nullptr;
  }
  TagValuePair* tvp = &mTvpHash[slot];
  const u32 needed = valueBytes + (tvp->tag == nullptr ? TextBytes(key) : 0);
  if (needed > PoolRoom()) {
    OSReport("Config: refused \"%s\"%s%s%s: the text pool of %u bytes has %u left and this needs %u\n", key,
             shownValue ? " = \"" : "", shownValue ? shownValue : "", shownValue ? "\"" : "",
             CONFIG_STRING_MEMORY_SIZE, PoolRoom(), needed);
    return nullptr;
  }
  return tvp;
}

// ---- storing ----------------------------------------------------------------------------

void Config::Set(const char* tag, bool value) {
  TagValuePair* tvp = SlotForSet(tag, 0, nullptr);
  if (tvp == nullptr) return;
  tvp->type = BOOL;
  tvp->value.asBool = value;
  if (tvp->tag == nullptr) tvp->tag = CopyToPool(tag, /*upperCase=*/true);
}

void Config::Set(const char* tag, int value) {
  TagValuePair* tvp = SlotForSet(tag, 0, nullptr);
  if (tvp == nullptr) return;
  tvp->type = INT;
  tvp->value.asInt = value;
  if (tvp->tag == nullptr) tvp->tag = CopyToPool(tag, /*upperCase=*/true);
}

void Config::Set(const char* tag, float value) {
  TagValuePair* tvp = SlotForSet(tag, 0, nullptr);
  if (tvp == nullptr) return;
  tvp->type = FLOAT;
  tvp->value.asFloat = value;
  if (tvp->tag == nullptr) tvp->tag = CopyToPool(tag, /*upperCase=*/true);
}

void Config::Set(const char* tag, const char* text) {
  if (text == nullptr) {
    OSReport("Config: refused a null text for \"%s\"\n", tag != nullptr ? tag : "(null)");
    return;
  }
  bool onlyIntChars = true;
  bool onlyFloatChars = true;
  bool hasPoint = false;
  for (const char* c = text; *c != '\0'; ++c) {
    const bool point = (*c == '.' || *c == ',');
    hasPoint = hasPoint || point;
    if (!IsIntChar(*c)) onlyIntChars = false;
    if (!IsIntChar(*c) && !point) onlyFloatChars = false;
  }
  if (onlyIntChars) {
    Set(tag, LexicalCast<int>(text));
    return;
  }
  if (onlyFloatChars && hasPoint) {
    Set(tag, LexicalCast<float>(text));
    return;
  }
  bool word = false;
  if (IsBool(text, word)) {
    Set(tag, word);
    return;
  }
  TagValuePair* tvp = SlotForSet(tag, TextBytes(text), text);
  if (tvp == nullptr) return;
  // The value goes into the pool before a new entry's tag.
  tvp->value.asString = CopyToPool(text, /*upperCase=*/false);
  tvp->type = STRING;
  if (tvp->tag == nullptr) tvp->tag = CopyToPool(tag, /*upperCase=*/true);
}

void Config::Set(const char* tag, const BasicString<char>& text) { Set(tag, text.c_str()); }

bool Config::IsBool(const char* text, bool& result) const {
  if (text == nullptr) return false;
  for (const char* word : kTrueWords) {
    if (EqualsLowered(text, word)) {
      result = true;
      return true;
    }
  }
  for (const char* word : kFalseWords) {
    if (EqualsLowered(text, word)) {
      result = false;
      return true;
    }
  }
  return false;
}
