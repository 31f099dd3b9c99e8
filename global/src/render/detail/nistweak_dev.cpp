// The cut-scene tweak mode (development program).
#include "global/src/render/detail/nistweak.h"

#include <cstdio>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/debug/shaperender.h"
#include "engine/global/src/debug/tweak.h"
#include "engine/global/src/gl/glfont.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/global/src/sanim/posenode.h"
#include "global/src/camera/animcamera.h"
#include "global/src/camera/cameramanager.h"
#include "global/src/camera/debugcamera.h"
#include "global/src/main/gameclock.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/presentation.h"
#include "global/src/render/renderunit.h"

namespace nistweak {

// Lets a developer replay one cut-scene under manual control, with the state shared through these
// globals. The tweak menu writes the selected values, and DoTweakerStuff compares them with the
// playing ones to notice a change, restart the scene or switch the camera. While the mode is on,
// DoTweakerStuff returns false on each path, and it returns true only when the mode is off. Time
// here is a fraction of the scene from 0 to 1, copied from the camera at the end of an update, so
// code earlier in the update still sees the previous frame's value.
bool enabled = false;
int selectedNis = 0;
int playingNis = -1;
int selectedCamera = 0;
int playingCamera = -1;
int target = 0;
float playSpeed = 0.0f;
float time = 0.0f;
cDebugCamera* debugCamera = nullptr;
const char* targetNames[kNumTargets] = {
    "NONE",          "STADIUM",       "HOME_CAPTAIN",   "AWAY_CAPTAIN",    "HOME_SIDEKICK",
    "AWAY_SIDEKICK", "HOME_GOALIE",   "AWAY_GOALIE",    "LOSER_CAPTAIN",   "WINNER_CAPTAIN",
    "LOSER_SIDEKICK", "WINNER_SIDEKICK", "LOSER_GOALIE", "WINNER_GOALIE",
};

namespace {

// Indexed by a trigger's type number, so the order must follow the trigger type values.
const char* const kTypeLabels[NIS_NUM_TRIGGER_TYPES] = {
    "Effect",      "Time Dilation", "Play Sound",       "Play Random Dialogue", "Stop Sound",          "Play Stream",
    "Stop Stream", "Stop All Streams", "Set Active Stream Looping", "Register Goal Audio", "Raise Event",
};

const tzColour kWhite = {{255, 255, 255, 255}};
const tzColour kYellow = {{255, 255, 0, 255}};
const tzColour kBlack = {{0, 0, 0, 255}};

bool InCutSceneState() {
  return tzTaskManager::m_pInstance != nullptr && CurrentGameState() == GAMESTATE_CUTSCENE;
}

// Turns a frame number into a fraction of a scene lasting d. At 30 frames per second and d = 4,
// frame 60 gives 60 / 120 = 0.5. A zero duration puts each trigger at 0 instead of dividing by
// zero.
float TriggerTime(const Nis::Trigger& t, float d) { return d > 0.0f ? t.frameNumber / (NIS_FRAMES_PER_SECOND * d) : 0.0f; }

void DrawTimeline(const Nis& nis, float d) {
  glFontPrintf(GLV_Debug, 10.0f, 10.0f, kWhite, "Frame: %f", static_cast<double>(time * d * NIS_FRAMES_PER_SECOND));
  const Nis::Trigger* under = nullptr;
  // The match is exact, so details appear only when the time sits right on a trigger. The first of
  // several on one frame wins.
  for (int i = 0; i < nis.mNumTriggers && under == nullptr; ++i)
    if (TriggerTime(nis.mTriggers[i], d) == time) under = &nis.mTriggers[i];
  if (under != nullptr) {
    // A type outside the label table is shown with label 0, which keeps the lookup in bounds.
    const int type = under->type >= 0 && under->type < NIS_NUM_TRIGGER_TYPES ? under->type : 0;
    glFontPrintf(GLV_Debug, 10.0f, 70.0f, kYellow, "Type:  %s", kTypeLabels[type]);
    glFontPrintf(GLV_Debug, 10.0f, 80.0f, kYellow, "Name:  %s", under->name);
    glFontPrintf(GLV_Debug, 10.0f, 90.0f, kYellow, "Trgt:  %s", under->target);
  }
  const float w = static_cast<float>(glGetScreenWidth()) - 20.0f;
  g_ShapeRenderer.DrawRectangle2D(10.0f, 40.0f, w, 20.0f, 0.0f, kWhite, SHAPE_RECTANGLE_DEBUG_VIEW);
  for (int i = 0; i < nis.mNumTriggers; ++i) {
    // The bar keeps a margin of 10 on both sides: on a screen 640 wide w is 620, and a trigger at
    // 0.5 lands at x = 320.
    const float x = 10.0f + w * TriggerTime(nis.mTriggers[i], d);
    glFontPrintf(GLV_Debug, x, 50.0f, kWhite, "%d", i);
    g_ShapeRenderer.DrawRectangle2D(x, 40.0f, 5.0f, 10.0f, 0.0f, kBlack, SHAPE_RECTANGLE_DEBUG_VIEW);
  }
  g_ShapeRenderer.DrawRectangle2D(10.0f + w * time, 40.0f, 5.0f, 10.0f, 0.0f, under != nullptr ? kYellow : kBlack,
                                  SHAPE_RECTANGLE_DEBUG_VIEW);
}

}  // namespace

void Enable() {
  if (!InCutSceneState()) {
    enabled = true;
    useAsyncLoading = false;
  } else {
    // With -1 here TweakOverride leaves the caller's choice alone, and the next enabled update
    // sees a difference from selectedNis and rewinds.
    playingNis = -1;
    enabled = false;
    tzTaskManager::SetNextState(GAMESTATE_MATCH_PLAY);
    useAsyncLoading = true;
  }
}

void Rewind() {
  time = 0.0f;
  NisPlayer::Instance()->Reset();
  // Set ahead of the presentation calls, so that a TweakOverride reached from them already finds
  // the new scene. It also stops DoTweakerStuff from rewinding again next frame.
  playingNis = selectedNis;
  Presentation* presentation = Presentation::Instance();
  presentation->Call("Idle", "");
  presentation->Call("TweakerNis", "");
}

void ReloadTriggers() {
  NisPlayer::Instance()->ReloadTriggerScript();
  Rewind();
}

void PushDebugCamera() {
  // Made on first use and then kept; later calls only put the same camera on or take it off.
  if (debugCamera == nullptr) debugCamera = new cDebugCamera();
  if (cCameraManager::HasCamera(debugCamera))
    cCameraManager::Remove(*debugCamera);
  else
    cCameraManager::PushCamera(debugCamera);
}

}  // namespace nistweak

using nistweak::debugCamera;
using nistweak::playingCamera;
using nistweak::playingNis;
using nistweak::playSpeed;
using nistweak::selectedCamera;
using nistweak::selectedNis;
using nistweak::targetNames;
using nistweak::kButtonDown;
using nistweak::kButtonLeft;
using nistweak::kButtonRight;
using nistweak::kButtonY;
using nistweak::kScrubStep;
using nistweak::Rewind;

bool nisplayer::TweakEnabled() { return nistweak::enabled; }

// Both outputs stay untouched until a scene has been picked. The target index is cast straight to
// NisTarget, so targetNames must keep that enumeration's order.
void nisplayer::TweakOverride(const char** name, NisTarget* t) {
  if (playingNis < 0 || playingNis >= NIS_MAX_DICT_ENTRIES || names[playingNis] == nullptr) return;
  *name = names[playingNis];
  *t = static_cast<NisTarget>(nistweak::target);
}

void nisplayer::RegisterTweaks(NisPlayer& player) {
  const Tweakable table[] = {
      {TWEAK_Title, nullptr, "Nis", 1.0f, 0.0f, 0.0f, nullptr},
      {TWEAK_Func, &g_tfNisEnable, "Enable / Disable", 0.0f, 1.0f, 0.0f, nullptr},
      {TWEAK_Enum, &selectedNis, "Play", 0.0f, static_cast<f32>(player.mDictSize - 1), 1.0f, names},
      {TWEAK_Int, &selectedCamera, "Camera", 0.0f, 8.0f, 1.0f, nullptr},
      {TWEAK_Enum, &nistweak::target, "Target", 0.0f, 13.0f, 1.0f, targetNames},
      {TWEAK_Float, &playSpeed, "Speed", 0.0f, 2.0f, 0.2f, nullptr},
      {TWEAK_Func, &g_tfNisReloadTriggers, "Reload Triggers", 0.0f, 1.0f, 0.0f, nullptr},
      {TWEAK_Func, &g_tfNisPushDebugCamera, "Debug Camera", 0.0f, 1.0f, 0.0f, nullptr},
  };
  TweakRegister(nullptr, table, static_cast<int>(sizeof table / sizeof table[0]), /*runtime=*/true);
}

bool NisPlayer::DoTweakerStuff(float dt) {
  if (!nistweak::enabled) return true;
  mMaxNumBallsVisible = 3;
  if (playingNis != selectedNis) Rewind();
  Nis* nis = mPlaying[0];
  if (nis == nullptr) return false;
  const float d = CameraDuration();
  cGlobalPad* pad = cPadManager::GetPad(0);
  // Replay pressure is added to normal playback and can outweigh it: at speed 1 and dt 0.0167,
  // full reverse gives 0.0167 - 0.02 = -0.0033, which scrubs backwards.
  float step = dt * playSpeed;
  if (pad != nullptr)
    step += kScrubStep * (pad->GetPressure(PAD_REPLAY_FORWARD, true) - pad->GetPressure(PAD_REPLAY_REVERSE, true));
  float next = nistweak::time + step;
  if (pad != nullptr && pad->JustPressed(kButtonLeft, false)) {
    // Finds the latest trigger strictly before the current time; -1 means none was found. With
    // triggers at 0.2, 0.5 and 0.8 and the time at 0.5, next becomes 0.2.
    float best = -1.0f;
    for (int i = 0; i < nis->mNumTriggers; ++i) {
      const float t = nistweak::TriggerTime(nis->mTriggers[i], d);
      if (t < nistweak::time && t > best) best = t;
    }
    if (best >= 0.0f) next = best;
  }
  if (pad != nullptr && pad->JustPressed(kButtonRight, false)) {
    // The mirror search: 2 stands for none found, and a trigger beyond the scene's end is refused
    // by the test against 1.
    float best = 2.0f;
    for (int i = 0; i < nis->mNumTriggers; ++i) {
      const float t = nistweak::TriggerTime(nis->mTriggers[i], d);
      if (t > nistweak::time && t < best) best = t;
    }
    if (best <= 1.0f) next = best;
  }
  if (pad != nullptr && pad->JustPressed(kButtonDown, false)) ResetEffects();
  if (playingCamera != selectedCamera) {
    playingCamera = selectedCamera;
    nis->SelectCamera(mCamera, selectedCamera);
  }
  // Running off an end also comes here, so the scene loops: 1.01 restarts at 0 and -0.01 goes to
  // 1, dropping the remainder.
  if (step <= 0.0f || next > 1.0f || next < 0.0f) {
    // Standing still or scrubbing: the nistweak::time is set, nothing fires.
    if (next > 1.0f) next = 0.0f;
    if (next < 0.0f) next = 1.0f;
    if (mCamera.m_pActiveCameraData != nullptr) {
      mCamera.m_fAnimationTime = next;
      mCamera.ManualUpdate(0.0f);
    }
    for (cPN_SAnimController* c : nis->mCharacterControllers)
      if (c != nullptr) c->SetTime(next);
  } else {
    // Read before the camera moves, so FireTriggers gets both ends of the step. The camera
    // advances once, outside the loop, because the playing scenes share it.
    const float before = mCamera.m_fAnimationTime;
    const bool active = mCamera.m_pActiveCameraData != nullptr;
    if (active) mCamera.ManualUpdate(step);
    for (Nis* playing : mPlaying) {
      if (playing == nullptr) continue;
      for (cPN_SAnimController* c : playing->mCharacterControllers)
        if (c != nullptr && c->m_pSAnim != nullptr) c->Update(step);
      if (active) FireTriggers(*playing, before, mCamera.m_fAnimationTime);
      mCamera.m_OffsetPos = playing->mHeader.stadiumOffset;
    }
  }
  if (pad != nullptr && pad->IsPressed(kButtonY, false)) {
    for (int i = 0; i < nis->mNumTriggers; ++i) {
      // This compares with the previous frame's time, so it must run before the time is updated
      // below. The trigger that was under the cursor follows the camera, and the break leaves
      // others on the same frame behind.
      if (nistweak::TriggerTime(nis->mTriggers[i], d) != nistweak::time) continue;
      nis->mTriggers[i].frameNumber = mCamera.m_fAnimationTime * d * NIS_FRAMES_PER_SECOND;
      break;
    }
  }
  nistweak::time = mCamera.m_fAnimationTime;
  nistweak::DrawTimeline(*nis, d);
  return false;
}
