// Fuzz target: a model file into the net builder.  The input goes through the
// model loader (which checks the file against itself); every model it
// registers is then built into a goal net, which must either be refused whole
// or hold particles for every strip index, constraints between its own
// particles and pins on its own particles.  A few steps run on what was built.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/lunabox/src/glplat/glplat.h"
#include "engine/lunabox/src/glplat/glxmemory.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "fuzz/fuzz_graphics.h"
#include "global/src/physics/netmesh.h"

namespace {

void SetUpOnce() { fuzzgraphics::StartOnce(fuzzgraphics::Drawing::kNone); }

void Check(const NetMesh& net) {
  if (!net.mbInitialized) {
    if (net.m_NumParticles != 0) std::abort();
    return;
  }
  for (int i = 0; i < net.m_NumTriStripIndices; ++i)
    if (net.m_TriStripIndices[i] >= net.m_NumParticles) std::abort();
  for (int c = 0; c < net.m_NumDistanceConstraints; ++c) {
    const cDistanceConstraint& d = net.m_aDistanceConstraints[c];
    if (d.nParticleA < 0 || d.nParticleA >= net.m_NumParticles || d.nParticleB < 0 ||
        d.nParticleB >= net.m_NumParticles)
      std::abort();
  }
  for (int c = 0; c < net.m_NumPositionConstraints; ++c)
    if (!net.m_bIsParticleFixed[net.m_aPositionConstraints[c].nParticle]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SetUpOnce();
  if (size == 0 || size > 0x100000u) return 0;
  u8* buffer = static_cast<u8*>(std::malloc(size));
  if (buffer == nullptr) std::abort();
  std::memcpy(buffer, data, size);

  const u64 mark = glplatResourceMark();
  glInventory.Create();
  unsigned long count = 0;
  glModel* models = glxLoadModelFromMemory(buffer, static_cast<u32>(size), "fuzz.glg", &count);
  tzMatrix4 world;
  world.SetIdentity();
  const tzVector3 ball = {{{21.0f, 0.0f, 1.0f}}};
  for (unsigned long m = 0; models != nullptr && m < count; ++m) {
    NetMesh net(true);
    net.InitializeFromModel(&models[m], world, "fuzz.glg");
    Check(net);
    net.mbBallIsInsideNet = true;
    for (int step = 0; step < 3; ++step) net.Update(0.02f, ball, ball, step == 1, nullptr);
  }
  glInventory.Delete();
  glplatResourceRelease(mark);
  std::free(buffer);
  return 0;
}
