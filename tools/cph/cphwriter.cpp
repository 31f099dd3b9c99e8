// Character physics files: the volume list, the element records and the chunks.
#include "tools/cph/cphwriter.h"

#include <cmath>
#include <exception>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/namehash.h"
#include "tools/common/toolio.h"

namespace tools::cph {

namespace {

// Words before the joint's name: kind, name, radius, [length,] x, y, z.
constexpr std::size_t kSphereNumbers = 4;
// The larger of the two counts; it also sizes the array in ParseCphText that holds a line's
// numbers.
constexpr std::size_t kCapsuleNumbers = 5;

// stod stops at the first character it cannot use, so comparing `used` with the length refuses
// "1.5x". The value is tested again as a float, because 1e300 is finite as a double but not as a
// float. Words that are no number, or are out of range, make stod throw.
bool Number(const std::string& word, float* out) {
  try {
    std::size_t used = 0;
    const double value = std::stod(word, &used);
    if (used != word.size() || !std::isfinite(value)) return false;
    *out = static_cast<float>(value);
    return std::isfinite(*out);
  } catch (const std::exception&) {
    return false;
  }
}

// Fills a fixed field of 32 bytes, padded with zeros. A longer name would be cut here, so
// ElementRecord checks the lengths first.
void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
  for (std::size_t i = 0; i < 32; ++i) out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

}  // namespace

// Handles each line on its own and goes on after a fault, so one run reports the faults of all
// lines. The result can hold volumes even when errors were added; the caller has to look at both.
std::vector<CphElement> ParseCphText(const std::string& text, std::vector<std::string>* errors) {
  std::vector<CphElement> out;
  for (const ListLine& line : SplitListText(text)) {
    const std::string at = "line " + std::to_string(line.number) + ": ";
    const std::vector<std::string>& w = line.words;
    CphElement e;
    std::size_t numbers = 0;
    if (w[0] == "sphere") {
      e.type = CPH_SPHERE;
      numbers = kSphereNumbers;
    } else if (w[0] == "capsule") {
      e.type = CPH_CAPSULE;
      numbers = kCapsuleNumbers;
    } else {
      errors->push_back(at + "\"" + w[0] + "\" is no volume: sphere or capsule");
      continue;
    }
    // kind, name, the numbers, and at least one word of the joint's name
    if (w.size() < 2 + numbers + 1) {
      errors->push_back(at + "a " + w[0] + " is its name, " +
                        (e.type == CPH_SPHERE ? "radius" : "radius, length") + ", x y z and its joint");
      continue;
    }
    e.name = w[1];
    float v[kCapsuleNumbers] = {};
    bool ok = true;
    for (std::size_t i = 0; i < numbers && ok; ++i) ok = Number(w[2 + i], &v[i]);
    if (!ok) {
      errors->push_back(at + "the numbers of " + e.name + " are not all finite numbers");
      continue;
    }
    e.radius = v[0];
    if (e.type == CPH_CAPSULE) e.height = v[1];
    // The position is the last three numbers: v[1] to v[3] for a sphere, v[2] to v[4] for a
    // capsule, whose length comes before it.
    const float* position = &v[numbers - 3];
    e.matrix[12] = position[0];
    e.matrix[13] = position[1];
    e.matrix[14] = position[2];
    // A joint's name may have several words. They are joined with single blanks, however many
    // stood between them in the text.
    for (std::size_t i = 2 + numbers; i < w.size(); ++i) e.joint += (e.joint.empty() ? "" : " ") + w[i];
    // A size that is not above 0 is reported, but the volume is still added, so "no volumes" does
    // not appear on top of it.
    if (!(e.radius > 0.0f)) errors->push_back(at + e.name + ": the radius is not above 0");
    if (e.type == CPH_CAPSULE && !(e.height > 0.0f)) errors->push_back(at + e.name + ": the length is not above 0");
    out.push_back(e);
  }
  if (out.empty() && errors->empty()) errors->push_back("no volumes");
  return out;
}

// Both names are checked before anything is written, so two long names give two errors and *record
// keeps its old content. The fields after the matrix take 96 bytes: two names of 32 with a hash of
// 4 each, then six values of 4.
bool ElementRecord(const CphElement& e, std::vector<std::uint8_t>* record, std::vector<std::string>* errors) {
  bool ok = true;
  for (const std::string* name : {&e.name, &e.joint}) {
    if (name->size() > CPH_NAME_MAX) {
      errors->push_back("\"" + *name + "\" is longer than " + std::to_string(CPH_NAME_MAX) + " characters");
      ok = false;
    }
  }
  if (!ok) return false;
  std::vector<std::uint8_t>& p = *record;
  p.clear();
  for (float f : e.matrix) chunk::PutF32(p, f);
  PutName(p, e.name);
  chunk::PutU32(p, NameHash(e.name));
  PutName(p, e.joint);
  // The joint's hash ignores case while the volume's own does not. The name field before it keeps
  // the case as written.
  chunk::PutU32(p, LowerNameHash(e.joint));
  chunk::PutU32(p, e.type);
  chunk::PutF32(p, e.width);
  chunk::PutF32(p, e.length);
  chunk::PutF32(p, e.height);
  chunk::PutF32(p, e.radius);
  chunk::PutU32(p, 0);
  return true;
}

bool WriteCph(const std::vector<CphElement>& elements, std::vector<std::uint8_t>* bytes,
              std::vector<std::string>* errors) {
  // The list may already hold errors from earlier steps, so success is judged by whether it grew
  // during this call.
  const std::size_t before = errors->size();
  std::vector<std::uint8_t> count, records, one;
  chunk::PutU32(count, static_cast<std::uint32_t>(elements.size()));
  for (const CphElement& e : elements) {
    if (ElementRecord(e, &one, errors)) records.insert(records.end(), one.begin(), one.end());
  }
  // Must come before the chunks are built: a refused element adds no record, and the count would
  // no longer match.
  if (errors->size() != before) return false;
  chunk::ChunkWriter w;
  w.Open(CPH_CHUNK_FILE);
  // The results of Leaf and Close are not tested one by one, because the writer gathers its faults
  // in Errors, which is read below.
  w.Leaf(CPH_CHUNK_COUNT, count);
  w.Leaf(CPH_CHUNK_ELEMENTS, records);
  w.Close();
  for (const std::string& e : w.Errors()) errors->push_back(e);
  if (errors->size() != before) return false;
  *bytes = w.Bytes();
  return true;
}

}  // namespace tools::cph
