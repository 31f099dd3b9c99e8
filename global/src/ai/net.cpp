// The goal nets of the match logic.
#include "global/src/ai/net.h"

#include <iterator>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/debug/devtools.h"
#include "engine/global/src/debug/tweak.h"
#include "global/src/ai/field.h"

// While this is false ShowNets returns before it does anything, so a size edited in the developer
// menu reaches the shared sizes only once the drawing is on.
bool gbShowAINets = false;
bool gbNoGoals = false;

// Both goals read these same four values, so one change moves the posts at both ends.
// SetNetDimensions sets them, and in a development program ShowNets also overwrites them from the
// mirrors.
f32 cNet::m_fNetWidth = NET_DEFAULT_WIDTH;
f32 cNet::m_fNetHeight = NET_DEFAULT_HEIGHT;
f32 cNet::m_fNetPostRadius = NET_DEFAULT_POST_RADIUS;
f32 cNet::m_fNetPostOffsetFromGoalLine = NET_DEFAULT_POST_OFFSET;

#if !TZ_RELEASE
// CopyToMirrors has to follow each setting of the shared sizes. With stale mirrors the next
// ShowNets that draws would write the old menu values back over the new sizes.
f32 cNet::m_fTweakNetWidth = NET_DEFAULT_WIDTH;
f32 cNet::m_fTweakNetHeight = NET_DEFAULT_HEIGHT;
f32 cNet::m_fTweakNetPostRadius = NET_DEFAULT_POST_RADIUS;
f32 cNet::m_fTweakNetPostOffsetFromGoalLine = NET_DEFAULT_POST_OFFSET;
#endif

namespace {

#if !TZ_RELEASE
// The developer menu's ranges of the shared sizes.
constexpr f32 kNetSizeTweakMax = 10.0f;
constexpr f32 kNetSizeTweakStep = 0.01f;
constexpr f32 kNetPostTweakMin = -1.0f;
constexpr f32 kNetPostTweakMax = 1.0f;
constexpr f32 kNetPostTweakStep = 0.001f;

}  // namespace

// Registered with the AI's other tables (aistatics.cpp).
extern const Tweakable net_tweaks[] = {
    {TWEAK_Title, nullptr, "Nets", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &gbShowAINets, "Show AI Nets", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Bool, &gbNoGoals, "No goals", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &cNet::m_fTweakNetWidth, "Net Width", 0.0f, kNetSizeTweakMax, kNetSizeTweakStep, nullptr},
    {TWEAK_Float, &cNet::m_fTweakNetHeight, "Net Height", 0.0f, kNetSizeTweakMax, kNetSizeTweakStep, nullptr},
    {TWEAK_Float, &cNet::m_fTweakNetPostRadius, "Post Radius", 0.0f, kNetPostTweakMax, kNetPostTweakStep, nullptr},
    {TWEAK_Float, &cNet::m_fTweakNetPostOffsetFromGoalLine, "Post Offset from GoalLine", kNetPostTweakMin,
     kNetPostTweakMax, kNetPostTweakStep, nullptr},
};

namespace {

// The posts and crossbars, and the goal line.
constexpr tzColour kNetColour = {{50, 50, 250, 255}};
constexpr tzColour kGoalLineColour = {{250, 50, 250, 255}};
#endif

}  // namespace

cNet::cNet(int index)
    : m_nIndex(index), m_fDirection(index == 0 ? -1.0f : 1.0f), m_v3NetLocation{{{0.0f, 0.0f, 0.0f}}} {
  // Building a net leaves the shared sizes alone, but a menu edit that ShowNets has not yet taken
  // over is lost here.
  CopyToMirrors();
}

void cNet::SetNetDimensions(f32 fWidth, f32 fHeight, f32 fPostRadius, f32 fPostOffsetFromGoalLine) {
  m_fNetWidth = fWidth;
  m_fNetHeight = fHeight;
  m_fNetPostRadius = fPostRadius;
  m_fNetPostOffsetFromGoalLine = fPostOffsetFromGoalLine;
  CopyToMirrors();
}

void cNet::CopyToMirrors() {
#if !TZ_RELEASE
  m_fTweakNetWidth = m_fNetWidth;
  m_fTweakNetHeight = m_fNetHeight;
  m_fTweakNetPostRadius = m_fNetPostRadius;
  m_fTweakNetPostOffsetFromGoalLine = m_fNetPostOffsetFromGoalLine;
#endif
}

// With the net at x 20, direction +1, width 4, radius 0.1 and offset 0, both posts centre on x
// 19.9, so their outer edge touches x 20, and they stand at y -2 and 2. An fYAdjust of 0.5 puts
// them at y -2.5 and 2.5. The direction mirrors both x terms at the other end, so a positive
// offset moves the posts away from the pitch there too.
void cNet::GetPostLocation(tzVector3& v3PostPosition, unsigned int uPostNum, f32 fYAdjust) const {
  const f32 halfMouth = 0.5f * m_fNetWidth + fYAdjust;
  v3PostPosition.x =
      m_v3NetLocation.x - m_fNetPostRadius * m_fDirection + m_fNetPostOffsetFromGoalLine * m_fDirection;
  v3PostPosition.y = uPostNum == 0 ? m_v3NetLocation.y - halfMouth : m_v3NetLocation.y + halfMouth;
  v3PostPosition.z = m_v3NetLocation.z;
}

// The end is picked by m_fDirection and not by the net's location, so the answer does not depend
// on the net having been placed.
f32 cNet::GetGoalLineX() const { return cField::GetGoalLineX(m_fDirection); }

void cNet::ShowNets() {
#if !TZ_RELEASE
  if (!gbShowAINets) return;
  // These copies come before the loop because GetPostLocation reads the shared sizes. They change
  // what the match logic sees, not just the drawing.
  m_fNetWidth = m_fTweakNetWidth;
  m_fNetHeight = m_fTweakNetHeight;
  m_fNetPostRadius = m_fTweakNetPostRadius;
  m_fNetPostOffsetFromGoalLine = m_fTweakNetPostOffsetFromGoalLine;

  for (const cNet* net : cField::mpNet) {
    if (net == nullptr) continue;
    tzVector3 bottom[2];
    tzVector3 top[2];
    for (unsigned int post = 0; post < 2; ++post) {
      net->GetPostLocation(bottom[post], post, 0.0f);
      top[post] = bottom[post];
      top[post].z += m_fNetHeight;
      g_ShapeRenderer.DrawLine3D(bottom[post], top[post], kNetColour, true);
    }
    g_ShapeRenderer.DrawLine3D(top[0], top[1], kNetColour, true);
  }
  const f32 x = cField::GetGoalLineX(1u);
  const tzVector3 from = {{{x, cField::GetSidelineY(0u), NET_GOAL_LINE_DRAW_HEIGHT}}};
  const tzVector3 to = {{{x, cField::GetSidelineY(1u), NET_GOAL_LINE_DRAW_HEIGHT}}};
  g_ShapeRenderer.DrawLine3D(from, to, kGoalLineColour, true);
#endif
}
