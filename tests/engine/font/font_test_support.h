// Shared set-up of the font and text tests: descriptions written line by
// line, fonts loaded from them, wide strings, and glyph-code strings.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/font/tzfont.h"

namespace fonttest {

// The lines joined by carriage return and line feed, the last one ended too.
inline std::string Description(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// A font read from the text; fails the test when it is refused.
inline void Load(tzFont& font, const std::string& text, const char* file = "fe/fonts/test", const char* name = "test") {
  // An exact-size copy, so a read past the end is a sanitizer fault.
  std::vector<char> bytes(text.begin(), text.end());
  ASSERT_TRUE(font.Load(file, bytes.data(), static_cast<u32>(bytes.size()), tzStringLowerHash(name)));
}

// A wide string of ASCII (or Latin-1) text.
inline std::u16string W(const std::string& text) {
  std::u16string out;
  for (unsigned char c : text) out.push_back(c);
  return out;
}

inline const unsigned short* P(const std::u16string& s) { return reinterpret_cast<const unsigned short*>(s.c_str()); }

// A font of every character from ' ' to '~' (and 0xE9, 'é'), each `width`
// texels wide advancing `advance`, on pages of `page` texels with rows of
// `height`; optional extra lines (K, C) come before E.
inline std::string Uniform(u32 page, u32 height, u32 width, u32 advance, const std::string& type = "greyscale",
                           std::initializer_list<std::string> extra = {}, u32 pages = 8) {
  auto two = [](u32 v) { return v < 10 ? "0" + std::to_string(v) : std::to_string(v); };
  std::string text = "P " + two(page) + " 00 " + two(pages) + " 00 " + type + " 00 english\r\n";
  text += "H " + two(height) + " 00 " + two(height) + " 00 " + two(height - 4) + " 00 " + two(height - 3) + " 00 02\r\n";
  text += "C 100 00 " + std::to_string(height * 100) + "\r\n";
  for (u32 c = 0x20; c <= 0x7E; ++c) text += "G " + std::to_string(c) + " 00 " + two(advance) + " " + two(width) + " 00\r\n";
  text += "G 233 00 " + two(advance) + " " + two(width) + " 00\r\n";
  for (const std::string& line : extra) text += line + "\r\n";
  return text + "E\r\n";
}

}  // namespace fonttest
