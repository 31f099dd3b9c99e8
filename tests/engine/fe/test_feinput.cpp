// Front-end input over four stand-in pads: auto-repeat timing, the focus
// gate and the exclusive locks, and which pads the all-pads queries answer for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fescenemanager.h"
#include "engine/global/src/pad/padmanager.h"

namespace {

// One frame at 60 Hz. Hold times are a frame number times this step, so 30 frames make 0.5 s and 6
// frames make 0.1 s.
constexpr f32 kDt = 1.0f / 60.0f;

// A pad whose held buttons, fresh presses and hold times the test sets.
class StandInPad : public cGlobalPad {
public:
  bool IsConnected() override { return m_bConnected; }
  // With remap set the button goes through the remap array; without it, it is taken as a raw mask.
  // That is why a test can hold PAD_BUTTON_DOWN and ask for PAD_DPAD_DOWN with remap true.
  bool IsPressed(int button, bool remap) override { return (ButtonMask(button, remap) & m_Held) != 0; }
  float GetPressure(int button, bool remap) override { return IsPressed(button, remap) ? 1.0f : 0.0f; }
  bool PlatJustPressed(int button, bool remap) override { return (ButtonMask(button, remap) & m_Fresh) != 0; }
  bool PlatJustReleased(int, bool) override { return false; }
  float GetButtonStateTime(int button, bool remap) override {
    const int index = GetButtonIndex(ButtonMask(button, remap));
    return index >= 0 && index < PAD_NUM_BUTTON_INDICES ? m_HoldTime[index] : 0.0f;
  }

  // Holds the mask for the given time (seconds); 0 lets it go.
  void Hold(u32 mask, f32 time) {
    // Bits add up, so holding a second button keeps the first one held. Pass one button per call,
    // because a single hold time is stored with it.
    m_Held = time > 0.0f ? (m_Held | mask) : (m_Held & ~mask);
    m_HoldTime[GetButtonIndex(mask)] = time;
  }

  bool m_bConnected = true;
  u32 m_Held = 0;
  // Set directly by a test. Nothing in this class clears it, so a press stays fresh across updates
  // until the test changes it.
  u32 m_Fresh = 0;
  f32 m_HoldTime[PAD_NUM_BUTTON_INDICES] = {};
};

class FEInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    for (int p = 0; p < PAD_MAX_PADS; ++p) {
      m_Saved[p] = cPadManager::m_aPads[p];
      cPadManager::m_aPads[p] = &m_Pads[p];
    }
    m_SavedRemap = cPadManager::m_pRemapArray;
    cPadManager::m_pRemapArray = g_pPadRemapArray;
    cPadManager::m_Transitions = true;
    m_Input = new FEInput();
  }
  void TearDown() override {
    delete m_Input;
    for (int p = 0; p < PAD_MAX_PADS; ++p) cPadManager::m_aPads[p] = m_Saved[p];
    cPadManager::m_pRemapArray = m_SavedRemap;
  }
  static std::string Reported(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();
    f();
    return ::testing::internal::GetCapturedStderr();
  }

  StandInPad m_Pads[PAD_MAX_PADS];
  cGlobalPad* m_Saved[PAD_MAX_PADS] = {};
  const u32* m_SavedRemap = nullptr;
  FEInput* m_Input = nullptr;
  BaseSceneHandler m_Menu, m_Popup;
};

TEST_F(FEInputTest, AHeldButtonFiresAtOnceAfterTheDelayThenAtTheRate) {
  m_Input->SetAutoRepeatParams(FE_ALL_PADS, PAD_DPAD_DOWN, 0.5f, 0.1f);
  std::vector<int> fired;
  for (int frame = 1; frame <= 50; ++frame) {
    // The hold time is set before Update and the query follows it, so all three speak of the same
    // frame. The delay counts from the start of the hold, not from the first firing: 0.5 s is
    // frame 30, where counting from frame 1 would give 31. The loop ends before the next repeat,
    // due at frame 54.
    m_Pads[1].Hold(PAD_BUTTON_DOWN, frame * kDt);
    FEInput::Update(kDt);
    if (m_Input->IsAutoPressed(FE_PAD2_ID, PAD_DPAD_DOWN, true)) fired.push_back(frame);
  }
  // 1/60 s, then 0.5 s, then every 0.1 s of hold.
  EXPECT_EQ(fired, (std::vector<int>{1, 30, 36, 42, 48}));

  m_Pads[1].Hold(PAD_BUTTON_DOWN, 0.0f);
  FEInput::Update(kDt);
  EXPECT_FALSE(m_Input->IsAutoPressed(FE_PAD2_ID, PAD_BUTTON_DOWN, false));
  // Slot 2 is the down button's in the per-button arrays, as slot 3 is the up button's in the next
  // test.
  EXPECT_EQ(g_aFEPadData[1].fButtonTimeSinceLastRepeat[2], 0.0f) << "released: the mark is cleared";
  m_Pads[1].Hold(PAD_BUTTON_DOWN, kDt);
  FEInput::Update(kDt);
  EXPECT_TRUE(m_Input->IsAutoPressed(FE_PAD2_ID, PAD_BUTTON_DOWN, false)) << "a new hold fires at once";
  EXPECT_FALSE(m_Input->IsAutoPressed(FE_PAD1_ID, PAD_BUTTON_DOWN, false)) << "on its own pad only";
}

TEST_F(FEInputTest, AfterResetAHeldButtonFiresEveryFrame) {
  m_Input->SetAutoRepeatParams(FE_PAD1_ID, PAD_DPAD_UP, 0.5f, 0.1f);
  EXPECT_EQ(g_aFEPadData[0].fButtonInitialDelay[3], 0.5f);
  EXPECT_EQ(g_aFEPadData[1].fButtonInitialDelay[3], 0.0f) << "one pad's setting is its own";
  m_Input->Reset();
  // Ten frames are 1/6 s, short of the 0.5 s delay, so with the setting still in force the count
  // would be 1.
  int fired = 0;
  for (int frame = 1; frame <= 10; ++frame) {
    m_Pads[0].Hold(PAD_BUTTON_UP, frame * kDt);
    FEInput::Update(kDt);
    fired += m_Input->IsAutoPressed(FE_PAD1_ID, PAD_DPAD_UP, true) ? 1 : 0;
  }
  EXPECT_EQ(fired, 10);
}

TEST_F(FEInputTest, OnlyTheLockOwnerReadsAnything) {
  m_Pads[0].m_Fresh = PAD_BUTTON_A | PAD_BUTTON_B;
  m_Pads[0].Hold(PAD_BUTTON_B, kDt);
  FEInput::Update(kDt);
  // Settles whether the queries after it may answer for the scene passed in. It is called again
  // before each group of queries, with the scene that is asking.
  m_Input->EnableInputIfSceneHasFocus(&m_Menu);
  EXPECT_TRUE(m_Input->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false)) << "no lock: every scene has the focus";

  m_Input->PushExclusiveInputLock(&m_Popup, 7);
  EXPECT_TRUE(m_Input->HasInputLock(&m_Popup));
  EXPECT_FALSE(m_Input->HasInputLock(&m_Menu));
  m_Input->EnableInputIfSceneHasFocus(&m_Menu);
  EXPECT_FALSE(m_Input->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false));
  EXPECT_FALSE(m_Input->JustPressed(FE_PAD1_ID, PAD_BUTTON_B, false)) << "even a button the owner ignores";
  EXPECT_FALSE(m_Input->IsAutoPressed(FE_ALL_PADS, PAD_BUTTON_B, false));
  m_Input->EnableInputIfSceneHasFocus(&m_Popup);
  EXPECT_TRUE(m_Input->JustPressed(FE_PAD1_ID, PAD_BUTTON_B, false));
  EXPECT_TRUE(m_Input->IsAutoPressed(FE_ALL_PADS, PAD_BUTTON_B, false));

  // Any handler's pop removes the top lock.
  m_Input->PushExclusiveInputLock(&m_Menu, 3);
  // The popup pops a lock that the menu pushed. The depth goes from 2 to 1, which makes the
  // popup's own earlier lock the top again, and the freed slot must be emptied as well.
  m_Input->PopExclusiveInputLock(&m_Popup);
  EXPECT_EQ(m_Input->m_InputLockDepth, 1);
  EXPECT_TRUE(m_Input->HasInputLock(&m_Popup));
  EXPECT_EQ(m_Input->m_nExclusiveInputSceneHashIDStack[1].m_pSceneHandler, nullptr);
  EXPECT_EQ(m_Input->m_nExclusiveInputSceneHashIDStack[1].m_nTag, FE_NO_LOCK_TAG);
}

TEST_F(FEInputTest, AFifthLockAndAPopOfNoLockAreRefused) {
  for (int i = 0; i < FE_MAX_INPUT_LOCKS; ++i) m_Input->PushExclusiveInputLock(&m_Menu, i);
  EXPECT_NE(Reported([&] { m_Input->PushExclusiveInputLock(&m_Popup, 9); }).find("refused"), std::string::npos);
  EXPECT_EQ(m_Input->m_InputLockDepth, FE_MAX_INPUT_LOCKS);
  EXPECT_TRUE(m_Input->HasInputLock(&m_Menu));
  for (int i = 0; i < FE_MAX_INPUT_LOCKS; ++i) m_Input->PopExclusiveInputLock(&m_Menu);
  EXPECT_NE(Reported([&] { m_Input->PopExclusiveInputLock(&m_Menu); }).find("refused"), std::string::npos);
  EXPECT_EQ(m_Input->m_InputLockDepth, 0);
  // The popup holds no lock, its push having been refused, yet it gets the input because the stack
  // is empty.
  m_Input->EnableInputIfSceneHasFocus(&m_Popup);
  EXPECT_TRUE(m_Input->m_bInputAllowed);
}

TEST_F(FEInputTest, AllPadsQueriesAndTheEnableFlags) {
  m_Input->m_bEnableInput[2] = false;
  m_Pads[2].m_Fresh = PAD_BUTTON_A;
  m_Pads[2].Hold(PAD_BUTTON_A, kDt);
  FEInput::Update(kDt);
  // Starts at a pad that none of the checks expects, so the right answer must have been written by
  // the query.
  eFEINPUT_PAD which = FE_PAD8_ID;
  EXPECT_TRUE(m_Input->JustPressed(FE_ALL_PADS, PAD_BUTTON_A, false, &which)) << "not gated by the pad's flag";
  EXPECT_EQ(which, FE_PAD3_ID);
  EXPECT_FALSE(m_Input->JustPressed(FE_PAD3_ID, PAD_BUTTON_A, false));
  EXPECT_FALSE(m_Input->IsAutoPressed(FE_ALL_PADS, PAD_BUTTON_A, false)) << "gated by the pad's flag";
  EXPECT_FALSE(m_Input->IsAutoPressed(FE_PAD3_ID, PAD_BUTTON_A, false));

  // A later pad answers when the first that has it is disabled.
  m_Pads[3].Hold(PAD_BUTTON_A, kDt);
  FEInput::Update(kDt);
  which = FE_PAD8_ID;
  EXPECT_TRUE(m_Input->IsAutoPressed(FE_ALL_PADS, PAD_BUTTON_A, false, &which));
  EXPECT_EQ(which, FE_PAD4_ID);

  for (StandInPad& pad : m_Pads) pad.m_bConnected = false;
  m_Pads[2].m_bConnected = true;
  EXPECT_TRUE(m_Input->IsConnected(FE_ALL_PADS)) << "whatever the enable flags";
  EXPECT_FALSE(m_Input->IsConnected(FE_PAD3_ID));
  m_Input->m_bEnableInput[2] = true;
  EXPECT_TRUE(m_Input->IsConnected(FE_PAD3_ID));
  EXPECT_FALSE(m_Input->IsConnected(FE_PAD5_ID)) << "pads beyond the fourth are never read";
  m_Pads[2].m_bConnected = false;
  EXPECT_FALSE(m_Input->IsConnected(FE_ALL_PADS));
}

TEST_F(FEInputTest, ResetTakesTheStickOffTheDPadAndClearsTheLocks) {
  m_Input->EnableAnalogToDPadMapping(FE_ALL_PADS, true);
  for (StandInPad& pad : m_Pads) EXPECT_EQ(pad.m_bMapLeftAnalogToDPad, 1);
  m_Input->EnableAnalogToDPadMapping(FE_PAD2_ID, false);
  EXPECT_EQ(m_Pads[1].m_bMapLeftAnalogToDPad, 0);
  EXPECT_EQ(m_Pads[0].m_bMapLeftAnalogToDPad, 1);
  m_Input->PushExclusiveInputLock(&m_Menu, 1);
  m_Input->m_bEnableInput[0] = false;
  // The menu owns the lock, so this turns input off for the popup. With the enable flag cleared
  // above, it gives Reset something to undo; without these steps the last checks would pass even
  // if Reset did nothing.
  m_Input->EnableInputIfSceneHasFocus(&m_Popup);
  m_Input->Reset();
  for (StandInPad& pad : m_Pads) EXPECT_EQ(pad.m_bMapLeftAnalogToDPad, 0);
  EXPECT_EQ(m_Input->m_InputLockDepth, 0);
  EXPECT_TRUE(m_Input->m_bInputAllowed);
  EXPECT_TRUE(m_Input->m_bEnableInput[0]);
}

}  // namespace
