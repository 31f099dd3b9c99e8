// Helpers shared by the content tools' tests.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace toolstest {

// The tools' error lists as one text, a line each, so a failure shows them all.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Whether one of the lines holds the text.
inline bool Mentions(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// A fresh folder of its own under the system's temporary folder, so that two
// runs of the tests on one machine never write into each other's files.
inline std::filesystem::path FreshTempDir(const std::string& stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (stem + "_XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// Big-endian values of a written file.
inline std::uint32_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 8) | b[at + 1];
}
inline std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
}
inline float F32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  const std::uint32_t bits = U32At(b, at);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace toolstest
