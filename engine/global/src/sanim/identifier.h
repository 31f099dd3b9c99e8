// cIdentifier: the name and 32-bit identifier that skeletons, retarget lists
// and animations begin with.
#pragma once

#include "engine/global/src/core/types.h"

// ---- structs ---------------------------------------------------------------------

// The name points into the loaded file that holds the object (or is null when
// the file keeps none); the identifier is what inventories search by.
struct cIdentifier {
  const char* m_szName = nullptr;
  u32 m_uHashID = 0;

  // The name, or "" when there is none: safe to print.
  const char* GetName() const { return m_szName != nullptr ? m_szName : ""; }
  // The identifier stored by the exporter.
  u32 GetHashID() const { return m_uHashID; }
};
