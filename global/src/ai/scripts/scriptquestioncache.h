// The scripts' question cache: the answers of the expensive script-level
// questions (good to shoot, best pass target, best loose-ball action) asked
// within one player's or one team's AI update, so that each is computed once.
// The match makes it (CreateGame) and ends it (DestroyGame); clearing the
// script globals empties it.
//
// A key holds the asking function's number in its high 32 bits and the hash
// of the argument in its low 32 bits (FuzzyScriptCacheKey): a 32-bit sum of
// the two would let two questions about different players share a key.
#pragma once

#include <map>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "global/src/ai/fuzzyvariant.h"

// ---- switches --------------------------------------------------------------------

// When false nothing is added (lookups still count and find what is stored).
extern bool g_bScriptQuestionCachingOn;      // true
// When true adding and looking up use the standard map instead of the tree.
extern bool g_bScriptQuestionCachingUseSTD;  // false

// ---- keys -------------------------------------------------------------------------

typedef unsigned long ScriptQuestionKey;
static_assert(sizeof(ScriptQuestionKey) == 8, "the key holds a function number and a 32-bit hash");

// The key of a question: the function's number (unique per cached function)
// above the argument's hash.
inline ScriptQuestionKey FuzzyScriptCacheKey(u32 functionNumber, const Variant& argument) {
  return (static_cast<ScriptQuestionKey>(functionNumber) << 32) | argument.GetHash();
}

// ---- the cache --------------------------------------------------------------------

class ScriptQuestionCache : public tzSingleton<ScriptQuestionCache> {
public:
  ScriptQuestionCache() = default;
  // Clears first; the tree's own destructor frees anything left.
  ~ScriptQuestionCache();
  ScriptQuestionCache(const ScriptQuestionCache&) = delete;
  ScriptQuestionCache& operator=(const ScriptQuestionCache&) = delete;

  // Stores a copy of the answer in the selected store, unless caching is off.
  // A key already present stays one entry: the tree keeps the answer it
  // holds, the standard map takes the new one.
  void AddToCache(ScriptQuestionKey key, const FuzzyVariant& answer);
  // Counts the lookup; on a hit counts it too, copies the whole stored answer
  // (value, confidence, chance, extra data) into out and answers true.  A miss
  // leaves out as it was.
  bool Lookup(ScriptQuestionKey key, FuzzyVariant& out);
  // Empties both stores and zeroes both counters.
  void Clear();

  tzAVLTree<ScriptQuestionKey, FuzzyVariant> mQuestionCacheMap;
  std::map<ScriptQuestionKey, FuzzyVariant> mQuestionCacheMapSTD;
  int mTotalLookups = 0;
  int mCacheHits = 0;
};
