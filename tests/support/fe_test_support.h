// Shared set-up of the front-end runtime tests: packages built from text by
// the package tool, loaded through the game's reader, and the sound events
// the time lines play.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fepackagereader.h"
#include "tools/common/toolio.h"
#include "tools/fen/fenwriter.h"

namespace fetest {

// Every sound event the time lines played, in order (the test program's
// FEAudio records them).
std::vector<u32>& PlayedSounds();

// The ".fen" bytes the tool builds from the text; fails the test on a fault.
// A test that knows the content folder (MD_CONTENT_DIR) reads its parts.
inline std::vector<std::uint8_t> Fen(const std::string& text, const std::string& name = "test") {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> errors;
  tools::fen::PartReader parts;
#ifdef MD_CONTENT_DIR
  parts = [](const std::string& part, std::string* out) {
    return tools::ReadWholeFile(std::string(MD_CONTENT_DIR) + "/fe/parts/" + part, out);
  };
#endif
  const bool built = tools::fen::BuildPackage(text, name + ".txt", name, "art/fe/" + name + ".fen", {}, &bytes, &errors,
                                              nullptr, parts);
  std::string all;
  for (const std::string& e : errors) all += e + "\n";
  EXPECT_TRUE(built) << all;
  return bytes;
}

// Reads a whole file's bytes as the game does: the header, then the data
// image and the table; null (reported) when refused.
inline FEPackage* Load(const std::vector<std::uint8_t>& file, const char* name = "test.fen") {
  FE_FILE_HEADER header = {};
  if (!FEReadPackageHeader(file.data(), file.size(), name, &header)) return nullptr;
  const std::uint8_t* data = file.data() + FE_FILE_HEADER_SIZE;
  return FEBuildPackage(data, header.DataLength, data + header.DataLength, header.PointerTableLength, name);
}

// A loaded package, freed with the test.
class Package {
public:
  explicit Package(const std::vector<std::uint8_t>& file) : m_p(Load(file)) {}
  explicit Package(const std::string& text) : Package(Fen(text)) {}
  ~Package() { FEFreePackage(m_p); }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  FEPackage* get() const { return m_p; }
  FEPackage* operator->() const { return m_p; }
  FEPresentation* Presentation() const { return m_p->GetPresentation(); }

private:
  FEPackage* m_p;
};

// The element of a ring with the name.
template <typename T>
T* Named(T* head, const char* name) {
  if (head == nullptr) return nullptr;
  T* e = head->next;
  for (;;) {
    if (e->m_hashID == tzStringLowerHash(name)) return e;
    if (e == head) return nullptr;
    e = e->next;
  }
}

// The instance at a slash-free path of names below a slide.
inline TLInstance* At(TLSlide* slide, std::initializer_list<const char*> path) {
  TLInstance* ring = slide->pChildren;
  TLInstance* found = nullptr;
  for (const char* name : path) {
    found = Named(ring, name);
    if (found == nullptr) return nullptr;
    ring = found->pChildren;
  }
  return found;
}

// ---- the image's bytes -------------------------------------------------------------------

inline std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline void Set32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<std::uint8_t>(v >> 24);
  b[at + 1] = static_cast<std::uint8_t>(v >> 16);
  b[at + 2] = static_cast<std::uint8_t>(v >> 8);
  b[at + 3] = static_cast<std::uint8_t>(v);
}

// The data offset of the object whose 32-byte name (stored nameField bytes
// into it) is `name`; fails the test when there is none.
inline std::uint32_t ObjectNamed(const std::vector<std::uint8_t>& file, const char* name, std::uint32_t nameField) {
  char wanted[FE_NAME_LENGTH] = {};
  std::strncpy(wanted, name, FE_NAME_LENGTH - 1);
  const std::uint32_t length = Get32(file, 8);
  for (std::uint32_t at = nameField; at + FE_NAME_LENGTH <= length; at += 4) {
    if (std::memcmp(&file[FE_FILE_HEADER_SIZE + at], wanted, FE_NAME_LENGTH) == 0) return at - nameField;
  }
  ADD_FAILURE() << "no object named " << name;
  return 0;
}

// Where the name field lies in each kind of named object.
constexpr std::uint32_t kInstanceName = 24;
constexpr std::uint32_t kSlideName = 32;
constexpr std::uint32_t kLibName = 68;

}  // namespace fetest
