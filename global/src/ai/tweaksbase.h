// Tuning tables: named values read from an ini file, each with a default
// written in the code, and the reader that every table reads its keys through.
//
// A table loads its file into a private configuration store and reads each key
// with its default; a key the file lacks takes the default (and the store
// records it), so a missing file leaves the whole table at its defaults.
#pragma once

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

// Bytes of a table's file name, the terminator included (31 characters kept).
constexpr u32 TWEAKS_FILE_NAME_SIZE = 32;

// ---- reading keys ------------------------------------------------------------------

// Told about every key a table reads, before the read: whether the table's
// store (its file) holds it.  The content checks use it to find the keys a disc
// file lacks; the game itself reads without one.
class TweakKeyListener {
public:
  virtual ~TweakKeyListener() = default;
  virtual void KeyRead(const char* key, bool inFile) = 0;
};

// Typed reads of one table's keys from its store.  A missing key stores and
// returns the default; a stored value of another type is converted as the
// store converts it (a text that is not a number reads as 0).
class TweakReader {
public:
  explicit TweakReader(Config& store, TweakKeyListener* listener = nullptr)
      : mStore(store), mpListener(listener) {}

  f32 Float(const char* key, f32 defaultValue);
  s32 Int(const char* key, s32 defaultValue);
  bool Bool(const char* key, bool defaultValue);

private:
  void Tell(const char* key);

  Config& mStore;
  TweakKeyListener* mpListener;
};

// ---- the base of every table ---------------------------------------------------------

class TweaksBase {
public:
  // Keeps the file name, cut at 31 characters.
  explicit TweaksBase(const char* fileName);
  virtual ~TweaksBase() = default;
  // Reads the table's file and sets every value.
  virtual void Init() {}

  char mszFileName[TWEAKS_FILE_NAME_SIZE];
};

