// A scratch folder for the sdk tests, removed with everything in it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// Makes a fresh folder under /tmp on construction and deletes the whole tree on destruction, so a
// test can write and read files by relative path without leaving them behind.
class ScratchFolder {
public:
  ScratchFolder() {
    // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable array,
    // not a string literal.
    char pattern[] = "/tmp/md_sdk_test_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    m_Path = made != nullptr ? made : "/tmp";
  }
  ~ScratchFolder() {
    // With an error_code a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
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
