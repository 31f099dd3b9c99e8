// md_wldwriter: the ".wld" layout.
#include "tools/wld/wldwriter.h"

#include <cctype>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/namehash.h"

namespace tools::wld {

namespace {

using tools::chunk::PutF32;
using tools::chunk::PutU32;
using tools::chunk::PutU8;

void PutZeros(std::vector<std::uint8_t>& out, std::size_t n) { out.insert(out.end(), n, 0); }

void PutMatrix(std::vector<std::uint8_t>& out, const Matrix& m) {
  for (float v : m) PutF32(out, v);
}

// The name in a zero-filled field of `bytes`.
void PutName(std::vector<std::uint8_t>& out, const std::string& name, std::size_t bytes) {
  // Appends exactly `bytes` bytes, so the fields after it keep their offsets. A longer name would
  // be cut without notice, which is why WldWrite checks lengths first.
  for (std::size_t i = 0; i < bytes; ++i) PutU8(out, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// A name of exactly max characters passes. WldWrite ignores the result and watches the error count
// instead, so every long name is reported in one run.
bool Fits(const std::string& name, std::size_t max, const char* what, std::vector<std::string>* errors) {
  if (name.size() <= max) return true;
  errors->push_back(std::string(what) + " \"" + name + "\" is longer than " + std::to_string(max) + " characters");
  return false;
}

}  // namespace

// The offset sits in elements 12 to 14; the rest stays identity.
Matrix Translation(float x, float y, float z) {
  Matrix m = kIdentity;
  m[12] = x;
  m[13] = y;
  m[14] = z;
  return m;
}

std::string WldName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Hashing the lower-case form makes "Door" and "DOOR" the same name.
std::uint32_t WldHash(const std::string& name) { return tools::NameHash(WldName(name)); }

// Leaves *bytes untouched on failure. Files, helpers and elements keep the order in which the
// caller lists them.
bool WldWrite(const WldFile& file, std::vector<std::uint8_t>* bytes, std::vector<std::string>* errors) {
  const std::size_t before = errors->size();
  // keepNameCase changes only the text stored; a hash computed here is lower-cased either way.
  const auto stored = [&file](const std::string& name) { return file.keepNameCase ? name : WldName(name); };
  // A given hash of 0 means none was given, and the name is hashed instead.
  const auto hashOf = [](std::uint32_t given, const std::string& name) { return given != 0 ? given : WldHash(name); };
  // Object and light names are not checked, because only their hashes are written.
  for (const WldHelper& h : file.helpers) Fits(h.name, WLD_HELPER_NAME_MAX, "helper", errors);
  for (const WldPathHelper& h : file.pathHelpers) Fits(h.path, WLD_PATH_NAME_MAX, "path helper", errors);
  for (const WldElement& e : file.elements) {
    Fits(e.name, WLD_ELEMENT_NAME_MAX, "element", errors);
    Fits(e.parent, WLD_ELEMENT_NAME_MAX, "element parent", errors);
  }
  if (errors->size() != before) return false;

  tools::chunk::ChunkWriter w;
  w.Open(WLD_ID_FILE);
  for (const WldObject& o : file.objects) {
    std::vector<std::uint8_t> p;
    // The named fields start at 0x80; eight 32-bit words follow, which puts the matrix at 0xA0.
    PutZeros(p, 0x80);
    PutU32(p, hashOf(o.hash, o.name));
    PutU32(p, hashOf(o.modelHash, o.model));
    PutU32(p, 0);
    // An object without a shadow gets WLD_NO_HASH, whereas an element without a parent gets 0
    // below.
    PutU32(p, o.shadow.empty() ? WLD_NO_HASH : WldHash(o.shadow));
    PutU32(p, o.flags);
    PutU32(p, o.layer);
    PutF32(p, o.radius);
    PutU32(p, 0);
    PutMatrix(p, o.matrix);
    w.Leaf(WLD_ID_OBJECT, p);
  }
  for (const WldLight& l : file.lights) {
    std::vector<std::uint8_t> p;
    PutZeros(p, 0x40);
    PutU32(p, hashOf(l.hash, l.name));
    PutF32(p, l.intensity);
    PutF32(p, l.attenStart);
    PutF32(p, l.attenEnd);
    for (float c : l.colour) PutF32(p, c);
    PutU32(p, l.flags);
    PutZeros(p, 48);
    for (float v : l.position) PutF32(p, v);
    w.Leaf(WLD_ID_LIGHT, p);
  }
  for (const WldHelper& h : file.helpers) {
    std::vector<std::uint8_t> p;
    // The 64-byte name, the hash and 28 zero bytes put the matrix at 0x60. A path helper has a
    // 60-byte name and no gap, so its matrix starts at 0x40.
    PutName(p, stored(h.name), 64);
    PutU32(p, hashOf(h.hash, h.name));
    PutZeros(p, 28);
    PutMatrix(p, h.matrix);
    w.Leaf(WLD_ID_HELPER, p);
  }
  for (const WldPathHelper& h : file.pathHelpers) {
    std::vector<std::uint8_t> p;
    PutName(p, stored(h.path), 60);
    PutU32(p, hashOf(h.hash, h.path));
    PutMatrix(p, h.matrix);
    w.Leaf(WLD_ID_PATH_HELPER, p);
  }
  // Without elements the physics chunk is left out altogether, rather than written with a count of
  // 0.
  if (!file.elements.empty()) {
    w.Open(WLD_ID_PHYSICS);
    std::vector<std::uint8_t> count;
    PutU32(count, static_cast<std::uint32_t>(file.elements.size()));
    w.Leaf(WLD_ID_ELEMENT_COUNT, count);
    // Unlike the leaves above, one leaf holds all elements back to back, so every record must come
    // out the same size. Each has its matrix and then 96 bytes: two 32-byte names with a hash
    // each, and six words.
    std::vector<std::uint8_t> p;
    for (const WldElement& e : file.elements) {
      PutMatrix(p, e.matrix);
      PutName(p, stored(e.name), 32);
      PutU32(p, WldHash(e.name));
      PutName(p, stored(e.parent), 32);
      PutU32(p, e.parent.empty() ? 0 : WldHash(e.parent));
      PutU32(p, e.type);
      PutF32(p, e.width);
      PutF32(p, e.length);
      PutF32(p, e.height);
      PutF32(p, e.radius);
      PutU32(p, 0);
    }
    w.Leaf(WLD_ID_ELEMENTS, p);
    w.Close();
  }
  // Closes the file chunk opened first, so that the writer's errors and bytes are taken only when
  // the nesting is complete.
  w.Close();
  for (const std::string& e : w.Errors()) errors->push_back(e);
  if (errors->size() != before) return false;
  *bytes = w.Bytes();
  return true;
}

}  // namespace tools::wld
