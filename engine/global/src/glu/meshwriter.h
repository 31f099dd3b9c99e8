// The portable mesh writer: geometry made at run time (debug shapes, immediate
// drawing, particles, fonts, effects) written vertex by vertex into a model of
// one packet in GL frame or resource memory.
//
// Users instantiate the platform writer, which derives from this one and adds
// the normal format and the cache write-back at the end.  The model, packet
// and buffers belong to GL memory: they go with the frame or the resource
// level, never with the writer.
//
// Callers announce exact counts.  A vertex beyond the announced count, or an
// attribute of a stream that was not requested, is refused with a report and
// nothing is written.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/vector.h"

// ---- constants --------------------------------------------------------------------------

// Texture coordinates are stored as 16-bit fixed point with 10 fractional bits.
constexpr f32 GL_MESH_TEXCOORD_SCALE = 1024.0f;
// The packet's vertex count is a u16.
constexpr s32 GL_MESH_MAX_VERTS = 0xFFFF;

// ---- the writer ---------------------------------------------------------------------------

class GLMeshWriterCore {
public:
  // No model yet; every stream slot empty.
  GLMeshWriterCore();
  // Frees nothing: what Begin made belongs to GL memory.
  ~GLMeshWriterCore() = default;

  GLMeshWriterCore(const GLMeshWriterCore&) = delete;
  GLMeshWriterCore& operator=(const GLMeshWriterCore&) = delete;

  // ---- building ----

  // Call after setting the render state: makes a one-packet model for maxVerts
  // vertices of prim with the numStreams listed kinds, in frame memory or,
  // with resource, in resource memory, and stamps it with the current state.
  // False, reported, when the request is unusable or memory runs out; the
  // writer then has no model and writes nothing.
  virtual bool Begin(int maxVerts, eGLPrimitive prim, int numStreams, const eGLStream* kinds,
                     bool resource);
  // Call after the last vertex: true when exactly maxVerts vertices were written.
  virtual bool End();

  // ---- attributes of the current vertex (before its Vertex) ----

  // The colour's four bytes into the colour stream.
  virtual void Colour(const tzColour& colour);
  // The 32-bit colour word into the colour stream, unchanged.
  virtual void ColourPlat(u32 colour);
  // The normal in the platform's format; only the platform writer knows it.
  virtual void Normal(const tzVector3& normal) = 0;
  // The diffuse texture coordinates, each x 1024 truncated to 16 bits.
  virtual void Texcoord(const tzVector2& texcoord);

  // ---- committing a vertex ----

  // Writes the position into the position stream and moves to the next vertex.
  virtual void Vertex(const tzVector3& position);
  // The same into the four-component position stream (16 bytes a vertex).
  virtual void Vertex(const tzVector4& position);

  // The model, to attach to a view or keep when built in resource memory;
  // null before a successful Begin.
  glModel* GetModel() const { return pModel; }

  glModel* pModel;
  glModelStream stream[GLStream_Num];  // indexed by kind; id GLStream_Invalid when not requested
  s32 currentIndex;
  s32 maximumVerts;
  s32 elementCount;

protected:
  // The current vertex's bytes in the kind's buffer, or null, reported with
  // what, when the kind was not requested or the vertex is past the count.
  u8* AttributeSlot(eGLStream kind, const char* what);
  // Forgets the model and empties every slot (a failed Begin).
  void Reset();
};
