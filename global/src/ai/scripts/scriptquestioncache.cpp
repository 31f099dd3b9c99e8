// The scripts' question cache.
#include "global/src/ai/scripts/scriptquestioncache.h"

bool g_bScriptQuestionCachingOn = true;
// Changing this during an update hides answers already stored in the other container until it is
// changed back or both are cleared.
bool g_bScriptQuestionCachingUseSTD = false;

ScriptQuestionCache::~ScriptQuestionCache() { Clear(); }

void ScriptQuestionCache::AddToCache(ScriptQuestionKey key, const FuzzyVariant& answer) {
  if (!g_bScriptQuestionCachingOn) return;
  if (g_bScriptQuestionCachingUseSTD) {
    mQuestionCacheMapSTD[key] = answer;
  } else {
    mQuestionCacheMap.Add(key, answer);
  }
}

bool ScriptQuestionCache::Lookup(ScriptQuestionKey key, FuzzyVariant& out) {
  // Counted before the search, so misses are lookups minus hits: 10 lookups with 7 hits mean 3
  // misses.
  ++mTotalLookups;
  const FuzzyVariant* found = nullptr;
  if (g_bScriptQuestionCachingUseSTD) {
    const auto it = mQuestionCacheMapSTD.find(key);
    if (it != mQuestionCacheMapSTD.end()) found = &it->second;
  } else {
    FuzzyVariant* value = nullptr;
    if (mQuestionCacheMap.Find(key, &value)) found = value;
  }
  if (found == nullptr) return false;
  ++mCacheHits;
  out = *found;
  return true;
}

void ScriptQuestionCache::Clear() {
  // Both are emptied whichever is selected, since the switch may have changed since the answers
  // were stored.
  mQuestionCacheMap.Clear();
  mQuestionCacheMapSTD.clear();
  mTotalLookups = 0;
  mCacheHits = 0;
}
