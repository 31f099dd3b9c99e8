// A scratch folder for a test, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchFolder {
public:
  ScratchFolder() {
    char pattern[] = "/tmp/md_sdk_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    m_Path = made != nullptr ? made : "/tmp";
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
  }
  // A folder for a booted program that outlives every case: the program is
  // never torn down, so the folder is removed when the process exits.
  static ScratchFolder* UntilExit() {
    ScratchFolder* folder = new ScratchFolder();
    static std::vector<std::filesystem::path> s_Paths;
    if (s_Paths.empty())
      std::atexit([] {
        std::error_code ec;
        for (const std::filesystem::path& path : s_Paths) std::filesystem::remove_all(path, ec);
      });
    s_Paths.push_back(folder->m_Path);
    return folder;
  }

  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return m_Path; }
  std::filesystem::path operator/(const std::string& relative) const { return m_Path / relative; }

  // Writes a file, making its folders.
  void Write(const std::string& relative, const std::string& contents) const {
    const std::filesystem::path path = m_Path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
  }

  std::string Read(const std::string& relative) const {
    std::ifstream in(m_Path / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

private:
  std::filesystem::path m_Path;
};
