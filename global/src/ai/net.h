// One goal as the match logic sees it: the side that defends it, which way it
// faces, where it stands; and, shared by both goals, the mouth's width and
// height, the posts' radius and how far the posts stand from the goal line.
// The stadium sets the shared sizes when it starts; the pitch geometry puts
// the nets on the goal lines.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

// ---- constants -------------------------------------------------------------------

// The shared sizes until the stadium sets them.
constexpr f32 NET_DEFAULT_WIDTH = 1.0f;
constexpr f32 NET_DEFAULT_HEIGHT = 1.0f;
constexpr f32 NET_DEFAULT_POST_RADIUS = 0.01f;
constexpr f32 NET_DEFAULT_POST_OFFSET = 0.0f;

// The developer drawing: posts and crossbar, and the goal line at the
// positive end just above the ground.
constexpr f32 NET_GOAL_LINE_DRAW_HEIGHT = 0.01f;

// ---- switches ----------------------------------------------------------------------

// Development program: draw the nets ("Show AI Nets"), and count no goal ("No
// goals", also read from "no_goals" by the team).
extern bool gbShowAINets;
extern bool gbNoGoals;

// ---- the net -------------------------------------------------------------------------

class cNet {
public:
  // The net of a side: direction -1 for side 0, +1 for the other; the location
  // stays at the origin until the pitch places it.  Copies the shared sizes
  // into the developer menu's mirrors.
  explicit cNet(int index);

  // Sets the shared sizes (and their mirrors).
  static void SetNetDimensions(f32 fWidth, f32 fHeight, f32 fPostRadius, f32 fPostOffsetFromGoalLine);
  static f32 GetNetWidth() { return m_fNetWidth; }
  static f32 GetNetHeight() { return m_fNetHeight; }

  // The centre of a post at ground level: post 0 on the negative-y side, any
  // other on the positive side; fYAdjust widens (above 0) or narrows the mouth
  // on both sides.
  void GetPostLocation(tzVector3& v3PostPosition, unsigned int uPostNum, f32 fYAdjust) const;
  // The goal line's x at this net's end.
  f32 GetGoalLineX() const;

  // Developer drawing while "Show AI Nets" is on: the menu's mirrors become the
  // shared sizes, then both nets' posts and crossbars and the positive end's
  // goal line are drawn.
  static void ShowNets();

  s32 m_nIndex;
  f32 m_fDirection;
  tzVector3 m_v3NetLocation;

  static f32 m_fNetWidth;
  static f32 m_fNetHeight;
  static f32 m_fNetPostRadius;
  static f32 m_fNetPostOffsetFromGoalLine;

#if !TZ_RELEASE
  // What the developer menu edits; ShowNets hands it on to the shared sizes.
  static f32 m_fTweakNetWidth;
  static f32 m_fTweakNetHeight;
  static f32 m_fTweakNetPostRadius;
  static f32 m_fTweakNetPostOffsetFromGoalLine;
#endif

private:
  // Development program: the mirrors from the shared sizes.
  static void CopyToMirrors();
};
