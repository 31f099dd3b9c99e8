// The font manager: loads the fonts the game frame asks for from their
// bundles, with their page textures, and finds them by name hash for the
// front end's font resources.  Fonts live as long as the manager; their
// textures in graphics memory the game frame releases with its own mark.
#pragma once

#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/font/tzfont.h"

// ---- constants ---------------------------------------------------------------------

// At most this many fonts are loaded at a time.
constexpr u32 FONT_MANAGER_MAX_FONTS = 8;

// ---- the manager -----------------------------------------------------------------------

class FontManager : public tzSingleton<FontManager> {
public:
  // No fonts.
  FontManager();
  // Deletes every font.
  ~FontManager();
  FontManager(const FontManager&) = delete;
  FontManager& operator=(const FontManager&) = delete;

  // Opens the bundle, reads the description named fontFile (by its
  // case-sensitive hash) into a new font named fontName, and creates its page
  // textures from the bundle.  False when the bundle or the description is
  // missing, the description is refused or eight fonts are loaded already
  // (each reported).  A page texture missing from the bundle is reported and
  // its glyphs draw with whatever texture their handle names.
  bool LoadFont(const char* bundlePath, const char* fontFile, const char* fontName);
  // The font whose name hashes (lower-case) to hash; when none does, a warning
  // and the first font loaded (null when there is none).
  tzFont* GetFontByHashID(unsigned long hash);

  // Fonts loaded now.
  u32 GetFontCount() const;

  tzDLListSlotPool<tzFont*> m_fontList;
};
