// The pitch as the match, the AI, the goalkeepers, the boss, the physics, the
// cameras and the visuals share it: goal lines and side lines, the penalty
// boxes, the four rounded corners and the two nets.  All static.
//
// The pitch is centred on the origin: x along its length (the home side's goal
// line at negative x), y across it, z up, in metres.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"

class cNet;

// ---- constants -------------------------------------------------------------------

// The goal lines' and the side lines' distances from the centre.
constexpr f32 FIELD_GOAL_LINE_X = 20.60211f;
constexpr f32 FIELD_SIDE_LINE_Y = 12.0825f;
// The penalty box until the stadium's helper object says otherwise: the
// distance of its line from the centre and its half-width.
constexpr f32 FIELD_PENALTY_BOX_X = 13.5f;
constexpr f32 FIELD_PENALTY_BOX_Y = 4.5f;
// Radius of the four rounded corners.
constexpr f32 FIELD_CORNER_RADIUS = 3.0f;
// The boundary lines and the corners.
constexpr int FIELD_NUM_SIDELINES = 4;
constexpr int FIELD_NUM_CORNERS = 4;
// The developer menu's range for the goal-line and side-line distances.
constexpr f32 FIELD_TWEAK_MIN = 0.0f;
constexpr f32 FIELD_TWEAK_MAX = 30.0f;
constexpr f32 FIELD_TWEAK_STEP = 0.001f;

// ---- structs ---------------------------------------------------------------------

// One line of the boundary: a point p is inside when vNormal . p <= fDistance.
struct sSideLinePlane {
  tzVector2 vNormal;
  f32 fDistance;
};

// One rounded corner: a quarter circle from thetaStart to thetaEnd (16-bit
// angles about its centre).
struct sCornerSegment {
  tzVector2 vCenter;
  u16 thetaStart;
  u16 thetaEnd;
  f32 fRadius;
};

// ---- the pitch -------------------------------------------------------------------

class cField {
public:
  cField() = delete;

  // The goal line's x of a side: negative for side 0 (home), positive for any
  // other side.
  static f32 GetGoalLineX(unsigned int side);
  // The goal line's x a direction points at: positive above 0, else negative.
  static f32 GetGoalLineX(f32 direction);
  // The same for a signed side and a double direction, so that no call is
  // ambiguous.
  static f32 GetGoalLineX(int side) { return GetGoalLineX(static_cast<unsigned int>(side)); }
  static f32 GetGoalLineX(double direction) { return GetGoalLineX(static_cast<f32>(direction)); }
  // The side line's y: negative for index 0, positive for any other index.
  static f32 GetSidelineY(unsigned int index);
  // The penalty box's line at a side's end (negative for side 0) and its half-width.
  static f32 GetPenaltyBoxX(unsigned int side);
  static f32 GetPenaltyBoxY() { return mfPenaltyBoxY; }
  static f32 GetCornerRadius() { return FIELD_CORNER_RADIUS; }

  // True inside the rectangle of the goal lines and side lines, the lines
  // themselves included (z is not tested; the rounded corners are not cut off).
  static bool IsOnField(const tzVector3& p);

  // The stadium's field-corner helper calls it; the values are not used and
  // the pitch keeps its size.  Puts the home net on its goal line and the away
  // net on its own (a net not yet made is left out).
  static void SetFieldDimensions(f32 x, f32 y, f32 z);
  // Keeps the two teams' nets and puts them on their goal lines.
  static void Init(cNet* homeNet, cNet* awayNet);
  // The net at the end x lies at: the away net above 0, else the home net.
  static cNet* GetNet(f32 x);
  // Clamps p into the pitch less margin on every side (z untouched).
  static void FixOutOfBoundsPosition(tzVector3& p, f32 margin);

  // The boundary lines' distances and the corners' centres from the present
  // goal-line and side-line distances (the program does it once at start-up).
  static void DeriveBoundaries();

  // x: the goal lines' distance from the centre (20.60211); y: the side
  // lines' (12.0825); z: 0.
  static tzVector3 mv3FieldPosition;
  static f32 mfPenaltyBoxX;
  static f32 mfPenaltyBoxY;
  // In order: normals (1, 0), (-1, 0), (0, 1), (0, -1).
  static sSideLinePlane mSidelines[FIELD_NUM_SIDELINES];
  // In order: the corners at (+x, +y), (-x, +y), (-x, -y), (+x, -y).
  static sCornerSegment mCorners[FIELD_NUM_CORNERS];
  // The teams' nets, by side; set when the match is created.
  static cNet* mpNet[2];
};
