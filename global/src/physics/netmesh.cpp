// The goal nets' cloth: the model loader, the storage, the step against the
// ball and the debug drawings.
#include "global/src/physics/netmesh.h"
#include "global/src/physics/netmeshloader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/physics/physicsshapes.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/global/src/gl/glfont.h"
#include "global/src/ai/field.h"
#include "global/src/ai/game.h"
#include "global/src/ai/net.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/physics/physicshelpers.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/worldmanager.h"
#include "global/src/world/world.h"
#include "sdk/os/os.h"

using namespace physicshelpers;

// Turns each goal's static net model into a cloth of particles that the ball pushes outward and
// that pushes the ball back. NetMeshModelLoader runs once, from InitializeFromModel: it reads the
// strips, pins the border vertices and links the inner ones into the mesh's arrays. Update then
// moves the particles by inertia and gravity, and SatisfyConstraints corrects them for links,
// ball, pins and floor. The penetration depth and normal that pass leaves behind are what
// AddForcesToBall applies to the ball at the start of the next active step. A net whose largest
// motion falls under a threshold goes to sleep until a moving ball inside it, or JoltNet, wakes
// it.
NetMesh* NetMesh::spPositiveXNetMesh = nullptr;
NetMesh* NetMesh::spNegativeXNetMesh = nullptr;
bool NetMesh::s_bAnimatedNetMeshEnabled = true;
u32 NetMesh::sNetTextureHandle = 0;
bool NetMesh::sbDontUseLowestNetTextureLOD = false;
// Makes Update run the cloth even while mbIsActive is false; the sleep test still sets that flag
// as usual.
bool NetMesh::s_bAlwaysActive = false;
bool NetMesh::s_bUseStretchLimit = false;

// Force per unit of penetration depth: a depth of 0.5 gives a push of 3 against the stored normal.
f32 NetMesh::s_fReboundForceCoefficient = 6.0f;
// Factor on the ball's whole velocity, applied once in each active step while the ball still moves
// outward: 10 becomes 7, then 4.9. The slowing therefore depends on the number of steps, not on
// dt.
f32 NetMesh::s_fVelocityDampingCoefficient = 0.7f;
// Multiplies NET_MESH_BALL_RADIUS for the contact test. The second factor replaces it while the
// goalkeeper is behind the line.
f32 NetMesh::s_fBallRadiusExaggerationFactor = 2.0f;
f32 NetMesh::s_fBallRadiusExaggerationFactor2 = 4.0f;
f32 NetMesh::s_fNetGravityMagnitude = 10.0f;
// Fraction added to each link's rest length: with 0.08 a link of length 1 settles at 1.08. A
// negative value pulls the net tighter than the model.
f32 NetMesh::s_fLooseness = 0.08f;
// Links, ball contact, pins and floor are all handled inside this loop, so at 0 none of them is
// applied.
s32 NetMesh::s_NumConstraintIterations = 1;
// Compared with mfMotion, which is a displacement per step summed over the three axes, not a
// speed. A change of tick length changes what it means.
f32 NetMesh::s_fInactivityThreshold = 0.01f;
// Compared with the squared speed, so 0.01 stands for a speed of 0.1.
f32 NetMesh::s_fIsBallMovingThreshold = 0.01f;
// Share of the last step's displacement carried into the next: 1 keeps it whole, less than 1
// bleeds motion away, more than 1 feeds it.
f32 NetMesh::s_fDampening = 1.0f;
// Penetration depth beyond which the ball loses its velocity along the net's normal; read only
// while s_bUseStretchLimit is on.
f32 NetMesh::s_fNetStretchLimit = 1.0f;

namespace {

// ---- small vector helpers ------------------------------------------------------------


tzVector3 BodyVelocity(const PhysicsSphere& ball) {
  tzVector3 v;
  ball.GetLinearVelocity(v);
  return v;
}

// Returns raw storage with no constructors run, so callers must fill the entries or keep a count
// of those written. A count of 0 or less gives null, which FreeArray accepts.
template <typename T>
T* AllocateArray(int count) {
  if (count <= 0) return nullptr;
  return static_cast<T*>(
      TZ_MALLOC(static_cast<u32>(sizeof(T) * static_cast<u32>(count)), alignof(T) < 4 ? 4 : alignof(T), false,
                NET_MESH_ALLOC_CATEGORY));
}

// Takes the pointer by reference and nulls it, so freeing the same member twice is harmless.
// Allocate and FreeArrays rely on this.
template <typename T>
void FreeArray(T*& array) {
  if (array != nullptr) tzFree(array);
  array = nullptr;
}

// The stream of the kind in the packet, or null.
const glModelStream* FindStream(const glModelPacket& packet, u8 kind) {
  // A stream whose address is null counts as absent, so callers have one case to handle.
  for (u32 s = 0; s < packet.numStreams; ++s)
    if (packet.streams[s].id == kind && packet.streams[s].address != nullptr) return &packet.streams[s];
  return nullptr;
}

// Steps by the stream's own stride, since entries may be interleaved or padded. Callers copy the
// result out with memcpy because the address need not be aligned for the type they want.
const u8* StreamEntry(const glModelStream& stream, u32 vertex) {
  return static_cast<const u8*>(stream.address) + static_cast<size_t>(vertex) * stream.stride;
}

#if !TZ_RELEASE
TweakCFunc s_RenderNetMesh = {0, &RenderNetMesh};
TweakCFunc s_RenderFixedParticles = {0, &RenderFixedParticles};
TweakCFunc s_RenderClosestParticles = {0, &RenderClosestParticles};
TweakCFunc s_DrawNumAffectedParticles = {0, &DrawNumAffectedParticles};
TweakCFunc s_DrawMotionText = {0, &DrawMotionText};
const Tweakable kNetMeshTweaks[] = {
    {TWEAK_Title, nullptr, "NetMesh", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &NetMesh::s_fReboundForceCoefficient, "Rebound force coef", 0.0f, 100.0f, 0.1f, nullptr},
    {TWEAK_Float, &NetMesh::s_fVelocityDampingCoefficient, "Velocity damping coef", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &NetMesh::s_fBallRadiusExaggerationFactor, "Ball radius exaggeration", 0.0f, 5.0f, 0.25f,
     nullptr},
    {TWEAK_Float, &NetMesh::s_fNetGravityMagnitude, "Net gravity magnitude", 0.0f, 100.0f, 5.0f, nullptr},
    {TWEAK_Float, &NetMesh::s_fLooseness, "Looseness", -1.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Int, &NetMesh::s_NumConstraintIterations, "Num constraint iterations", 0.0f, 10.0f, 1.0f, nullptr},
    {TWEAK_Float, &NetMesh::s_fInactivityThreshold, "Net Inactivity threshold", 0.0f, 2.0f, 0.01f, nullptr},
    {TWEAK_Float, &NetMesh::s_fIsBallMovingThreshold, "Ball Inactivity threshold", 0.0f, 1.0f, 0.001f, nullptr},
    {TWEAK_Float, &NetMesh::s_fDampening, "Dampening", -2.0f, 2.0f, 0.01f, nullptr},
    {TWEAK_Float, &NetMesh::s_fNetStretchLimit, "Stretch Limit", 0.0f, 10.0f, 0.1f, nullptr},
    {TWEAK_Bool, &NetMesh::s_bUseStretchLimit, "Use Stretch Limit", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &NetMesh::s_bAlwaysActive, "Always Active", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &sbRenderNegativeNet, "sbRenderNegativeNet", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_RenderNetMesh, "Render net mesh", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_RenderFixedParticles, "Render fixed particles", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_RenderClosestParticles, "Render closest particles", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawNumAffectedParticles, "draw num affected particles", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Func, &s_DrawMotionText, "draw motion text", 0.0f, 1.0f, 1.0f, nullptr},
};
// Registration happens as this variable is initialised at program start, so no other code has to
// call it. The comma expression gives the variable a value whatever TweakRegister returns.
const bool s_bNetMeshTweaksRegistered =
    (TweakRegister("Physics", kNetMeshTweaks, static_cast<int>(std::size(kNetMeshTweaks)), /*runtime=*/false), true);
#endif

}  // namespace

// ---- the model loader ---------------------------------------------------------------------------

tzVector3 NetMeshModelLoader::NetMeshVertex::GetPosition() const {
  // The stream is dereferenced without a test: CheckModel has already refused a model in which a
  // packet with vertices lacks positions.
  tzVector3 position = {};
  std::memcpy(position.e, StreamEntry(*FindStream(*mpPacket, GLStream_Position), mIndex), sizeof(position.e));
  return position;
}

// Without a normal stream the result is zero. In SatisfyConstraints a zero normal makes the
// penetration zero, so such a particle may be counted as affected but is not pushed by the ball.
void NetMeshModelLoader::NetMeshVertex::GetNormal(tzVector3& out) const {
  out = tzVector3{};
  const glModelStream* normals = FindStream(*mpPacket, GLStream_Normal);
  if (normals == nullptr) return;
  s8 n[3];
  std::memcpy(n, StreamEntry(*normals, mIndex), sizeof(n));
  out.Set(n[0] * NET_MESH_NORMAL_SCALE, n[1] * NET_MESH_NORMAL_SCALE, n[2] * NET_MESH_NORMAL_SCALE);
}

void NetMeshModelLoader::NetMeshVertex::GetTextureCoord(tzVector2& out) const {
  out = tzVector2{};
  const glModelStream* texture = FindStream(*mpPacket, GLStream_Diffuse);
  if (texture == nullptr) return;
  s16 uv[2];
  std::memcpy(uv, StreamEntry(*texture, mIndex), sizeof(uv));
  out.x = uv[0] * NET_MESH_TEXTURE_SCALE;
  out.y = uv[1] * NET_MESH_TEXTURE_SCALE;
}

// The loader frees its own strip array because SetTriStripIndices gives the mesh a copy.
NetMeshModelLoader::~NetMeshModelLoader() { FreeArray(m_TriStripIndices); }

// Tests the whole model before the constructor allocates anything, so a refusal leaves no
// half-built mesh. The later steps rely on what is proved here: positions exist, strip indices lie
// within their packet, and particle numbers fit in a u16 below NET_MESH_NO_INDEX.
bool NetMeshModelLoader::CheckModel(const glModel* model, const char* name) const {
  if (model == nullptr) {
    OSReport("NetMesh: %s has no model; the static net stays\n", name);
    return false;
  }
  u32 records = 0;
  for (u32 p = 0; p < model->numPackets; ++p) {
    const glModelPacket& packet = model->packets[p];
    if (packet.numVertices == 0) continue;
    if (FindStream(packet, GLStream_Position) == nullptr) {
      OSReport("NetMesh: %s: packet %u has no positions; the static net stays\n", name, p);
      return false;
    }
    // Without an index buffer the vertices are taken in order, so entry k stands for vertex k. The
    // constructor reads packets by the same rule, and the two must agree.
    const u16* indices = dlGetIndices(packet.indexBuffer);
    u32 largest = 0;
    for (u32 k = 0; k < packet.numVertices; ++k) {
      const u32 index = indices != nullptr ? indices[k] : k;
      if (index >= packet.numVertices) {
        OSReport("NetMesh: %s: packet %u's strip index %u lies past its %u vertices; the static net stays\n", name,
                 p, index, static_cast<u32>(packet.numVertices));
        return false;
      }
      if (index > largest) largest = index;
    }
    // Counts up to the largest index used, as the constructor does when it makes particles. A
    // packet whose strip uses only 0, 1 and 5 takes six records.
    records += largest + 1;
    if (records >= NET_MESH_NO_INDEX) {
      OSReport("NetMesh: %s has more vertices than a net can hold (%u); the static net stays\n", name,
               static_cast<u32>(NET_MESH_NO_INDEX) - 1);
      return false;
    }
  }
  return true;
}

NetMeshModelLoader::NetMeshVertex* NetMeshModelLoader::FindVertex(const glModelPacket* packet, u16 index) {
  NetMeshVertex* vertex = nullptr;
  m_VertexList.Find(VertexKey{packet, index}, &vertex);
  return vertex;
}

// The vertex with the lower index goes first, so that two triangles running along an edge in
// opposite directions produce the same key. The first use stores a count of 1; when Add reports
// the edge as present, its count is raised instead. The counts later separate border edges from
// inner ones.
void NetMeshModelLoader::AddEdge(const glModelPacket* packet, NetMeshVertex* a, NetMeshVertex* b) {
  if (b->mIndex < a->mIndex) {
    NetMeshVertex* swap = a;
    a = b;
    b = swap;
  }
  tzAVLTreeSlotPool<NetMeshEdge, int, EdgeOrder>::Entry* existing = nullptr;
  if (!m_EdgeList.Add(NetMeshEdge{packet, a, b}, 1, &existing) && existing != nullptr) ++existing->value;
}

NetMeshModelLoader::NetMeshModelLoader(NetMesh* mesh, u32 drawableID, const glModel* model, const tzMatrix4& world,
                                       const char* name)
    : m_NetMesh(mesh),
      m_NetMeshDrawableObjectID(drawableID),
      m_EdgeList(kPoolGrowth, kPoolGrowth),
      m_VertexList(kPoolGrowth, kPoolGrowth) {
  if (!CheckModel(model, name)) return;

  // 1. The strip index array, every entry unused.
  for (u32 p = 0; p < model->numPackets; ++p) m_NumTriStripIndices += model->packets[p].numVertices;
  m_TriStripIndices = AllocateArray<u16>(m_NumTriStripIndices);
  for (int i = 0; i < m_NumTriStripIndices; ++i) m_TriStripIndices[i] = NET_MESH_NO_INDEX;

  // 2. Each packet's vertices, strip indices and edges.  The packets' indices
  // follow one another in the array, so that no entry is left unused.
  for (u32 p = 0; p < model->numPackets; ++p) {
    const glModelPacket* packet = &model->packets[p];
    if (packet->numVertices == 0) continue;
    const u16* indices = dlGetIndices(packet->indexBuffer);
    // Particles made by the earlier packets. Adding it turns a packet's own index into a mesh-wide
    // one: if packet 0 made 10 particles, index 3 of packet 1 becomes 13.
    const int base = m_NumParticles;
    u32 largest = 0;
    for (u32 k = 0; k < packet->numVertices; ++k) {
      const u32 index = indices != nullptr ? indices[k] : k;
      m_TriStripIndices[m_CurrentTriStripIndex++] = static_cast<u16>(index + static_cast<u32>(base));
      if (index > largest) largest = index;
    }
#if TZ_RELEASE
    NetMesh::SetTexture(packet->state.texture[GLTT_Diffuse]);
#else
    // Each packet with vertices overwrites the handle, so the last one's diffuse texture is the
    // one used for the net.
    NetMesh::sNetTextureHandle = packet->state.texture[GLTT_Diffuse];
#endif
    // Indices that the strip skips get a vertex too. Leaving them out would shift the particles
    // behind them and break the base + index numbers just written to the strip.
    for (u32 v = 0; v <= largest; ++v) {
      m_VertexList.Add(VertexKey{packet, static_cast<u16>(v)}, NetMeshVertex{packet, static_cast<u16>(v), 0, 0});
      ++m_NumParticles;
    }
    // Packets of another primitive type add particles and strip entries but no edges, and so
    // neither pins nor links.
    if (packet->primType != NET_MESH_TRI_STRIP) continue;

    const auto at = [&](u32 k) { return static_cast<u16>(indices != nullptr ? indices[k] : k); };
    for (u32 k = 2; k < packet->numVertices; ++k) {
      const u16 i0 = at(k - 2), i1 = at(k - 1), i2 = at(k);
      // Strips repeat an index to join separate runs. Counting the edges of such an empty triangle
      // would make border edges look shared and leave them unpinned.
      if (i0 == i1 || i1 == i2 || i0 == i2) continue;
      // The edges keep these pointers into m_VertexList while later packets add to it, so the list
      // must not move entries that it already holds.
      NetMeshVertex* a = FindVertex(packet, i0);
      NetMeshVertex* b = FindVertex(packet, i1);
      NetMeshVertex* c = FindVertex(packet, i2);
      AddEdge(packet, a, b);
      AddEdge(packet, b, c);
      AddEdge(packet, a, c);
    }
    // Border edges: used by one triangle of this packet.
    tzAVLTreeIterator<NetMeshEdge, int> edges(m_EdgeList.GetRoot(), m_EdgeList.GetHeight());
    // The tree still holds the edges of earlier packets, hence the packet test. For the strip 0 1
    // 2 3, edge 1-2 has a count of 2 and the other four a count of 1, so all four vertices are
    // pinned. Vertices are keyed by packet, so a seam between two packets is pinned on both sides.
    for (; !edges.Done(); edges.Next()) {
      if (edges.Key().mpPacket != packet || edges.Value() != 1) continue;
      edges.Key().mpVertex1->mbIsConstrained = 1;
      edges.Key().mpVertex2->mbIsConstrained = 1;
    }
  }

  // 3. The arrays.
  int constrained = 0;
  {
    tzAVLTreeIterator<VertexKey, NetMeshVertex> vertices(m_VertexList.GetRoot(), m_VertexList.GetHeight());
    for (; !vertices.Done(); vertices.Next()) constrained += vertices.Value().mbIsConstrained ? 1 : 0;
  }
  // Counts border edges as well, which get no distance constraint, so this is an upper bound. The
  // count of pinned vertices is exact.
  const int edgeCount = static_cast<int>(m_EdgeList.CountElements());
  mesh->Allocate(m_NumParticles, edgeCount, constrained);

  // 4. The particles in map order, in world space.
  {
    int i = 0;
    // Particle i must be the i-th vertex counted over the packets in model order, by rising index,
    // because the strip was numbered that way. A change to the ordering of VertexKey would
    // scramble the strip.
    tzAVLTreeIterator<VertexKey, NetMeshVertex> vertices(m_VertexList.GetRoot(), m_VertexList.GetHeight());
    for (; !vertices.Done(); vertices.Next(), ++i) {
      NetMeshVertex& vertex = vertices.Value();
      const glModelPacket& packet = *vertex.mpPacket;
      const tzVector3 local = vertex.GetPosition();
      tzVector3 normal = {};
      vertex.GetNormal(normal);
      shortVector2 uv = {0, 0};
      // The raw 16-bit pair is stored unscaled; GetTextureCoord is the variant that applies
      // NET_MESH_TEXTURE_SCALE.
      if (const glModelStream* texture = FindStream(packet, GLStream_Diffuse))
        std::memcpy(&uv, StreamEntry(*texture, vertex.mIndex), sizeof(uv));
      tzMultPosVectorMatrix(mesh->m_v3Position[i], local, world);
      tzMultDirVectorMatrix(mesh->m_v3Normal[i], normal, world);
      mesh->m_v2TextureCoords[i] = uv;
      // The anchor is the world-space position just computed, so the transform has to come first.
      if (vertex.mbIsConstrained) mesh->SetPositionConstraint(i, mesh->m_v3Position[i]);
      vertex.mParticleIndex = i;
    }
  }

  // 5. One distance constraint per edge that two or more triangles share,
  // its rest length the model's.
  {
    tzAVLTreeIterator<NetMeshEdge, int> edges(m_EdgeList.GetRoot(), m_EdgeList.GetHeight());
    for (; !edges.Done(); edges.Next()) {
      if (edges.Value() < 2) continue;
      // mParticleIndex was filled in by the previous step, so links cannot be made before every
      // particle has its number.
      const int a = edges.Key().mpVertex1->mParticleIndex;
      const int b = edges.Key().mpVertex2->mParticleIndex;
      const tzVector3 d = Sub(mesh->m_v3Position[a], mesh->m_v3Position[b]);
      mesh->SetDistanceConstraint(a, b, std::sqrt(Dot(d, d)));
    }
  }

  // 6. The strip.
  mesh->SetTriStripIndices(m_NumTriStripIndices, m_TriStripIndices);
  m_bSucceeded = true;
}

// ---- the net ------------------------------------------------------------------------------------

NetMesh::NetMesh(bool positiveEnd) : mbPositiveEnd(positiveEnd) {
  (positiveEnd ? spPositiveXNetMesh : spNegativeXNetMesh) = this;
}

// An end's pointer is cleared only if it still names this net, so destroying an old net does not
// unregister one made after it for the same end.
NetMesh::~NetMesh() {
  FreeArrays();
  if (spPositiveXNetMesh == this) spPositiveXNetMesh = nullptr;
  if (spNegativeXNetMesh == this) spNegativeXNetMesh = nullptr;
}

void NetMesh::FreeArrays() {
  FreeArray(m_v3Position);
  FreeArray(m_v3PrevPosition);
  FreeArray(m_v3Accel);
  FreeArray(m_v3Normal);
  FreeArray(m_v2TextureCoords);
  FreeArray(m_bIsParticleFixed);
  FreeArray(m_TriStripIndices);
  FreeArray(m_aDistanceConstraints);
  FreeArray(m_aPositionConstraints);
  m_NumParticles = 0;
  m_NumTriStripIndices = 0;
  m_NumDistanceConstraints = 0;
  m_NumPositionConstraints = 0;
  m_MaxDistanceConstraints = 0;
  m_MaxPositionConstraints = 0;
}

// Replaces the particle and constraint arrays, zeroes the particles and sets the limits that the
// two Set...Constraint methods check. The constraint arrays stay unfilled and are valid only below
// their Num counts. The strip is left alone; SetTriStripIndices handles it.
void NetMesh::Allocate(int particles, int distanceConstraints, int positionConstraints) {
  FreeArray(m_v3Position);
  FreeArray(m_v3PrevPosition);
  FreeArray(m_v3Accel);
  FreeArray(m_v3Normal);
  FreeArray(m_v2TextureCoords);
  FreeArray(m_bIsParticleFixed);
  FreeArray(m_aDistanceConstraints);
  FreeArray(m_aPositionConstraints);
  const int n = particles > 0 ? particles : 0;
  m_v3Position = AllocateArray<tzVector3>(n);
  m_v3PrevPosition = AllocateArray<tzVector3>(n);
  m_v3Accel = AllocateArray<tzVector3>(n);
  m_v3Normal = AllocateArray<tzVector3>(n);
  m_v2TextureCoords = AllocateArray<shortVector2>(n);
  m_bIsParticleFixed = AllocateArray<u8>(n);
  for (int i = 0; i < n; ++i) {
    m_v3Position[i] = m_v3PrevPosition[i] = m_v3Accel[i] = m_v3Normal[i] = tzVector3{};
    m_v2TextureCoords[i] = shortVector2{0, 0};
    m_bIsParticleFixed[i] = 0;
  }
  m_NumParticles = n;
  m_MaxDistanceConstraints = distanceConstraints > 0 ? distanceConstraints : 0;
  m_MaxPositionConstraints = positionConstraints > 0 ? positionConstraints : 0;
  m_aDistanceConstraints = AllocateArray<cDistanceConstraint>(m_MaxDistanceConstraints);
  m_aPositionConstraints = AllocateArray<cPositionConstraint>(m_MaxPositionConstraints);
  m_NumDistanceConstraints = 0;
  m_NumPositionConstraints = 0;
}

bool NetMesh::SetDistanceConstraint(int particleA, int particleB, f32 distance) {
  if (m_NumDistanceConstraints >= m_MaxDistanceConstraints || particleA < 0 || particleA >= m_NumParticles ||
      particleB < 0 || particleB >= m_NumParticles) {
    OSReport("NetMesh: distance constraint %d-%d refused (%d of %d held, %d particles)\n", particleA, particleB,
             m_NumDistanceConstraints, m_MaxDistanceConstraints, m_NumParticles);
    return false;
  }
  m_aDistanceConstraints[m_NumDistanceConstraints++] = cDistanceConstraint{particleA, particleB, distance};
  return true;
}

// Returns the constraint's index, or -1 when the array is full or the particle is out of range.
// The pin takes effect in SatisfyConstraints, which writes the position back in each iteration;
// m_bIsParticleFixed serves the debug drawing here.
int NetMesh::SetPositionConstraint(int particle, const tzVector3& position) {
  if (m_NumPositionConstraints >= m_MaxPositionConstraints || particle < 0 || particle >= m_NumParticles) {
    OSReport("NetMesh: position constraint on particle %d refused (%d of %d held, %d particles)\n", particle,
             m_NumPositionConstraints, m_MaxPositionConstraints, m_NumParticles);
    return -1;
  }
  m_aPositionConstraints[m_NumPositionConstraints] = cPositionConstraint{particle, position};
  m_bIsParticleFixed[particle] = 1;
  return m_NumPositionConstraints++;
}

void NetMesh::SetTriStripIndices(int count, const u16* indices) {
  // The old array goes before the new one is copied, so indices must not point into the mesh's own
  // strip.
  FreeArray(m_TriStripIndices);
  m_NumTriStripIndices = count > 0 && indices != nullptr ? count : 0;
  m_TriStripIndices = AllocateArray<u16>(m_NumTriStripIndices);
  if (m_NumTriStripIndices > 0)
    std::memcpy(m_TriStripIndices, indices, sizeof(u16) * static_cast<size_t>(m_NumTriStripIndices));
}

// ---- initialisation ---------------------------------------------------------------------------------

void NetMesh::Initialize(unsigned long drawableObjectID, const char* name) {
  mJolt = 0.0f;
  mNetMeshDrawableObjectID = static_cast<u32>(drawableObjectID);
  // Declared at function level because name may point to it until the end. The text needs 9 + 8
  // characters and a terminator, 18 of the 24 bytes.
  char fallback[24];
  if (name == nullptr) {
    std::snprintf(fallback, sizeof fallback, "object 0x%08X", mNetMeshDrawableObjectID);
    name = fallback;
  }
  World* world = WorldManager::s_World;
  DrawableObject* drawable = world != nullptr ? world->FindDrawableObject(mNetMeshDrawableObjectID) : nullptr;
  DrawableModel* model = drawable != nullptr ? drawable->AsDrawableModel() : nullptr;
  if (model == nullptr) {
    OSReport("NetMesh: %s is not a model of the stadium; the net is not animated\n", name);
    return;
  }
  // On failure the method leaves before the visible flag is cleared, so the static model goes on
  // being drawn.
  if (!InitializeFromModel(model->m_pModel, model->GetWorldMatrix(), name)) return;
  // The animated net takes the static model's place.
  drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
}

// Can be called again on a net in use: the old arrays are released first, and mbInitialized stays
// false unless the load succeeds.
bool NetMesh::InitializeFromModel(const glModel* model, const tzMatrix4& world, const char* name) {
  mJolt = 0.0f;
  FreeArrays();
  mbInitialized = false;
  {
    NetMeshModelLoader loader(this, mNetMeshDrawableObjectID, model, world, name);
    if (!loader.Succeeded()) {
      FreeArrays();
      return false;
    }
  }
  // The bounds start inverted so that the first particle replaces all four. They are taken from
  // the rest shape and not updated as the net moves; SatisfyConstraints uses their centre.
  mfMinX = mfMinY = NET_MESH_BOUNDS_START;
  mfMaxX = mfMaxY = -NET_MESH_BOUNDS_START;
  for (int i = 0; i < m_NumParticles; ++i) {
    const tzVector3& p = m_v3Position[i];
    if (p.x < mfMinX) mfMinX = p.x;
    if (p.x > mfMaxX) mfMaxX = p.x;
    if (p.y < mfMinY) mfMinY = p.y;
    if (p.y > mfMaxY) mfMaxY = p.y;
    // Equal positions mean no starting velocity. Allocate left the previous position at zero, so a
    // particle at x = 50 would otherwise be carried another 50 in the first step.
    m_v3PrevPosition[i] = p;
    m_v3Accel[i] = tzVector3{};
  }
  mbInitialized = true;
  return true;
}

// ---- the step -----------------------------------------------------------------------------------------

void NetMesh::JoltNet(f32 amount) {
  // The previous position is deliberately left behind: the step reads the difference as velocity,
  // so a jolt of 0.1 carries on by another 0.1 (times s_fDampening) in the next Update. Pinned
  // particles are lifted too and return to their anchors in SatisfyConstraints.
  for (int i = 0; i < m_NumParticles; ++i) m_v3Position[i].z += amount;
  mJolt = amount;
  mbIsActive = true;
  mbFirstUpdate = true;
}

// Steps the net without a ball until Update clears mbIsActive, and gives up after
// NET_MESH_RELAX_MAX_STEPS. The ball position passed is the origin, and x = 0 belongs to neither
// end in UpdateBallInsideNet, so these steps cannot put a ball in the net.
bool NetMesh::UpdateUntilRelaxed() {
  const tzVector3 still = {};
  mbIsActive = true;
  for (int step = 0; step < NET_MESH_RELAX_MAX_STEPS; ++step) {
    Update(g_fFixedUpdateTick, still, still, /*goalieBehindLine=*/false, /*ball=*/nullptr);
    if (!mbIsActive) return true;
  }
  OSReport("NetMesh: the %s net did not come to rest in %d steps\n", mbPositiveEnd ? "positive" : "negative",
           NET_MESH_RELAX_MAX_STEPS);
  return false;
}

void NetMesh::Update(f32 dt, const tzVector3& ballPosition, const tzVector3& ballPrevPosition, bool goalieBehindLine,
                     PhysicsSphere* ball) {
  if (mbIsActive || s_bAlwaysActive) {
    // Must precede SatisfyConstraints, which resets the depth: the ball feels the contact found in
    // the previous step.
    AddForcesToBall(ballPosition, ball);
    const tzVector3& up = cCameraManager::m_UpVectorStack[cCameraManager::m_UpVectorStackSize];
    const tzVector3 gravity = Scale(up, -s_fNetGravityMagnitude);
    for (int i = 0; i < m_NumParticles; ++i) m_v3Accel[i] = gravity;

    mfMotion = 0.0f;
    const f32 dt2 = dt * dt;
    for (int i = 0; i < m_NumParticles; ++i) {
      const tzVector3 p = m_v3Position[i];
      // Velocity is not stored; it is the difference between the last two positions. Anything that
      // moves a particle without moving its previous position therefore also gives it speed.
      const tzVector3 inertia = Scale(Sub(p, m_v3PrevPosition[i]), s_fDampening);
      m_v3Position[i] = Add(Add(p, inertia), Scale(m_v3Accel[i], dt2));
      m_v3PrevPosition[i] = p;
    }
    SatisfyConstraints(ballPosition, goalieBehindLine);
    for (int i = 0; i < m_NumParticles; ++i) {
      // Measured after the constraints, so a particle that gravity pulls down and its links pull
      // back counts as still. The largest single motion decides, and one swinging particle keeps
      // the whole net awake.
      const tzVector3 d = Sub(m_v3Position[i], m_v3PrevPosition[i]);
      const f32 motion = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
      if (motion > mfMotion) mfMotion = motion;
    }
  } else {
    // The debug text would otherwise go on showing the count from the last active step.
    m_numAffectedParticles = 0;
  }

  // The first step after a jolt ends here, before the sleep test, so the net stays active for at
  // least one more step.
  if (mbFirstUpdate) {
    mbFirstUpdate = false;
    return;
  }

  // Runs after the constraints, so a ball that enters during this step first pushes the cloth in
  // the next one.
  UpdateBallInsideNet(ballPosition, ballPrevPosition);

  if (mfMotion > s_fInactivityThreshold) {
    mbIsActive = true;
  } else {
    bool stayAwake = false;
    if (mbBallIsInsideNet) {
      if (ball == nullptr) {
        stayAwake = true;
      } else {
        const tzVector3 v = BodyVelocity(*ball);
        // A moving ball wakes the net or keeps it awake. An active net also stays awake while no
        // particle is near the ball. The mbIsActive test there matters: a sleeping net has a count
        // of 0, and without it a ball at rest would wake the net again at once.
        stayAwake = Dot(v, v) > s_fIsBallMovingThreshold || (mbIsActive && m_numAffectedParticles == 0);
      }
    }
    mbIsActive = stayAwake;
  }
  mbFirstUpdate = false;
}

// Works as a latch: the flag is set when the ball enters at this net's end and holds until the
// ball is reported outside. The sign of x picks the end, so one goal does not set the flag in both
// nets.
void NetMesh::UpdateBallInsideNet(const tzVector3& ball, const tzVector3& prev) {
  if (PhysicsAIBall::IsBallOutsideNet(ball)) {
    mbBallIsInsideNet = false;
    return;
  }
  const bool atThisEnd = mbPositiveEnd ? ball.x > 0.0f : ball.x < 0.0f;
  if (atThisEnd && PhysicsAIBall::DidBallJustEnterNet(prev, ball)) mbBallIsInsideNet = true;
}

void NetMesh::SatisfyConstraints(const tzVector3& ball, bool goalieBehindLine) {
  for (int iteration = 0; iteration < s_NumConstraintIterations; ++iteration) {
    for (int c = 0; c < m_NumDistanceConstraints; ++c) {
      const cDistanceConstraint& constraint = m_aDistanceConstraints[c];
      tzVector3& a = m_v3Position[constraint.nParticleA];
      tzVector3& b = m_v3Position[constraint.nParticleB];
      const tzVector3 d = Sub(a, b);
      const f32 length = std::sqrt(Dot(d, d));
      // Skips links whose ends nearly coincide, where the division by length would blow up.
      if (length <= NET_MESH_MIN_CONSTRAINT_LENGTH) continue;
      // Each end takes half of the correction. With rest length 1, looseness 0.08 and length 1.2,
      // k is 0.05 and each end moves 0.06, giving 1.08. A link that is too short is pushed apart
      // in the same way. Later links disturb earlier ones, which is why the pass can be repeated.
      const f32 k = 0.5f * (length - constraint.fDistance * (1.0f + s_fLooseness)) / length;
      a = Sub(a, Scale(d, k));
      b = Add(b, Scale(d, k));
    }

    m_fBallPenetrationDepth = 0.0f;
    int affected = 0;
    if (mbBallIsInsideNet) {
      const f32 radius =
          (goalieBehindLine ? s_fBallRadiusExaggerationFactor2 : s_fBallRadiusExaggerationFactor) * NET_MESH_BALL_RADIUS;
      f32 closest = 0.0f;
      for (int i = 0; i < m_NumParticles; ++i) {
        tzVector3& p = m_v3Position[i];
        const tzVector3& n = m_v3Normal[i];
        const tzVector3 toBall = Sub(ball, p);
        // The part of the offset that lies across the normal, which is the particle's distance
        // from the line through the ball along n. The projection holds only for normals of unit
        // length.
        const tzVector3 lateral = Sub(toBall, Scale(n, Dot(toBall, n)));
        const f32 lateral2 = Dot(lateral, lateral);
        if (i == 0 || lateral2 < closest) {
          closest = lateral2;
          m_iClosestParticle = i;
        }
        // Keeps particles within two radii of that line. They count as affected even if the ball
        // does not reach them.
        if (!(lateral2 < 4.0f * radius * radius)) continue;
        ++affected;
        // The enlarged ball's outermost point along the normal, to which the particle is pushed.
        // With radius 0.4 and a particle 0.1 ahead of the ball, the penetration is 0.3.
        const tzVector3 target = Add(ball, Scale(n, radius));
        const f32 penetration = Dot(Sub(target, p), n);
        const f32 offset = std::sqrt(lateral2);
        // Full push within one radius, falling in a straight line to 0 at two, so the bulge has no
        // sharp rim. At radius 0.4 and offset 0.6 the weight is 0.5, and a penetration of 0.3
        // moves the particle by 0.15.
        const f32 weight = offset <= radius ? 1.0f : 1.0f - (offset - radius) / radius;
        if (penetration > 0.0f) {
          // The deepest contact is kept, without the weight, together with its normal, for
          // AddForcesToBall.
          if (penetration > m_fBallPenetrationDepth) {
            m_fBallPenetrationDepth = penetration;
            m_v3BallPenetrationNormal = n;
          }
          p = Add(p, Scale(n, penetration * weight));
        }
      }
      // No particle lies near the ball's line, so the depth becomes the distance to the middle of
      // the net's footprint on the ground. The normal stays that of the last recorded contact.
      if (affected == 0) {
        const tzVector3 centre = V(0.5f * (mfMinX + mfMaxX), 0.5f * (mfMinY + mfMaxY), 0.0f);
        const tzVector3 d = Sub(ball, centre);
        m_fBallPenetrationDepth = std::sqrt(Dot(d, d));
      }
    }
    m_numAffectedParticles = affected;

    // Pins come after links and ball, so that neither can drag the net off its frame. The floor
    // comes last and applies to pinned particles as well.
    for (int c = 0; c < m_NumPositionConstraints; ++c)
      m_v3Position[m_aPositionConstraints[c].nParticle] = m_aPositionConstraints[c].v3Position;
    for (int i = 0; i < m_NumParticles; ++i)
      if (m_v3Position[i].z < 0.0f) m_v3Position[i].z = 0.0f;
  }
}

void NetMesh::AddForcesToBall(const tzVector3& ballPosition, PhysicsSphere* ball) {
  const f32 depth = m_fBallPenetrationDepth;
  const tzVector3& n = m_v3BallPenetrationNormal;
  // Written as a negated comparison so that a depth that is not a number leaves here too.
  if (!(depth > 0.0f)) return;
  if (ball != nullptr) {
    // Past the limit the velocity along the normal is removed outright and the part along the net
    // is kept; the rebound force below still acts.
    if (s_bUseStretchLimit && depth > s_fNetStretchLimit) {
      const tzVector3 v = BodyVelocity(*ball);
      ball->SetLinearVelocity(Sub(v, Scale(n, Dot(v, n))));
    }
    ball->AddForceAtCentreOfMass(Scale(n, -depth * s_fReboundForceCoefficient));
    tzVector3 v = BodyVelocity(*ball);
    // The normal points from the ball out through the net, so a positive product means the ball is
    // still heading outward. The whole velocity is scaled, sideways motion included; a ball
    // already coming back is not slowed.
    if (Dot(v, n) > 0.0f) {
      v = Scale(v, s_fVelocityDampingCoefficient);
      ball->SetLinearVelocity(v);
    }
    // The spin of a ball rolling along the net without slipping, from the velocity after damping.
    // The cross product drops the part along the normal, so a ball moving straight into the net
    // gets none.
    const tzVector3 rolling = Scale(Cross(v, n), 1.0f / NET_MESH_BALL_RADIUS);
#if TZ_RELEASE
    tzVector3 spin;
    ball->GetAngularVelocity(spin);
    // Torque in proportion to the missing spin, so the ball turns toward rolling over several
    // steps. The physics library gathers torques until its next world step.
    const tzVector3 torque = Scale(Sub(rolling, spin), NET_MESH_SPIN_TORQUE_GAIN);
    if (ball->m_Body != nullptr) dBodyAddTorque(ball->m_Body, torque.x, torque.y, torque.z);
#else
    ball->SetAngularVelocity(rolling);
#endif
  }
  if (BallNetmeshEventData* data = GameEvents::Raise<BallNetmeshEventData>(GE_BALL_NET_COLLISION)) {
    data->netMesh = this;
    if (g_pBall != nullptr) data->v3CollisionVelocity = g_pBall->m_v3Velocity;
  }
}

// ---- debug drawings ---------------------------------------------------------------------------------------

#if !TZ_RELEASE
bool sbRenderNegativeNet = false;

namespace {

// The radius of the pinned particles' circles.
constexpr f32 kFixedParticleCircle = 0.1f;
// Nearly flat, so the cylinder reads as a disc lying across the z axis.
constexpr f32 kCircleHeight = 0.001f;
constexpr tzColour kConstraintColour = {{255, 255, 255, 255}};
constexpr tzColour kFixedColour = {{255, 0, 0, 255}};
constexpr tzColour kClosestColour = {{0, 255, 0, 255}};
// Where the texts go on the screen, and their line height.
constexpr f32 kTextLeft = 40.0f;
// DrawNumAffectedParticles prints at 60; DrawMotionText starts one line lower and uses 72 and 84,
// so both can be shown together.
constexpr f32 kTextTop = 60.0f;
constexpr f32 kTextLine = 12.0f;

const NetMesh* ShownNet() { return sbRenderNegativeNet ? NetMesh::spNegativeXNetMesh : NetMesh::spPositiveXNetMesh; }

void Circle(const tzVector3& at, const tzColour& colour) {
  tzMatrix4 m;
  m.SetIdentity();
  m.SetTranslation(at);
  g_ShapeRenderer.DrawFlatCylinderPrimitive(m, kFixedParticleCircle, kCircleHeight, colour, SHAPE_AXIS_Z);
}

}  // namespace

// Draws the links only. Border edges used by a single triangle have no distance constraint and so
// do not appear.
void RenderNetMesh() {
  const NetMesh* net = ShownNet();
  if (net == nullptr) return;
  for (int c = 0; c < net->m_NumDistanceConstraints; ++c) {
    const cDistanceConstraint& d = net->m_aDistanceConstraints[c];
    g_ShapeRenderer.DrawLine3D(net->m_v3Position[d.nParticleA], net->m_v3Position[d.nParticleB], kConstraintColour,
                               true);
  }
}

void RenderFixedParticles() {
  const NetMesh* net = ShownNet();
  if (net == nullptr) return;
  for (int i = 0; i < net->m_NumParticles; ++i)
    if (net->m_bIsParticleFixed[i]) Circle(net->m_v3Position[i], kFixedColour);
}

// Covers both nets, whatever sbRenderNegativeNet says. The index test also keeps out a net that
// holds no particles.
void RenderClosestParticles() {
  for (const NetMesh* net : {NetMesh::spPositiveXNetMesh, NetMesh::spNegativeXNetMesh})
    if (net != nullptr && net->m_iClosestParticle < net->m_NumParticles)
      Circle(net->m_v3Position[net->m_iClosestParticle], kClosestColour);
}

// The two figures are the particles within the ball's reach in the last step, the negative end
// first; a missing net shows 0.
void DrawNumAffectedParticles() {
  const NetMesh* negativeNet = NetMesh::spNegativeXNetMesh;
  const NetMesh* positiveNet = NetMesh::spPositiveXNetMesh;
  const int negative = negativeNet != nullptr ? negativeNet->m_numAffectedParticles : 0;
  const int positive = positiveNet != nullptr ? positiveNet->m_numAffectedParticles : 0;
  char text[64];
  std::snprintf(text, sizeof(text), "Net Motion %5d %5d", negative, positive);
  glFontBegin(/*shadow=*/false);
  glFontPrint(GLV_Debug, kTextLeft, kTextTop, kConstraintColour, text);
  glFontEnd();
}

// Shows each net's mfMotion, the value the sleep test compares. A sleeping net keeps the figure
// from its last active step.
void DrawMotionText() {
  char text[64];
  f32 y = kTextTop + kTextLine;
  const std::pair<const char*, const NetMesh*> nets[] = {{"neg", NetMesh::spNegativeXNetMesh},
                                                         {"pos", NetMesh::spPositiveXNetMesh}};
  glFontBegin(/*shadow=*/false);
  for (const auto& [label, net] : nets) {
    std::snprintf(text, sizeof(text), "%s %5.4f", label, net != nullptr ? static_cast<double>(net->mfMotion) : 0.0);
    glFontPrint(GLV_Debug, kTextLeft, y, kConstraintColour, text);
    y += kTextLine;
  }
  glFontEnd();
}

#endif
