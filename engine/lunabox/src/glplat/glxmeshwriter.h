// The platform mesh writer: the writer every user of run-time geometry
// instantiates.  It adds to the portable GLMeshWriterCore the platform's
// formats of normals and texture coordinates (glxmeshformat.h) and, at the
// end, the write-back of every stream from the processor's data cache.  The GL
// core's immediate drawing writes through it: a hook bound at link time (the
// platform seam, glplat.h).
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/glu/meshwriter.h"
#include "engine/global/src/math/vector.h"

class GLMeshWriter : public GLMeshWriterCore {
public:
  GLMeshWriter() = default;

  // Call after the last vertex: false when the vertex count differs from the
  // announced one (nothing is written back); otherwise every requested
  // stream is written back from the data cache, then true.
  bool End() override;
  // The current vertex's normal: normalised, x 64, truncated into three
  // signed bytes.
  void Normal(const tzVector3& normal) override;
  // The current vertex's diffuse coordinates, each x 1024 truncated to 16 bits.
  void Texcoord(const tzVector2& texcoord) override;
  // The diffuse coordinates already in the 16-bit format, stored unchanged.
  void Texcoord(s16 u, s16 v);
};
