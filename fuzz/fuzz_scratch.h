// A fuzz target's scratch folder: made once under /tmp (the name given in
// it), with the subfolders asked for, and removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <unistd.h>

namespace fuzzscratch {

inline std::string& FolderPath() {
  static std::string folder;
  return folder;
}

inline void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FolderPath(), ec);
}

// The folder's path; aborts when it cannot be made.
inline const std::string& Folder(const char* name, std::initializer_list<const char*> subfolders = {}) {
  std::string& folder = FolderPath();
  if (!folder.empty()) return folder;
  std::string pattern = std::string("/tmp/md_fuzz_") + name + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  folder = pattern;
  std::atexit(RemoveFolder);
  for (const char* sub : subfolders) {
    std::error_code ec;
    std::filesystem::create_directories(folder + "/" + sub, ec);
    if (ec) std::abort();
  }
  return folder;
}

}  // namespace fuzzscratch
