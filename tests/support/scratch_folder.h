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

// Copies a host folder's folders and files into `to` (made if missing).  A
// program running over the folder keeps its host link's socket there, which
// a plain recursive copy refuses; only folders and regular files are copied.
inline void CopyHostFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  std::error_code gone;
  for (auto it = std::filesystem::recursive_directory_iterator(from); it != std::filesystem::recursive_directory_iterator();
       it.increment(gone)) {
    const std::filesystem::path target = to / std::filesystem::relative(it->path(), from);
    const std::filesystem::file_status status = it->symlink_status(gone);
    if (std::filesystem::is_directory(status)) {
      std::filesystem::create_directories(target);
    } else if (std::filesystem::is_regular_file(status)) {
      std::filesystem::copy_file(it->path(), target, std::filesystem::copy_options::overwrite_existing);
    }
  }
}

// A disc folder copied for one run: hard links where the file system allows
// them (the disc is only read), else a plain copy.
inline void CopyDiscFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code linked;
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links,
                        linked);
  if (!linked) return;
  std::filesystem::remove_all(to);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive);
}
