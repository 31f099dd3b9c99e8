// The player indicators.
#include "global/src/gamerender/indicators.h"

#include <algorithm>
#include <cmath>

#include "engine/global/src/gl/glimmediate.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/gltexture.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/charactertweaks.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/player.h"
#if !TZ_RELEASE
#include "engine/global/src/debug/tweak.h"
#endif

// Draws a marker for each character that has a valid controller pad, in two passes over the
// character table followed by a pulse step. The first pass projects each player's body centre,
// fades indicatorInfo and draws the screen-edge markers; the second reads the opacities just
// written and draws the head markers, so their order matters. Both passes put their quads on the
// front-end view through Marker. The pulse advances last, so a carrier's glow normally shows the
// strength left by the frame before.
f32 indicatorInfo[INDICATOR_NUM_CHARACTERS] = {};
f32 s_fOverheadSize = 28.0f;
f32 s_fAdditiveBlendingIntensity = 0.4f;
f32 s_fAdditiveTextureScale = 1.2f;
bool s_bPulseGlowTexture = true;
f32 s_fPulseRate = 2.0f;
f32 s_fGlowIntensityScale = 0.0f;
bool s_bGlowIsRising = false;
s32 s_nLastBallCarrier = -1;

namespace {

constexpr f32 kIndicatorHalfWidth = 320.0f;
constexpr f32 kIndicatorHalfHeight = 240.0f;
// The edge marker stays this far inside the screen, its full side and the
// markers' depth.
constexpr f32 kEdgeClampX = 288.0f;
constexpr f32 kEdgeClampY = 208.0f;
constexpr f32 kEdgeMarkerSide = 64.0f;
constexpr f32 kMarkerDepth = -0.5f;
// A head marker at or below this opacity is not drawn.
constexpr f32 kMinHeadOpacity = 3.0f / 255.0f;
// The grow and glow after a switch of control, seconds.
constexpr f32 kSwitchTime = 0.5f;

// The character as a player (null for anything else).
cPlayer* PlayerAt(int i) {
  cCharacter* c = g_pCharacters[i];
  // The table holds cCharacter pointers and the static_cast is unchecked, so this class test is
  // what makes the downcast valid.
  if (c == nullptr || (c->m_eClassType != FIELDER && c->m_eClassType != GOALIE && c->m_eClassType != PLAYER))
    return nullptr;
  return static_cast<cPlayer*>(c);
}

// The controller's pad number of a human player, or -1.
int PadOf(const cPlayer* player) {
  const cGlobalPad* pad = player->GetGlobalPad();
  if (pad == nullptr) return -1;
  // The range test lets callers index the per-pad texture arrays with any result that is not
  // negative.
  return pad->m_nPadNum >= 0 && pad->m_nPadNum < INDICATOR_NUM_PADS ? pad->m_nPadNum : -1;
}

// v == v fails only for not-a-number, which clamp would pass on to an undefined integer
// conversion. The fraction is cut: 229.5 gives 229.
u8 Byte(f32 v) { return v == v ? static_cast<u8>(std::clamp(v, 0.0f, 255.0f)) : 0; }

// A square marker of the side centred on (x, y), whole screen units.
void Marker(u32 texture, f32 x, f32 y, f32 side, eGLBlend blend, const tzColour& colour) {
  // A texture that does not load skips the marker before any render state is touched.
  if (!glTextureLoad(texture)) return;
  glSetDefaultState(true);
  glSetRasterState(GLS_AlphaTest, GLA_Greater);
  glSetRasterState(GLS_AlphaTestRef, 0);
  glSetRasterState(GLS_AlphaBlend, blend);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTexture(texture, GLTT_Diffuse);
  // Cuts the centre to whole units, toward zero. The value must fit an s32; callers see to that by
  // clamping or by a range check.
  const f32 cx = static_cast<f32>(static_cast<s32>(x)), cy = static_cast<f32>(static_cast<s32>(y));
  glPoly2 poly;
  poly.SetupRectangle(cx - 0.5f * side, cy - 0.5f * side, side, side, kMarkerDepth);
  poly.SetColour(colour);
  poly.Attach(GLV_FrontEnd, 0);
  // Puts the defaults back so this blend mode does not carry over to the next draw.
  glSetDefaultState(true);
}

bool InPlay() {
  return g_pGame != nullptr && (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME);
}

}  // namespace

void UpdateAndRenderOffScreenIndicators(float dt) {
  const bool inPlay = InPlay();
  for (int i = 0; i < INDICATOR_NUM_CHARACTERS; ++i) {
    cPlayer* player = PlayerAt(i);
    if (player == nullptr) continue;
    const PlayerTweaks* tweaks = player->GetTweaks();
    tzVector3 centre = player->m_v3Position;
    if (tweaks != nullptr) centre.z += 0.5f * tweaks->fPhysCapsuleHeight;
    tzVector3 s;
    glViewProjectPoint(GLV_Unshadowed, centre, s);
    // Stored before the pad test, so players without a controller get a screen position too.
    player->m_v3ScreenPosition = s;

    const int pad = PadOf(player);
    if (pad < 0) continue;
    f32& opacity = indicatorInfo[i];
    // Not-a-number (a point on the camera's plane) counts as off the screen.
    const bool onScreen = std::fabs(s.x) <= 1.0f && std::fabs(s.y) <= 1.0f && std::fabs(s.z) <= 1.0f;
    // The edge marker vanishes at once here; the falling opacity only brings the head marker back
    // to full, which takes 0.9 / 1.2 = 0.75 s from the cap.
    if (onScreen || !inPlay) {
      opacity = std::max(0.0f, opacity - dt * fOpacityFadePerSecond);
      continue;
    }
    opacity = std::min(fMaxAlpha, opacity + dt * fOpacityFadePerSecond);
    // Not-a-number becomes the screen's centre on that axis, since clamp would not remove it.
    const f32 sx = s.x == s.x ? s.x : 0.0f, sy = s.y == s.y ? s.y : 0.0f;
    // On the 640 by 480 screen, sx = 1.5 gives 480, clamped to 288, so x = 608; sx = -2 gives x =
    // 32.
    const f32 x = kIndicatorHalfWidth + std::clamp(kIndicatorHalfWidth * sx, -kEdgeClampX, kEdgeClampX);
    const f32 y = kIndicatorHalfHeight + std::clamp(kIndicatorHalfHeight * sy, -kEdgeClampY, kEdgeClampY);
    const f32 m = std::max(std::fabs(sx), std::fabs(sy));
    // Shrinks the marker the farther out the player is: m = 1 gives scale 1 and a side of 64, m =
    // 2 gives 0.75 and 48, m = 3 or more gives 0.5 and 32.
    const f32 scale = 1.0f - 0.5f * std::clamp(std::fabs(1.0f - m), 0.0f, 2.0f) / 2.0f;
    Marker(uIndicatorTexID[pad], x, y, kEdgeMarkerSide * scale, GLB_Standard,
           tzColour{{255, 255, 255, Byte(255.0f * opacity)}});
  }
}

void UpdateAndRenderPlayerIndicators(float dt) {
  s32 carrier = -1;
  for (int i = 0; i < INDICATOR_NUM_CHARACTERS; ++i) {
    cPlayer* player = PlayerAt(i);
    if (player == nullptr) continue;
    const int pad = PadOf(player);
    if (pad < 0) continue;
    const f32 o = 1.0f - indicatorInfo[i];
    if (o <= kMinHeadOpacity) continue;

    const GameTweaks* game = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
    tzVector3 head = player->m_nHeadJointIndex >= 0 ? player->GetJointPosition(player->m_nHeadJointIndex)
                                                    : player->m_v3Position;
    if (game != nullptr) head.z += game->fIndicatorDistAboveHead;
    tzVector3 p;
    glViewProjectPoint(GLV_Unshadowed, head, p);
    if (!(p.x == p.x) || !(p.y == p.y)) continue;
    const f32 x = kIndicatorHalfWidth + kIndicatorHalfWidth * p.x;
    // The pixel offset comes off after projection, so the camera does not scale it as it does the
    // world-space lift above.
    const f32 y = kIndicatorHalfHeight + kIndicatorHalfHeight * p.y - (game != nullptr ? game->fIndicatorDistInPixels : 0.0f);
    // The negated form also rejects not-a-number, and the bound keeps Marker's cast to s32 in
    // range.
    if (!(std::fabs(x) < 1e6f) || !(std::fabs(y) < 1e6f)) continue;
    const tzColour marker{{255, 255, 255, Byte(255.0f * o)}};

    if (player->m_UserControlledTime < kSwitchTime) {
      // t runs from 1 down to 0 over the switch time: at 0.125 s it is 0.75, so the marker's side
      // is 28 * 1.75 = 49 and the glow's grey level is 76.
      const f32 t = (kSwitchTime - player->m_UserControlledTime) / kSwitchTime;
      const f32 scale = 1.0f + t;
      const u8 k = Byte(255.0f * s_fAdditiveBlendingIntensity * t);
      Marker(uIndicatorTexID[pad], x, y, s_fOverheadSize * scale, GLB_Standard, marker);
      Marker(uGlowTexID[pad], x, y, s_fOverheadSize * scale * s_fAdditiveTextureScale, GLB_Additive,
             tzColour{{k, k, k, 255}});
    } else if (player->GetBall() != nullptr) {
      // Not reached during the switch effect, so a carrier just taken over is recorded only once
      // that effect ends.
      carrier = i;
      // The pulse restarts from dark only if the last frame had no carrier; a direct change of
      // carrier keeps its phase.
      if (s_nLastBallCarrier < 0) {
        s_fGlowIntensityScale = 0.0f;
        s_bGlowIsRising = true;
      }
      const u8 k = Byte(255.0f * s_fAdditiveBlendingIntensity * (s_bPulseGlowTexture ? s_fGlowIntensityScale : 1.0f));
      Marker(uIndicatorTexID[pad], x, y, s_fOverheadSize, GLB_Standard, marker);
      Marker(uGlowTexID[pad], x, y, s_fOverheadSize * s_fAdditiveTextureScale, GLB_Additive, tzColour{{k, k, k, 255}});
    } else {
      Marker(uIndicatorTexID[pad], x, y, s_fOverheadSize, GLB_Standard, marker);
    }
  }
  // Written after the loop so that the test above compares with the previous frame for each
  // character.
  s_nLastBallCarrier = carrier;
}

void UpdateAndRenderIndicators(float dt) {
  UpdateAndRenderOffScreenIndicators(dt);
  UpdateAndRenderPlayerIndicators(dt);
  if (!s_bPulseGlowTexture) return;
  // At the default rate of 2 per second the strength climbs for 0.5 s and falls for 0.5 s; any
  // overshoot at either end is dropped.
  const f32 step = s_fPulseRate * dt;
  if (s_bGlowIsRising) {
    s_fGlowIntensityScale += step;
    if (s_fGlowIntensityScale > 1.0f) {
      s_fGlowIntensityScale = 1.0f;
      s_bGlowIsRising = false;
    }
  } else {
    s_fGlowIntensityScale -= step;
    if (s_fGlowIntensityScale < 0.0f) {
      s_fGlowIntensityScale = 0.0f;
      s_bGlowIsRising = true;
    }
  }
}

#if !TZ_RELEASE
// A const at namespace scope has internal linkage by default; this declaration makes the table
// visible to other source files.
extern const Tweakable indicator_tweaks[6];

const Tweakable indicator_tweaks[6] = {
    {TWEAK_Title, nullptr, "Overhead Indicator", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &s_fOverheadSize, "indicator size", 0.0f, 64.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fAdditiveBlendingIntensity, "Additive Blending Intensity", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &s_fAdditiveTextureScale, "Additive Texture Scale", 0.0f, 4.0f, 0.05f, nullptr},
    {TWEAK_Bool, &s_bPulseGlowTexture, "Pulse Glow Texture", 0.0f, 1.0f, 1.0f, nullptr},
    {TWEAK_Float, &s_fPulseRate, "Pulse Rate", 0.0f, 10.0f, 0.1f, nullptr},
};
#endif
