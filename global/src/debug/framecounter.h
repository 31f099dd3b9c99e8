// The frame counter: each frame timed in two sections ("frame", the frame's
// work, and "send", the graphics send), shown as a line of text with the frame
// rate and the sections' times, as a ticker of the last 640 frames' totals
// against reference lines, and as the frame smiler, a face in the lower left
// corner whose colour, mouth and brows follow the rate of the last 60 frames.
//
// The begin-frame task starts section 0 and draws the smiler (while
// "frame smiler" is on); the end-frame task starts section 1 before the send
// and finishes the timing after it.  The text and the ticker are the
// development program's rows "Display Frame Rate" and "Draw Frame Ticker".
// Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"

// Window of the averaged section times, and the two rings' lengths.
constexpr u32 FRAME_COUNTER_WINDOW = 30;
constexpr u32 FRAME_HISTORY_LENGTH = 640;
constexpr s32 CONTINUOUS_FRAME_HISTORY_LENGTH = 200;

// The smiler's shape, relative to the face's radius but the radius itself.
extern f32 sfHappiness;
extern f32 sfEyeHeight;
extern f32 sfEyeSeparation;
extern f32 sfSmileyRadius;
extern f32 sfSmileRadius;
extern f32 sfEyeRadius;
extern f32 sfSmileAngle;
extern s32 siHappinessLookback;
extern const tzColour sMadColour;
extern const tzColour sMediumColour;
extern const tzColour sHappyColour;
extern const tzColour FrameBackgroundColour;
extern const char* const FrameCounterOutputString;

class FrameCounter {
public:
  FrameCounter(const char* firstName, const char* secondName);

  // Ends the running section, if any, and starts `section` (0 or 1).
  void StartTimer(int section);
  // Ends the frame: the sections into the window and the rings.
  void FinishTiming();
  // The rate text and the ticker (development program), and the smiler, into
  // the debug view; once a frame.
  void DisplayFrameRate();
  void DisplayFrameTicker();
  void DisplayFrameSmiler();

  // The smiler's happiness over the last 60 frames, 0 (30 frames a second or
  // slower) to 1 (60 or faster); stored in sfHappiness.
  f32 ComputeHappiness() const;
  // The rate text as DisplayFrameRate prints it (development program); its
  // length.
  int FormatFrameRate(char* text, int size) const;

  const char* m_FirstName;
  const char* m_SecondName;
  u32 m_StartTick;
  s32 m_CurrTimerNum;
  f32 m_CurrTimer[2];
  f32 m_CurrFrame[2];
  f32 m_LastFrame[2];
  u32 m_Counter;
  u32 m_NextHistoryPos;
  f32 m_FrameHistory[FRAME_HISTORY_LENGTH];
  s32 m_ContinuousFrameHistoryIndex;
  f32 m_ContinuousFrameHistory[2][CONTINUOUS_FRAME_HISTORY_LENGTH];
};

// The smiler's colour for a happiness of 0 to 1.
tzColour FrameSmilerColour(f32 happiness);

// The one frame counter, sections "frame" and "send".
extern FrameCounter g_FrameCounter;
