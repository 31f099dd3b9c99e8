// What the planar shadows of both programs share.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

namespace planarshadow {

// The projection that moves every point along the light's direction onto
// height 0: (x, y, z) to (x - L.x z / L.z, y - L.y z / L.z, 0), row vectors.
// False, and nothing made, for a light that is missing or not above the
// ground (L.z <= 0): there is no shadow to throw then.
bool ShadowProjection(tzMatrix4& out);
// The base matrix times the projection.
tzMatrix4 ShadowMatrix(const tzMatrix4& base, const tzMatrix4& projection);
// The packet's own matrix (the identity for a handle naming none).
tzMatrix4 OwnMatrix(const glModelPacket& packet);
// One translucent block of the opacity for this frame, or null.
void* OpacityBlock(float opacity);
// One packet made a shadow at the shadow matrix: black, unlit, translucent,
// without lights, blended.
void PreparePacket(glModelPacket& packet, const tzMatrix4& shadowMatrix, void* opacityBlock);

}  // namespace planarshadow
