// Localised string tables: loading, checking and looking strings up.
#include "engine/global/src/font/localization.h"

#include <cstring>

#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/snprintf.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/vector.h"
#include "sdk/os/os.h"

// Brings a string table file into memory, checks it whole and answers lookups by id hash. Load
// builds the path from the language's name and hands the file to Adopt, which verifies it, turns
// it into host byte order in place and only then swaps it in. A table that gives way goes to
// m_RetiredFiles instead of being freed, so strings GetString handed out stay readable until Free.
// g_pLocalization is null until Initialize has run.
tzLocalization* g_pLocalization = nullptr;

namespace {

// A wide string from a literal, as the tables hold them.
template <std::size_t N>
struct WideLiteral {
  // N counts the literal's terminator, so chars ends in 0 as well. The cast keeps a character
  // above 0x7F from being sign-extended.
  constexpr explicit WideLiteral(const char (&text)[N]) : chars{} {
    for (std::size_t i = 0; i < N; ++i) chars[i] = static_cast<unsigned char>(text[i]);
  }
  unsigned short chars[N];
};

constexpr WideLiteral kTableNotFound("Localization Table Not Found");
constexpr WideLiteral kMissingString("missing loc string");

// Indexed by tzLanguage, so the order must follow the enum. Each name goes into the file path and,
// hashed, is compared with the table's header.
const char* const kLanguageNames[tzLocalization::LangNum] = {
    "English", "French", "German", "Spanish", "Italian", "Japanese", "UKEnglish", "Longest", "Yemp"};

}  // namespace

// These are the same pointers GetString returns on failure, so a caller can tell a failed lookup
// by comparing addresses.
const unsigned short* const LOC_TABLE_NOT_FOUND = kTableNotFound.chars;
const unsigned short* const LOC_MISSING_STRING = kMissingString.chars;

void tzLocalization::Initialize() {
  if (g_pLocalization == nullptr) g_pLocalization = new tzLocalization();
}

const char* tzLocalization::GetLanguageName(tzLanguage language) {
  if (language < 0 || language >= LangNum) return nullptr;
  return kLanguageNames[language];
}

bool tzLocalization::Load(tzLanguage language, bool game) {
  // Set before anything can fail, so GetLanguage reports the language asked for even when no table
  // could be loaded.
  m_CurrentLanguage = language;
  const char* name = GetLanguageName(language);
  if (name == nullptr) {
    OSReport("tzLocalization: no string table for language %d\n", s32(language));
    ForgetTable();
    return false;
  }
  char path[LOC_PATH_LENGTH];
  tzSNPrintf(path, sizeof(path), game ? "art/fe/%s_game.loc" : "art/fe/%s.loc", name);
  unsigned long size = 0;
  void* file = tzLoadEntireFile(path, &size, LOC_FILE_ALIGNMENT, AllocateStart);
  if (file == nullptr) {
    OSReport("tzLocalization: no string table \"%s\"\n", path);
    ForgetTable();
    return false;
  }
  // Adopt takes a 32-bit size; where unsigned long is wider, a larger value would be cut silently
  // by the cast below.
  if (size > 0xFFFFFFFFul) {
    OSReport("tzLocalization: \"%s\" refused: %lu bytes\n", path, size);
    tzFree(file);
    ForgetTable();
    return false;
  }
  return Adopt(file, u32(size), language, path);
}

bool tzLocalization::Adopt(void* file, u32 size, tzLanguage language, const char* path) {
  u8* bytes = static_cast<u8*>(file);
  // Nothing of the new file is in the members until every check has passed, so a refusal can free
  // it at once. The previous table is dropped too, but only retired.
  auto refuse = [&](const char* why) {
    OSReport("tzLocalization: \"%s\" refused: %s\n", path, why);
    tzFree(file);
    ForgetTable();
    return false;
  };
  const char* name = GetLanguageName(language);
  if (size < LOC_HEADER_SIZE) return refuse("shorter than its header");
  if (std::memcmp(bytes, LOC_THUMBPRINT, 4) != 0) return refuse("it does not start \"TZOC\"");
  if (tzReadBigU32(bytes + 4) != LOC_VERSION) return refuse("its version is not 1");
  if (name == nullptr || tzReadBigU32(bytes + 8) != tzStringLowerHash(name)) {
    return refuse("it is the table of another language");
  }
  const u32 count = tzReadBigU32(bytes + 12);
  // Computed in 64 bits because count comes from the file: with 0x20000000 records the 32-bit
  // product would wrap to 0 and pass the check below.
  const u64 stringsStart = u64(LOC_HEADER_SIZE) + u64(count) * LOC_LOOKUP_SIZE;
  if (stringsStart > size) return refuse("its lookup table runs past the end of the file");
  const u32 stringChars = u32((size - stringsStart) / sizeof(unsigned short));

  // Into this host's order once; the strings start on a 4-byte boundary of
  // the 32-byte aligned block, so both parts are read in place.
  auto* table = reinterpret_cast<StringLookup*>(bytes + LOC_HEADER_SIZE);
  for (u32 i = 0; i < count; ++i) {
    const u8* record = bytes + LOC_HEADER_SIZE + u64(i) * LOC_LOOKUP_SIZE;
    // Both fields are read before the record is overwritten, since table[i] occupies the same
    // eight bytes.
    const u32 hash = tzReadBigU32(record);
    const u32 offset = tzReadBigU32(record + 4);
    table[i] = {hash, offset};
  }
  auto* strings = reinterpret_cast<unsigned short*>(bytes + stringsStart);
  for (u32 i = 0; i < stringChars; ++i) {
    strings[i] = tzReadBigU16(bytes + stringsStart + u64(i) * 2);
  }
  for (u32 i = 0; i < count; ++i) {
    // GetString bisects by hash, so the ids must rise strictly; a duplicate is refused as well.
    if (i > 0 && table[i].HashValue <= table[i - 1].HashValue) return refuse("its ids are not in ascending order");
    if (table[i].StringOffset >= stringChars) return refuse("a string starts outside the file");
    const unsigned short* s = strings + table[i].StringOffset;
    const unsigned short* end = strings + stringChars;
    while (s < end && *s != 0) ++s;
    if (s == end) return refuse("a string runs past the end of the file");
  }

  // From here on nothing can fail, and the old block is retired before its pointer is overwritten.
  if (m_pFile != nullptr) m_RetiredFiles.AddEnd(m_pFile);
  m_pFile = bytes;
  m_LookupTable = table;
  m_FirstString = strings;
  m_StringCount = count;
  m_CurrentLanguage = language;
  return true;
}

void tzLocalization::ForgetTable() {
  // The file itself stays readable until Free.
  if (m_pFile != nullptr) m_RetiredFiles.AddEnd(m_pFile);
  m_pFile = nullptr;
  m_LookupTable = nullptr;
  m_FirstString = nullptr;
  m_StringCount = 0;
}

void tzLocalization::Free() {
  tzFree(m_pFile);
  while (!m_RetiredFiles.IsEmpty()) tzFree(m_RetiredFiles.RemoveStart());
  m_pFile = nullptr;
  m_LookupTable = nullptr;
  m_FirstString = nullptr;
  m_StringCount = 0;
}

const unsigned short* tzLocalization::GetString(unsigned long hash) const {
  if (m_LookupTable == nullptr) return kTableNotFound.chars;
  const StringLookup* found = tzBSearch(u32(hash), m_LookupTable, s32(m_StringCount),
                                        [](const StringLookup& s) { return s.HashValue; });
  // A loaded table with no strings also ends here, because only a null m_LookupTable counts as no
  // table.
  if (found == nullptr) return kMissingString.chars;
  return m_FirstString + found->StringOffset;
}
