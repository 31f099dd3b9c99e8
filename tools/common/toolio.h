// File helpers shared by the content tools.
#pragma once

#include <filesystem>
#include <string>

namespace tools {

// Reads a whole file as bytes; false when it cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& path, std::string* out);

}  // namespace tools
