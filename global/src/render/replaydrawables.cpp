// The goal nets' side of their replay records.
#include "global/src/render/replaydrawables.h"

#include "global/src/physics/netmesh.h"

namespace ReplayDetail {

f32 NetMeshJolt(const NetMesh& net) { return net.mJolt; }

void JoltNetMesh(NetMesh& net, f32 jolt) { net.JoltNet(jolt); }

}  // namespace ReplayDetail
