// A FreeType face opened at one pixel size, with its library: the tools that
// draw text (md_fontbake's fonts, md_textraster's words) open their faces
// through it.  Part of md_textraster.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>

namespace tools {

class FreeTypeFace {
public:
  FreeTypeFace() = default;
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;
  ~FreeTypeFace();

  // False with why when FreeType does not start, the face cannot be read or
  // it has no such size.
  bool Open(const std::string& path, std::uint32_t pixels, std::string* why);
  FT_Face Get() const { return m_Face; }

private:
  FT_Library m_Library = nullptr;
  FT_Face m_Face = nullptr;
};

}  // namespace tools
