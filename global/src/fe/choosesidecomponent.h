// The choose-side component: up to four controllers each pick a side for the
// coming match.  Every connected controller shows as an icon that slides left
// to the home side, right to the away side, or stays in the middle (neutral:
// the controller plays no side).  In the front end each player then marks
// himself ready; in the pause menu the arrangement is committed when the
// player backs out.
//
// The component holds no package: the scene that shows it initialises its
// fields, binds its instances (the table below), sets its context and acts on
// its result.  Side numbers are the game information's: 0 home, 1 away, -1
// none.  The front-end context never writes the sides; the scenes copy
// mPlayingSides after a forward result.  The pause context writes them on B.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/feinput.h"
#include "global/src/fe/fetween.h"
#include "global/src/fe/updateresult.h"

class TLInstance;

// ---- constants -------------------------------------------------------------------

constexpr int CHOOSE_SIDE_PADS = 4;
// Where each kind of instance starts in the instance table (one per pad).
constexpr int CHOOSE_SIDE_ICONS = 0;
constexpr int CHOOSE_SIDE_READY = 4;
constexpr int CHOOSE_SIDE_LABELS = 8;
constexpr int CHOOSE_SIDE_ARROWS = 12;
constexpr int CHOOSE_SIDE_CONTINUE = 16;
constexpr int CHOOSE_SIDE_INSTANCES = 17;
// The slide of an icon to its side.
constexpr f32 CHOOSE_SIDE_TWEEN_TIME = 0.075f;

// ---- the component ---------------------------------------------------------------

class IChooseSide {
public:
  enum ControllerPos : s32 {
    CPOS_HOME = 0,
    CPOS_AWAY = 1,
    CPOS_NEUTRAL = 2,
    NUM_CPOS = 3
  };
  enum Context : s32 {
    CONTEXT_FE = 0,
    CONTEXT_PAUSE = 1
  };

  // One frame.  blockedSide (0 or 1, -1 for none) is the side a neutral
  // controller may not move onto.  A press that ends the frame with a result
  // other than UPDATE_OK writes its pad to padOut (when given).
  UpdateResult Update(float dt, eFEINPUT_PAD* padOut, int blockedSide);
  // Clears every ready flag and places every icon at its side (from the game
  // information) at once; unplugged controllers are hidden with no side.
  void ResetAndPositionControllers();

  // The steps of Update.
  void PositionController(int pad, bool tween, bool arrows);
  void CheckControllers(int blockedSide);
  UpdateResult UpdateForFE(float dt, eFEINPUT_PAD* padOut);
  UpdateResult UpdateForPause(float dt, eFEINPUT_PAD* padOut);
  // The tween setter: the x of the instance passed as the object.
  static void TweenSetPosCallback(void* object, float* values);

  // The continue prompt shown when every controller is ready or neutral and
  // at least one is ready.
  void UpdateContinuePrompt();

  s32 mPlayingSides[CHOOSE_SIDE_PADS] = {-1, -1, -1, -1};
  bool mPlayerReady[CHOOSE_SIDE_PADS] = {};
  TLInstance* mInstanceTable[CHOOSE_SIDE_INSTANCES] = {};
  f32 mControllerDestPos[NUM_CPOS] = {};
  FETweenManager mTweenManager;
  Context mContext = CONTEXT_FE;

private:
  // The placement every frame begins with; for an unplugged controller also
  // no side and not ready.
  void PlaceController(int pad);
  void SetReady(int pad, bool ready);
  void SetInstanceVisible(int index, bool visible);
};
