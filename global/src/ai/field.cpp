// The pitch geometry.
#include "global/src/ai/field.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/net.h"

// Holds the pitch's half-length and half-width in one static vector and answers position questions
// from it. The goal-line, side-line, on-field and clamping methods read that vector on each call,
// so a changed size reaches them at once. The boundary and corner tables hold results that
// DeriveBoundaries works out, first during static initialisation, after both tables are defined.
// Init stores the two nets and places them through SetFieldDimensions, so GetNet returns null
// before it.
tzVector3 cField::mv3FieldPosition = {{{FIELD_GOAL_LINE_X, FIELD_SIDE_LINE_Y, 0.0f}}};
f32 cField::mfPenaltyBoxX = FIELD_PENALTY_BOX_X;
f32 cField::mfPenaltyBoxY = FIELD_PENALTY_BOX_Y;
// The zero distances are placeholders until DeriveBoundaries fills them. Opposite normals let both
// distances of a pair be positive: -x <= 20.60211 means x >= -20.60211.
sSideLinePlane cField::mSidelines[FIELD_NUM_SIDELINES] = {
    {{{{1.0f, 0.0f}}}, 0.0f},
    {{{{-1.0f, 0.0f}}}, 0.0f},
    {{{{0.0f, 1.0f}}}, 0.0f},
    {{{{0.0f, -1.0f}}}, 0.0f},
};
// A full turn is 0x10000, so a quarter is 0x4000 and the last arc's end wraps round to 0x0000.
sCornerSegment cField::mCorners[FIELD_NUM_CORNERS] = {
    {{{{0.0f, 0.0f}}}, 0x0000, 0x4000, FIELD_CORNER_RADIUS},
    {{{{0.0f, 0.0f}}}, 0x4000, 0x8000, FIELD_CORNER_RADIUS},
    {{{{0.0f, 0.0f}}}, 0x8000, 0xC000, FIELD_CORNER_RADIUS},
    {{{{0.0f, 0.0f}}}, 0xC000, 0x0000, FIELD_CORNER_RADIUS},
};
cNet* cField::mpNet[2] = {nullptr, nullptr};

namespace {

// The boundary is built from the pitch's size before any task runs.
const bool s_bBoundariesDerived = (cField::DeriveBoundaries(), true);

}  // namespace

#if !TZ_RELEASE
// Registered with the AI's other tables (aistatics.cpp).
extern const Tweakable FieldTweaks[] = {
    {TWEAK_Title, nullptr, "Field", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &cField::mv3FieldPosition.x, "Goal Line X", FIELD_TWEAK_MIN, FIELD_TWEAK_MAX, FIELD_TWEAK_STEP,
     nullptr},
    {TWEAK_Float, &cField::mv3FieldPosition.y, "Goal Line Y", FIELD_TWEAK_MIN, FIELD_TWEAK_MAX, FIELD_TWEAK_STEP,
     nullptr},
};
#endif

f32 cField::GetGoalLineX(unsigned int side) { return side == 0 ? -mv3FieldPosition.x : mv3FieldPosition.x; }

f32 cField::GetGoalLineX(f32 direction) { return direction > 0.0f ? mv3FieldPosition.x : -mv3FieldPosition.x; }

f32 cField::GetSidelineY(unsigned int index) { return index == 0 ? -mv3FieldPosition.y : mv3FieldPosition.y; }

f32 cField::GetPenaltyBoxX(unsigned int side) { return side == 0 ? -mfPenaltyBoxX : mfPenaltyBoxX; }

bool cField::IsOnField(const tzVector3& p) {
  return std::fabs(p.x) <= mv3FieldPosition.x && std::fabs(p.y) <= mv3FieldPosition.y;
}

void cField::SetFieldDimensions(f32, f32, f32) {
  if (mpNet[0] != nullptr) mpNet[0]->m_v3NetLocation.x = -mv3FieldPosition.x;
  if (mpNet[1] != nullptr) mpNet[1]->m_v3NetLocation.x = mv3FieldPosition.x;
}

void cField::Init(cNet* homeNet, cNet* awayNet) {
  mpNet[0] = homeNet;
  mpNet[1] = awayNet;
  SetFieldDimensions(0.0f, 0.0f, 0.0f);
}

cNet* cField::GetNet(f32 x) { return x > 0.0f ? mpNet[1] : mpNet[0]; }

// The margin must stay below the half-width, or the limits change sign. With margin 1 the y limit
// is 11.0825, so a y of -15 becomes -11.0825.
void cField::FixOutOfBoundsPosition(tzVector3& p, f32 margin) {
  const f32 x = mv3FieldPosition.x - margin;
  const f32 y = mv3FieldPosition.y - margin;
  p.x = std::max(-x, std::min(p.x, x));
  p.y = std::max(-y, std::min(p.y, y));
}

void cField::DeriveBoundaries() {
  const f32 x = mv3FieldPosition.x;
  const f32 y = mv3FieldPosition.y;
  const f32 r = FIELD_CORNER_RADIUS;
  mSidelines[0].fDistance = x;
  mSidelines[1].fDistance = x;
  mSidelines[2].fDistance = y;
  mSidelines[3].fDistance = y;
  // Each centre lies one radius in from both lines, so the arc meets them: the first is at
  // (17.60211, 9.0825).
  mCorners[0].vCenter = tzVector2{{{x - r, y - r}}};
  mCorners[1].vCenter = tzVector2{{{r - x, y - r}}};
  mCorners[2].vCenter = tzVector2{{{r - x, r - y}}};
  mCorners[3].vCenter = tzVector2{{{x - r, r - y}}};
}
