// The font manager: fonts from their bundles, found by name hash.
#include "engine/global/src/font/fontmanager.h"

#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/loader/bundle.h"
#include "sdk/os/os.h"

namespace {

// Read buffers from the top of the heap, gone before the call returns.
constexpr u32 kReadAlignment = 32;

// Reads a bundle member whole and makes a texture of it under its hash;
// false (reported) when the bundle lacks it.
bool AddPageTexture(BundleFile& bundle, u32 handle, const char* bundlePath, const char* fontFile, u32 page,
                    const char* kind) {
  // The handle serves twice: it is the member's key in the bundle and the name the texture is
  // registered under.
  BundleFileDirectoryEntry entry = {};
  if (!bundle.GetFileInfo(static_cast<unsigned long>(handle), &entry, false)) {
    OSReport("FontManager: \"%s\" has no %s texture for page %u of \"%s\" (0x%08x); its glyphs draw without it\n",
             bundlePath, kind, page + 1, fontFile, handle);
    return false;
  }
  void* buffer = TZ_MALLOC(entry.nSize > 0 ? entry.nSize : 1, kReadAlignment, true, "Font/Page");
  const bool read = bundle.ReadFile(static_cast<unsigned long>(handle), buffer, entry.nSize);
  // A failed read skips the texture call, so a partly filled buffer never becomes a texture. The
  // buffer is freed on either outcome.
  const bool made = read && glTextureAdd(handle, buffer, entry.nSize);
  tzFree(buffer);
  if (!made) {
    OSReport("FontManager: the %s texture for page %u of \"%s\" in \"%s\" could not be made\n", kind, page + 1,
             fontFile, bundlePath);
  }
  return made;
}

}  // namespace

FontManager::FontManager() : m_fontList(FONT_MANAGER_MAX_FONTS, 0) {}

// The list owns its fonts, so pointers obtained from GetFontByHashID must not outlive the manager.
FontManager::~FontManager() {
  while (!m_fontList.IsEmpty()) delete m_fontList.RemoveStart();
}

bool FontManager::LoadFont(const char* bundlePath, const char* fontFile, const char* fontName) {
  if (GetFontCount() == FONT_MANAGER_MAX_FONTS) {
    OSReport("FontManager: \"%s\" refused: %u fonts are loaded already\n", fontFile, FONT_MANAGER_MAX_FONTS);
    return false;
  }
  BundleFile bundle;
  if (!bundle.Open(bundlePath)) {
    OSReport("FontManager: cannot open the font bundle \"%s\"\n", bundlePath);
    return false;
  }
  // Two different hashes are in play: the bundle member is found by tzStringHash of the file name,
  // while the font's own name goes to Load as a lower-case hash. They are not interchangeable.
  const u32 fileHash = tzStringHash(fontFile);
  BundleFileDirectoryEntry entry = {};
  if (!bundle.GetFileInfo(static_cast<unsigned long>(fileHash), &entry, false)) {
    OSReport("FontManager: \"%s\" holds no font \"%s\"\n", bundlePath, fontFile);
    bundle.Close();
    return false;
  }
  char* text = static_cast<char*>(TZ_MALLOC(entry.nSize > 0 ? entry.nSize : 1, kReadAlignment, true, "Font/Description"));
  const bool read = bundle.ReadFile(static_cast<unsigned long>(fileHash), text, entry.nSize);
  tzFont* font = new tzFont();
  // Load runs only on a complete read. The description text is freed straight afterwards, so the
  // font must not refer to it later.
  const bool loaded = read && font->Load(fontFile, text, entry.nSize, tzStringLowerHash(fontName));
  tzFree(text);
  // The font joins the list only after it has loaded. If either step fails, no list owns it, so it
  // is deleted here.
  if (!loaded || m_fontList.AddEnd(font) == nullptr) {
    OSReport("FontManager: the font \"%s\" of \"%s\" is not loaded\n", fontFile, bundlePath);
    delete font;
    bundle.Close();
    return false;
  }

  for (u32 page = 0; page < font->m_PageCount; ++page) {
    // The result is ignored on purpose: a missing page is reported, yet the font stays loaded and
    // LoadFont returns true. A SplitFX font with two pages asks for four textures.
    AddPageTexture(bundle, font->m_TextureHandles[page], bundlePath, fontFile, page, "page");
    if (font->m_TextureType == tzFont::SplitFX) {
      AddPageTexture(bundle, font->m_EffectTextureHandles[page], bundlePath, fontFile, page, "effect");
    }
  }
  bundle.Close();
  return true;
}

tzFont* FontManager::GetFontByHashID(unsigned long hash) {
  tzFont* first = nullptr;
  for (tzDLListIterator<tzFont*> it = m_fontList.GetIterator(); !it.Done(); it.Next()) {
    tzFont* font = it.Value();
    // The first font is remembered as a stand-by. An unknown hash therefore gives a warning and
    // that font, and null comes back only when no font is loaded.
    if (first == nullptr) first = font;
    // An unsigned long can be wider than 32 bits, so the hash is cut to u32 to match the stored
    // name.
    if (font->GetMetrics().FontName == u32(hash)) return font;
  }
  OSReport("FontManager: Warning, failed to find font 0x%08x\n", u32(hash));
  return first;
}

u32 FontManager::GetFontCount() const {
  // The count is taken by walking the list, so no separate counter has to be kept in step when
  // fonts are added or removed.
  u32 count = 0;
  for (tzDLListIterator<tzFont*> it = m_fontList.GetIterator(); !it.Done(); it.Next()) ++count;
  return count;
}
