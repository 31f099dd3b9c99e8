// What the steered cameras' cases share: controller 0 as a pad whose buttons,
// triggers and sticks the case sets, the action remap table, a bare ball, the
// two teams, the replay frame and the shape renderer's frame emptied, and the
// developer displays closed.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/aipad.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/render/presentation.h"
#include "tests/global/camera/camera_fixture.h"
#include "tests/support/debugdrawrecord.h"

namespace cameratest {

inline tzVector3 Vec(f32 x, f32 y, f32 z) { return tzVector3{{{x, y, z}}}; }

// A pad the case drives: buttons held and just pressed (by bit), trigger
// travel, sticks.
class CasePad : public cGlobalPad {
public:
  bool IsConnected() override { return m_bConnected; }
  bool IsPressed(int button, bool remap) override { return (m_Held & ButtonMask(button, remap)) != 0; }
  float GetPressure(int button, bool remap) override {
    const u32 mask = ButtonMask(button, remap);
    if (mask == PAD_TRIGGER_L) return m_fTriggerL;
    if (mask == PAD_TRIGGER_R) return m_fTriggerR;
    return (m_Held & mask) != 0 ? 1.0f : 0.0f;
  }
  bool PlatJustPressed(int button, bool remap) override { return (m_Pressed & ButtonMask(button, remap)) != 0; }
  bool PlatJustReleased(int, bool) override { return false; }
  float AnalogLeftX() override { return m_fLeftX; }
  float AnalogLeftY() override { return m_fLeftY; }
  float AnalogRightX() override { return m_fRightX; }
  float AnalogRightY() override { return m_fRightY; }

  // Presses the buttons now (held, and just pressed for this sample).
  void Press(u32 buttons) {
    m_Held |= buttons;
    m_Pressed |= buttons;
  }
  // The next sample: nothing is newly pressed.
  void NextSample() { m_Pressed = 0; }
  void Release() {
    m_Held = 0;
    m_Pressed = 0;
  }

  bool m_bConnected = true;
  u32 m_Held = 0;
  u32 m_Pressed = 0;
  f32 m_fTriggerL = 0.0f;
  f32 m_fTriggerR = 0.0f;
  f32 m_fLeftX = 0.0f;
  f32 m_fLeftY = 0.0f;
  f32 m_fRightX = 0.0f;
  f32 m_fRightY = 0.0f;
};

class SteeredCameraTest : public CameraTest {
protected:
  void SetUp() override {
    CameraTest::SetUp();
    for (int i = 0; i < PAD_MAX_PADS; ++i) {
      m_SavedPads[i] = cPadManager::m_aPads[i];
      cPadManager::m_aPads[i] = nullptr;
    }
    cPadManager::m_aPads[0] = &m_Pad;
    m_SavedRemap = cPadManager::m_pRemapArray;
    cPadManager::m_pRemapArray = g_pPadRemapArray;
    cPadManager::m_Transitions = true;
    g_bTweaking = false;
    g_bProfiling = false;
    for (int side = 0; side < 2; ++side) {
      m_Teams[side].m_nSide = side;
      g_pTeams[side] = &m_Teams[side];
    }
    g_pBall = &m_Ball;
    ReplayManager::Instance()->mRender = nullptr;
    m_Draw.Clear();
  }
  void TearDown() override {
    m_Draw.Clear();
    ReplayManager::Instance()->mRender = nullptr;
    g_pBall = nullptr;
    for (int side = 0; side < 2; ++side) {
      for (cPlayer*& player : m_Teams[side].m_pPlayers) player = nullptr;
      g_pTeams[side] = nullptr;
    }
    for (cAIPad& pad : AIPadManager::mAIPads) pad.m_pGlobalPad = nullptr;
    for (int i = 0; i < PAD_MAX_PADS; ++i) cPadManager::m_aPads[i] = m_SavedPads[i];
    cPadManager::m_pRemapArray = m_SavedRemap;
    g_bTweaking = false;
    g_bProfiling = false;
    CameraTest::TearDown();
  }

  // The player joins the team in slot 0, steered by controller 0.
  void ControlByPadZero(cPlayer& player, int side) {
    AIPadManager::mAIPads[0].m_pGlobalPad = &m_Pad;
    player.m_pController = &AIPadManager::mAIPads[0];
    m_Teams[side].m_pPlayers[0] = &player;
  }
  void PlaceBall(const tzVector3& at) {
    m_Ball.m_v3Position = at;
    m_Ball.m_v3PrevPosition = at;
  }

  // The texts drawn since the frame began.
  std::vector<std::string> Texts() const { return m_Draw.Texts(); }

  static bool IsFinite(const tzMatrix4& m) {
    for (const f32 e : m.e) {
      if (!std::isfinite(e)) return false;
    }
    return true;
  }
  static bool IsIdentity(const tzMatrix4& m) {
    tzMatrix4 identity;
    identity.SetIdentity();
    for (int i = 0; i < 16; ++i) {
      if (m.e[i] != identity.e[i]) return false;
    }
    return true;
  }
  // Where the view looks, in the world.
  static tzVector3 ViewDirection(const tzMatrix4& view) { return Vec(-view.m13, -view.m23, -view.m33); }

  CasePad m_Pad;
  DebugDrawRecording m_Draw;
  cGlobalPad* m_SavedPads[PAD_MAX_PADS] = {};
  const u32* m_SavedRemap = nullptr;
  cTeam m_Teams[2];
  cBall m_Ball{BALL_BARE};
};

}  // namespace cameratest
