// The goal net's jolt.
#include "global/src/physics/netmesh.h"

bool NetMesh::sbDontUseLowestNetTextureLOD = false;

void NetMesh::JoltNet(f32 jolt) {
  mJolt = jolt;
  for (int i = 0; i < m_NumParticles; ++i) m_v3Position[i].z += jolt;
  mbIsActive = true;
  mbFirstUpdate = true;
}
