// A fixed-capacity ring over a buffer its owner supplies.  The pads' flick
// detection keeps one per controller and works on the fields itself: it points
// mStorage at its buffer, sets the capacity and pushes at mEnd, overwriting the
// oldest entry once the ring is full.
#pragma once

#include "engine/global/src/core/types.h"

template <typename T>
struct StaticRing {
  T* mStorage = nullptr;   // the owner's buffer
  int mCapacity = 0;       // entries the buffer holds
  int mSize = 0;           // entries in use, 0 to mCapacity
  int mEnd = 0;            // where the next entry goes
};
