// Fuzz target: the camera animation reader over arbitrary files, whole and as
// a run of key chunks; an accepted animation is selected and played for 100
// updates at several speeds, looping and not, on frame and simulated time,
// mirrored and turned, then freed.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "global/src/camera/animcamera.h"
#include "global/src/main/fixedupdate.h"

namespace {

constexpr int kUpdates = 100;

void Play(const char* name, const uint8_t* data, size_t size) {
  cAnimCamera camera;
  camera.SelectCameraAnimation(name);
  if (camera.m_pActiveCameraData == nullptr) std::abort();
  // The first bytes choose how it plays.
  const uint8_t how = size > 0 ? data[0] : 0;
  camera.m_bCyclic = how & 1;
  camera.m_bUseSimulationTime = (how >> 1) & 1;
  camera.m_fAnimationSpeed = (how & 4) ? -3.5f : 1.0f + static_cast<float>(how >> 4);
  if (how & 8) camera.m_Mirror = {{{-1.0f, 1.0f, 1.0f}}};
  camera.mFacingAngle = static_cast<u16>(how * 257u);
  for (int i = 0; i < kUpdates; ++i) {
    FixedUpdateTask::mSimulationTime += 0.02f;
    camera.Update(i % 10 == 9 ? 0.5f : 1.0f / 60.0f);
    const float t = camera.m_fAnimationTime;
    if (!(t >= 0.0f && t <= 1.0f)) std::abort();
  }
  camera.SelectCameraAnimation("not loaded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Loaded files sit on a 32-byte boundary, which chunk alignment counts from.
  std::vector<uint64_t> words(size / 8 + 5, 0);
  uint8_t* file = reinterpret_cast<uint8_t*>(words.data()) + (32 - reinterpret_cast<uintptr_t>(words.data()) % 32) % 32;
  if (size > 0) std::memcpy(file, data, size);

  if (cAnimCamera::LoadCameraAnimationFromMemory(file, static_cast<u32>(size), "fuzz")) Play("fuzz", data, size);
  tzChunk* first = reinterpret_cast<tzChunk*>(file);
  tzChunk* end = reinterpret_cast<tzChunk*>(file + size);
  if (cAnimCamera::LoadCameraAnimation(first, end, "fuzz run")) Play("fuzz run", data, size);
  cAnimCamera::FreeCameraAnimation("fuzz");
  cAnimCamera::FreeCameraAnimations();
  return 0;
}
