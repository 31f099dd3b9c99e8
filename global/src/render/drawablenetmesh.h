// A goal net as a render snapshot records and draws it while the nets are
// simulated cloth: this record's copy of the net particles' positions, grabbed
// from the physics net, blended vertex by vertex and drawn as one textured
// triangle strip, with the invisible planes across the goal line.  The strip
// indices, texture coordinates and colours of a net are shared by the records
// of every snapshot.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/math/vector.h"
#include "engine/global/src/replay/replayframe.h"

class NetMesh;
struct shortVector2;

// The interval of the goal nets' jolt: every tick.
constexpr int REPLAY_INTERVAL_NET_MESH = 1;
// The nets a snapshot holds: 0 at the positive end, 1 at the negative end.
constexpr int DRAWABLE_NET_MESH_NUM_NETS = 2;
// The invisible planes stand this far either side of the goal line.
constexpr f32 NET_INVISIBLE_PLANE_OFFSET = 0.05f;

namespace ReplayDetail {
// The goal net's present jolt, and a jolt given to it.
f32 NetMeshJolt(const NetMesh& net);
void JoltNetMesh(NetMesh& net, f32 jolt);
}  // namespace ReplayDetail

class DrawableNetMesh : public NotReplayablePod {
public:
  // A record of the positive-end (0) or negative-end (1) net, not initialised.
  explicit DrawableNetMesh(int netIndex = 0);
  // Frees this record's positions (the shared arrays stay for Release).
  ~DrawableNetMesh();
  DrawableNetMesh(const DrawableNetMesh&) = delete;
  DrawableNetMesh& operator=(const DrawableNetMesh&) = delete;

  // The jolt record: saving takes the net's current jolt first; loading a
  // different jolt keeps it and, when positive, shakes the net with it.
  template <typename Frame>
  void Replay(Frame& frame);

  // Takes the physics net; copies its strip, positions and texture
  // coordinates once it is initialised (initialising this record first).
  void Grab(NetMesh* pNetMesh);
  // Positions = (1 - w) a + w b; nothing unless both are initialised.
  void Blend(f32 w, const DrawableNetMesh& a, const DrawableNetMesh& b);
#if !TZ_RELEASE
  // The net's model kept for the run in graphics resource memory: a strip
  // of this record's positions and the net's colours with the given indices
  // and texture coordinates.
  glModel* MakePermanentModel(const u16* triIndices, const shortVector2* texcoords);
#endif
  // The net strip and the invisible planes, when the nets are cloth.
  void Render();
  // Four planes across the goal lines, 0.1 apart, in the invisible-plane view.
  void RenderInvisiblePlanes();
  // Frees the record's positions and its net's shared arrays, then the record
  // (made with new).
  static void Release(DrawableNetMesh* record);

  tzVector3* mpPosition = nullptr;
  int miNetIndex = 0;
  int mNumQuads = 0;
  int mNumVertices = 0;
  int mNumTriIndices = 0;
  f32 mJolt = 0.0f;
  NetMesh* mpNetMesh = nullptr;
  bool mbInitialized = false;

  // ---- shared per net index

  static shortVector2* spTexcoord[DRAWABLE_NET_MESH_NUM_NETS];
  static u16* spTriIndices[DRAWABLE_NET_MESH_NUM_NETS];
  static u8* spColour[DRAWABLE_NET_MESH_NUM_NETS];
#if !TZ_RELEASE
  static glModel* spModel[DRAWABLE_NET_MESH_NUM_NETS];
#endif
  static bool sbStaticInitialized[DRAWABLE_NET_MESH_NUM_NETS];

  // ---- switches ("NetMesh" under "Physics")

  static bool sbRenderAnimatedNetMesh;
  static bool sbUseCheckerTexture;
#if !TZ_RELEASE
  static bool sbUseMeshWriter;
#endif
  static s32 siInvisiblePlaneAlpha;

private:
  // Allocates the positions (and the net's shared arrays when missing) for
  // the counts.
  void FirstUseInitialise(int numVertices, int numTriIndices);
  // The net's drawing state: the permanent model's, with the checker
  // texture when asked for.
  static void SetNetState(bool checker);
  // The net's index, clamped to the two nets.
  int Net() const { return miNetIndex == 1 ? 1 : 0; }
};

template <typename Frame>
void DrawableNetMesh::Replay(Frame& frame) {
  constexpr int N = REPLAY_INTERVAL_NET_MESH;
  if constexpr (kReplayLoading<Frame>) {
    f32 jolt = mJolt;
    Replayable<N>(frame, jolt);
    if (jolt != mJolt) {
      mJolt = jolt;
      if (mpNetMesh != nullptr && jolt > 0.0f) ReplayDetail::JoltNetMesh(*mpNetMesh, jolt);
    }
  } else {
    if (mpNetMesh != nullptr) mJolt = ReplayDetail::NetMeshJolt(*mpNetMesh);
    Replayable<N>(frame, mJolt);
  }
}
