// The release program's formation and pitch-coordinate operations.
#include "engine/global/src/math/scalar.h"
#include "global/src/ai/formation.h"

namespace {

// Nine tenths of the half pitch: how far a formation's ground reaches beyond
// its own bounds.
constexpr f32 kExtentHalfLength = 18.541899f;
constexpr f32 kExtentHalfWidth = 10.874250f;
// The pitch the AI's coordinates map onto.
constexpr f32 kPitchMinX = -20.602110f;
constexpr f32 kPitchLength = 41.204220f;
constexpr f32 kPitchMinY = -12.082500f;
constexpr f32 kPitchWidth = 24.165001f;
// The AI's coordinates: along from 0 to 4, across from -1 to 1.
constexpr f32 kAILength = 4.0f;
constexpr f32 kAIHalfWidth = 1.0f;

}  // namespace

void FormationPos::GetLocationForTeam(tzVector2& out, int side) const {
  out = m_Location;
  if (side != 0) {
    out.x = -out.x;
    out.y = -out.y;
  }
}

void FormationSpec::CalculateExtents(tzVector2& outMin, tzVector2& outMax, const tzVector2& centre) const {
  outMin.x = centre.x - m_v2Min.x - kExtentHalfLength;
  outMin.y = centre.y - m_v2Min.y - kExtentHalfWidth;
  outMax.x = centre.x - m_v2Max.x + kExtentHalfLength;
  outMax.y = centre.y - m_v2Max.y + kExtentHalfWidth;
}

void AILocToFieldLoc(tzVector3& out, const tzVector3& in, int side) {
  const bool away = side == 1;
  const f32 a = away ? kAILength : 0.0f, b = away ? 0.0f : kAILength;
  const f32 c = away ? kAIHalfWidth : -kAIHalfWidth, d = away ? -kAIHalfWidth : kAIHalfWidth;
  const f32 u = tzClamp01((in.x - a) / (b - a));
  const f32 v = tzClamp01((in.y - c) / (d - c));
  out.x = kPitchMinX + kPitchLength * u;
  out.y = kPitchMinY + kPitchWidth * v;
  out.z = 0.0f;
}

const FormationSpec* FormationSet::GetFormationSpec(s32 index) const {
  if (index < 0 || index >= m_NumFormationDefs || m_FormationDefArray == nullptr) return nullptr;
  return &m_FormationDefArray[index];
}

const FormationSpec* FormationManager::GetFormationSpec(eFormation eFormation) {
  return FormationEval::FindFormationDef(eFormation);
}
