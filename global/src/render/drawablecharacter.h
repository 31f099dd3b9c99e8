// The drawable character: the render record of one animated figure in a
// render snapshot.  Each of the match's ten characters has one, and so do the
// stadium's chained biter and boss.  A record holds where the figure is, which
// way it faces and looks, its dirt and effects texturing, and its own pose
// accumulator whose node matrices are the figure's posed skeleton.
//
// Records are grabbed from the live figure, blended between two snapshots,
// and (after a replay frame is read) posed from the tree read with them.  A
// match character is drawn from its record by SendToGl, lit, dirtied and
// effect-textured, with its projected shadow; the stadium characters draw
// themselves from the record's accumulator.
//
// The effects texturings (freeze, fire, star, electrocution) are one table,
// fxTexturing, shared by every character that wears one.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class cCharacter;
class cPN_SAnimController;
class cPoseAccumulator;
class cPoseNode;
class Gorath;
class SkinAnimatedMovableNPC;
struct glModel;

// ---- effects texturing --------------------------------------------------------------------------

enum eEffectsTextureType : s32 {
  eFXTex_Nothing = 0,
  eFXTex_Freeze = 1,
  eFXTex_Fire = 2,
  eFXTex_Star = 3,
  eFXTex_Electrocution = 4,
  eFXTex_Num = 5,
};

// How a character wearing an effect is textured.
class EffectsTexturing {
public:
  u32 m_uTexture;          // the effect's texture; GL_HANDLE_NONE for none
  eGLBlend m_eBlendMode;   // GLB_None: the packets keep their blending
  bool m_bEnviro;          // the no-rasterised-alpha block goes on every packet
  bool m_bDetail;          // the texture goes into the detail slot, else the diffuse one
};

// The table, by type; the textures are looked up by name before the
// program's entry runs.
extern EffectsTexturing fxTexturing[eFXTex_Num];
// The address of the type's entry.
EffectsTexturing* fxGetTexturing(eEffectsTextureType type);

// ---- settings (the developer's "Character" table under "Render") ---------------------------------

// Characters lit through a light-ramp texture.
extern bool g_bCharacterTextureLighting;
// The scale of the projected-shadow radius.
extern f32 g_fRadiusScale;
// Subtracted from the dirt level.
extern f32 tweakDirt;

// ---- the record -----------------------------------------------------------------------------------

class DrawableCharacter {
public:
  DrawableCharacter();
  // Deletes the accumulator.
  ~DrawableCharacter();
  // A record owns its accumulator: snapshots hold records in place.
  DrawableCharacter(const DrawableCharacter&) = delete;
  DrawableCharacter& operator=(const DrawableCharacter&) = delete;

  // Take the live figure's state; a figure without a pose tree breaks into
  // the debugger in the development program.
  void Grab(cCharacter& ch);
  void Grab(SkinAnimatedMovableNPC& npc);
  // The record between a and b at blend[0] (0: a, 1: b).
  void Blend(const float* blend, const DrawableCharacter& a, const DrawableCharacter& b);
  // The end of reading a replay frame: the tree read with the record is
  // evaluated into the accumulator, the node matrices are built with the head
  // tracking, and the tree is deleted.
  void BuildPoseAfterRead();

  // Draws the match character posed by this record, with its shadow.
  void SendToGl(cCharacter& ch);

  // Where the ball sits in the character's hands: the translation of the
  // ball joint's node matrix (the origin without a player or a pose).
  tzVector3 GetBallPosition() const;
  // The live character's current animation controller (null for NPCs).
  cPN_SAnimController* GetAnimController() const;

  // The single-character filter of the super shot's camera.
  static void RenderAllCharacters();
  static void RenderOnlyOneCharacter(cCharacter* ch);

  // The world matrix of the record: turned by the facing, at the position.
  tzMatrix4 WorldMatrix() const;

  // ---- fields, in order

  bool mVisible;
  tzVector3 mPosition;
  tzVector3 mBip01Position;
#if TZ_RELEASE
  tzVector3 mHeadPosition;
#endif
  // Height of the pelvis (match character) or of the root node (NPC); grabbed only.
  f32 mHeight;
  tzVector3 mVelocity;
  u16 mFacingDirection;
  u16 mHeadSpin;
  u16 mHeadTilt;
  // The live figure's tree while grabbed, a tree read from a frame until the
  // pose is built, null after a blend.
  cPoseNode* mPoseTree;
  // Owned.
  cPoseAccumulator* mPoseAccumulator;
  EffectsTexturing* mEffectsTexturing;
  cCharacter* mCharacter;
  Gorath* mGorath;
  // 0 clean to 255 fully dirty.
  u8 mDirt;
#if !TZ_RELEASE
  // The figure's debug state, handed back to its replay debug drawing.
  int mState;
#endif

  // The character drawn alone while a super shot is shown (null: all).
  static cCharacter* spRenderOnlyThisCharacter;
  // The super-shot lighting.
  static bool sSTSLighting;
  static bool sShadowRenderingDisabled;

private:
  // Copies or assigns the figure's accumulator into the record's.
  void TakeAccumulator(const cPoseAccumulator* source);
  // The node matrices from the accumulator's channels, head tracked.
  void BuildMatrices();
};

// The build hook on the head joint: the head's matrix from the record's spin
// and tilt.  userData is the record.
void DrawableCharacterHeadTrackCallback(std::uintptr_t userData, std::uintptr_t unused, cPoseAccumulator* accumulator,
                                        unsigned joint, int parent);

// ---- steps the tests read ---------------------------------------------------------------------------

namespace drawablecharacter {

// The shadow factors of a character class.
struct ShadowScale {
  f32 fRadius;
  f32 fSize;
  f32 fScalar;
};
ShadowScale ShadowScaleOf(s32 characterClass);
// The radius of the frustum test of a character class.
f32 CullRadiusOf(s32 characterClass);
// The angle blend that takes the shorter way round.
u16 BlendAngle(u16 a, u16 b, f32 w);
// The diffuse level of a dirt-mapped packet.
u32 DirtLevel(u8 dirt);
// The key light of the cut-scenes, turned by the view's yaw (radians), negated.
tzVector3 CutSceneLightDirection(f32 viewYaw);

}  // namespace drawablecharacter
