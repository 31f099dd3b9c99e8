// FEInput: the front end's view of the four controllers.  Buttons newly
// pressed, buttons that fire with auto-repeat while held, connection state,
// and a gate that lets only the scene holding the input focus read any of it.
//
// Every scene has the focus until one takes an exclusive input lock; the top
// of the lock stack then owns all input.  The scene manager sets the gate
// before each scene's update (EnableInputIfSceneHasFocus), and the gate keeps
// its value until the next call.  Buttons are raw masks (remap false) or
// ePadActions values translated through the pad manager's remap table (remap
// true).  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"

class BaseSceneHandler;

// ---- constants -------------------------------------------------------------------

// The controllers the front end reads, and the buttons that keep auto-repeat
// state (bit i is the raw mask 1 << i).
constexpr int FE_NUM_PADS = 4;
constexpr int FE_NUM_REPEAT_BUTTONS = 12;
// Exclusive input locks held at once.
constexpr int FE_MAX_INPUT_LOCKS = 4;
// An empty lock record's tag.
constexpr int FE_NO_LOCK_TAG = -1;
// Slack on the auto-repeat comparisons, so that a frame that lands on the
// delay or the rate to within rounding still fires.
constexpr f32 FE_REPEAT_EPSILON = 0.0001f;

// ---- enums -----------------------------------------------------------------------

enum eFEINPUT_PAD : s32 {
  FE_PAD1_ID = 0,
  FE_PAD2_ID = 1,
  FE_PAD3_ID = 2,
  FE_PAD4_ID = 3,
  FE_PAD5_ID = 4,
  FE_PAD6_ID = 5,
  FE_PAD7_ID = 6,
  FE_PAD8_ID = 7,
  FE_ALL_PADS = 8   // any of pads 1 to 4
};

// ---- auto-repeat state -------------------------------------------------------------

// One pad's auto-repeat, indexed by button bit.
struct FEPadData {
  f32 fButtonInitialDelay[FE_NUM_REPEAT_BUTTONS];
  f32 fButtonRepeatRate[FE_NUM_REPEAT_BUTTONS];
  // The hold time at which the button last fired; 0 while released.
  f32 fButtonTimeSinceLastRepeat[FE_NUM_REPEAT_BUTTONS];
  // The button fires this frame.
  bool bIsPressed[FE_NUM_REPEAT_BUTTONS];
};

extern FEPadData g_aFEPadData[FE_NUM_PADS];

// ---- the input -----------------------------------------------------------------------

class FEInput {
public:
  // A lock: the handler that took it and the caller's tag (its scene number,
  // stored, never read).
  struct LockRecord {
    BaseSceneHandler* m_pSceneHandler;
    int m_nTag;
  };

  // Once at start-up: makes g_pFEInput, kept for the whole run.
  static void Initialize();
  // Empty lock records, then Reset.
  FEInput();
  virtual ~FEInput();
  FEInput(const FEInput&) = delete;
  FEInput& operator=(const FEInput&) = delete;

  // Input on all four pads, no lock, the gate open, the main stick off the
  // D-pad on every pad, and every pad's auto-repeat zero (a held button fires
  // every frame until SetAutoRepeatParams says otherwise).
  void Reset();
  // Once a frame, before the front end's state machine and the scenes: which
  // held buttons fire this frame.
  static void Update(float dt);

  // presses (false while the gate is closed)

  // Newly pressed.  FE_ALL_PADS answers for the first of pads 1 to 4 that
  // has it, whether or not that pad's input is enabled, and names the pad
  // through which when given.
  bool JustPressed(eFEINPUT_PAD pad, int button, bool remap, eFEINPUT_PAD* which = nullptr);
  // Held and firing this frame on a pad whose input is enabled; FE_ALL_PADS
  // answers for the first such pad, named through which when given.
  bool IsAutoPressed(eFEINPUT_PAD pad, int button, bool remap, eFEINPUT_PAD* which = nullptr);
  // One pad: enabled and plugged in.  FE_ALL_PADS: any controller plugged in.
  bool IsConnected(eFEINPUT_PAD pad);

  // settings

  // The action's button fires after initialDelay seconds of hold, then every
  // repeatRate seconds; for one pad or for pads 1 to 4.
  void SetAutoRepeatParams(eFEINPUT_PAD pad, int action, float initialDelay, float repeatRate);
  // The main stick drives the D-pad of one pad, or of pads 1 to 4.
  void EnableAnalogToDPadMapping(eFEINPUT_PAD pad, bool on);

  // locks and focus

  // The handler owns all input until its lock is popped.  A fifth lock is
  // refused with a report.
  void PushExclusiveInputLock(BaseSceneHandler* h, int tag);
  // Removes the top lock, whoever asks; an empty stack is reported and left.
  void PopExclusiveInputLock(BaseSceneHandler* h);
  // True when a lock exists and its top is h's.
  bool HasInputLock(BaseSceneHandler* h) const;
  // Opens the gate for h when no lock exists or h holds the top one, else
  // closes it.
  void EnableInputIfSceneHasFocus(BaseSceneHandler* h);

  LockRecord m_nExclusiveInputSceneHashIDStack[FE_MAX_INPUT_LOCKS];
  int m_InputLockDepth = 0;
  bool m_bEnableInput[FE_NUM_PADS];
  bool m_bInputAllowed = true;
};

// The one instance (null before Initialize).
extern FEInput* g_pFEInput;
