// File helpers shared by the content tools.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tools {

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* out);

// One non-empty line of a tool's list file: its number (from 1) and its
// whitespace-separated words, with everything from '#' on dropped.
struct ListLine {
  int number;
  std::vector<std::string> words;
};
std::vector<ListLine> SplitListText(const std::string& text);

}  // namespace tools
