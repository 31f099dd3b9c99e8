// The release program's own rows of the character trigger table: they come
// before the shared rows (charactertriggers.cpp) and replace them.  With them
// the sounds of the release program's own lists that the rows and the shared
// operations play.
#include "global/src/triggers/charactertriggers_internal.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/character.h"
#include "global/src/ai/fielder.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/pad/rumbleactions.h"

using namespace Audio;

namespace CharacterTriggers {

// Sounds and dialogue types of the release program's own lists, which the
// shared sound vocabulary does not hold yet: numbered past its ends, so the
// sound sets refuse them (they play nothing) until those lists exist.
constexpr eCharSFX CHARSFX_GEN_STOS_FLOAT = eCharSFX(NUM_CHARSFX + 0);
// Each offset must stay unique within its enum: these values are what later stops a sound, so two
// names sharing one could not be stopped separately.
constexpr eCharSFX CHARSFX_GEN_STOS_FLOAT_HYPER = eCharSFX(NUM_CHARSFX + 1);
constexpr eCharSFX CHARSFX_EFFORTS_STS_JUMP_01 = eCharSFX(NUM_CHARSFX + 2);
constexpr eCharSFX CHARSFX_EFFORTS_STS_FLOAT_01 = eCharSFX(NUM_CHARSFX + 3);
// Not declared in the internal header, so this constant has internal linkage and is usable in this
// file alone, like the GURNIK ones below.
constexpr eCharSFX CHARSFX_EFFORTS_STS_KICK_01 = eCharSFX(NUM_CHARSFX + 4);
constexpr eCharSFX CHARSFX_SHOT_RELEASE = eCharSFX(NUM_CHARSFX + 5);
constexpr eCharSFX CHARSFX_GURNIK_EFFORTS_CATCH_MOUTH = eCharSFX(NUM_CHARSFX + 6);
constexpr eCharSFX CHARSFX_GURNIK_EFFORTS_FEAR = eCharSFX(NUM_CHARSFX + 7);
constexpr eCharSFX CHARSFX_GURNIK_EFFORTS_PUZZLED = eCharSFX(NUM_CHARSFX + 8);
constexpr eCharSFX CHARSFX_GURNIK_EFFORTS_ANGER = eCharSFX(NUM_CHARSFX + 9);
// Offsets start again at 0 here because each enum counts from its own end.
constexpr eWorldSFX BALLSFX_DRIBBLE_RUN = eWorldSFX(NUM_WORLDSFX + 0);
constexpr CharDialogueType CHAR_DIALOGUE_GET_HIT = CharDialogueType(NUM_CHAR_DIALOGUE_TYPES + 0);
constexpr CharDialogueType CHAR_DIALOGUE_KICK = CharDialogueType(NUM_CHAR_DIALOGUE_TYPES + 1);

namespace {

// The ball-ground event's downward speed: for trigger intensities up to 100,
// up to 200, and above.
constexpr f32 kBounceSoft = -3.0f;
constexpr f32 kBounceMedium = -4.5f;
constexpr f32 kBounceHard = -6.0f;

// Asked both when the float sound is chosen and when it is stopped, so the two rows must keep
// using the same test. A character that is no fielder answers false before anything is
// dereferenced.
bool IsSuperShotCaptain(cCharacter* c) {
  const cFielder* f = AsFielder(c);
  return f != nullptr && f->meS2SResult == S2S_SUPER_SHOT && f->IsCaptain();
}

// Returns a copy of the joint's place at this moment; a sound started with it does not follow the
// head.
tzVector3 HeadPosition(cCharacter* c) { return c->GetJointPosition(c->m_nHeadJointIndex); }

// The pointer passed on may refer to a row's local variable, so an override of PlayChar must not
// keep it after returning.
void CharSoundAt(cCharacter* c, eCharSFX sound, const tzVector3& at) {
  g_pCharacterTriggerAudio->PlayChar(c, sound, VECTORS, &at);
}

}  // namespace

// The character must not be null, as many rows read it unchecked. Three rows form a sequence:
// 0x0A9AD93F starts the jump sounds, 0xEE2E062C swaps them for the float sounds, and 0xFD96314E
// ends those and plays the kick. A condition that fails inside a row still returns true, so the
// shared rows stay out of it.
bool HandleProgramTrigger(cCharacter* c, u32 trigger, f32 intensity) {
  switch (trigger) {
    case 0xC9F4F4B0u:
    case 0x50DF765Du:
    case 0x3741435Bu:
    case 0xE36392C8u:
      if (CarrierOnly(c)) g_pCharacterTriggerAudio->WalkFootstep(c);
      return true;
    case 0x8F6B5826u:
      if (CarrierOnly(c)) CharSound(c, CHARSFX_SUPER_LEFT_LEG_SERVO);
      return true;
    case 0x7D452499u:
      if (CarrierOnly(c)) CharSound(c, CHARSFX_SUPER_RIGHT_LEG_SERVO);
      return true;
    case 0x6580E428u:
      // Stricter than CarrierOnly when there is no ball: that test lets everyone through, while
      // here only a character with a controller is heard.
      if ((g_pBall != nullptr && g_pBall->m_pOwner == c) || HasController(c)) CharSound(c, CHARSFX_TURN);
      return true;
    case 0xF2DA216Bu: Dialogue(c, CHAR_DIALOGUE_GET_HIT); return true;
    case 0x4DDC1C64u:
      if (cFielder* f = AsFielder(c)) {
        f->ThrowPowerup();
        CharSound(c, CHARSFX_THROW);
      }
      return true;
    case 0xFD96314Eu:
      // The float sounds end before the kick starts. The plain one is stopped in every case, the
      // hyper one just for the captain who would have been given it.
      StopCharSound(c, CHARSFX_GEN_STOS_FLOAT);
      if (IsSuperShotCaptain(c)) StopCharSound(c, CHARSFX_GEN_STOS_FLOAT_HYPER);
      StopCharSound(c, CHARSFX_EFFORTS_STS_FLOAT_01);
      StadiumSoundAt(BALLSFX_KICK_S2S_CAPT, c->m_v3Position);
      CharSound(c, CHARSFX_EFFORTS_STS_KICK_01);
      return true;
    case 0x0A9AD93Fu:
      // Without the wind-up effect still playing, the jump makes neither sound nor effect.
      if (c->IsPlayingEffect("shoot_to_score_windup")) {
        const tzVector3 head = HeadPosition(c);
        CharSoundAt(c, CHARSFX_GEN_STOS_JUMP, head);
        CharSoundAt(c, CHARSFX_EFFORTS_STS_JUMP_01, head);
        // The sounds stand at the head but the effect at the character's own position, set once
        // because BIND_POSE does not update it.
        Place(StartCharacterEffect(c, "shoot_to_score_jump", BIND_POSE), c->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
      }
      return true;
    case 0xEE2E062Cu: {
      StopCharSound(c, CHARSFX_GEN_STOS_JUMP);
      const tzVector3 head = HeadPosition(c);
      // One of the two floats plays, never both; the effort sound below accompanies either.
      CharSoundAt(c, IsSuperShotCaptain(c) ? CHARSFX_GEN_STOS_FLOAT_HYPER : CHARSFX_GEN_STOS_FLOAT, head);
      StopCharSound(c, CHARSFX_EFFORTS_STS_JUMP_01);
      CharSoundAt(c, CHARSFX_EFFORTS_STS_FLOAT_01, head);
      return true;
    }
    case 0x0E4E0F3Fu:  // "landing_feet"
      Place(StartCharacterEffect(c, "landing_feet", BIND_POSE), c->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
      return true;
    case 0x64D870A7u:
      Place(StartCharacterEffect(c, "nibbet_goal_hi_0_dust", BIND_POSE), c->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
      return true;
    case 0x1333263Bu: CharSound(c, CHARSFX_HIT_SLIDE); return true;
    case 0x5F5115CEu: {
      bool kick = g_pBall == nullptr || g_pBall->m_pPassTarget == c;
      // Reached with kick false only when a ball exists, so the pointer is good. With the pass
      // aimed at another character, kick stays false and the exert line plays; with no target, the
      // present or previous owner still gets the kick line.
      if (!kick && g_pBall->m_pPassTarget == nullptr) kick = g_pBall->m_pOwner == c || g_pBall->m_pPrevOwner == c;
      Dialogue(c, kick ? CHAR_DIALOGUE_KICK : CHAR_DIALOGUE_EXERT);
      return true;
    }
    case 0x31DDC064u:
      if (g_pBall != nullptr && g_pBall->mbIsPerfectPass) Dialogue(c, CHAR_DIALOGUE_EXERT);
      return true;
    case 0xA89AC233u:
      CharSound(c, CHARSFX_BODYFALL);
      Dialogue(c, CHAR_DIALOGUE_HIT);
      return true;
    case 0xD847ABD3u:
      CharSound(c, CHARSFX_BODYFALL_BONECRUNCH);
      CharSound(c, CHARSFX_EFFORTS_DAZED);
      return true;
    case 0x4C59A919u: CharSound(c, CHARSFX_EFFORTS_DAZED); return true;
    case 0xFCE1230Cu: Dialogue(c, CHAR_DIALOGUE_HIT); return true;
    case 0x479F48A7u: Dialogue(c, CHAR_CLAP); return true;
    case 0x95014E78u: StadiumSoundAt(BALLSFX_SLAP, c->m_v3Position); return true;  // "ball_swat"
    case 0x09656D24u: StadiumSoundAt(BALLSFX_CATCH, c->m_v3Position); return true;
    case 0x8F5F00CFu:
      if (c->GetClassType() == GOALIE) CharSound(c, CHARSFX_GURNIK_EFFORTS_CATCH_MOUTH);
      return true;
    case 0x8F5ED456u:
    case 0x7E987E12u:
    case 0xD4DEDCAFu:
    case 0x9913FAA3u:
      if (c->GetClassType() == GOALIE) {
        // BALLSFX_PASS is the fall-through for 0x9913FAA3, so a label added to this row needs its
        // own branch or it will play the pass sound.
        const eWorldSFX sound = trigger == 0x8F5ED456u   ? BALLSFX_CATCH_MOUTH
                                : trigger == 0x7E987E12u ? BALLSFX_PASS_RECEIVE
                                : trigger == 0xD4DEDCAFu ? BALLSFX_THROW
                                                         : BALLSFX_PASS;
        StadiumSoundAt(sound, c->m_v3Position);
      }
      return true;
    case 0x7BEE7EA1u:
    case 0x2EF4FA11u:
    case 0xC7114630u:
      if (c->GetClassType() == GOALIE) {
        // The anger sound likewise stands for whichever label is not tested, at present
        // 0xC7114630.
        CharSound(c, trigger == 0x7BEE7EA1u   ? CHARSFX_GURNIK_EFFORTS_FEAR
                     : trigger == 0x2EF4FA11u ? CHARSFX_GURNIK_EFFORTS_PUZZLED
                                              : CHARSFX_GURNIK_EFFORTS_ANGER);
      }
      return true;
    case 0xB26140F5u:
      // With a ball the bounce is reported as a ground collision and no sound is started here;
      // without one there is nothing to report, so the bounce sound is played directly.
      if (g_pBall != nullptr) {
        CollisionBallGroundData* data = GameEvents::Raise<CollisionBallGroundData>(GE_BALL_GROUND_COLLISION);
        // Raise can yield no event data, in which case the bounce is dropped and the trigger still
        // counts as handled.
        if (data != nullptr) {
          data->pBall = g_pBall;
          // Counts as a shot only while the shot timer is non-zero and the shot was a perfect one.
          data->bIsShot = g_pBall->m_tShotTimer.m_uPackedTime != 0 && g_pBall->mbIsPerfectShot;
          data->position = g_pBall->m_v3Position;
          data->normal = Vec(0.0f, 0.0f, 1.0f);
          // Both limits are inclusive: 100, the interpreter's fixed intensity, gives -3.0, while
          // 150 gives -4.5 and 250 gives -6.0. Negative is downward, against the normal set above.
          data->fVecZComponent = intensity <= 100.0f ? kBounceSoft : intensity <= 200.0f ? kBounceMedium : kBounceHard;
        }
      } else {
        // The 100 is the pan, not the volume, which PlayWorld fixes itself.
        g_pCharacterTriggerAudio->PlayWorld(gStadGenSFX, STADSFX_BALL_BOUNCE, 100.0f);
      }
      return true;
    case 0x002EF345u: return true;  // "stop"
    // Hands the identifier on to the shared rows.
    default: return false;
  }
}

}  // namespace CharacterTriggers
