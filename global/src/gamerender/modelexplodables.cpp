// The static and animated side-line explodables and their categories'
// fragments.
#include "global/src/gamerender/modelexplodables.h"

#include <cstdio>

#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/gamerender/skinanimatednpc.h"
#include "global/src/render/drawableobject.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"

// Builds the side-line objects that can blow apart and loads the models they use. Loading fills
// each category's fragment handles, counts and starting matrices from the current world, and the
// constructors read those counts, so loading has to come before any object is made. Static objects
// are made from the world's helper objects and show a clone of a hidden intact model, while
// animated ones stand on an existing character. Both kinds are also noted in a list for their
// class, whose nodes come from a shared pool and do not own the objects.
SidelineNodeList<SidelineExplodableNode> StaticModelExplodable::sStaticModelExplodableList;
SidelineNodeList<SidelineExplodableNode> AnimatedModelExplodable::sAnimatedModelExplodableList;
s32 StaticModelExplodable::sCloneCounter = 0;

namespace {

// Adds at the tail, so a list keeps the order of creation. When the pool has no node to give, the
// object still exists but is not in the list.
void AppendNode(SidelineNodeList<SidelineExplodableNode>& list, SidelineExplodable* explodable) {
  SidelineExplodableNode* node = SidelineExplodableNode::sSidelineExplodableNodeSlotPool.Allocate();
  if (node == nullptr) return;
  node->mpExplodable = explodable;
  node->next = nullptr;
  if (list.tail != nullptr)
    list.tail->next = node;
  else
    list.head = node;
  list.tail = node;
}

// Only the nodes are freed; the objects are not touched, so it does not matter whether they have
// been deleted already.
void EmptyList(SidelineNodeList<SidelineExplodableNode>& list) {
  while (SidelineExplodableNode* node = list.head) {
    list.head = node->next;
    SidelineExplodableNode::sSidelineExplodableNodeSlotPool.Free(node);
  }
  // Without this the next append would write through a freed node and leave the head null.
  list.tail = nullptr;
}

// Loads the categories in order; false at the first that fails.
bool LoadCategories(ExplodableCategoryData* data, int count) {
  for (int i = 0; i < count; ++i) {
    // A category without names is not part of this program.
    if (data[i].mBaseModelName == nullptr) continue;
    // Categories loaded before the failing one stay filled in.
    if (!LoadExplodableCategory(data[i])) return false;
  }
  return true;
}

// Helpers are named after the world's prefix.
bool HelperIs(const World& world, const HelperObject& helper, const char* generic) {
  return world.CompareNameToGenericName(helper.m_szName, generic);
}

}  // namespace

// Stationary fragments fill the front of the handle list and flying ones follow directly, so an
// index below mNumStationaryFragments means a stationary one. Three stationary and five flying
// fragments take places 0 to 2 and 3 to 7, and the counts become 3 and 8.
bool LoadExplodableCategory(ExplodableCategoryData& data) {
  World* world = WorldManager::s_World;
  if (world == nullptr) return false;
  // From here on a failure only clears ok instead of returning, so that the previous callback is
  // put back on every path.
  const glxTextureLoadCallback previous = glx_SetLoadCallback(SidelineExplodableTextureLoadCallback);
  bool ok = true;
  u32 stationary = 0, flying = 0;
  // Shared by both fragment files: the second may use only what the first left, so together they
  // cannot run past the list.
  const u32 room = EXPLODABLE_MAX_FRAGMENT_MODELS;
  if (!world->LoadGeometry(data.mBaseModelName, true, true, data.mFragmentModelList, &stationary, room)) {
    ok = false;
  } else if (!world->LoadGeometry(data.mFragmentModelName, true, true, data.mFragmentModelList + stationary,
                                  &flying, room - stationary)) {
    ok = false;
  } else if (data.mUnexplodedModelName != nullptr) {
    u32 intact = 0, made = 0;
    if (!world->LoadGeometry(data.mUnexplodedModelName, true, false, &intact, &made, 1)) {
      ok = false;
    } else {
      data.mUnexplodedModel = intact;
      if (DrawableObject* drawable = world->FindDrawableObject(intact)) {
        // The loaded model serves as a pattern: StaticModelExplodable hides it and shows clones of
        // it instead.
        drawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
        drawable->m_bRenderPlanarShadow = 1;
      }
    }
  }
  glx_SetLoadCallback(previous);
  if (!ok) {
    OSReport("Error: the side-line objects \"%s\" did not load\n", data.mBaseModelName);
    return false;
  }
  // The counts are written only after all the files have loaded; a failed category keeps the
  // counts it had.
  data.mNumStationaryFragments = static_cast<s32>(stationary);
  data.mNumFragmentModels = static_cast<s32>(stationary + flying);
  for (s32 i = 0; i < data.mNumFragmentModels; ++i) {
    DrawableObject* fragment = world->FindDrawableObject(data.mFragmentModelList[i]);
    if (fragment == nullptr) continue;
    // Fragments start hidden, and their matrices as loaded are kept as the starting positions.
    fragment->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
    fragment->m_uObjectCreationFlags |= EXPLODABLE_FRAGMENT_CREATION_BITS;
    data.mInitialTransforms[i] = fragment->GetWorldMatrix();
  }
  return true;
}

// ---- static models ----------------------------------------------------------------------

StaticModelExplodable::StaticModelExplodable(StaticModelExplodableCategory category, const tzMatrix4& world)
    : mCategory(category), mWorldMatrix(world) {
  Initialize(sCategoryData[category].mNumFragmentModels);
  World* stadium = WorldManager::s_World;
  DrawableObject* intact = stadium != nullptr ? stadium->FindDrawableObject(sCategoryData[category].mUnexplodedModel)
                                              : nullptr;
  // With no stadium or no intact model the object is still valid, but has no clone to show or
  // hide.
  if (intact == nullptr) return;
  intact->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
  DrawableObject* clone = intact->Clone();
  char name[64];
  // The counter moves on even when cloning failed, so a number is not used twice.
  std::snprintf(name, sizeof name, EXPLODABLE_CLONE_NAME_FORMAT, static_cast<int>(sCloneCounter++));
  if (clone == nullptr) return;
  // The world takes the clone over only if this succeeds; otherwise it still belongs to this
  // constructor and is deleted here.
  if (!stadium->AddDrawableObject(tzStringHash(name), clone)) {
    delete clone;
    return;
  }
  clone->m_worldMatrix = mWorldMatrix;
  clone->m_worldMatrixUpToDate = 1;
  clone->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
  // Set last, so the pointer stays null on every early return and never points at a deleted clone.
  mpUndestroyedModelDrawable = clone;
}

void StaticModelExplodable::SetUnexplodedModelVisibility(bool visible) {
  if (mpUndestroyedModelDrawable == nullptr) return;
  if (visible)
    mpUndestroyedModelDrawable->m_uObjectFlags |= DRAWABLE_FLAG_VISIBLE;
  else
    mpUndestroyedModelDrawable->m_uObjectFlags &= ~DRAWABLE_FLAG_VISIBLE;
}

bool StaticModelExplodable::LoadGeometry() {
  return LoadCategories(sCategoryData, NUM_STATIC_MODEL_EXPLODABLE_CATEGORIES);
}

void StaticModelExplodable::CreateExplodablesFromHelperObjects() {
  World* world = WorldManager::s_World;
  if (world == nullptr) return;
  struct Kind {
    const char* generic;
    StaticModelExplodableCategory category;
  };
  static const Kind kKinds[] = {
      {"bench1", EXPLODABLE_BENCH1},
      {"bench2", EXPLODABLE_BENCH2},
#if !TZ_RELEASE
      {"heli", EXPLODABLE_HELICOPTER},
#endif
  };
  for (tzAVLTreeIterator<u32, HelperObject*> it(world->m_helperMap.GetRoot(), world->m_helperMap.GetHeight());
       !it.Done(); it.Next()) {
    const HelperObject& helper = *it.Value();
    for (const Kind& kind : kKinds) {
      if (!HelperIs(*world, helper, kind.generic)) continue;
      // The pointer is not kept here: the manager the object registers with owns it, and the list
      // below only refers to it.
      StaticModelExplodable* explodable = new StaticModelExplodable(kind.category, helper.m_Matrix);
      AppendNode(sStaticModelExplodableList, explodable);
    }
  }
}

// ---- animated characters --------------------------------------------------------------------

AnimatedModelExplodable::AnimatedModelExplodable(AnimatedModelExplodableCategory category, SkinAnimatedNPC* npc)
    : mpAnimatedNPC(npc), mCategory(category) {
  Initialize(sCategoryData[category].mNumFragmentModels);
  AppendNode(sAnimatedModelExplodableList, this);
}

void AnimatedModelExplodable::SetUnexplodedModelVisibility(bool visible) {
  if (mpAnimatedNPC != nullptr) mpAnimatedNPC->mbIsVisible = visible;
}

const tzMatrix4& AnimatedModelExplodable::GetWorldMatrix() const {
  // The method returns a reference, so the fallback has to outlive the call; it is built once, on
  // first use.
  static const tzMatrix4 kIdentity = [] {
    tzMatrix4 m;
    m.SetIdentity();
    return m;
  }();
  return mpAnimatedNPC != nullptr ? mpAnimatedNPC->mWorldMatrix : kIdentity;
}

bool AnimatedModelExplodable::LoadGeometry() {
  return LoadCategories(sCategoryData, NUM_ANIMATED_MODEL_EXPLODABLE_CATEGORIES);
}

void EmptyModelExplodableLists() {
  EmptyList(StaticModelExplodable::sStaticModelExplodableList);
  EmptyList(AnimatedModelExplodable::sAnimatedModelExplodableList);
}
