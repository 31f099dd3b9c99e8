// The front end's model manager: empty at construction, the owner of what
// its slots and inventory hold, and the developer mode on the second pad
// (the selection walks the tweak list, the sticks move the model).
#include <gtest/gtest.h>

#include "engine/global/src/pad/padmanager.h"
#include "global/src/fe/femodelmanager.h"

namespace {

// Checks the manager's ownership by counting model destructors, and its developer mode by feeding
// Update from a pad object swapped into the pad manager's array. The fixture installs that pad
// before a test and puts the former one back afterwards. A test sets plain fields on the pad,
// calls Update once per frame, and reads the selection and the model's transform.
int g_Destroyed = 0;

class CountedModel : public FEBasic3dModel {
public:
  ~CountedModel() override { ++g_Destroyed; }
};

// Pad 1: the buttons, pressures and sticks the test sets.
class ScriptedPad : public cGlobalPad {
public:
  bool IsConnected() override { return true; }
  bool IsPressed(int, bool) override { return false; }
  // The range check makes a button number outside 0 to 31 read as 0 instead of reaching past the
  // array.
  float GetPressure(int button, bool) override { return button >= 0 && button < 32 ? pressure[button] : 0.0f; }
  // The press lasts until the test changes justPressed, so consecutive Updates each see a new
  // press. The value -1 stands for no button.
  bool PlatJustPressed(int button, bool) override { return button == justPressed; }
  bool PlatJustReleased(int, bool) override { return false; }
  float AnalogLeftX() override { return leftX; }
  float AnalogLeftY() override { return leftY; }
  float AnalogRightY() override { return rightY; }

  float pressure[32] = {};
  int justPressed = -1;
  float leftX = 0.0f, leftY = 0.0f, rightY = 0.0f;
};

class ModelManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The pad array and the transitions flag are static and outlive the test, so both are saved
    // here for TearDown to restore.
    m_SavedPad = cPadManager::m_aPads[FE_MODEL_TWEAK_PAD];
    m_SavedTransitions = cPadManager::m_Transitions;
    cPadManager::m_aPads[FE_MODEL_TWEAK_PAD] = &m_Pad;
    cPadManager::m_Transitions = true;
    g_Destroyed = 0;
  }
  void TearDown() override {
    cPadManager::m_aPads[FE_MODEL_TWEAK_PAD] = m_SavedPad;
    cPadManager::m_Transitions = m_SavedTransitions;
  }
  ScriptedPad m_Pad;
  cGlobalPad* m_SavedPad = nullptr;
  bool m_SavedTransitions = false;
};

TEST_F(ModelManagerTest, StartsEmptyAndDestroysWhatItHolds) {
  FEAnimModelManager::CreateInstance();
  FEAnimModelManager* manager = FEAnimModelManager::s_pInstance;
  ASSERT_NE(manager, nullptr);
  for (FEBasic3dModel* slot : manager->mLoadedModels) EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(manager->mAnimInventory.m_nItemCount, 0);
  EXPECT_FALSE(manager->mTweak3dModels);
  manager->mLoadedModels[0] = new CountedModel;
  // The first and the last slot are filled, so a destroy loop that stops one short would leave the
  // count at 1.
  manager->mLoadedModels[FE_ANIM_MODEL_SLOTS - 1] = new CountedModel;
  manager->mAnimInventory.m_lMemList.AddEnd(TZ_MALLOC(64, 32, false, "test"));
  FEAnimModelManager::DestroyInstance();
  EXPECT_EQ(FEAnimModelManager::s_pInstance, nullptr);
  EXPECT_EQ(g_Destroyed, 2);
}

TEST_F(ModelManagerTest, TheDeveloperModeWalksTheListAndMovesTheModel) {
  FEAnimModelManager manager;
  CountedModel a, b;
  a.next = &b;
  manager.mFEAnimModelTweakList = &a;

  m_Pad.justPressed = FE_MODEL_TWEAK_NEXT_BUTTON;
  m_Pad.pressure[FE_MODEL_TWEAK_HOLD_INPUT] = 1.0f;
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, nullptr) << "off: nothing happens";

  manager.mTweak3dModels = true;
  // The mode is now on but 0.5 is under the 0.8 threshold, so this Update isolates the hold
  // condition.
  m_Pad.pressure[FE_MODEL_TWEAK_HOLD_INPUT] = 0.5f;
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, nullptr) << "the button needs input 21 held past 0.8";
  m_Pad.pressure[FE_MODEL_TWEAK_HOLD_INPUT] = 0.9f;
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, &a);
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, &b);
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, nullptr) << "none after the last";
  manager.Update(0.02f);
  EXPECT_EQ(manager.mCurrentTweakModel, &a);

  m_Pad.justPressed = -1;
  m_Pad.leftX = 1.0f;
  m_Pad.leftY = -1.0f;
  m_Pad.rightY = 0.5f;
  m_Pad.pressure[FE_MODEL_TWEAK_ROTATE_UP_INPUT] = 0.25f;
  m_Pad.pressure[FE_MODEL_TWEAK_ROTATE_DOWN_INPUT] = 1.0f;
  manager.Update(0.02f);
  // Full deflection moves 0.05 in this update and x takes the opposite sign: 1.0 gives -0.05,
  // while 0.5 on the right stick gives 0.025 in y.
  EXPECT_FLOAT_EQ(a.mPosition.x, -0.05f);
  EXPECT_FLOAT_EQ(a.mPosition.z, -0.05f);
  EXPECT_FLOAT_EQ(a.mPosition.y, 0.025f);
  // The two pressures are subtracted: 0.25 up minus 1.0 down.
  EXPECT_FLOAT_EQ(a.mRotation.z, -0.75f);
  EXPECT_EQ(b.mPosition.x, 0.0f);
}

}  // namespace
