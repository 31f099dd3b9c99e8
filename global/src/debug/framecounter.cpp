// The frame counter's timing and the frame smiler, the same in both programs.
#include "global/src/debug/framecounter.h"

#include <cmath>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/debug/debugdraw.h"

// Times each frame in two sections and draws a face whose look follows the recent frame rate.
// StartTimer and FinishTiming add elapsed time to m_CurrTimer; FinishTiming then feeds the
// averaging window and both rings and clears the timers for the next frame. ComputeHappiness walks
// m_FrameHistory back from its newest entry, and DisplayFrameSmiler turns the result into the
// face's colour, mouth curve and brow slant.
f32 sfHappiness = 1.0f;
f32 sfEyeHeight = 0.2f;
f32 sfEyeSeparation = 0.4f;
f32 sfSmileyRadius = 15.0f;
f32 sfSmileRadius = 0.6f;
f32 sfEyeRadius = 0.15f;
f32 sfSmileAngle = 90.0f;
s32 siHappinessLookback = 60;
const tzColour sMadColour = {{140, 48, 0, 255}};
const tzColour sMediumColour = {{192, 192, 0, 255}};
const tzColour sHappyColour = {{0, 192, 0, 255}};
const tzColour FrameBackgroundColour = {{58, 110, 165, 255}};
const char* const FrameCounterOutputString = "%2.2fFPS %0.3fms [%0.3fms %s, %0.3fms %s]";

FrameCounter g_FrameCounter("frame", "send");

namespace {

// Looked up once; the smiler draws with "3d unlit" and "global/white".
const u32 s_Unlit3D = glGetProgram(DEBUG_DRAW_3D_PROGRAM);
const u32 s_White = glGetTexture(DEBUG_DRAW_WHITE_TEXTURE);

constexpr f32 kSmilerPi = 3.14159265358979f;
constexpr f32 kSmilerScreenHeight = 480.0f;
constexpr f32 kSmilerStretch = 1.2f;
constexpr f32 kSmilerOutlineGrowth = 3.0f;
constexpr f32 kSmilerMouthThickness = 3.0f;
constexpr f32 kSmilerBrowHeight = 3.0f;
constexpr f32 kSmilerBrowHalfWidth = 2.0f;
constexpr f32 kSmilerBrowSlant = 1.5f;
constexpr u32 kSmilerSmilerLayer = 2;
constexpr int kSmilerDiscRimPoints = 30;
constexpr int kSmilerMouthPoints = 10;
const tzColour kSmilerBlack = {{0, 0, 0, 255}};

void SetupSmilerDrawState() {
  glSetDefaultState(false);
  glSetCurrentTexture(s_White, GLTT_Diffuse);
}

void DrawSmilerDisc(f32 cx, f32 cy, f32 radius, f32 stretch, const tzColour& colour) {
  tzVector3 points[kSmilerDiscRimPoints + 1];
  tzColour colours[kSmilerDiscRimPoints + 1];
  points[0] = {{{cx, cy, 0.0f}}};
  for (int k = 0; k < kSmilerDiscRimPoints; ++k) {
    // Dividing by 29 rather than 30 puts the last rim point (k = 29) on a full turn, the same spot
    // as k = 0, which closes the fan without a gap.
    const f32 a = static_cast<f32>(k) * 2.0f * kSmilerPi / static_cast<f32>(kSmilerDiscRimPoints - 1);
    points[k + 1] = {{{cx + stretch * radius * std::sin(a), cy + radius * std::cos(a), 0.0f}}};
  }
  for (tzColour& c : colours) c = colour;
  glStateBundle saved;
  glStateSave(saved);
  SetupSmilerDrawState();
  DebugDrawPrimitive(GLV_Debug, kSmilerSmilerLayer, GLP_TriFan, s_Unlit3D, kSmilerDiscRimPoints + 1, points, colours, true);
  glStateRestore(saved);
}

void DrawSmilerMouth(f32 cx, f32 cy, f32 radius, f32 stretch, const tzColour& colour, f32 thickness, f32 happiness) {
  // Maps happiness 0 to 1 onto -1 to 1. At 1 the mouth keeps its arc, at 0.5 it is flat at the
  // height of middle, and at 0 the arc is mirrored into a frown.
  const f32 curve = 2.0f * happiness - 1.0f;
  const f32 half = sfSmileAngle * 0.5f;
  const f32 endHeight = cy + radius * std::cos(half * kSmilerPi / 180.0f);
  // Halfway between the arc's ends and its lowest point, so that flipping the curve keeps the
  // mouth within the same height.
  const f32 middle = (endHeight + cy + radius) * 0.5f;
  tzVector3 points[kSmilerMouthPoints * 2];
  tzColour colours[kSmilerMouthPoints * 2];
  for (int k = 0; k < kSmilerMouthPoints; ++k) {
    // Ten points 10 degrees apart span 90 degrees, here -45 to 45. The step and the point count
    // are tied to sfSmileAngle being 90: change one and the others must follow to keep the mouth
    // centred.
    const f32 a = (-half + 10.0f * static_cast<f32>(k)) * kSmilerPi / 180.0f;
    const f32 x = cx + stretch * radius * std::sin(a);
    const f32 y = middle + (cy + radius * std::cos(a) - middle) * curve;
    points[2 * k] = {{{x, y, 0.0f}}};
    points[2 * k + 1] = {{{x, y + thickness, 0.0f}}};
  }
  for (tzColour& c : colours) c = colour;
  glStateBundle saved;
  glStateSave(saved);
  SetupSmilerDrawState();
  DebugDrawPrimitive(GLV_Debug, kSmilerSmilerLayer, GLP_TriStrip, s_Unlit3D, kSmilerMouthPoints * 2, points, colours, true);
  glStateRestore(saved);
}

void DrawSmilerBrows(f32 lx, f32 ly, f32 rx, f32 ry, f32 h, f32 w, f32 s, f32 happiness) {
  // Runs from -1 to 1 like the mouth's curve. As y grows downwards, a negative t lowers the inner
  // brow ends and raises the outer ones for an angry look; a positive t does the reverse.
  const f32 t = 2.0f * happiness - 1.0f;
  const tzVector3 lines[4] = {
      {{{lx - w, ly - h + s * t, 0.0f}}},
      {{{lx + w, ly - h - s * t, 0.0f}}},
      {{{rx + w, ry - h + s * t, 0.0f}}},
      {{{rx - w, ry - h - s * t, 0.0f}}},
  };
  DebugDrawScreenLines(GLV_Debug, GLP_LineList, 4, lines, kSmilerBlack);
}

u8 BlendSmilerChannel(u8 from, u8 to, f32 t) {
  // The cast cuts off the fraction. t has to stay within 0 to 1, or the result could leave the
  // range of a u8.
  return static_cast<u8>(static_cast<f32>(from) + (static_cast<f32>(to) - static_cast<f32>(from)) * t);
}

}  // namespace

tzColour FrameSmilerColour(f32 happiness) {
  const tzColour* from = &sMadColour;
  const tzColour* to = &sMediumColour;
  // Each half of the happiness range is stretched to a blend of 0 to 1. For 0.25, t is 0.5 between
  // mad and medium, giving (166, 120, 0); at exactly 0.5 the other branch starts with t = 0, the
  // pure medium colour.
  f32 t = 2.0f * happiness;
  if (happiness >= 0.5f) {
    from = &sMediumColour;
    to = &sHappyColour;
    t = 2.0f * (happiness - 0.5f);
  }
  tzColour colour;
  for (int i = 0; i < 4; ++i) colour.c[i] = BlendSmilerChannel(from->c[i], to->c[i], t);
  return colour;
}

FrameCounter::FrameCounter(const char* firstName, const char* secondName)
    : m_FirstName(firstName),
      m_SecondName(secondName),
      m_StartTick(0),
      m_CurrTimerNum(-1),
      m_CurrTimer{0.0f, 0.0f},
      m_CurrFrame{0.0f, 0.0f},
      m_LastFrame{0.0f, 0.0f},
      m_Counter(0),
      m_NextHistoryPos(0),
      m_FrameHistory{},
      m_ContinuousFrameHistoryIndex(0),
      m_ContinuousFrameHistory{} {}

void FrameCounter::StartTimer(int section) {
  const u32 now = tzGetTicker();
  // The index is -1 when no section is running, so time between frames is charged to neither.
  // Adding instead of assigning lets a section be started more than once in a frame.
  if (m_CurrTimerNum >= 0) m_CurrTimer[m_CurrTimerNum] += tzGetTickerDifference(m_StartTick, now);
  m_StartTick = now;
  // Any value other than 1 counts as section 0, which keeps the index inside the two-element
  // arrays.
  m_CurrTimerNum = section == 1 ? 1 : 0;
}

void FrameCounter::FinishTiming() {
  if (m_CurrTimerNum >= 0) m_CurrTimer[m_CurrTimerNum] += tzGetTickerDifference(m_StartTick, tzGetTicker());
  ++m_Counter;
  for (int i = 0; i < 2; ++i) {
    m_CurrFrame[i] += m_CurrTimer[i];
    m_ContinuousFrameHistory[i][m_ContinuousFrameHistoryIndex] = m_CurrTimer[i];
  }
  const f32 total = m_CurrTimer[0] + m_CurrTimer[1];
  // The averages change only once per 30 finished frames, which keeps the printed numbers
  // readable; until the first window is full they stay 0.
  if (m_Counter >= FRAME_COUNTER_WINDOW) {
    for (int i = 0; i < 2; ++i) {
      m_LastFrame[i] = m_CurrFrame[i] / static_cast<f32>(m_Counter);
      m_CurrFrame[i] = 0.0f;
    }
    m_Counter = 0;
  }
  m_FrameHistory[m_NextHistoryPos] = total;
  // After this step the position names the oldest entry, the next to be overwritten, and the
  // newest lies just before it. Readers of the ring depend on that.
  m_NextHistoryPos = (m_NextHistoryPos + 1) % FRAME_HISTORY_LENGTH;
  m_ContinuousFrameHistoryIndex = (m_ContinuousFrameHistoryIndex + 1) % CONTINUOUS_FRAME_HISTORY_LENGTH;
  m_CurrTimer[0] = m_CurrTimer[1] = 0.0f;
  m_CurrTimerNum = -1;
}

f32 FrameCounter::ComputeHappiness() const {
  const int frames = siHappinessLookback;
  f32 sum = 0.0f;
  for (int k = 1; k <= frames; ++k) {
    // Adding two ring lengths before subtracting keeps the unsigned index from wrapping below
    // zero: with the position at 0 and k = 1, 1279 % 640 gives 639, the newest entry. This holds
    // for lookbacks up to 1280.
    const f32 total = m_FrameHistory[(m_NextHistoryPos + FRAME_HISTORY_LENGTH * 2 - static_cast<u32>(k)) %
                                     FRAME_HISTORY_LENGTH];
    // Entries not yet filled are 0 and count as 60 frames a second, so the face starts out happy.
    // Single frames are not clamped: 50 ms is a rate of 20 and adds -0.333.
    const f32 rate = total == 0.0f ? 60.0f : 1000.0f / total;
    sum += (rate - 30.0f) / 30.0f;
  }
  f32 happiness = frames > 0 ? sum / static_cast<f32>(frames) : 1.0f;
  // Written as a negated test so that a NaN also ends up as 0.
  if (!(happiness > 0.0f)) happiness = 0.0f;
  if (happiness > 1.0f) happiness = 1.0f;
  sfHappiness = happiness;
  return happiness;
}

void FrameCounter::DisplayFrameSmiler() {
  const f32 happiness = ComputeHappiness();
  const tzColour colour = FrameSmilerColour(happiness);
  const f32 r = sfSmileyRadius;
  const f32 cx = 2.0f * r;
  const f32 cy = kSmilerScreenHeight - 3.0f * r;
  const f32 lx = cx - r * sfEyeSeparation;
  const f32 rx = cx + r * sfEyeSeparation;
  const f32 ey = cy - r * sfEyeHeight;
  const f32 eyeRadius = r * sfEyeRadius;
  // The black disc is 3 units larger and goes first, leaving a rim around the coloured face laid
  // over it.
  DrawSmilerDisc(cx, cy, r + kSmilerOutlineGrowth, kSmilerStretch, kSmilerBlack);
  DrawSmilerDisc(cx, cy, r, kSmilerStretch, colour);
  DrawSmilerDisc(lx, ey, eyeRadius, kSmilerStretch, kSmilerBlack);
  DrawSmilerDisc(rx, ey, eyeRadius, kSmilerStretch, kSmilerBlack);
  DrawSmilerMouth(cx, cy, r * sfSmileRadius, kSmilerStretch, kSmilerBlack, kSmilerMouthThickness, happiness);
  DrawSmilerBrows(lx, ey, rx, ey, kSmilerBrowHeight * eyeRadius, kSmilerBrowHalfWidth * eyeRadius, kSmilerBrowSlant * eyeRadius, happiness);
}
