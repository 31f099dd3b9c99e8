// The development program's own rows of the character trigger table: they
// come before the shared rows (charactertriggers.cpp) and replace them.
#include "global/src/triggers/charactertriggers_internal.h"

#include "global/src/ai/ball.h"
#include "global/src/ai/character.h"
#include "global/src/ai/fielder.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/pad/rumbleactions.h"

using namespace Audio;

namespace CharacterTriggers {

// Turns a trigger identifier into sounds, effects, rumble or a power-up throw for the character. A
// row whose guard fails still returns true, so a refused footstep or servo sound is not picked up
// by a shared row instead. The intensity is not used here.
bool HandleProgramTrigger(cCharacter* c, u32 trigger, f32 intensity) {
  switch (trigger) {
    case 0xC9F4F4B0u:
    case 0x50DF765Du:
    case 0xE36392C8u:
      if (CarrierOnly(c)) g_pCharacterTriggerAudio->WalkFootstep(c);
      return true;
    case 0x8F6B5826u:
      if (CarrierOnly(c)) CharSound(c, CHARSFX_SUPER_LEFT_LEG_SERVO);
      return true;
    case 0x7D452499u:
      if (CarrierOnly(c)) CharSound(c, CHARSFX_SUPER_RIGHT_LEG_SERVO);
      return true;
    // Claimed without doing anything, which keeps the identifier silent.
    case 0x3741435Bu: return true;
    case 0x6580E428u: CharSound(c, CHARSFX_TURN); return true;
    case 0xF2DA216Bu: Dialogue(c, CHAR_DIALOGUE_HIT); return true;
    case 0x4DDC1C64u:
      if (cFielder* f = AsFielder(c)) f->ThrowPowerup();
      return true;
    case 0xFD96314Eu: StadiumSoundAt(BALLSFX_KICK_S2S_CAPT, c->m_v3Position); return true;
    case 0x002EF345u:  // "stop"
      StartCharacterEffect(c, "stop", BIND_FOLLOWING);
      Rumble(c, eRP_SMALL_CONTACT);
      return true;
    case 0xA67C3533u:
    case 0xA67C3534u:
      // The choice knows just these two identifiers: a third label added to this row would get the
      // Level3 burst.
      StartPrefixedEffect(c, trigger == 0xA67C3533u ? "footy_Level2_burst" : "footy_Level3_burst", BIND_FOLLOWING);
      Rumble(c, eRP_SMALL_CONTACT);
      return true;
    case 0x0A9AD93Fu:
      CharSound(c, CHARSFX_GEN_STOS_JUMP, PHYSOBJ);
      // With BIND_POSE the position is not refreshed each frame, so the effect has to be placed
      // once by hand.
      Place(StartCharacterEffect(c, "shoot_to_score_jump", BIND_POSE), c->m_v3Position, Vec(0.0f, 0.0f, 1.0f));
      return true;
    default: return false;
  }
}

}  // namespace CharacterTriggers
