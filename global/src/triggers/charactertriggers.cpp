// The character triggers: the trigger handler's table, the character-effect
// operations, the per-frame effect updates and the electrocution blink.
#include "global/src/triggers/charactertriggers.h"
#include "global/src/triggers/charactertriggers_internal.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/global/src/triggers/animtagscriptinterpreter.h"
#include "global/src/ai/animproperties.h"
#include "global/src/ai/character.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/player.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/db/gameinfo.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/physics/physicsaiball.h"
#include "global/src/pad/rumbleactions.h"
#include "global/src/gamerender/motionblur.h"
#include "global/src/render/drawablecharacter.h"
#include "global/src/render/presentation.h"
#include "global/src/gamerender/electricfence.h"
#include "sdk/os/os.h"

using namespace Audio;
using namespace CharacterTriggers;

// Turns animation triggers and direct Emit and Kill calls into sounds, pad rumble and particle
// effects. CharacterTriggerHandler offers each trigger to the program's own rows, then to the
// shared table, and both the table and the operations build on the same small helpers. A character
// effect is attached to its character and then refreshed by an update callback, which reads the
// render snapshot at the character index held in m_uUserData. Sounds go through
// g_pCharacterTriggerAudio. The electrocution blink keeps one countdown and one on/off state for
// all characters together.
s32 sNumUpdatesBetweenElectrocutionToggles = CHARTRIGGER_BLINK_DEFAULT;
// Updates left before the next flip; at 0 the next electrocution update flips the texture and
// draws a new count.
s32 g_nElectrocutionBlinkCountdown = 0;
// The state last handed to a character; each flip inverts it, whichever character's effect causes
// the flip.
bool g_bElectrocutionTextureOn = false;

// The helpers of the character triggers: charactertriggers_internal.h declares
// the ones each program's own rows use too.
namespace CharacterTriggers {

// ---- constants -----------------------------------------------------------------------

// The user data of an effect attached to no character.
constexpr u32 kNoOwner = 0xFFFFFFFFu;
// Effect group names are built into buffers of this size.
constexpr u32 kGroupNameSize = 96;
// Missing groups reported, at most this many names.
constexpr u32 kMaxReportedGroups = 64;

// ---- characters and the snapshot ---------------------------------------------------------

cCharacter* CharacterOfIndex(u32 index) { return index < GAME_NUM_CHARACTERS ? g_pCharacters[index] : nullptr; }

// Relies on the order of the class types: any value from PLAYER upwards is cast to cPlayer, so a
// type that is not a player must stay below it. Null and other characters give null, which callers
// use as the type test.
cPlayer* AsPlayer(cCharacter* c) {
  return c != nullptr && c->GetClassType() >= PLAYER ? static_cast<cPlayer*>(c) : nullptr;
}
cFielder* AsFielder(cCharacter* c) {
  return c != nullptr && c->GetClassType() == FIELDER ? static_cast<cFielder*>(c) : nullptr;
}
Goalie* AsGoalie(cCharacter* c) { return c != nullptr && c->GetClassType() == GOALIE ? static_cast<Goalie*>(c) : nullptr; }

// False for null and for characters that are not players, so it can be asked of any character.
bool HasController(cCharacter* c) {
  const cPlayer* p = AsPlayer(c);
  return p != nullptr && p->m_pController != nullptr;
}

// Null when there is no replay manager or it has no render snapshot; the update callbacks have to
// handle both.
const RenderSnapshot* Snapshot() {
  const ReplayManager* replay = ReplayManager::Instance();
  return replay != nullptr ? replay->mRender : nullptr;
}

tzVector3 Vec(f32 x, f32 y, f32 z) {
  tzVector3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

// ---- sounds and rumble ----------------------------------------------------------------------

void CharSound(cCharacter* c, eCharSFX sound, PosUpdateMethod how) {
  // The character must not be null: the audio object calls straight through it. The effect and
  // rumble helpers do accept null, so operations that also play a sound check the character first.
  g_pCharacterTriggerAudio->PlayChar(c, sound, how, nullptr);
}
void StopCharSound(cCharacter* c, eCharSFX sound) { g_pCharacterTriggerAudio->StopChar(c, sound); }
void Dialogue(cCharacter* c, CharDialogueType type) { g_pCharacterTriggerAudio->Dialogue(c, type, SFX_NO_DELAY); }
// Gives a point and no body, so the sound is placed at that point and does not follow anything.
void StadiumSoundAt(eWorldSFX sound, const tzVector3& at) {
  g_pCharacterTriggerAudio->PlayWorldAt(gStadGenSFX, sound, &at, nullptr);
}
void StopStadiumSound(eWorldSFX sound) { g_pCharacterTriggerAudio->StopWorld(gStadGenSFX, sound); }

// The star's and the mushroom's sounds, at the fielder's body.
void PowerupSoundAtBody(cFielder* f, eWorldSFX sound) {
  // The body comes from the fielder's sound set and may be null; PlayWorldAt then falls back to
  // the fielder's position.
  PhysicsObject* body = f->m_pCharacterSFX != nullptr ? f->m_pCharacterSFX->mpPhysObj : nullptr;
  g_pCharacterTriggerAudio->PlayWorldAt(gPowerupSFX, sound, &f->m_v3Position, body);
}

// Null and characters that are not players are skipped, so callers can pass any entry of
// g_pCharacters.
void Rumble(cCharacter* c, eRumbleActionPreset preset) {
  cPlayer* p = AsPlayer(c);
  if (p != nullptr) BeginRumbleAction(preset, p->GetGlobalPad());
}

// ---- effects ------------------------------------------------------------------------------------

// Names of the missing groups already reported.
u32 s_uReportedGroups[kMaxReportedGroups];
u32 s_nReportedGroups = 0;

// Keeps hashes instead of names, so two names with the same hash count as one. Once the table is
// full a new name is no longer remembered and is reported each time it is asked for.
void ReportMissingGroup(const char* name) {
  const u32 hash = tzStringHash(name);
  for (u32 i = 0; i < s_nReportedGroups; ++i) {
    if (s_uReportedGroups[i] == hash) return;
  }
  if (s_nReportedGroups < kMaxReportedGroups) s_uReportedGroups[s_nReportedGroups++] = hash;
  OSReport("Character effect \"%s\" has no effects group: nothing starts\n", name);
}

EffectsGroup* GroupOrReport(const char* name) {
  EffectsGroup* group = fxGetGroup(name);
  if (group == nullptr) ReportMissingGroup(name);
  return group;
}

// Creates the effect at the character's position, attaches it and picks its update callback from
// the binding. The group is looked up before the character is checked, so a missing group is
// reported even for a null character. The result is null in either case, and callers must allow
// for that.
EmissionController* StartCharacterEffect(cCharacter* c, const char* name, eEffectBinding binding) {
  EffectsGroup* group = GroupOrReport(name);
  if (group == nullptr || c == nullptr) return nullptr;
  EmissionController* e = EmissionManager::Create(group, 0);
  e->SetPosition(c->m_v3Position);
  e->SetVelocity(Vec(0.0f, 0.0f, 1.0f));
  e->m_fGround = CHARTRIGGER_EFFECT_GROUND;
  c->AttachEffect(e);
  // BIND_FOLLOWING renews position, velocity and pose from the snapshot. The other binding renews
  // only the pose and the clip, so the effect stays where it was started or where the caller puts
  // it afterwards.
  e->SetUpdateCallback(binding == BIND_FOLLOWING ? &UpdateEmitterFromCharacter : &UpdateEmitterPoseFromCharacter);
  return e;
}

// An effect at a place, attached to nothing.
EmissionController* StartPlacedEffect(const char* name, const tzVector3& at, const tzVector3& velocity) {
  EffectsGroup* group = GroupOrReport(name);
  if (group == nullptr) return nullptr;
  EmissionController* e = EmissionManager::Create(group, 0);
  // Lies far outside the character range, so code that takes the user data as an index finds no
  // character. No update callback is set either: the effect keeps the position and velocity given
  // here.
  e->m_uUserData = kNoOwner;
  e->SetPosition(at);
  e->SetVelocity(velocity);
  e->m_fGround = CHARTRIGGER_EFFECT_GROUND;
  return e;
}

// Accepts null, so the result of a start can be passed in directly even when its group is missing.
void Place(EmissionController* e, const tzVector3& at, const tzVector3& velocity) {
  if (e == nullptr) return;
  e->SetPosition(at);
  e->SetVelocity(velocity);
}

// Replaces the callback chosen by the binding: from then on position and velocity come from the
// ball in the snapshot, though the effect remains attached to its character.
void FollowBall(EmissionController* e) {
  if (e != nullptr) e->SetUpdateCallback(&UpdateEmitterFromBall);
}

// The character must not be null, because its effects name is read before StartCharacterEffect can
// check it.
EmissionController* StartPrefixedEffect(cCharacter* c, const char* name, eEffectBinding binding) {
  char group[kGroupNameSize];
  CharacterEffectName(group, sizeof group, c->m_szEffectsName, name);
  return StartCharacterEffect(c, group, binding);
}

// Ends (or destroys) the field players' effects of a group, both teams.
void EndFieldPlayersEffect(const char* name, bool bKill) {
  // The field players of both teams fill the first slots of g_pCharacters: with 4 fielders per
  // team the loop covers slots 0 to 7. Empty slots are passed over.
  for (int i = 0; i < 2 * g_nNumFieldersPerTeam; ++i) {
    cCharacter* c = g_pCharacters[i];
    if (c == nullptr) continue;
    if (bKill) c->KillEffect(name);
    else c->EndEffect(name);
  }
}

// ---- classes ---------------------------------------------------------------------------------------

#if TZ_RELEASE
// The class is one of the nine captains'.
bool IsCaptainClass(eCharacterClass cc) {
  // Converts each team to its captain's class and compares. This needs the captains' teams to
  // stand together in the enum, from TEAM_FENNET up to just before TEAM_NUM.
  for (int team = TEAM_FENNET; team < TEAM_NUM; ++team) {
    if (ConvertToCharacterClass(eTeamID(team)) == cc) return true;
  }
  return false;
}
#endif

bool IsOneOf(s32 animID, std::initializer_list<s32> ids) {
  for (s32 id : ids) {
    if (animID == id) return true;
  }
  return false;
}

// ---- the ball impact ---------------------------------------------------------------------------

void BallImpact(cPlayer* player, bool bSilent) {
  // The trigger table passes the result of AsPlayer, so a character that is not a player arrives
  // as null and ends here.
  if (g_pBall == nullptr || player == nullptr) return;
  // The flying sound that EmitBallPass started for a volley pass has to end when the ball is met.
  if (g_pBall->mbIsVolleyPass) StopStadiumSound(BALLSFX_PASS_VOLLEY_FLY);
#if TZ_RELEASE
  StopStadiumSound(BALLSFX_PASS_PERFECT_FLY);
#endif
  // The effect starts at the player and is then moved to the ball. The pose binding never touches
  // the position, so it stays at the point of contact while the ball moves on.
  Place(StartCharacterEffect(player, "ball_impact", BIND_POSE), g_pBall->m_v3Position, g_pBall->m_v3Velocity);
  // Only fielders make a reception sound. A goalie, or a silent impact, still gets the effect and
  // the rumble.
  if (player->GetClassType() == FIELDER && !bSilent) {
    eWorldSFX reception = BALLSFX_PASS_RECEIVE;
    if (IsOneOf(player->m_eAnimID, {ANIM_PASS_RECEIVE_VOLLEY_IDLE_1200, ANIM_PASS_RECEIVE_VOLLEY_RUN_1200,
                                    ANIM_PASS_RECEIVE_VOLLEY_RUN_0300, ANIM_PASS_RECEIVE_VOLLEY_RUN_0900}))
      reception = BALLSFX_CHEST;
#if TZ_RELEASE
    // Runs after the chest test and overrides the sound when the player receives the ball in one
    // of these running clips.
    if (IsOneOf(player->m_eAnimID, {ANIM_RUN_WB, ANIM_RUN_RIGHT_WB, ANIM_RUN_LEFT_WB, ANIM_RUN_WB_TURBO,
                                    ANIM_RUN_WB_TURBO_2, ANIM_RUN_WB_TURBO_3, ANIM_RUN_WB_TURBO_TURN_300,
                                    ANIM_RUN_WB_TURBO_TURN_900, ANIM_RUN_WB_TURBO_TURN_600}))
      reception = BALLSFX_DRIBBLE_RUN;
#endif
    StadiumSoundAt(reception, player->m_v3Position);
  }
  Rumble(player, eRP_SMALL_CONTACT);
}

// ---- the trigger table --------------------------------------------------------------------------

bool CarrierOnly(cCharacter* c) {
  // Without a ball the restriction falls away and every character passes. With one, the owner
  // passes, and in the release program so does any player with a controller.
  if (g_pBall == nullptr || g_pBall->m_pOwner == c) return true;
#if TZ_RELEASE
  return HasController(c);
#else
  return false;
#endif
}

// The trigger table shared by both programs (each program's own rows come
// first: HandleProgramTrigger).  True when the identifier was handled.
bool HandleSharedTrigger(cCharacter* c, u32 trigger) {
  // True means that the identifier is known, not that something happened: a row meant for goalies
  // or fielders also returns true for other characters. Rows that share a name with an Emit
  // function call it or the same helper, so both ways give the same result.
  switch (trigger) {
    case 0xD900F524u: CharSound(c, CHARSFX_LAND); return true;
    case 0x19076C94u:
      CharSound(c, CHARSFX_BODYFALL);
      Dialogue(c, CHAR_DIALOGUE_PAIN);
      return true;
    case 0xEF7B7383u: CharSound(c, CHARSFX_KICK_ATTEMPT); return true;
    case 0xB8684601u: CharSound(c, CHARSFX_JUMP); return true;
    case 0x0C3A8B39u:
      Rumble(c, eRP_SMALL_CONTACT);
      CharSound(c, CHARSFX_JUMP);
      return true;
    case 0xC19CB638u: CharSound(c, CHARSFX_SLIDE, PHYSOBJ); return true;
    // Paired with the next row, which stops the same sound; a clip that fires only this one leaves
    // the stopping to others.
    case 0x8758B65Au: CharSound(c, CHARSFX_NIS_SPIN_LOOP, PHYSOBJ); return true;
    case 0x1DB5C7FFu: StopCharSound(c, CHARSFX_NIS_SPIN_LOOP); return true;
    case 0x12D0B9BFu: Dialogue(c, CHAR_DIALOGUE_ATTACK); return true;
    case 0x42E9F9CFu: Dialogue(c, CHAR_DIALOGUE_PAIN); return true;
    case 0xA9BF9E5Au: Dialogue(c, CHAR_DIALOGUE_WAVE); return true;
    case 0x05120C87u: Dialogue(c, CHAR_DIALOGUE_EXERT); return true;
    case 0x0618ECF3u:  // "throw"
      CharSound(c, CHARSFX_THROW);
      // Only a goalie's throw adds the ball's own sound; other characters make just the throwing
      // sound and the effort.
      if (c->GetClassType() == GOALIE) StadiumSoundAt(BALLSFX_THROW, c->m_v3Position);
      Dialogue(c, CHAR_DIALOGUE_EXERT);
      return true;
    case 0x71FED95Eu: Rumble(c, eRP_SMALL_CONTACT); return true;
    case 0x18F99186u: Rumble(c, eRP_MEDIUM_CONTACT); return true;
    // Two identifiers share this row; both clear the fielder's power-up animation state, and other
    // characters ignore them.
    case 0xC5408AC8u:
    case 0x0F3E9247u:
      if (cFielder* f = AsFielder(c)) f->ClearPowerupAnimState();
      return true;
    case 0x9DE91576u:
      if (cFielder* f = AsFielder(c)) f->DoSpeedBoost();
      return true;
    case 0xB631C31Au:
      if (Goalie* g = AsGoalie(c)) g->DoPassRelease();
      return true;
    case 0x21001B24u:
      if (c->GetClassType() == GOALIE) CharSound(c, CHARSFX_EFFORTS_HEAD_SHAKE);
      return true;
    case 0x93E76D8Eu:
      if (c->GetClassType() == GOALIE) CharSound(c, CHARSFX_GURNIK_HIT_NET);
      return true;
    case 0x9F338B11u:
      // Played only while the stadium sound set is initialised, and at the character's position,
      // not the ball's.
      if (g_pCharacterTriggerAudio->IsWorldEnabled(gStadGenSFX)) StadiumSoundAt(STADSFX_BALL_HITS_POST, c->m_v3Position);
      return true;
    case 0x5251A784u:  // "pull_head_out"
      StartCharacterEffect(c, "pull_head_out", BIND_FOLLOWING);
      CharSound(c, CHARSFX_HEAD_POP);
      Rumble(c, eRP_MEDIUM_CONTACT);
      return true;
    case 0xAC6452C8u: StartCharacterEffect(c, "slide_tackle_trail", BIND_FOLLOWING); return true;
    // Ends by name the trail that the row above starts, so the two strings must stay the same.
    case 0x6D249451u: c->EndEffect("slide_tackle_trail"); return true;
    case 0xC28E3737u:  // "ball_impact"
      BallImpact(AsPlayer(c), false);
      return true;
    case 0x00266A23u:
      if (cPlayer* p = AsPlayer(c)) EmitDaze(p);
      return true;
    case 0xD4C678A2u: {
      EmissionController* e = StartCharacterEffect(c, "divot", BIND_POSE);
      // Moves the divot to the ball but gives it the character's velocity. Without a ball it stays
      // where it started, at the character.
      if (g_pBall != nullptr) Place(e, g_pBall->m_v3Position, c->m_v3Velocity);
      return true;
    }
    case 0x77935C1Cu:  // "landing"
      StartCharacterEffect(c, "landing", BIND_POSE);
      Rumble(c, eRP_MEDIUM_CONTACT);
      return true;
    case 0xA1638ABBu:  // "bomb_landing"
      CharSound(c, CHARSFX_BODYFALL_BONECRUNCH);
      StartCharacterEffect(c, "bomb_landing", BIND_POSE);
      Rumble(c, eRP_SHOT_CONTACT);
      return true;
    case 0x73819990u:  // "tackle_impact"
      if (cPlayer* p = AsPlayer(c)) EmitTackleImpact(p);
      return true;
    case 0x97831FA1u: StartCharacterEffect(c, "tackle_react", BIND_FOLLOWING); return true;
    case 0x1DF278FAu: {
      // May be null when the group is missing; the wind-up and crowd sounds play all the same, and
      // FollowBall accepts null. KillWindup stops both sounds under the same effect name.
      EmissionController* e = StartCharacterEffect(c, "shoot_to_score_windup", BIND_POSE);
      CharSound(c, CHARSFX_SUPER_KICK_WINDUP, PHYSOBJ);
      g_pCharacterTriggerAudio->PlayWorld(gCrowdSFX, CROWDSFX_EVENT_ANT_BIG, 1.0f);
      FollowBall(e);
      return true;
    }
    default: return false;
  }
}


}  // namespace CharacterTriggers

// ---- the handler ------------------------------------------------------------------------------------

void CharacterTriggerHandler(const AnimTriggerCallbackInfo* info) {
  // The trigger information does not name a character, so the handler must be called while the
  // character concerned is the one being updated; outside an update the trigger is dropped.
  cCharacter* c = g_pCurrentlyUpdatingCharacter;
  if (info == nullptr || c == nullptr) return;
  // The program's own rows come first: they replace shared ones.
  if (HandleProgramTrigger(c, info->m_uTrigger, info->m_fIntensity)) return;
  // The result is ignored: an identifier that neither table knows does nothing and is not
  // reported.
  HandleSharedTrigger(c, info->m_uTrigger);
}

void AnimTriggerCallback_VANTOR(const AnimTriggerCallbackInfo* info) { CharacterTriggerHandler(info); }

// ---- names ------------------------------------------------------------------------------------------

// Group names are lower case in the effects scripts (some effect names are
// written with capitals, "footy_Level2_burst"): the name is looked up lowered.
static void LowerInPlace(char* text) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char can hold for bytes above 127.
  for (char* p = text; *p != '\0'; ++p) *p = char(std::tolower(static_cast<unsigned char>(*p)));
}

// Builds the lower-case group name for an effect. Prefix "Abc" with name "Turbo" gives
// "abc_turbo_grass", or "_turbo_grass" when no such group exists. The second name is not checked
// here; StartCharacterEffect reports it if it is missing too. Names longer than the buffer are cut
// off by snprintf, and a size of 0 leaves the buffer untouched.
void CharacterEffectName(char* out, u32 size, const char* prefix, const char* name) {
  if (size == 0) return;
  // A null prefix means that the name is already complete: no prefix and no "_grass" is added. An
  // empty prefix differs, as it gives "_name_grass".
  if (prefix == nullptr) {
    std::snprintf(out, size, "%s", name);
    LowerInPlace(out);
    return;
  }
  std::snprintf(out, size, "%s_%s_grass", prefix, name);
  LowerInPlace(out);
  // With an empty prefix the first name already has the general form, so a second attempt would
  // only build the same string again.
  if (fxGetGroup(out) == nullptr && prefix[0] != '\0') {
    std::snprintf(out, size, "_%s_grass", name);
    LowerInPlace(out);
  }
}

// ---- operations -------------------------------------------------------------------------------------

void EmitSlideTackleTrail(cCharacter* character) { StartCharacterEffect(character, "slide_tackle_trail", BIND_FOLLOWING); }

void KillSlideTackleTrail(cCharacter* character) {
  if (character != nullptr) character->EndEffect("slide_tackle_trail");
}

// Needs no null check of its own, since both the effect helper and the rumble helper accept a null
// player.
void EmitTackleImpact(cPlayer* player) {
  StartCharacterEffect(player, "tackle_impact", BIND_FOLLOWING);
  Rumble(player, eRP_SOLID_CONTACT);
}

void EmitChainBite(cFielder* fielder) {
  if (fielder == nullptr) return;
  // Placed and not attached, so the bite stays where the fielder stood when it happened.
  StartPlacedEffect("grindel_bite", fielder->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
  Rumble(fielder, eRP_SHOT_CONTACT);
}

void EmitStar(cFielder* fielder) {
  if (fielder == nullptr) return;
  StartCharacterEffect(fielder, "star", BIND_FOLLOWING);
  PowerupSoundAtBody(fielder, PWRUPSFX_STAR_ACTIVATE);
  CharSound(fielder, CHARSFX_PWRUP_STAR_IN_EFFECT, PHYSOBJ);
  // This one pointer is also set by the freeze and cleared when an electrocution ends, so the
  // latest assignment holds.
  fielder->m_pEffectsTexturing = fxGetTexturing(eFXTex_Star);
#if !TZ_RELEASE
  tDebugPrintManager::Print(DC_AI, "***EmitStar()***\n");
#endif
}

// Undoes EmitStar: stops the running sound, plays the closing one, destroys the effect and takes
// the texturing off. It also ends the fielder's blur, which EmitStar does not start itself.
void KillStar(cFielder* fielder) {
  if (fielder == nullptr) return;
  StopCharSound(fielder, CHARSFX_PWRUP_STAR_IN_EFFECT);
  PowerupSoundAtBody(fielder, PWRUPSFX_STAR_END);
  fielder->KillEffect("star");
  fielder->EndBlur();
  fielder->m_pEffectsTexturing = nullptr;
#if !TZ_RELEASE
  tDebugPrintManager::Print(DC_AI, "***KillStar()***\n");
#endif
}

void EmitMushroom(cFielder* fielder) {
  if (fielder == nullptr) return;
  StartCharacterEffect(fielder, "mushroom", BIND_FOLLOWING);
  PowerupSoundAtBody(fielder, PWRUPSFX_MUSH_ACTIVATE);
  // Keeps sounding after the activation sound until KillMushroom stops it by the same identifier.
  CharSound(fielder, CHARSFX_PWRUP_MUSH_IN_EFFECT, PHYSOBJ);
#if !TZ_RELEASE
  tDebugPrintManager::Print(DC_AI, "***EmitMushroom()***\n");
#endif
}

void KillMushroom(cFielder* fielder) {
  if (fielder == nullptr) return;
  StopCharSound(fielder, CHARSFX_PWRUP_MUSH_IN_EFFECT);
  PowerupSoundAtBody(fielder, PWRUPSFX_MUSH_END);
  fielder->EndBlur();
#if !TZ_RELEASE
  tDebugPrintManager::Print(DC_AI, "***KillMushroom()***\n");
#endif
}

void EmitDust(cPlayer* player, const char* name) {
  StartCharacterEffect(player, name, BIND_FOLLOWING);
  Rumble(player, eRP_SMALL_CONTACT);
}

void EmitTurbo(cPlayer* player, const char* name) {
  // Checked here because StartPrefixedEffect reads the player's effects name. The release program
  // starts no effect and only rumbles.
  if (player == nullptr) return;
#if !TZ_RELEASE
  StartPrefixedEffect(player, name, BIND_FOLLOWING);
#endif
  Rumble(player, eRP_SMALL_CONTACT);
}

void EmitWindupAtCharacter(cCharacter* character, const char* name) {
  // The smaller crowd anticipation gives way as soon as a wind-up effect is asked for, even if the
  // effect then finds no group.
  g_pCharacterTriggerAudio->StopWorld(gCrowdSFX, CROWDSFX_EVENT_ANT_SMALL);
  StartCharacterEffect(character, name, BIND_POSE);
}

void EmitWindupAtBall(cCharacter* character, const char* name) {
  // Starts at the character, then rides on the ball from the first update that finds a snapshot.
  FollowBall(StartCharacterEffect(character, name, BIND_POSE));
}

// Stops the sounds that belong to the named wind-up, then ends its effect. The sounds come first
// because three of the four branches ask IsPlayingEffect whether the wind-up is really under way,
// and ending the effect first would spoil that answer. A name that matches no branch still has its
// effect ended.
void KillWindup(cCharacter* character, const char* name, bool bShot) {
  if (character == nullptr || name == nullptr) return;
  auto stopShotWindup = [character] {
    StopCharSound(character, CHARSFX_SHOT_WINDUP);
    StopCharSound(character, CHARSFX_EFFORTS_SHOT_WINDUP);
  };
  // A pass wind-up silences the shot sounds only when the ball is on a perfect pass; otherwise
  // just the effect ends.
  if (std::strcmp(name, "ball_pass_windup") == 0 && g_pBall != nullptr && g_pBall->mbIsPerfectPass &&
      character->IsPlayingEffect(name)) {
    stopShotWindup();
  } else if (std::strcmp(name, "ball_shot_windup") == 0 && character->IsPlayingEffect(name) && bShot) {
    stopShotWindup();
  } else if (std::strcmp(name, "shoot_to_score_windup") == 0 && character->IsPlayingEffect(name)) {
    g_pCharacterTriggerAudio->StopWorld(gCrowdSFX, CROWDSFX_EVENT_ANT_BIG);
    StopCharSound(character, CHARSFX_SUPER_KICK_WINDUP);
#if TZ_RELEASE
    stopShotWindup();
    StopCharSound(character, CHARSFX_SHOT_RELEASE);
    StopCharSound(character, CHARSFX_GEN_STOS_JUMP);
    StopCharSound(character, CHARSFX_GEN_STOS_FLOAT);
    const cFielder* f = AsFielder(character);
    // The hyper float sound is stopped only for a fielder whose result is a super shot; a goalie
    // gives a null fielder here and is skipped.
    if (f != nullptr && f->meS2SResult == S2S_SUPER_SHOT) StopCharSound(character, CHARSFX_GEN_STOS_FLOAT_HYPER);
    if (IsCaptainClass(character->m_eCharacterClass)) {
      StopCharSound(character, CHARSFX_EFFORTS_STS_JUMP_01);
      StopCharSound(character, CHARSFX_EFFORTS_STS_FLOAT_01);
    }
#endif
  } else if (std::strcmp(name, "ball_sts_windup") == 0) {
    stopShotWindup();
  }
#if TZ_RELEASE
  character->KillEffect(name);
#else
  character->EndEffect(name);
#endif
}

// Tries all four wind-ups, since the caller need not know which one is running. Passing true lets
// a running shot wind-up stop its sounds as well.
void KillWindups(cCharacter* character) {
  KillWindup(character, "ball_shot_windup", true);
  KillWindup(character, "ball_pass_windup", true);
  KillWindup(character, "ball_sts_windup", true);
  KillWindup(character, "shoot_to_score_windup", true);
}

#if TZ_RELEASE
// Shows the catch at the ball, rumbles if asked and raises the goalie-catch event. The event is
// raised even when the effect has no group.
void EmitGoalieCatch(Goalie* goalie, const char* name, bool bRumble)
#else
void EmitGoalieCatch(Goalie* goalie, const char* name)
#endif
{
  if (goalie == nullptr) return;
  EmissionController* e = StartCharacterEffect(goalie, name, BIND_POSE);
  // The pose binding leaves the position alone, so the effect stays where the ball was caught.
  if (e != nullptr && g_pBall != nullptr) e->SetPosition(g_pBall->m_v3Position);
#if TZ_RELEASE
  if (bRumble) {
    // Shakes the pads of the field players of both teams, not just the goalie's side; Rumble
    // passes over empty slots.
    for (int i = 0; i < 2 * g_nNumFieldersPerTeam; ++i) Rumble(g_pCharacters[i], eRP_SHOOT_TO_SCORE_CONTACT);
  }
#endif
  GoalieSaveData* data = GameEvents::Raise<GoalieSaveData>(GE_GOALIE_CATCH);
  // Raise can return null, and then there is nothing to fill in. Without a ball the velocity is
  // left as Raise delivered it.
  if (data != nullptr) {
    data->pGoalie = goalie;
    if (g_pBall != nullptr) data->v3BallVelocity = g_pBall->m_v3Velocity;
  }
}

void EmitBallWallHit(const char* name) {
  if (g_pBall == nullptr) return;
  StartPlacedEffect(name, g_pBall->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
}

// The electrocution's effect: it follows the character and blinks its
// electrocution texture on the shared countdown.
static void UpdateElectrocutionEffect(EmissionController& controller) {
  // Called by hand because this callback replaces the following one that StartCharacterEffect had
  // set.
  UpdateEmitterFromCharacter(controller);
  // The countdown is shared, so every running electrocution effect takes one off it: with two
  // effects a count of 6 is used up after three updates of each.
  if (g_nElectrocutionBlinkCountdown > 0) {
    --g_nElectrocutionBlinkCountdown;
    return;
  }
  g_bElectrocutionTextureOn = !g_bElectrocutionTextureOn;
  // A blink speed of 0 flips every update (there is no whole number below 0).
  const s32 limit = sNumUpdatesBetweenElectrocutionToggles;
  // With a limit of 5 and a draw of 13 the count becomes 3: three updates count down and the
  // fourth flips. The test for a positive limit also keeps the remainder from dividing by zero.
  g_nElectrocutionBlinkCountdown = limit > 0 ? tzRuntimeRand() % limit : 0;
  if (cCharacter* c = CharacterOfIndex(controller.m_uUserData)) c->SetElectrocutionTextureEnabled(g_bElectrocutionTextureOn);
}

static void ElectrocutionEffectFinished(EmissionController& controller) {
  // Cleared whatever state the blink was in, so the character does not keep an effect texture
  // after the electrocution.
  if (cCharacter* c = CharacterOfIndex(controller.m_uUserData)) c->m_pEffectsTexturing = nullptr;
}

void CharacterElectrocutionEffect(cCharacter* character, const tzVector3& position, const tzVector3& direction) {
  if (character == nullptr) return;
  // Asks about the fence effect, not the "electrocution" effect started below. While it is
  // running, a repeated contact does not restart the sound or the cry.
  if (!character->IsPlayingEffect("electric_fence_character")) {
    if (g_pCharacterTriggerAudio->IsCharTracking(character, CHARSFX_ELECTROCUTED))
      StopCharSound(character, CHARSFX_ELECTROCUTED);
    CharSound(character, CHARSFX_ELECTROCUTED);
    g_pCharacterTriggerAudio->Dialogue(character, CHAR_DIALOGUE_ELECTROCUTE, 0.3f);
  }
  EmissionController* e = StartCharacterEffect(character, "electrocution", BIND_FOLLOWING);
  if (e != nullptr) {
    e->SetFinishedCallback(&ElectrocutionEffectFinished);
    // Takes the place of the plain following callback; UpdateElectrocutionEffect calls that one
    // itself, so the effect still moves with the character.
    e->SetUpdateCallback(&UpdateElectrocutionEffect);
  }
  // Outside the check above, so the fence's own effect appears even when the electrocution group
  // is missing.
  EmitElectricFenceCharacterEffect(position, direction, character->GetEffectsIndex());
}

void EmitElectrocutionExplosion(cCharacter* character) {
  StartCharacterEffect(character, "electrocution_explosion", BIND_FOLLOWING);
}

void EmitFreeze(cPlayer* player) {
  if (player == nullptr) return;
  CharSound(player, CHARSFX_SHELL_FREEZE_HIT);
  StartCharacterEffect(player, "freeze", BIND_FOLLOWING);
  Rumble(player, eRP_SHOT_CONTACT);
  // The freeze's look is separate from its particle effect: it is set even if the "freeze" group
  // is missing.
  player->m_pEffectsTexturing = fxGetTexturing(eFXTex_Freeze);
}

void EmitUnFreeze(cPlayer* player) {
  if (player == nullptr) return;
  CharSound(player, CHARSFX_SHELL_FREEZE_END);
  // Uses the name given in EmitFreeze; the thaw effect then starts as an effect of its own.
  player->EndEffect("freeze");
  StartCharacterEffect(player, "unfreeze", BIND_FOLLOWING);
  Rumble(player, eRP_MEDIUM_CONTACT);
}

void EmitDaze(cPlayer* player) {
  if (player == nullptr) return;
  StartCharacterEffect(player, "dazed", BIND_FOLLOWING);
  CharSound(player, CHARSFX_EFFORTS_DAZED);
}

void KillDaze(cPlayer* player) {
  if (player != nullptr) player->KillEffect("dazed");
}

void EmitSolidRumble(cPlayer* player) { Rumble(player, eRP_SHOT_CONTACT); }

// Each kind of shot picks a kick sound and up to two effects: "placed" stays where the ball was
// struck, and "following" rides on the ball. Either may remain null. The switch only chooses and
// starts them; the sound and the move to the ball come afterwards for all kinds together.
void EmitBallShot(cPlayer* shooter, eBallShotEffectType type, cPlayer* other, bool bSilent) {
  if (shooter == nullptr || g_pBall == nullptr) return;
  EmissionController* placed = nullptr;
  EmissionController* following = nullptr;
  eWorldSFX kick = BALLSFX_KICK;
  bool regular = false;
  switch (type) {
    case BALL_EFFECT_S2S_SHOT: {
      const GameInfoManager* info = GameInfoManager::s_pInstance;
      // The team is found through the side the shooter plays on; without game information or a
      // team it is TEAM_INVALID and the name built below has no team part.
      const eTeamID team = info != nullptr && shooter->m_pTeam != nullptr
                               ? info->GetTeam(static_cast<short>(shooter->m_pTeam->m_nSide))
                               : TEAM_INVALID;
      // Captains, and everyone in TEAM_DERIVEV, get the effect named after their team, and their
      // blur is started with the shooter. Other shooters use the general effect and a blur without
      // one.
      if (shooter->IsCaptain() || team == TEAM_DERIVEV) {
        char group[kGroupNameSize];
        std::snprintf(group, sizeof group, "%s_shoot_to_score_shot", team != TEAM_INVALID ? GetTeamName(team) : "");
        LowerInPlace(group);
        // Looked up first so that a team without its own effect is not reported as missing. In
        // that case no effect follows the ball, but the blur and the rumble still come.
        if (fxGetGroup(group) != nullptr) following = StartCharacterEffect(shooter, group, BIND_POSE);
        g_pBall->InitiateBallBlur(type, shooter);
      } else {
        following = StartCharacterEffect(shooter, "shoot_to_score_shot", BIND_POSE);
        g_pBall->InitiateBallBlur(type, nullptr);
      }
      Rumble(shooter, eRP_SHOOT_TO_SCORE_CONTACT);
      kick = BALLSFX_KICK_S2S_REG;
      break;
    }
    case BALL_EFFECT_PERFECT_SHOT:
      placed = StartCharacterEffect(shooter, "ball_shot_perfect", BIND_POSE);
      following = StartCharacterEffect(shooter, "ball_shot_perfect_glow", BIND_POSE);
      Rumble(shooter, eRP_SHOT_CONTACT);
      g_pBall->InitiateBallBlur(type, shooter);
      CharSound(shooter, CHARSFX_EFFORTS_KICK_SUPER);
      kick = BALLSFX_KICK_HARD;
      break;
    case BALL_EFFECT_PERFECT_PASS:
      placed = StartCharacterEffect(shooter, "ball_pass_perfect", BIND_POSE);
      following = StartCharacterEffect(shooter, "ball_pass_perfect_glow", BIND_POSE);
      Rumble(shooter, eRP_MEDIUM_CONTACT);
      CharSound(shooter, CHARSFX_EFFORTS_KICK_SUPER);
      g_pBall->InitiateBallBlur(type, shooter);
      // Calls out to the other player by captain class when that player is a captain of any class
      // but DERIVEV; in all other cases, also without another player, the shooter makes a wave
      // call.
      if (other != nullptr && other->IsCaptain() && other->m_eCharacterClass != DERIVEV)
        g_pCharacterTriggerAudio->CaptainCall(shooter, other->m_eCharacterClass);
      else
        Dialogue(shooter, CHAR_DIALOGUE_WAVE);
      kick = BALLSFX_KICK;
      break;
    case BALL_EFFECT_REGULAR_SHOT:
      g_pBall->InitiateBallBlur(type, shooter);
      regular = true;
      break;
    case BALL_EFFECT_ONETIMER_SHOT:
      placed = StartCharacterEffect(shooter, "ball_shot_onetimer", BIND_POSE);
      Rumble(shooter, eRP_SHOT_CONTACT);
      g_pBall->InitiateBallBlur(type, shooter);
      kick = BALLSFX_KICK_ONETIMER;
      break;
    case BALL_EFFECT_CHIP_SHOT:
      // The divot belongs to the chip alone and is placed at once; the ordinary shot effect is
      // added below through the regular flag.
      Place(StartCharacterEffect(shooter, "divot", BIND_POSE), g_pBall->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
      g_pBall->InitiateBallBlur(type, shooter);
      regular = true;
      break;
    default: regular = true; break;
  }
  // Shared by the regular shot, the chip and any type the switch does not name.
  if (regular) {
    placed = StartCharacterEffect(shooter, "ball_shot", BIND_POSE);
    Rumble(shooter, eRP_MEDIUM_CONTACT);
    kick = BALLSFX_KICK;
  }
  // The header clip decides over the type: whatever kick sound was chosen above is replaced.
  if (shooter->m_eAnimID == ANIM_ONETIMER_AIR_RUN_1200) kick = BALLSFX_HEADER;
  // A perfect pass or a silent shot drops only this sound; effects, rumble and blur are
  // unaffected.
  if (!g_pBall->mbIsPerfectPass && !bSilent) StadiumSoundAt(kick, g_pBall->m_v3Position);
  // Both effects were started at the shooter and are moved to the ball here. The following one
  // keeps this position until its callback first finds a snapshot.
  Place(placed, g_pBall->m_v3Position, shooter->m_v3Velocity);
  Place(following, g_pBall->m_v3Position, shooter->m_v3Velocity);
  FollowBall(following);
}

#if TZ_RELEASE
// Stops all three flying sounds without looking at the ball, so it also works when there is none.
void KillBallShot(const char* name, bool bKill) {
  StopStadiumSound(BALLSFX_PASS_VOLLEY_FLY);
  StopStadiumSound(BALLSFX_PASS_PERFECT_FLY);
  StopStadiumSound(BALLSFX_KICK_S2S_FLAME);
  EndFieldPlayersEffect(name, bKill);
}
#else
void KillBallShot(const char* name) {
  // Stops only the sound that fits the ball's present state; a volley pass is tested first and
  // wins if both flags are set.
  if (g_pBall != nullptr && g_pBall->mbIsVolleyPass) StopStadiumSound(BALLSFX_PASS_VOLLEY_FLY);
  else if (g_pBall != nullptr && g_pBall->mbIsPerfectPass) StopStadiumSound(BALLSFX_PASS_PERFECT_FLY);
  StopStadiumSound(BALLSFX_KICK_S2S_FLAME);
  EndFieldPlayersEffect(name, false);
}
#endif

void EmitBallPass(cPlayer* passer) {
  if (passer == nullptr || g_pBall == nullptr) return;
  EmissionController* e = StartCharacterEffect(passer, "ball_impact", BIND_POSE);
  // Only the position changes; the effect keeps its starting velocity, unlike BallImpact, which
  // passes the ball's velocity on.
  if (e != nullptr) e->SetPosition(g_pBall->m_v3Position);
  PhysicsObject* ballBody = g_pBall->m_pPhysicsBall;
  if (g_pBall->mbIsVolleyPass) {
    StadiumSoundAt(BALLSFX_PASS_VOLLEY, passer->m_v3Position);
    // The body is passed along so that the sound travels with the ball; the position serves only
    // when there is no body. BallImpact and KillBallShot stop it.
    g_pCharacterTriggerAudio->PlayWorldAt(gStadGenSFX, BALLSFX_PASS_VOLLEY_FLY, &g_pBall->m_v3Position, ballBody);
#if !TZ_RELEASE
  } else if (g_pBall->mbIsPerfectPass) {
    StadiumSoundAt(BALLSFX_PASS, passer->m_v3Position);
    g_pCharacterTriggerAudio->PlayWorldAt(gStadGenSFX, BALLSFX_PASS_PERFECT_FLY, &g_pBall->m_v3Position, ballBody);
#endif
  } else {
    StadiumSoundAt(BALLSFX_PASS, passer->m_v3Position);
  }
}

#if TZ_RELEASE
void EmitBallImpact(cPlayer* player, bool bSilent) { BallImpact(player, bSilent); }
#else
void EmitBallImpact(cPlayer* player) { BallImpact(player, false); }
#endif

// Gives the time of the n-th callback with this trigger in the running clip, counted from 0 in
// list order, or -1 when there is no clip or no such callback.
f32 GetCurrentAnimTriggerTime(const cCharacter* character, u32 trigger, int n) {
  if (character == nullptr || character->m_pCurrentAnimController == nullptr) return -1.0f;
  const cSAnim* anim = character->m_pCurrentAnimController->m_pSAnim;
  if (anim == nullptr) return -1.0f;
  int seen = 0;
  for (const cSAnimCallback* cb = anim->GetCallbackList(); cb != nullptr; cb = cb->next) {
    const AnimTagCBInfo* tag = GetAnimTagCBInfo(cb);
    if (tag == nullptr || tag->m_TagInfo.Trigger != trigger) continue;
    // The count rises on each match, whether or not it is the one wanted. With matches at 0.2 and
    // 0.6 and n = 1, the first compares 0 with 1 and goes on, and the second returns 0.6.
    if (seen++ == n) return cb->m_fTime;
  }
  return -1.0f;
}

void GetAnimTriggerInfo(const cCharacter* character, int animIndex, tAnimTriggerInfoCallback callback, void* data) {
  if (character == nullptr || callback == nullptr || character->m_pAnimInventory == nullptr) return;
  const cAnimInventory* inventory = character->m_pAnimInventory;
  // The index may come from outside the inventory's range; such an index yields no calls at all.
  if (animIndex < 0 || animIndex >= inventory->m_nNumProperties) return;
  const cSAnim* anim = inventory->GetAnim(animIndex);
  if (anim == nullptr) return;
  const f32 duration = anim->GetDuration();
  for (const cSAnimCallback* cb = anim->GetCallbackList(); cb != nullptr; cb = cb->next) {
    const AnimTagCBInfo* tag = GetAnimTagCBInfo(cb);
    if (tag == nullptr) continue;
    // The visitor can end the walk early by returning false. It receives the clip's duration with
    // each time, so it can work out a fraction itself.
    if (!callback(cb->m_fTime, duration, tag->m_TagInfo.Trigger, 0, data)) return;
  }
}

void EmitGeneric(cCharacter* character, const char* name, const char* prefix) {
  if (character == nullptr || name == nullptr) return;
  char group[kGroupNameSize];
  CharacterEffectName(group, sizeof group, prefix, name);
  // With the pose binding the effect stays where the character stood when it was started.
  StartCharacterEffect(character, group, BIND_POSE);
}

// ---- per-frame effect updates ------------------------------------------------------------------------

void UpdateEmitterFromBall(EmissionController& controller) {
  const RenderSnapshot* s = Snapshot();
  // Without a snapshot the effect keeps its last position and velocity.
  if (s == nullptr) return;
  controller.SetPosition(s->mBall.mPosition);
  controller.SetVelocity(s->mBall.mVelocity);
}

// Without a drawn frame the effect follows the live character's clip: the
// controller it was attached with goes when the character's pose tree blends
// it out.
static void FollowLiveClip(EmissionController& controller, u32 index) {
  if (index >= GAME_NUM_CHARACTERS) return;
  const cCharacter* character = g_pCharacters[index];
  // An empty slot sets the pointer to null instead of leaving the previous controller in place.
  controller.SetAnimController(character != nullptr ? character->m_pCurrentAnimController : nullptr);
}

void UpdateEmitterPoseFromCharacter(EmissionController& controller) {
  const RenderSnapshot* s = Snapshot();
  // Only the clip is refreshed in this case; the pose stays as it was. An effect without an owner
  // fails the range check in FollowLiveClip and is left alone.
  if (s == nullptr) FollowLiveClip(controller, controller.m_uUserData);
  if (s == nullptr || controller.m_uUserData >= GAME_NUM_CHARACTERS) return;
  const DrawableCharacter& drawn = s->mCharacters[controller.m_uUserData];
  controller.SetPoseAccumulator(drawn.mPoseAccumulator);
  controller.SetAnimController(drawn.GetAnimController());
}

void UpdateEmitterFromCharacter(EmissionController& controller) {
  const RenderSnapshot* s = Snapshot();
  if (s == nullptr) FollowLiveClip(controller, controller.m_uUserData);
  // Tested while still unsigned: the value for no owner, 0xFFFFFFFF, is out of range here, whereas
  // after the cast below it would be -1.
  if (s == nullptr || controller.m_uUserData >= GAME_NUM_CHARACTERS) return;
  UpdateEmitterFromCharacterIdx(controller, int(controller.m_uUserData));
}

void UpdateEmitterFromCharacterIdx(EmissionController& controller, int index) {
  const RenderSnapshot* s = Snapshot();
  // The sign is tested before the conversion, since a negative index would turn into a very large
  // unsigned one.
  if (s == nullptr && index >= 0) FollowLiveClip(controller, u32(index));
  if (s == nullptr || index < 0 || index >= GAME_NUM_CHARACTERS) return;
  const DrawableCharacter& drawn = s->mCharacters[index];
  controller.SetPosition(drawn.mPosition);
  controller.SetVelocity(drawn.mVelocity);
  controller.SetPoseAccumulator(drawn.mPoseAccumulator);
  controller.SetAnimController(drawn.GetAnimController());
}

void UpdateEmitterFromCharacterIdxWithCoordSys(EmissionController& controller, int index) {
  const RenderSnapshot* s = Snapshot();
  if (s == nullptr || index < 0 || index >= GAME_NUM_CHARACTERS) return;
  UpdateEmitterFromCharacterIdx(controller, index);
  // The facing is held in whole angle units and converted to radians. A quarter turn gives cosine
  // 0 and sine 1, so the effect points along (0, 1, 0); the direction stays level in z.
  const f32 angle = f32(s->mCharacters[index].mFacingDirection) * CHARACTER_ANGLE_TO_RADIANS;
  controller.SetDirection(Vec(std::cos(angle), std::sin(angle), 0.0f));
}

// ---- where the sounds go ------------------------------------------------------------------------------

void CharacterTriggerAudio::PlayChar(cCharacter* character, eCharSFX sound, PosUpdateMethod how, const tzVector3* at) {
  // Without a point the character plays the sound by its own means and the update method applies
  // to it. With a point, a request is filled in by hand at the same volume.
  if (at == nullptr) {
    character->Play3DSFX(sound, how, CHARTRIGGER_SOUND_VOLUME);
    return;
  }
  SoundAttributes request;
  request.Init();
  request.me_ClassType = CHAR;
  request.mu_Type = sound;
  request.mb_Is3D = true;
  request.mf_Volume = CHARTRIGGER_SOUND_VOLUME;
  request.mf_Attenuate = 1.0f;
  request.posUpdateMethod = how;
  request.UseStationaryPosVector(*at);
  character->PlaySFX(request);
}

void CharacterTriggerAudio::StopChar(cCharacter* character, eCharSFX sound) { character->StopSFX(sound); }

bool CharacterTriggerAudio::IsCharTracking(cCharacter* character, eCharSFX sound) {
  // A character without a sound set counts as tracking nothing, so callers need not test for it.
  return character->m_pCharacterSFX != nullptr && character->m_pCharacterSFX->IsKeepingTrackOf(sound);
}

void CharacterTriggerAudio::Dialogue(cCharacter* character, CharDialogueType type, f32 delay) {
  // A type the sound set has no candidates for plays nothing.
  if (type < 0 || type >= NUM_CHAR_DIALOGUE_TYPES) return;
  character->PlayRandomCharDialogue(type, VECTORS, CHARTRIGGER_SOUND_VOLUME, delay);
}

void CharacterTriggerAudio::WalkFootstep(cCharacter* character) {
  if (character->m_pCharacterSFX != nullptr)
    character->m_pCharacterSFX->PlayRandomWalkFootstep(CHARTRIGGER_SOUND_VOLUME, true);
}

void CharacterTriggerAudio::CaptainCall(cCharacter* character, eCharacterClass captain) {
  // Without a sound set the call is simply left out; no other dialogue takes its place.
  if (character->m_pCharacterSFX != nullptr) character->m_pCharacterSFX->PlayCaptainCall(captain);
}

void CharacterTriggerAudio::PlayWorldAt(cWorldSFX& player, eWorldSFX sound, const tzVector3* at, PhysicsObject* follow) {
  SoundAttributes request;
  request.Init();
  request.SetSoundType(sound, true);
  request.mf_Volume = CHARTRIGGER_SOUND_VOLUME;
  // The body wins over the point, so callers can pass both and keep the point as a fallback. With
  // neither, no position is set on the request.
  if (follow != nullptr) request.UsePhysObj(follow);
  else if (at != nullptr) request.UseStationaryPosVector(*at);
  player.Play(request);
}

void CharacterTriggerAudio::PlayWorld(cWorldSFX& player, eWorldSFX sound, f32 pan) {
  player.Play(sound, CHARTRIGGER_SOUND_VOLUME, SFX_NO_DELAY, true, pan);
}

void CharacterTriggerAudio::StopWorld(cWorldSFX& player, eWorldSFX sound) {
  player.Stop(sound, cGameSFX::SFX_STOP_FIRST);
}

bool CharacterTriggerAudio::IsWorldEnabled(cWorldSFX& player) { return player.IsInited(); }

static CharacterTriggerAudio s_DefaultCharacterTriggerAudio;
// The helpers and operations above call through this pointer without a null check, so whatever it
// is set to must exist for as long as triggers can fire.
CharacterTriggerAudio* g_pCharacterTriggerAudio = &s_DefaultCharacterTriggerAudio;
