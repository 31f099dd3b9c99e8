// File helpers shared by the content tools.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* out);

// Writes bytes as the whole of path, making its folder when missing.  The
// bytes go into a temporary file in the same folder, which is then renamed
// over path: a reader, or a build whose tool was stopped part-way, finds the
// previous file or the new one and never half of either, and a link at path
// is replaced, not followed.  False with an error line when a step fails;
// the temporary file is removed then.  Every tool writes its outputs this way.
bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string* error);
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error);
// The same, for tools that gather their faults: the error line is appended.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::vector<std::string>* errors);

// One non-empty line of a tool's list file: its number (from 1) and its
// whitespace-separated words, with everything from '#' on dropped.
struct ListLine {
  int number;
  std::vector<std::string> words;
};
std::vector<ListLine> SplitListText(const std::string& text);

}  // namespace tools
