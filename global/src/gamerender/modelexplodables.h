// The side-line objects that blow apart, by what stands for them: a static
// stadium model placed at a helper object (the two benches and, in the
// development program, the helicopter), or an animated side-line character
// (the two kinds of camera operator and, in the development program, the TV
// truck).  Each category's fragments are loaded into the world when the
// stadium loads; the side-line explodable manager runs the explosions and
// owns every object made here.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/matrix.h"
#include "global/src/gamerender/sidelineexplodable.h"

class DrawableObject;
class SkinAnimatedNPC;

enum StaticModelExplodableCategory : s32 {
  EXPLODABLE_BENCH1 = 0,
  EXPLODABLE_BENCH2 = 1,
  EXPLODABLE_HELICOPTER = 2,
  NUM_STATIC_MODEL_EXPLODABLE_CATEGORIES = 3,
};

enum AnimatedModelExplodableCategory : s32 {
  EXPLODABLE_CAMERAGUY = 0,
  EXPLODABLE_STANDUPCAMERA = 1,
  EXPLODABLE_TVTRUCK = 2,
  NUM_ANIMATED_MODEL_EXPLODABLE_CATEGORIES = 3,
};

// The format of the intact models' clones' names.
inline constexpr const char* EXPLODABLE_CLONE_NAME_FORMAT = "UndestroyedModelClone_%d";
// The creation bits every fragment's drawable gets.
inline constexpr u32 EXPLODABLE_FRAGMENT_CREATION_BITS = 0x7000u;

// Loads one category's fragments (and its intact model) into the current
// world, the fragments' texture callback installed meanwhile.  False, naming
// the file, when a file does not load or holds more fragments than a
// category keeps.
bool LoadExplodableCategory(ExplodableCategoryData& data);

class StaticModelExplodable : public SidelineExplodable {
public:
  // Registers with the manager and shows a clone of the category's intact
  // model at the matrix.
  StaticModelExplodable(StaticModelExplodableCategory category, const tzMatrix4& world);

  const ExplodableCategoryData* GetCategoryData() const override { return &sCategoryData[mCategory]; }
  // Bit 0 of the clone's object flags.
  void SetUnexplodedModelVisibility(bool visible) override;
  const tzMatrix4& GetWorldMatrix() const override { return mWorldMatrix; }

  // Every category of the class, in order; false at the first that fails.
  static bool LoadGeometry();
  // One object per helper of the current world named "bench1", "bench2" or
  // "heli" (after the world's prefix), in the helpers' key order.
  static void CreateExplodablesFromHelperObjects();

  DrawableObject* mpUndestroyedModelDrawable = nullptr;  // the world owns it
  StaticModelExplodableCategory mCategory;
  tzMatrix4 mWorldMatrix;

  static ExplodableCategoryData sCategoryData[NUM_STATIC_MODEL_EXPLODABLE_CATEGORIES];
  static SidelineNodeList<SidelineExplodableNode> sStaticModelExplodableList;
  // Clones made in the program's run (it names the next).
  static s32 sCloneCounter;
};

class AnimatedModelExplodable : public SidelineExplodable {
public:
  // Registers with the manager; the character is the intact object.
  AnimatedModelExplodable(AnimatedModelExplodableCategory category, SkinAnimatedNPC* npc);

  const ExplodableCategoryData* GetCategoryData() const override { return &sCategoryData[mCategory]; }
  // The character's visibility.
  void SetUnexplodedModelVisibility(bool visible) override;
  // The character's world matrix.
  const tzMatrix4& GetWorldMatrix() const override;

  static bool LoadGeometry();

  SkinAnimatedNPC* mpAnimatedNPC;  // the NPC manager owns it
  AnimatedModelExplodableCategory mCategory;

  static ExplodableCategoryData sCategoryData[NUM_ANIMATED_MODEL_EXPLODABLE_CATEGORIES];
  static SidelineNodeList<SidelineExplodableNode> sAnimatedModelExplodableList;
};

// The match teardown's part: both class lists emptied (their objects are
// the manager's to delete).
void EmptyModelExplodableLists();
