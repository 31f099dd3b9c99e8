// Modelled transitions: reading the block, loading the model set, its
// skeleton and animation, playing and drawing them.
#include "engine/global/src/transitions/modeledtransition.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/sanim/shierarchy.h"
#include "engine/global/src/transitions/transitionreader.h"
#include "engine/lunabox/src/glplat/glxdisplaylist.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "engine/lunabox/src/glplat/glxmodel.h"
#include "sdk/os/os.h"

// Model sets already loaded, by the hash of their name. The first transition to name a set draws
// with the stored array itself; later ones draw with duplicates made from it.
tzAVLTree<u32, TransitionModelStore> g_ModelInventory;
eGLView ModeledScreenTransition::s_3DView = GLV_Transitions;

namespace {

// Room for the paths the loader builds from a set's name.
constexpr int kPathSize = 128;
// The skeleton and animation files are read whole at this alignment.
constexpr unsigned kFileAlignment = 32;

// Loads a chunk file whole and finds its first container of the type; null
// (nothing kept) when it is missing, damaged or holds no such container.
u8* LoadChunkFile(const char* path, u32 type, tzChunk** container) {
  unsigned long size = 0;
  void* file = tzLoadEntireFile(path, &size, kFileAlignment, AllocateStart);
  if (file == nullptr) {
    OSReport("transitions: \"%s\" could not be read\n", path);
    return nullptr;
  }
  // The size test guards the narrowing cast in the same condition.
  if (size > 0xFFFFFFFFul || !tzChunkCheckTree(file, static_cast<u32>(size), path)) {
    tzFree(file);
    return nullptr;
  }
  tzChunk* first = static_cast<tzChunk*>(file);
  // Just the first chunk is looked at; a container of the right type further on does not count.
  if (first->GetType() != type) {
    OSReport("transitions: \"%s\" refused: its first chunk is 0x%08X, not 0x%08X\n", path, first->GetType(), type);
    tzFree(file);
    return nullptr;
  }
  *container = first;
  // The container and the returned pointer address the same block, so the container is good until
  // the caller frees the file.
  return static_cast<u8*>(file);
}

tzVector3 Sub(const tzVector3& a, const tzVector3& b) { return tzVector3{{{a.x - b.x, a.y - b.y, a.z - b.z}}}; }
f32 Dot(const tzVector3& a, const tzVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The unit vector of d; a zero vector has no direction and gives not-a-number
// components, which compare false with everything.
tzVector3 Unit(const tzVector3& d) {
  const f32 length = std::sqrt(Dot(d, d));
  return tzVector3{{{d.x / length, d.y / length, d.z / length}}};
}

void Swap(tzVector3& a, tzVector3& b) {
  const tzVector3 t = a;
  a = b;
  b = t;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------------------

int GetNumLeafNodesInHierarchy(const cSHierarchy& skeleton, int node, int count) {
  // count is a running total handed through the recursion, so the outermost call passes 0. A root
  // with one leaf child and one child that has two leaves gives 3.
  const int children = skeleton.GetNumChildren(node);
  if (children == 0) return count + 1;
  for (int k = 0; k < children; ++k) count = GetNumLeafNodesInHierarchy(skeleton, skeleton.GetChild(node, k), count);
  return count;
}

int UpdateEffectsFromLeafNodes(cPoseAccumulator& pose, EmissionController** effects, const cSHierarchy& skeleton,
                               int index, int node) {
  // Walks the tree in the same depth-first order as GetNumLeafNodesInHierarchy, so the array that
  // count sized has one slot for each leaf.
  const int children = skeleton.GetNumChildren(node);
  if (children == 0) {
    EmissionController*& slot = effects[index];
    if (slot != nullptr) {
      // Asked before the controller is touched, since an effect can end by itself. The slot is
      // then emptied and skipped from there on.
      if (EmissionManager::IsStillAlive(slot)) {
        slot->SetPosition(pose.GetNodeMatrix(node).GetTranslation());
      } else {
        slot = nullptr;
      }
    }
    // The index moves on for an empty slot too; otherwise the effects after it would slide to the
    // wrong leaves.
    return index + 1;
  }
  for (int k = 0; k < children; ++k) index = UpdateEffectsFromLeafNodes(pose, effects, skeleton, index, skeleton.GetChild(node, k));
  return index;
}

void ShuffleIntoOutline(tzVector3* p, int n) {
  // The nearest point to the first becomes the second.
  f32 best = 9999.0f;
  // Each nearer point is swapped into p[1], and the one it displaces takes its place. Points at 0,
  // 5, 3, 4 on a line become 0, 3, 5, 4. The starting best is a squared distance, so a point about
  // 100 units away or more is not chosen, and if none is nearer p[1] stays as it was.
  for (int i = 1; i < n; ++i) {
    const tzVector3 d = Sub(p[i], p[0]);
    const f32 squared = Dot(d, d);
    if (squared < best) {
      best = squared;
      Swap(p[i], p[1]);
    }
  }
  // Then, from each point, the one most nearly straight ahead.
  for (int k = 1; k + 2 <= n; ++k) {
    const tzVector3 v = Sub(p[k], p[k - 1]);
    best = 1.0f;
    for (int j = k + 1; j < n; ++j) {
      // The unit vector runs from the candidate back to p[k], so the smallest product is the point
      // furthest ahead. Coming from (0,0) to (1,0), a candidate at (2,0) scores -1 and one at
      // (1,1) scores 0, so the first wins.
      const f32 along = Dot(v, Unit(Sub(p[k], p[j])));
      // Equal scores go to the later point. A candidate that coincides with p[k] gives
      // not-a-number, fails the test and is passed over.
      if (along <= best) {
        best = along;
        Swap(p[j], p[k + 1]);
      }
    }
  }
}

// ---- construction and loading -----------------------------------------------------------------------

ModeledScreenTransition::ModeledScreenTransition()
    : m_pModels(nullptr),
      m_nModels(0),
      m_pSkeleton(nullptr),
      m_pAnim(nullptr),
      m_pSkelFile(nullptr),
      m_pAnimFile(nullptr),
      m_nTexture(GL_HANDLE_NONE),
      m_pPoseAccumulator(nullptr),
      m_pPoseTree(nullptr),
      m_bScreenGrab(false),
      m_bEnableGrab(false),
      m_pModelMap(nullptr),
      m_pLight(nullptr),
      m_nProgram(glGetProgram(MODELED_TRANSITION_PROGRAM)),
      m_EffectName{},
      m_Effects(nullptr),
      m_nEffects(0),
      m_RenderOutline(false) {
  m_mWorldMatrix.SetIdentity();
  m_OutlineColour.Set(255, 255, 255, 255);
}

ModeledScreenTransition::~ModeledScreenTransition() {
  delete m_pPoseAccumulator;
  // The light has to come off the packets before it is deleted. The models are not deleted here:
  // the array may be the one the inventory keeps for later transitions to duplicate.
  if (m_pLight != nullptr) {
    for (u32 i = 0; i < m_nModels; ++i) m_pLight->DetachFromModel(&m_pModels[i]);
    delete m_pLight;
  }
  delete m_pPoseTree;
  // The skeleton and animation objects were built on containers inside the file blocks, so each
  // object goes before its block.
  delete m_pSkeleton;
  if (m_pSkelFile != nullptr) tzFree(m_pSkelFile);
  delete m_pAnim;
  if (m_pAnimFile != nullptr) tzFree(m_pAnimFile);
  delete[] m_pModelMap;
  delete[] m_Effects;
}

void ModeledScreenTransition::Load(const char* name) {
  const u32 key = glHash(name);
  TransitionModelStore* stored = nullptr;
  char path[kPathSize];
  // Only the models are shared by name; the animation and skeleton files further down are read
  // anew for every transition.
  if (g_ModelInventory.Find(key, &stored)) {
    // The vertex data is shared; the packets are this transition's own, and
    // so are their user-data tables, so one transition's lights stay off another's models.
    m_pModels = glModelDupArrayNoStreams(stored->pModels, stored->nModels, false, true);
    if (m_pModels != nullptr) {
      m_nModels = stored->nModels;
      for (u32 i = 0; i < m_nModels; ++i)
        for (u32 p = 0; p < m_pModels[i].numPackets; ++p) m_pModels[i].packets[p].userData = nullptr;
    }
  } else {
    std::snprintf(path, sizeof(path), "transitions/%s.glg", name);
    // The previous setting is put back right after the load, so other model loads are not
    // affected.
    const bool ignored = glGetIgnoreDuplicateModels();
    glSetIgnoreDuplicateModels(true);
    u32 count = 0;
    glModel* models = glLoadModel(path, &count);
    glSetIgnoreDuplicateModels(ignored);
    if (models != nullptr) {
      m_pModels = models;
      m_nModels = count;
      // Only a successful load is recorded, so a set that failed is tried again by the next
      // transition that names it.
      g_ModelInventory.Add(key, TransitionModelStore{models, count});
    } else {
      OSReport("transitions: the models of \"%s\" did not load: nothing is drawn\n", name);
    }
  }

  tzChunk* container = nullptr;
  std::snprintf(path, sizeof(path), "art/transitions/%s.sanim", name);
  m_pAnimFile = LoadChunkFile(path, SANIM_CHUNK_TYPE, &container);
  if (m_pAnimFile != nullptr) {
    m_pAnim = cSAnim::Initialize(container, path);
    if (m_pAnim == nullptr) {
      // The pointer is cleared along with the free, so the destructor does not free the block
      // again.
      tzFree(m_pAnimFile);
      m_pAnimFile = nullptr;
    }
  }
  std::snprintf(path, sizeof(path), "art/transitions/%s.shier", name);
  m_pSkelFile = LoadChunkFile(path, SHIER_CHUNK_TYPE, &container);
  if (m_pSkelFile != nullptr) {
    m_pSkeleton = cSHierarchy::Initialize(container, path);
    if (m_pSkeleton == nullptr) {
      tzFree(m_pSkelFile);
      m_pSkelFile = nullptr;
    }
  }

  // At least one element is allocated, so the map exists even when no models loaded.
  m_pModelMap = new int[m_nModels > 0 ? m_nModels : 1];
  for (u32 i = 0; i < m_nModels; ++i) {
    // A map entry of -1 marks a model that Render and OutlinePoints pass over; without a skeleton
    // that is each of them.
    m_pModelMap[i] = m_pSkeleton != nullptr ? m_pSkeleton->GetNodeIndexByID(m_pModels[i].id) : -1;
    if (m_pSkeleton != nullptr && m_pModelMap[i] < 0) {
      OSReport("transitions: model %u of \"%s\" (id 0x%08X) names no node of its skeleton: it is not drawn\n", i,
               name, m_pModels[i].id);
    }
  }
}

void ModeledScreenTransition::LoadFromParser(SimpleParser* parser) {
  bool named = false;
  // Options may come in any order, since they are merely stored here and PreparePackets applies
  // them after the block ends. A block also ends where the input does, and words not matched below
  // are passed over silently.
  while (const char* token = parser->NextToken(true)) {
    if (std::strcmp(token, "end") == 0) break;
    if (std::strcmp(token, "name") == 0) {
      char name[TRANSITION_NAME_BUFFER];
      if (!TransitionReadWord(*parser, name, sizeof(name))) {
        OSReport("transitions: refused \"name\" without a model set's name\n");
      } else if (named) {
        // A second Load would overwrite the pointers to the first set's files, skeleton and
        // animation, which could then not be freed.
        OSReport("transitions: refused a second model set \"%s\" in one model block\n", name);
      } else {
        named = true;
        Load(name);
      }
    } else if (std::strcmp(token, "texture") == 0) {
      TransitionReadTexture(*parser, &m_nTexture);
    } else if (std::strcmp(token, "screengrab") == 0) {
      m_bScreenGrab = true;
    } else if (std::strcmp(token, "effect") == 0) {
      if (!TransitionReadWord(*parser, m_EffectName, sizeof(m_EffectName)))
        OSReport("transitions: refused \"effect\" without an effects group\n");
    } else if (std::strcmp(token, "outline") == 0) {
      m_RenderOutline = true;
    } else if (std::strcmp(token, "outline_colour") == 0) {
      // Starts from the current colour, so channels missing from the line keep their value: "10
      // 20" changes red and green only.
      u8 v[4] = {m_OutlineColour.c[0], m_OutlineColour.c[1], m_OutlineColour.c[2], m_OutlineColour.c[3]};
      for (u8& c : v) {
        const char* number = parser->NextTokenOnLine(true);
        if (number == nullptr) break;
        // Only the low byte is kept: 256 becomes 0 and -1 becomes 255.
        c = static_cast<u8>(std::atoi(number) & 0xFF);
      }
      m_OutlineColour.Set(v[0], v[1], v[2], v[3]);
    } else if (std::strcmp(token, "program") == 0) {
      char program[MODELED_PROGRAM_NAME_LENGTH + 1];
      if (!TransitionReadWord(*parser, program, sizeof(program))) {
        OSReport("transitions: refused \"program\" without a program name\n");
        continue;
      }
      // A program name is read as a single word, so underscores stand in for its spaces: "a_b"
      // asks for "a b".
      for (char* c = program; *c != '\0'; ++c)
        if (*c == '_') *c = ' ';
      m_nProgram = glGetProgram(program);
    } else if (std::strcmp(token, "light") == 0) {
      TransitionLight* light = new TransitionLight;
      light->LoadFromParser(parser);
      // With several light blocks the last one counts. None is attached to a model before
      // PreparePackets, so the earlier one can simply be deleted.
      delete m_pLight;
      m_pLight = light;
    }
  }
  if (!named) OSReport("transitions: a model block without \"name\" finishes at once and draws nothing\n");
  if (named && (m_pSkeleton == nullptr || m_pAnim == nullptr))
    OSReport("transitions: a model transition without its skeleton and animation finishes at once\n");
  PreparePackets();
}

void ModeledScreenTransition::PreparePackets() {
  // Without a skeleton there is no accumulator, and then Reset makes no player and Render returns
  // at once.
  if (m_pSkeleton != nullptr) m_pPoseAccumulator = new cPoseAccumulator(m_pSkeleton, false, true);
  for (u32 i = 0; i < m_nModels; ++i) {
    glModel& model = m_pModels[i];
    if (m_pLight != nullptr) m_pLight->AttachToModel(&model);
    for (u32 p = 0; p < model.numPackets; ++p) {
      glStateBundle& state = model.packets[p].state;
      glSetTextureState(state.texturestate, GLTS_DiffuseWrap, GLTM_ClampClamp);
      // With blending off and depth test and write on, nearer parts hide farther ones whatever
      // order the packets are drawn in. Culling is off so that pieces show from both sides.
      glSetRasterState(state.raster, GLS_AlphaBlend, GLB_None);
      glSetRasterState(state.raster, GLS_Culling, GLC_None);
      glSetRasterState(state.raster, GLS_DepthTest, 1);
      glSetRasterState(state.raster, GLS_DepthWrite, 1);
      state.program = m_nProgram;
      // With no texture named in the block, each packet keeps the one it already has.
      if (m_nTexture != GL_HANDLE_NONE) {
        state.texture[GLTT_Diffuse] = m_nTexture;
        state.texconfig |= GLTT_Diffuse_bit;
      }
    }
  }
}

// ---- running ----------------------------------------------------------------------------------------

f32 ModeledScreenTransition::GetTransitionLength() {
  return m_pAnim != nullptr ? static_cast<f32>(m_pAnim->GetNumKeys()) / SANIM_KEYS_PER_SECOND : 0.0f;
}

void ModeledScreenTransition::Reset() {
  // The player is made here, not in LoadFromParser, so a transition counts as finished until its
  // first Reset. After a Cancel this makes a new one; otherwise the existing player is rewound.
  if (m_pPoseTree == nullptr && m_pAnim != nullptr && m_pPoseAccumulator != nullptr)
    m_pPoseTree = new cPN_SAnimController(m_pAnim, nullptr, PM_HOLD, nullptr, 0, false);
  if (m_pPoseTree != nullptr) m_pPoseTree->SetTime(0.0f);
  // Arms the grab for a single Render, which clears the flag again.
  m_bEnableGrab = m_bScreenGrab;
  if (m_EffectName[0] != '\0' && m_pSkeleton != nullptr) {
    // The array is made once and reused, as the skeleton and so its number of leaves do not
    // change. Its slots start unset; the loop below fills them before Update reads any.
    if (m_Effects == nullptr) {
      m_nEffects = GetNumLeafNodesInHierarchy(*m_pSkeleton, 0, 0);
      m_Effects = new EmissionController*[m_nEffects];
    }
    for (int k = 0; k < m_nEffects; ++k) {
      m_Effects[k] = EmissionManager::Create(fxGetGroup(m_EffectName), 0);
      m_Effects[k]->m_GlView = static_cast<s8>(GLV_Transitions3D);
    }
  }
}

// This is a fraction of the animation from 0 to 1, not seconds.
f32 ModeledScreenTransition::Time() const { return m_pPoseTree != nullptr ? m_pPoseTree->m_fTime : 0.0f; }

bool ModeledScreenTransition::IsFinished() {
  // The end is an exact comparison, so a time of 0.999 still counts as playing and the player
  // itself has to land on 1.0.
  return m_pPoseTree == nullptr || (m_pPoseTree->m_ePlayMode == PM_HOLD && m_pPoseTree->m_fTime == 1.0f);
}

void ModeledScreenTransition::Cancel() {
  // Without a player IsFinished is true and Time is 0. The accumulator stays, so Render can still
  // draw the last pose.
  delete m_pPoseTree;
  m_pPoseTree = nullptr;
}

void ModeledScreenTransition::Update(f32 dt) {
  // A player exists only if Reset found an accumulator, so the accumulator needs no test of its
  // own here. Once the end is reached posing stops and the last pose stays.
  if (m_pPoseTree != nullptr && !IsFinished()) {
    m_pPoseTree->Update(dt);
    m_pPoseAccumulator->Pose(m_pPoseTree, m_mWorldMatrix);
  }
  // Outside the test above, so effects keep their leaf positions and dead ones are still dropped
  // after the animation has ended. m_Effects is allocated only with a skeleton present, which
  // makes the dereference valid.
  if (m_Effects != nullptr && m_pPoseAccumulator != nullptr)
    UpdateEffectsFromLeafNodes(*m_pPoseAccumulator, m_Effects, *m_pSkeleton, 0, 0);
}

void ModeledScreenTransition::Render(eGLView view) {
  if (m_pPoseAccumulator == nullptr) return;
  if (m_pLight != nullptr && m_pPoseTree != nullptr) m_pLight->ApplyLight(m_pPoseTree->m_fTime);
  for (u32 i = 0; i < m_nModels; ++i) {
    if (m_pModelMap[i] < 0) continue;
    glModel& model = m_pModels[i];
    const tzMatrix4& node = m_pPoseAccumulator->GetNodeMatrix(m_pModelMap[i]);
    for (u32 p = 0; p < model.numPackets; ++p) {
      // A matrix is allocated for every packet on each Render. If none is to be had, the packet is
      // given GL_MATRIX_INVALID in place of the handle from the Render before.
      const u32 matrix = glAllocMatrix();
      if (matrix != GL_MATRIX_INVALID) glSetMatrix(matrix, node);
      model.packets[p].state.matrix = matrix;
    }
    glViewAttachModel(s_3DView, &model);
  }
  // The first Render after a Reset turns the copy from the main target on, and the next one turns
  // it off, so the screen is grabbed once per start.
  if (m_bEnableGrab) {
    glViewSetFilter(GLV_ScreenGrab, GLFilter_Blt);
    glViewSetFilterSource(GLV_ScreenGrab, GLTG_Main);
    m_bEnableGrab = false;
  } else {
    glViewSetFilter(GLV_ScreenGrab, GLFilter_None);
  }
  if (m_RenderOutline) RenderOutlines();
}

// ---- outlines ---------------------------------------------------------------------------------------

bool ModeledScreenTransition::OutlinePoints(u32 model, const glModelPacket& packet, Vector<tzVector3>& points) const {
  // Emptied before any early return, so a caller never sees the points of the previous packet.
  points.erase(points.begin(), points.end());
  if (m_pPoseAccumulator == nullptr || m_pModelMap[model] < 0 || packet.numStreams == 0) return false;
  const tzMatrix4& node = m_pPoseAccumulator->GetNodeMatrix(m_pModelMap[model]);
  const glModelStream& stream = packet.streams[0];
  const u16* indices = dlGetIndices(packet.indexBuffer);
  const int n = packet.numVertices;
  if (points.capacity() < n) points.reserve(n);
  for (int v = 0; v < n; ++v) {
    // A packet without an index buffer uses its vertices in stored order.
    const u32 index = indices != nullptr ? indices[v] : static_cast<u32>(v);
    const u8* at = static_cast<const u8*>(stream.address) + static_cast<size_t>(index) * stream.stride;
    tzVector3 local;
    // The stride tells the two position formats apart: one particular stride means three floats,
    // any other is read as three signed 16-bit values to be scaled. Copying by memcpy puts no
    // alignment demand on the stream.
    if (stream.stride == MODELED_FLOAT_POSITION_STRIDE) {
      std::memcpy(local.e, at, sizeof(local.e));
    } else {
      s16 fixed[3];
      std::memcpy(fixed, at, sizeof(fixed));
      local.Set(fixed[0] * MODELED_FIXED_POSITION_SCALE, fixed[1] * MODELED_FIXED_POSITION_SCALE,
                fixed[2] * MODELED_FIXED_POSITION_SCALE);
    }
    tzVector3 world;
    // Placed by the node here on the processor, which is why RenderOutlines draws with the
    // identity matrix.
    tzMultPosVectorMatrix(world, local, node);
    points.push_back(world);
  }
  ShuffleIntoOutline(points.begin(), n);
  return n > 0;
}

void ModeledScreenTransition::RenderOutlines() {
  static const eGLStream kinds[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};
  // One buffer serves all packets and all transitions, so its storage is reused and its contents
  // last only until the next OutlinePoints call.
  static Vector<tzVector3> points;
  const tzVector2 origin = {{{0.0f, 0.0f}}};
  for (u32 i = 0; i < m_nModels; ++i) {
    for (u32 p = 0; p < m_pModels[i].numPackets; ++p) {
      if (!OutlinePoints(i, m_pModels[i].packets[p], points)) continue;
      const int n = points.size();
      // The extra vertex repeats the first point to close the line, so it counts toward the limit.
      if (n + 1 > GL_MESH_MAX_VERTS) {
        OSReport("transitions: an outline of %d points is longer than a mesh holds: not drawn\n", n);
        continue;
      }
      glSetDefaultState(false);
      glSetCurrentMatrix(glGetIdentityMatrix());
      glSetCurrentTexture(glGetTexture(MODELED_OUTLINE_TEXTURE), GLTT_Diffuse);
      glSetCurrentProgram(glGetProgram(MODELED_OUTLINE_PROGRAM));
      glSetRasterState(GLS_AlphaBlend, GLB_Standard);
      glSetCurrentRasterState(glHandleizeRasterState());
      glSetCurrentTextureState(glHandleizeTextureState());
      GLMeshWriter writer;
      if (!writer.Begin(n + 1, GLP_LineStrip, 3, kinds, false)) continue;
      for (int k = 0; k <= n; ++k) {
        writer.Colour(m_OutlineColour);
        writer.Texcoord(origin);
        // At k equal to n the strip returns to its start: three points are written as 0, 1, 2, 0.
        writer.Vertex(points[k < n ? k : 0]);
      }
      if (writer.End()) glViewAttachModel(GLV_Transitions3D, MODELED_OUTLINE_LAYER, writer.GetModel());
    }
  }
}

// ---- checks -------------------------------------------------------------------------------------------

#if !TZ_RELEASE
void ModeledScreenTransition::DoSanityCheck() {
  // Before the first Reset and after a Cancel there is no player to check.
  if (m_pPoseTree == nullptr) return;
  const cPN_SAnimController& player = *m_pPoseTree;
  TZ_ASSERT(player.m_fTime >= 0.0f && player.m_fTime <= 1.0f);
  TZ_ASSERT(player.GetNumChildren() >= 0 && player.GetNumChildren() <= 100);
  TZ_ASSERT(player.m_fPlaybackSpeedScale >= 0.0f && player.m_fPlaybackSpeedScale <= 10.0f);
  // The player must still use this transition's own animation, the one Reset gave it, because the
  // destructor frees that animation together with its file.
  TZ_ASSERT(player.m_pSAnim == m_pAnim && player.m_pSAnim != nullptr);
}
#endif
