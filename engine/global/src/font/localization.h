// Localised string tables: every text the player reads is looked up by the
// hash of its string id in the table of the configured language.
//
// The table file ".loc" (big-endian):
//   0   "TZOC"
//   4   version 1
//   8   the lower-case hash of the language's name ("English" ... "Yemp")
//   12  string count n
//   16  flags (not read)
//   20  n lookup records {id hash, string offset}, ascending by hash
//   20 + 8n  the strings: UTF-16, each ended by a 0 character; an offset
//            counts 16-bit characters from here
// An id hash is the lower-case hash of the string id without its "LOC_".
// A loaded table is checked whole (header, counts, every offset and every
// string's end inside the file, the order of the hashes) and turned into
// this host's byte order once.  Main thread only.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------------

constexpr u32 LOC_HEADER_SIZE = 20;
constexpr u32 LOC_LOOKUP_SIZE = 8;
constexpr u32 LOC_VERSION = 1;
// The first four bytes of a table.
constexpr char LOC_THUMBPRINT[] = "TZOC";
// Table files are read into blocks of this alignment.
constexpr u32 LOC_FILE_ALIGNMENT = 32;
// A table's path has at most this many characters.
constexpr u32 LOC_PATH_LENGTH = 64;

// ---- the tables --------------------------------------------------------------------------

class tzLocalization {
public:
  // The languages of the string tables (32-bit).
  enum tzLanguage : s32 {
    LangEnglish = 0,
    LangFrench = 1,
    LangGerman = 2,
    LangSpanish = 3,
    LangItalian = 4,
    LangJapanese = 5,
    LangUKEnglish = 6,
    LangLongestStrings = 7,   // every id's longest text of all languages
    LangYemp = 8,             // the developers' test language: the ids themselves
    LangNum = 9
  };

  // One record of the lookup table, in this host's order once loaded.
  struct StringLookup {
    u32 HashValue;
    u32 StringOffset;
  };

  // Once at start-up: makes g_pLocalization with no table.
  static void Initialize();
  // The language's name, used in file names and hashed into the header;
  // null outside the nine languages.
  static const char* GetLanguageName(tzLanguage language);

  // Loads "art/fe/<name>.loc", or "art/fe/<name>_game.loc" when game is set.
  // False, with no table, when the file is missing or refused (reported).
  // The table loaded before stays in memory until Free, so strings handed out
  // from it stay readable.
  bool Load(tzLanguage language, bool game);
  // Takes a whole table file (from the heap, 32-byte aligned) as the loaded
  // table; path names it in reports.  False, the file freed and no table,
  // when it is refused.
  bool Adopt(void* file, u32 size, tzLanguage language, const char* path);
  // Frees every table loaded.
  void Free();

  // The string of an id hash: "Localization Table Not Found" without a table,
  // "missing loc string" for an id the table lacks.
  const unsigned short* GetString(unsigned long hash) const;
  // The language asked for last (English before any load).
  tzLanguage GetLanguage() const { return m_CurrentLanguage; }
  // Strings in the table, 0 without one.
  u32 GetStringCount() const { return m_StringCount; }

  u8* m_pFile = nullptr;                        // owned
  const StringLookup* m_LookupTable = nullptr;
  const unsigned short* m_FirstString = nullptr;
  u32 m_StringCount = 0;
  tzLanguage m_CurrentLanguage = LangEnglish;
  // Tables replaced by a later Load, freed with the current one.
  tzListContainer<u8*> m_RetiredFiles;

private:
  void ForgetTable();
};

extern tzLocalization* g_pLocalization;

// The text a missing table and a missing id read.
extern const unsigned short* const LOC_TABLE_NOT_FOUND;
extern const unsigned short* const LOC_MISSING_STRING;
