// Finding the objects of a loaded package by name: the first element of a
// ring with a name hash, and an object at a path of up to six names below a
// presentation, a slide or an instance.  Scenes use these to reach the
// instances they drive.
#pragma once

#include <type_traits>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"

// ---- constants -----------------------------------------------------------------------

// A path names at most this many levels, each a direct child of the one before.
constexpr int FE_FINDER_MAX_PATH = 6;

// ---- rings ---------------------------------------------------------------------------

// The first element of the ring, walking first to last, whose `m_hashID` is
// hash; null for an empty ring or no match.
template <typename T>
T* FindItemByHashID(T* head, u32 hash) {
  if (head == nullptr) return nullptr;
  T* e = head->next;
  for (;;) {
    if (e->m_hashID == hash) return e;
    if (e == head) return nullptr;
    e = e->next;
  }
}

// The untyped pointer as the typed one; no check.
template <typename T>
T* CastToSomeType(T* /*typed*/, void* untyped) {
  return static_cast<T*>(untyped);
}

// ---- the finder -------------------------------------------------------------------------

// One name of a path, hashed where the name is given.  A null name (the
// callers' 0 for the levels they do not need) hashes to 0, which ends a path.
struct InlineHasher {
  constexpr InlineHasher(const char* name = nullptr)   // NOLINT: names convert where they are passed
      : m_Hash(name == nullptr ? 0 : tzStringLowerHash(name)) {}
  u32 m_Hash;
};

// The object found at a path as the class asked for: an instance of another
// class (an image where a text was asked for, a slide where an instance was)
// gives null rather than a pointer of the wrong type.
template <typename T>
T* FEFinderAs(TLInstance* inst) {
  if constexpr (std::is_same_v<T, TLInstance>) {
    return inst;
  } else if constexpr (std::is_same_v<T, TLImageInstance>) {
    return inst->type == TLAT_IMAGE ? static_cast<T*>(inst) : nullptr;
  } else if constexpr (std::is_same_v<T, TLTextInstance>) {
    return inst->type == TLAT_TEXT ? static_cast<T*>(inst) : nullptr;
  } else if constexpr (std::is_same_v<T, TLComponentInstance>) {
    return inst->type == TLAT_COMPONENT ? static_cast<T*>(inst) : nullptr;
  } else {
    return nullptr;
  }
}

template <typename T>
T* FEFinderAs(TLSlide* slide) {
  if constexpr (std::is_same_v<T, TLSlide>) {
    return slide;
  } else {
    return nullptr;
  }
}

// The object of class T at the path h1/h2/.../h6 below a root: below a
// presentation h1 names a slide (a path ending there gives the slide, for
// T = TLSlide) and the rest name instances; below a slide or an instance
// every name is an instance among the children of the one before.  `type`
// is the asset type the caller expects; the class decides what is accepted.
template <typename T, u32 type>
class FEFinder {
public:
  static T* Find(FEPresentation* root, InlineHasher h1, InlineHasher h2 = {}, InlineHasher h3 = {},
                 InlineHasher h4 = {}, InlineHasher h5 = {}, InlineHasher h6 = {}) {
    return _Find(root, h1.m_Hash, h2.m_Hash, h3.m_Hash, h4.m_Hash, h5.m_Hash, h6.m_Hash);
  }
  static T* Find(TLSlide* root, InlineHasher h1, InlineHasher h2 = {}, InlineHasher h3 = {}, InlineHasher h4 = {},
                 InlineHasher h5 = {}, InlineHasher h6 = {}) {
    return _Find(root, h1.m_Hash, h2.m_Hash, h3.m_Hash, h4.m_Hash, h5.m_Hash, h6.m_Hash);
  }
  static T* Find(TLInstance* root, InlineHasher h1, InlineHasher h2 = {}, InlineHasher h3 = {},
                 InlineHasher h4 = {}, InlineHasher h5 = {}, InlineHasher h6 = {}) {
    return _Find(root, h1.m_Hash, h2.m_Hash, h3.m_Hash, h4.m_Hash, h5.m_Hash, h6.m_Hash);
  }

  // The same with the names already hashed.
  static T* _Find(FEPresentation* root, u32 h1, u32 h2 = 0, u32 h3 = 0, u32 h4 = 0, u32 h5 = 0, u32 h6 = 0) {
    if (root == nullptr) return nullptr;
    TLSlide* slide = FindItemByHashID(root->pChildren, h1);
    if (slide == nullptr) return nullptr;
    if (h2 == 0) return FEFinderAs<T>(slide);
    const u32 rest[FE_FINDER_MAX_PATH] = {h2, h3, h4, h5, h6, 0};
    return Below(slide->pChildren, rest);
  }
  static T* _Find(TLSlide* root, u32 h1, u32 h2 = 0, u32 h3 = 0, u32 h4 = 0, u32 h5 = 0, u32 h6 = 0) {
    if (root == nullptr) return nullptr;
    const u32 path[FE_FINDER_MAX_PATH] = {h1, h2, h3, h4, h5, h6};
    return Below(root->pChildren, path);
  }
  static T* _Find(TLInstance* root, u32 h1, u32 h2 = 0, u32 h3 = 0, u32 h4 = 0, u32 h5 = 0, u32 h6 = 0) {
    if (root == nullptr) return nullptr;
    const u32 path[FE_FINDER_MAX_PATH] = {h1, h2, h3, h4, h5, h6};
    return Below(root->pChildren, path);
  }

private:
  // Walks down the children rings along the path; the path ends at its first
  // 0 or after its sixth name.
  static T* Below(TLInstance* ring, const u32 (&path)[FE_FINDER_MAX_PATH]) {
    for (int level = 0; level < FE_FINDER_MAX_PATH; ++level) {
      TLInstance* found = FindItemByHashID(ring, path[level]);
      if (found == nullptr) return nullptr;
      if (level + 1 == FE_FINDER_MAX_PATH || path[level + 1] == 0) return FEFinderAs<T>(found);
      ring = found->pChildren;
    }
    return nullptr;
  }
};
