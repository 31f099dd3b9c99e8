// The front end's animated models: the owner of the model slots, the
// animation inventory and the models' light and specular data, with a
// developer mode for placing models by hand on the second controller.  It
// lives exactly as long as the front end.  Nothing loads a model into it yet:
// the slots and lists stay empty.
#pragma once

#include "engine/global/src/core/singleton.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/loader/inventory.h"
#include "engine/global/src/math/vector.h"

class cSAnim;
class cSHierarchy;
class cPN_SAnimController;
class cPoseAccumulator;
class GLSkinMesh;

// ---- constants -------------------------------------------------------------------

constexpr int FE_ANIM_MODEL_SLOTS = 22;
// The developer mode: the pad that drives it, its inputs (the pad layer's
// numbered actions) and its rates per frame.
constexpr int FE_MODEL_TWEAK_PAD = 1;
constexpr int FE_MODEL_TWEAK_NEXT_BUTTON = 8;
constexpr int FE_MODEL_TWEAK_HOLD_INPUT = 21;
constexpr f32 FE_MODEL_TWEAK_HOLD_LEVEL = 0.8f;
constexpr int FE_MODEL_TWEAK_ROTATE_UP_INPUT = 0;
constexpr int FE_MODEL_TWEAK_ROTATE_DOWN_INPUT = 1;
constexpr f32 FE_MODEL_TWEAK_MOVE_RATE = 0.05f;

// ---- models ----------------------------------------------------------------------

class FEBasic3dModel {
public:
  virtual ~FEBasic3dModel() = default;

  FEBasic3dModel* next = nullptr;
  FEBasic3dModel* prev = nullptr;
  bool mIsValid = false;
  bool mVisible = false;
  bool mIsCopy = false;
  eGLView mTargetView = GLV_Anark;
  tzVector3 mPosition = {};
  tzVector3 mRotation = {};   // degrees
};

// The animated model the slots are meant for.
class FEAnimModel : public FEBasic3dModel {
public:
  s32 mCharacterClass = -1;   // the character's class, 0 to 12
  cInventory<cSHierarchy>* pInventorySHierarchy = nullptr;
  cSAnim* pCurrentAnimation = nullptr;
  cPN_SAnimController* pAnimController = nullptr;
  cPoseAccumulator* pPoseAccumulator = nullptr;
  GLSkinMesh* pSkinMesh = nullptr;
  u32 mNormalTextureID = 0;
  u32 mSwapTextureID = 0;
};

// ---- the manager -------------------------------------------------------------------

class FEAnimModelManager : public tzSingleton<FEAnimModelManager> {
public:
  // Every member null, zero or false (defined beside the destructor, where
  // the inventory's animations are complete types).
  FEAnimModelManager();
  // Destroys every model in a slot and every animation of the inventory with
  // its file buffers.
  virtual ~FEAnimModelManager();
  FEAnimModelManager(const FEAnimModelManager&) = delete;
  FEAnimModelManager& operator=(const FEAnimModelManager&) = delete;

  // Nothing.
  void Initialize() {}
  // Once a frame: the developer mode while mTweak3dModels is on.
  void Update(float dt);

  FEBasic3dModel* mLoadedModels[FE_ANIM_MODEL_SLOTS] = {};
  void* mLightData = nullptr;
  void* mSpecularData = nullptr;
  FEBasic3dModel* mFEAnimModelTweakList = nullptr;
  FEBasic3dModel* mCurrentTweakModel = nullptr;
  cInventory<cSAnim> mAnimInventory;
  bool mTweak3dModels = false;
};
