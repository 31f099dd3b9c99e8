// Loaded-file stand-ins for the skeleton, retarget and animation tests: the
// writers' bytes in an 8-aligned buffer, and a way to reach chunk k of a
// container to damage it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/global/src/gl/glchunk.h"
#include "tools/sanim/sanimwriter.h"

namespace sanimtest {

// A file as the engine would load it: whole, at an aligned address.
class LoadedFile {
public:
  explicit LoadedFile(const std::vector<uint8_t>& bytes) : m_Words((bytes.size() + 7) / 8 + 1, 0) {
    std::memcpy(m_Words.data(), bytes.data(), bytes.size());
    m_Size = bytes.size();
  }
  u8* Data() { return reinterpret_cast<u8*>(m_Words.data()); }
  size_t Size() const { return m_Size; }
  // The n-th top-level chunk.
  tzChunk* TopChunk(int n) {
    tzChunk* c = reinterpret_cast<tzChunk*>(Data());
    for (int i = 0; i < n; ++i) c = c->GetNext();
    return c;
  }

private:
  std::vector<u64> m_Words;
  size_t m_Size = 0;
};

// Child k of a container, by position.
inline tzChunk* Child(tzChunk* container, int k) {
  tzChunk* c = container->GetFirstChild();
  for (int i = 0; i < k; ++i) c = c->GetNext();
  return c;
}

// Runs f with the report channel captured and returns what it printed.
template <class F>
std::string Reported(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

// A skeleton from (name, parent) pairs, the first being the root.
inline tools::sanim::Skeleton MakeSkeleton(const std::vector<std::pair<std::string, std::string>>& joints) {
  tools::sanim::Skeleton s;
  s.name = "test";
  s.hashId = 0x5EED;
  for (const auto& [name, parent] : joints) {
    tools::sanim::Joint j;
    j.name = name;
    j.parent = parent;
    s.joints.push_back(j);
  }
  s.pelvis = s.joints[0].name;
  s.spine = s.joints[0].name;
  return s;
}

// The pose tests' tolerance on times, positions and matrix elements.
constexpr f32 kEps = 1e-5f;

// root(0) > pelvis(1) > spine(2) > {l arm(3), r arm(4)}: the arms mirror each
// other and the left arm rests at (0.5, 0, 0); the pose tests' skeleton.
inline tools::sanim::Skeleton MirroredArmsSkeleton() {
  tools::sanim::Skeleton s =
      MakeSkeleton({{"root", ""}, {"pelvis", "root"}, {"spine", "pelvis"}, {"l arm", "spine"}, {"r arm", "spine"}});
  s.pelvis = "pelvis";
  s.spine = "spine";
  s.joints[3].mirror = "r arm";
  s.joints[4].mirror = "l arm";
  s.joints[3].offset[0] = 0.5f;
  return s;
}

inline std::vector<uint8_t> SkeletonBytes(const tools::sanim::Skeleton& s) {
  tools::sanim::ChunkBuilder out;
  std::vector<std::string> errors;
  tools::sanim::WriteSkeleton(out, s, &errors);
  EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0]);
  return out.Bytes();
}

}  // namespace sanimtest
