// The character triggers: what the characters' animation triggers and the
// match code's moments make of effects, sounds and controller rumble.
//
// Two sides share one way of attaching an effect to a character and the same
// sound, rumble and naming conventions:
//  - CharacterTriggerHandler hears every trigger fired while a character's
//    animation is updated (through the animation-tag interpreter) and reacts
//    by the trigger's 32-bit identifier, for g_pCurrentlyUpdatingCharacter;
//  - the character-effect operations (EmitBallShot, EmitDaze, KillWindups ...)
//    are called by the ball, the players, the power-ups, the AI and the state
//    transitions when something happens in play.
//
// Effects attached to a character or to the ball take their position,
// velocity, pose and animation each frame from the render snapshot being
// drawn, so the same effect follows the character in play and in replays.
// Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/math/vector.h"
#include "engine/lunabox/src/plataudio/plataudio.h"

class EmissionController;
class PhysicsObject;
class cCharacter;
class cFielder;
class cPlayer;
class Goalie;
enum eBallShotEffectType : s32;
enum eCharacterClass : s32;

namespace Audio {
class cWorldSFX;
enum CharDialogueType : s32;
enum eCharSFX : u32;
enum eWorldSFX : u32;
}  // namespace Audio

// ---- constants ---------------------------------------------------------------------

// The intensity the animation-tag interpreter gives every trigger it fires.
constexpr f32 ANIMTAG_TRIGGER_INTENSITY = 100.0f;
// The volume of every sound started here (100: the sound's own volume).
constexpr f32 CHARTRIGGER_SOUND_VOLUME = 100.0f;
// The ground height of the effects started here.
constexpr f32 CHARTRIGGER_EFFECT_GROUND = 0.02f;
// The electrocution blink's tweak range and default.
constexpr s32 CHARTRIGGER_BLINK_MIN = 0;
constexpr s32 CHARTRIGGER_BLINK_MAX = 20;
constexpr s32 CHARTRIGGER_BLINK_DEFAULT = 5;

// ---- records -------------------------------------------------------------------------

// One fired trigger as the handler receives it.
struct AnimTriggerCallbackInfo {
  u32 m_uTrigger;       // the trigger's 32-bit identifier
  f32 m_fIntensity;     // ANIMTAG_TRIGGER_INTENSITY from the interpreter
};

// ---- the handler -------------------------------------------------------------------------

// Reacts to a trigger of the character being updated (g_pCurrentlyUpdatingCharacter;
// nothing without one).  Called by the game's animation-tag interpreter while a
// character's animation is updated.  Unknown identifiers do nothing.
void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info);

// The trigger callback the character template table names for its field
// players: forwards to the handler.
void AnimTriggerCallback_VANTOR(const AnimTriggerCallbackInfo* info);

// ---- character-effect operations ---------------------------------------------------------

void EmitSlideTackleTrail(cCharacter* character);
void KillSlideTackleTrail(cCharacter* character);
void EmitTackleImpact(cPlayer* player);
void EmitChainBite(cFielder* fielder);
void EmitStar(cFielder* fielder);
void KillStar(cFielder* fielder);
void EmitMushroom(cFielder* fielder);
void KillMushroom(cFielder* fielder);
void EmitDust(cPlayer* player, const char* name);
// Development: the effect by the prefix rule from the player's effects name;
// release: the character's blur instead.  Both rumble.
void EmitTurbo(cPlayer* player, const char* name);
void EmitWindupAtCharacter(cCharacter* character, const char* name);
void EmitWindupAtBall(cCharacter* character, const char* name);
void KillWindup(cCharacter* character, const char* name, bool bShot);
// KillWindup with the shot flag for the four wind-ups, in order.
void KillWindups(cCharacter* character);
#if TZ_RELEASE
// With bRumble, every field player of both teams rumbles first.
void EmitGoalieCatch(Goalie* goalie, const char* name, bool bRumble);
#else
void EmitGoalieCatch(Goalie* goalie, const char* name);
#endif
void EmitBallWallHit(const char* name);
void CharacterElectrocutionEffect(cCharacter* character, const tzVector3& position, const tzVector3& direction);
void EmitElectrocutionExplosion(cCharacter* character);
void EmitFreeze(cPlayer* player);
void EmitUnFreeze(cPlayer* player);
void EmitDaze(cPlayer* player);
void KillDaze(cPlayer* player);
void EmitSolidRumble(cPlayer* player);
// Effects, rumble and the kick sound of a shot or pass of the type; no kick
// sound when bSilent or while a perfect pass is under way.
void EmitBallShot(cPlayer* shooter, eBallShotEffectType type, cPlayer* other, bool bSilent);
#if TZ_RELEASE
// With bKill the field players' effects of that name are destroyed, else ended.
void KillBallShot(const char* name, bool bKill);
#else
void KillBallShot(const char* name);
#endif
void EmitBallPass(cPlayer* passer);
#if TZ_RELEASE
// Without the reception sound when bSilent.
void EmitBallImpact(cPlayer* player, bool bSilent);
#else
void EmitBallImpact(cPlayer* player);
#endif
// The normalised time (0 to 1) of the n-th (from 0) trigger of that
// identifier in the character's current animation, or -1.
f32 GetCurrentAnimTriggerTime(const cCharacter* character, u32 trigger, int n);
// Called for each trigger of the animation: its normalised time, the
// animation's duration in seconds, the identifier, 0 and the caller's data;
// false stops the walk.
typedef bool (*tAnimTriggerInfoCallback)(f32 time, f32 duration, u32 trigger, u32 unused, void* data);
void GetAnimTriggerInfo(const cCharacter* character, int animIndex, tAnimTriggerInfoCallback callback, void* data);
// The effect by the prefix rule (the plain name without a prefix), on the pose.
void EmitGeneric(cCharacter* character, const char* name, const char* prefix);

// The prefix rule: the group prefix + "_" + name + "_grass", else (a prefix
// given) "_" + name + "_grass", unchecked; the plain name without a prefix.
// Writes the group name chosen into out (size bytes).
void CharacterEffectName(char* out, u32 size, const char* prefix, const char* name);

// ---- per-frame effect updates ------------------------------------------------------------

// Each reads the render snapshot being drawn and leaves the effect as it is
// while there is none.
void UpdateEmitterFromBall(EmissionController& controller);
// The pose and animation of the character whose index is the user data.
void UpdateEmitterPoseFromCharacter(EmissionController& controller);
// Also that character's position and velocity.
void UpdateEmitterFromCharacter(EmissionController& controller);
// Position, velocity, pose and animation of the character of that index; the
// second also turns the direction to the character's facing.
void UpdateEmitterFromCharacterIdx(EmissionController& controller, int index);
void UpdateEmitterFromCharacterIdxWithCoordSys(EmissionController& controller, int index);

// ---- the electrocution blink ---------------------------------------------------------------

// Updates between the electrocution texture's flips ("Electrocution Blink
// Speed", 0 to 20 in the developer's "ElectricFence" table).
extern s32 sNumUpdatesBetweenElectrocutionToggles;
// The countdown shared by every electrocuted character, and the texture's state.
extern s32 g_nElectrocutionBlinkCountdown;
extern bool g_bElectrocutionTextureOn;

// ---- where the sounds go ----------------------------------------------------------------

// Every sound the character triggers start or stop goes through the object
// g_pCharacterTriggerAudio points at; the default plays on the characters'
// sound sets and the world players.  Tests put a recorder in its place.
class CharacterTriggerAudio {
public:
  virtual ~CharacterTriggerAudio() = default;
  // A sound of the character's set; VECTORS stands at `at` when given, else at
  // the character's position.
  virtual void PlayChar(cCharacter* character, Audio::eCharSFX sound, PosUpdateMethod how, const tzVector3* at);
  virtual void StopChar(cCharacter* character, Audio::eCharSFX sound);
  virtual bool IsCharTracking(cCharacter* character, Audio::eCharSFX sound);
  virtual void Dialogue(cCharacter* character, Audio::CharDialogueType type, f32 delay);
  virtual void WalkFootstep(cCharacter* character);
  virtual void CaptainCall(cCharacter* character, eCharacterClass captain);
  // A world sound at a fixed position, or following a body when follow is given.
  virtual void PlayWorldAt(Audio::cWorldSFX& player, Audio::eWorldSFX sound, const tzVector3* at,
                           PhysicsObject* follow);
  // A plain world sound (volume 100, delay -1, tracked, the pan given).
  virtual void PlayWorld(Audio::cWorldSFX& player, Audio::eWorldSFX sound, f32 pan);
  virtual void StopWorld(Audio::cWorldSFX& player, Audio::eWorldSFX sound);
  // The player is enabled.
  virtual bool IsWorldEnabled(Audio::cWorldSFX& player);
};

extern CharacterTriggerAudio* g_pCharacterTriggerAudio;
