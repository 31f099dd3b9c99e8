/*
 * Reads and writes whole files for the tools and splits their list files into words. The overloads
 * of WriteWholeFile all end in the one taking a string_view, which makes the folder, has
 * WriteNewFile fill a temporary file and renames that over the target. The order matters: the
 * target is not touched until the temporary file has been written and closed without error. Faults
 * come back as text, built from errno for the system calls and from the error_code for the
 * filesystem ones.
 */
#include "tools/common/toolio.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace tools {

namespace {

// Beside its target and named after the writing process, so that two tools
// writing into one folder never share a temporary file.
std::filesystem::path TemporaryFor(const std::filesystem::path& path) {
  return path.string() + "." + std::to_string(::getpid()) + ".tmp";
}

// Reads errno, so it must run before any call that could change it; WriteNewFile therefore builds
// the message before it closes the file.
std::string Failure(const char* what, const std::filesystem::path& path) {
  return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno);
}

// Writes every byte to a new file at path.  The rename that follows is what
// keeps a stopped build from leaving half a file; the data is not forced to
// the disk, since a lost build output is simply built again.
bool WriteNewFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  // O_TRUNC empties a leftover of the same name, and O_NOFOLLOW makes the open fail if that name
  // is a symbolic link.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) {
    *error = Failure("create", path);
    return false;
  }
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  // write may take fewer bytes than asked, so the loop carries on from where it stopped. An
  // interrupted call is repeated, and a result of 0 counts as a failure, which keeps the loop from
  // spinning.
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      *error = Failure("write", path);
      ::close(fd);
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // Some file systems report a write error only at close, so its result counts before the file may
  // be renamed.
  if (::close(fd) != 0) {
    *error = Failure("write", path);
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // The test is on the input stream, because an empty file sets the fail bit of buffer, and
  // reading one is no failure.
  if (in.bad()) return false;
  *out = buffer.str();
  return true;
}

bool WriteWholeFile(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
  std::error_code ec;
  const std::filesystem::path folder = path.parent_path();
  // A bare file name has no parent path, and there is no folder to make.
  if (!folder.empty()) {
    std::filesystem::create_directories(folder, ec);
    if (ec) {
      *error = "cannot make the folder " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  const std::filesystem::path temporary = TemporaryFor(path);
  if (!WriteNewFile(temporary, bytes, error)) {
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    *error = "cannot move " + temporary.string() + " to " + path.string() + ": " + ec.message();
    // The message is built first, since this call overwrites ec.
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
  return WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes,
                    std::vector<std::string>* errors) {
  std::string error;
  if (WriteWholeFile(path, bytes, &error)) return true;
  errors->push_back(error);
  return false;
}

// Every line is counted, blank and comment lines too, so the numbers match the file. Lines without
// words are dropped, so a caller may read words[0] unchecked. A '#' cuts inside a word as well:
// "a#b" gives "a".
std::vector<ListLine> SplitListText(const std::string& text) {
  std::vector<ListLine> lines;
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    ListLine parsed{number, {}};
    for (std::string word; fields >> word;) parsed.words.push_back(word);
    if (!parsed.words.empty()) lines.push_back(std::move(parsed));
  }
  return lines;
}

}  // namespace tools
