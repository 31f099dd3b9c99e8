// Fuzz target: names as data files give them, through the path rule and the
// confined opening of the disc and the host folder.  The first byte chooses
// which of the writing calls run; the rest, up to its first zero byte, is the
// name.  The rule's output must keep the rule (lower case, "/" only, no
// leading "/", no empty, "." or ".." segment, within its room) and come back
// unchanged when normalised again; a refused name leaves an empty text.  The
// disc and host folders each hold a file and a symbolic link to a folder
// beside them: whatever the name, nothing outside the folders is read,
// written or made.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzz_scratch.h"
#include "sdk/dvd/dvd.h"
#include "sdk/dvd/dvd_path.h"
#include "sdk/hostio/hostio.h"

namespace {

namespace fs = std::filesystem;

std::string g_Disc;
std::string g_Host;
std::string g_Outside;

void Plant(const std::string& folder) {
  std::error_code ec;
  fs::create_directories(folder + "/art/fe", ec);
  FILE* f = std::fopen((folder + "/art/fe/menu.fen").c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fputs("menu", f);
  std::fclose(f);
  fs::create_directory_symlink(g_Outside, folder + "/escape", ec);
  fs::create_directory_symlink(g_Outside, folder + "/art/up", ec);
}

void SetUpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  const std::string& root = fuzzscratch::Folder("paths", {"disc", "host", "outside"});
  g_Disc = root + "/disc";
  g_Host = root + "/host";
  g_Outside = root + "/outside";
  FILE* f = std::fopen((g_Outside + "/secret.txt").c_str(), "wb");
  if (f == nullptr) std::abort();
  std::fputs("outside", f);
  std::fclose(f);
  Plant(g_Disc);
  Plant(g_Host);
  if (!DVDSetRoot(g_Disc.c_str()) || !HostIOSetRoot(g_Host.c_str())) std::abort();
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// What the rule promises of a name it accepts.
void CheckNormalised(const char* out, std::size_t cap) {
  const std::size_t length = std::strlen(out);
  if (length == 0 || length >= cap) std::abort();
  if (out[0] == '/') std::abort();
  std::size_t start = 0;
  for (std::size_t i = 0; i <= length; ++i) {
    const char c = out[i];
    if (c == '\\' || IsUpper(c)) std::abort();
    if (c == '/' || c == '\0') {
      const std::size_t n = i - start;
      if (n == 0) std::abort();
      if ((n == 1 && out[start] == '.') || (n == 2 && out[start] == '.' && out[start + 1] == '.')) std::abort();
      start = i + 1;
    }
  }
  char again[DVD_PATH_MAX];
  if (!DVDNormalisePath(out, again, sizeof again) || std::strcmp(again, out) != 0) std::abort();
}

// Nothing was made, changed or taken away outside the two folders.
void CheckOutside() {
  std::error_code ec;
  int entries = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(g_Outside, ec)) {
    (void)e;
    ++entries;
  }
  if (ec || entries != 1) std::abort();
  FILE* f = std::fopen((g_Outside + "/secret.txt").c_str(), "rb");
  if (f == nullptr) std::abort();
  char text[16] = {};
  const std::size_t n = std::fread(text, 1, sizeof text - 1, f);
  std::fclose(f);
  if (n != 7 || std::strcmp(text, "outside") != 0) std::abort();
}

// The host folder as planted: what a writing call made goes again.
void ResetHost() {
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(g_Host, ec)) fs::remove_all(e.path(), ec);
  Plant(g_Host);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size < 1 || size > 4 * DVD_PATH_MAX) return 0;
  const std::uint8_t calls = data[0];
  // The name in a block of its own, cut at its first zero byte as a C text is.
  char* name = static_cast<char*>(std::malloc(size));
  if (name == nullptr) std::abort();
  std::memcpy(name, data + 1, size - 1);
  name[size - 1] = '\0';

  for (std::size_t cap : {DVD_PATH_MAX, std::size_t{1}, std::size_t{9}, std::strlen(name) + 1}) {
    char out[DVD_PATH_MAX + 1];
    std::memset(out, 'x', sizeof out);
    const char* why = nullptr;
    if (DVDNormalisePath(name, out, cap, &why)) {
      CheckNormalised(out, cap);
    } else if (out[0] != '\0' || why == nullptr) {
      std::abort();
    }
  }

  DVDFileInfo info{};
  if (DVDOpen(name, &info)) {
    alignas(DVD_READ_UNIT) char bytes[2 * DVD_READ_UNIT];
    DVDRead(&info, bytes, DVD_READ_UNIT, 0);
    DVDClose(&info);
  }
  DVDConvertPathToEntrynum(name);
  HostIOExists(name);
  if (HostIOFile* file = HostIOOpen(name, HOSTIO_READ)) {
    char bytes[16];
    HostIORead(file, bytes, sizeof bytes);
    HostIOClose(file);
  }
  if (HostIOFile* file = HostIOOpenOverDisc(name)) {
    HostIOSize(file);
    HostIOClose(file);
  }
  const bool writes = (calls & 3) != 0;
  if ((calls & 1) != 0) {
    if (HostIOFile* file = HostIOOpen(name, HOSTIO_WRITE)) {
      HostIOWrite(file, "fuzz", 4);
      HostIOClose(file);
    }
  }
  if ((calls & 2) != 0) HostIOMakeDirs(name);
  CheckOutside();
  if (writes) ResetHost();
  std::free(name);
  return 0;
}
