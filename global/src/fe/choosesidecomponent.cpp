// The choose-side component.
#include "global/src/fe/choosesidecomponent.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/feaudio.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/db/gameinfo.h"

namespace {

void PlaySideSound(const char* name) { FEAudio::PlayAnimAudioEvent(tzStringLowerHash(name)); }

eFEINPUT_PAD PadId(int pad) { return static_cast<eFEINPUT_PAD>(pad); }

bool Connected(int pad) { return g_pFEInput != nullptr && g_pFEInput->IsConnected(PadId(pad)); }

bool SidePadPressed(int pad, int button, bool remap) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(PadId(pad), button, remap);
}

// Gives the index into mControllerDestPos for a game side. Every value other than 0 and 1 falls to
// neutral, so the index stays in range: -1 gives 2.
IChooseSide::ControllerPos Destination(s32 side) {
  if (side == 0) return IChooseSide::CPOS_HOME;
  if (side == 1) return IChooseSide::CPOS_AWAY;
  return IChooseSide::CPOS_NEUTRAL;
}

void WritePad(eFEINPUT_PAD* padOut, int pad) {
  if (padOut != nullptr) *padOut = PadId(pad);
}

// The sound of a move that changed the side.
#if TZ_RELEASE
constexpr const char* kMovedLeftSound = "sfx_side_select_left";
constexpr const char* kMovedRightSound = "sfx_side_select_right";
#else
constexpr const char* kMovedLeftSound = "sfx_option_scroll_left";
constexpr const char* kMovedRightSound = "sfx_option_scroll_right";
#endif

// The sound of A that stays on the screen.
#if TZ_RELEASE
constexpr const char* kAcceptSound = "sfx_accept_no_screen_change";
#else
constexpr const char* kAcceptSound = "sfx_accept";
#endif

}  // namespace

void IChooseSide::TweenSetPosCallback(void* object, float* values) {
  auto* instance = static_cast<TLInstance*>(object);
  const feVector3 at = instance->GetPosition();
  instance->SetAssetPosition(values[0], at.y, at.z);
}

void IChooseSide::SetInstanceVisible(int index, bool visible) {
  if (mInstanceTable[index] != nullptr) mInstanceTable[index]->m_bVisible = visible ? 1 : 0;
}

// A pad counts as settled when it is ready or has no side. Four neutral pads are settled but none
// is ready, so the prompt stays hidden; with pad 0 ready on side 0 and pad 1 unready on side 1 it
// is hidden too, until pad 1 is ready or back at -1.
void IChooseSide::UpdateContinuePrompt() {
  if (mInstanceTable[CHOOSE_SIDE_CONTINUE] == nullptr) return;
  bool anyReady = false;
  bool allSettled = true;
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    anyReady = anyReady || mPlayerReady[pad];
    allSettled = allSettled && (mPlayerReady[pad] || mPlayingSides[pad] == -1);
  }
  SetInstanceVisible(CHOOSE_SIDE_CONTINUE, allSettled && anyReady);
}

// The flag has to change first, because UpdateContinuePrompt works from mPlayerReady. Going
// through here keeps the flag, the ready mark and the prompt in step.
void IChooseSide::SetReady(int pad, bool ready) {
  mPlayerReady[pad] = ready;
  SetInstanceVisible(CHOOSE_SIDE_READY + pad, ready);
  UpdateContinuePrompt();
}

void IChooseSide::PositionController(int pad, bool tween, bool arrows) {
  TLInstance* icon = mInstanceTable[CHOOSE_SIDE_ICONS + pad];
  if (icon != nullptr) {
    const feVector3 at = icon->GetPosition();
    // Tweens held for this icon are dropped first, so that an earlier move cannot write its x over
    // the placement made here.
    mTweenManager.clearTweensOnObj(icon);
    const f32 destination = mControllerDestPos[Destination(mPlayingSides[pad])];
    if (tween) {
      const f32 start = at.x;
      FETweener* move = mTweenManager.createTween(&start, &destination, CHOOSE_SIDE_TWEEN_TIME, 0.0f, 1,
                                                  TweenFunctions::linear, icon, TweenSetPosCallback);
      if (move != nullptr) mTweenManager.startTween(move);
    } else {
      icon->SetAssetPosition(destination, at.y, at.z);
    }
  }
  // Without arrows the caller's own visibility stands: PlaceController shows the label of an
  // unplugged pad, which this block would hide for side -1.
  if (arrows) {
    const s32 side = mPlayingSides[pad];
    SetInstanceVisible(CHOOSE_SIDE_ARROWS + pad, side == -1);
    SetInstanceVisible(CHOOSE_SIDE_LABELS + pad, side == 0 || side == 1);
  }
}

void IChooseSide::ResetAndPositionControllers() {
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    SetReady(pad, false);
    if (!Connected(pad)) {
      mPlayingSides[pad] = -1;
      PositionController(pad, false, true);
      // PositionController has just shown the arrows because the side is -1, so hiding them must
      // come after it.
      SetInstanceVisible(CHOOSE_SIDE_ARROWS + pad, false);
      SetInstanceVisible(CHOOSE_SIDE_ICONS + pad, false);
    } else {
      const GameInfoManager* info = GameInfoManager::s_pInstance;
      mPlayingSides[pad] = info != nullptr ? info->GetPlayingSide(static_cast<unsigned short>(pad)) : -1;
      PositionController(pad, false, true);
    }
  }
}

void IChooseSide::CheckControllers(int blockedSide) {
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    if (mPlayerReady[pad]) continue;
    s32& side = mPlayingSides[pad];
    if (SidePadPressed(pad, PAD_DPAD_LEFT, true)) {
      // Only a step from neutral onto the blocked side is refused; stepping back to neutral is not
      // tested. With blockedSide 0, left from side 1 still gives -1, and the next left is denied.
      if (side == -1 && blockedSide == 0) {
        PlaySideSound("sfx_deny");
        continue;
      }
      if (side == 0) {
        PlaySideSound("sfx_deny");
      } else {
        // One press moves one place along home, neutral, away: from 1 the first left gives -1 and
        // the second gives 0.
        side = side == 1 ? -1 : 0;
        PlaySideSound(kMovedLeftSound);
      }
    } else if (SidePadPressed(pad, PAD_DPAD_RIGHT, true)) {
      if (side == -1 && blockedSide == 1) {
        PlaySideSound("sfx_deny");
        continue;
      }
      if (side == 1) {
        PlaySideSound("sfx_deny");
      } else {
        side = side == 0 ? -1 : 1;
        PlaySideSound(kMovedRightSound);
      }
    } else {
      continue;
    }
    PositionController(pad, true, true);
    UpdateContinuePrompt();
  }
}

void IChooseSide::PlaceController(int pad) {
  if (Connected(pad)) {
    SetInstanceVisible(CHOOSE_SIDE_ICONS + pad, true);
    PositionController(pad, false, true);
    return;
  }
  SetInstanceVisible(CHOOSE_SIDE_ICONS + pad, false);
  mPlayingSides[pad] = -1;
  SetInstanceVisible(CHOOSE_SIDE_LABELS + pad, true);
  SetInstanceVisible(CHOOSE_SIDE_ARROWS + pad, false);
  PositionController(pad, false, false);
  SetReady(pad, false);
}

UpdateResult IChooseSide::UpdateForFE(float /*dt*/, eFEINPUT_PAD* padOut) {
  // Pads are served in order and the first one to return ends the loop, so a lower pad wins when
  // two press in the same frame.
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    PlaceController(pad);
    if (SidePadPressed(pad, PAD_BUTTON_B, false)) {
      if (mPlayerReady[pad]) {
        SetReady(pad, false);
        PlaySideSound("sfx_back");
#if TZ_RELEASE
        PlaySideSound("sfx_back_no_screen_change");
#endif
        continue;
      }
      WritePad(padOut, pad);
      return UPDATE_GO_BACK;
    }
    if (!SidePadPressed(pad, PAD_BUTTON_A, false)) continue;
    // A second A from a ready pad asks to go on even while other pads are unsettled; the scene
    // decides with ChooseSideReadyCondition.
    if (mPlayerReady[pad]) {
      PlaySideSound(kAcceptSound);
      WritePad(padOut, pad);
      return UPDATE_GO_FORWARD;
    }
    if (mPlayingSides[pad] == 0 || mPlayingSides[pad] == 1) {
      PlaySideSound(kAcceptSound);
      SetReady(pad, true);
      WritePad(padOut, pad);
      // Here a connected neutral pad holds the step back, unlike in the prompt's rule. With pad 0
      // just ready and pad 1 connected at -1, the result stays UPDATE_OK and pad 0 needs a second
      // A.
      bool allReady = true;
      for (int other = 0; other < CHOOSE_SIDE_PADS; ++other)
        if (Connected(other) && !mPlayerReady[other]) allReady = false;
      if (allReady) return UPDATE_GO_FORWARD;
      continue;
    }
    // A neutral controller.
    WritePad(padOut, pad);
    bool allNeutral = true;
    for (s32 side : mPlayingSides)
      if (side != -1) allNeutral = false;
#if TZ_RELEASE
    if (!allNeutral) PlaySideSound(kAcceptSound);
#else
    PlaySideSound(kAcceptSound);
#endif
    // Forward with a pad that is not ready tells the scene that nobody has taken a side.
    return allNeutral ? UPDATE_GO_FORWARD : UPDATE_OK;
  }
  return UPDATE_OK;
}

UpdateResult IChooseSide::UpdateForPause(float /*dt*/, eFEINPUT_PAD* padOut) {
  for (int pad = 0; pad < CHOOSE_SIDE_PADS; ++pad) {
    PlaceController(pad);
    if (!SidePadPressed(pad, PAD_BUTTON_B, false)) continue;
    PlaySideSound("sfx_back");
    WritePad(padOut, pad);
    if (GameInfoManager* info = GameInfoManager::s_pInstance) {
      // Neutral pads are written as -1 too, which clears a side stored earlier.
      for (int p = 0; p < CHOOSE_SIDE_PADS; ++p) info->SetPlayingSide(static_cast<unsigned short>(p), mPlayingSides[p]);
    }
    return UPDATE_GO_BACK;
  }
  return UPDATE_OK;
}

UpdateResult IChooseSide::Update(float dt, eFEINPUT_PAD* padOut, int blockedSide) {
  const UpdateResult result = mContext == CONTEXT_FE ? UpdateForFE(dt, padOut) : UpdateForPause(dt, padOut);
  // Directions are read after the buttons, so A and B are judged by the side held before this
  // frame's move, while the caller finds the moved side in mPlayingSides.
  CheckControllers(blockedSide);
  mTweenManager.Update(dt);
  return result;
}
