// Tuning tables: the base and the key reader.
#include "global/src/ai/tweaksbase.h"

#include "engine/global/src/core/strings.h"

f32 TweakReader::Float(const char* key, f32 defaultValue) {
  // Must precede the read: Get stores the default for a missing key, after which Exists would find
  // it.
  Tell(key);
  return mStore.Get<float>(key, defaultValue);
}

s32 TweakReader::Int(const char* key, s32 defaultValue) {
  Tell(key);
  return mStore.Get<int>(key, defaultValue);
}

bool TweakReader::Bool(const char* key, bool defaultValue) {
  Tell(key);
  return mStore.Get<bool>(key, defaultValue);
}

void TweakReader::Tell(const char* key) {
  if (mpListener != nullptr) mpListener->KeyRead(key, mStore.Exists(key));
}

// A null name becomes an empty one, so mszFileName is filled in either case.
TweaksBase::TweaksBase(const char* fileName) {
  tzStrNCpy(mszFileName, fileName != nullptr ? fileName : "", TWEAKS_FILE_NAME_SIZE);
}

