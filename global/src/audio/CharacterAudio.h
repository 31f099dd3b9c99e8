// The sound player of one match character: its 3D sounds at the character's
// body, random dialogue by dialogue type with repeat-free footsteps, the
// sidekick's call of a captain's name, the cut-scene lines addressed by
// cut-scene class, and the breathing loop while the character runs with the
// ball.
#pragma once

#include "global/src/audio/GameAudio.h"
#include "global/src/audio/nischaracterclass.h"
#include "global/src/audio/soundtypes.h"

// The match core's character classes (0 to 12 the field characters, numbered
// as the cut-scene classes); its definition is the match core's.
enum eCharacterClass : s32;

namespace Audio {

enum CharDialogueType : s32 {
  CHAR_DIALOGUE_ATTACK = 0,
  CHAR_DIALOGUE_HIT = 1,
  CHAR_DIALOGUE_PAIN = 2,
  CHAR_DIALOGUE_ELECTROCUTE = 3,
  CHAR_DIALOGUE_WAVE = 4,
  CHAR_DIALOGUE_EXERT = 5,
  CHAR_FOOTSTEP_WALK = 6,
  CHAR_FOOTSTEP_RUN = 7,
  CHAR_CLAP = 8,
  NUM_CHAR_DIALOGUE_TYPES = 9,
};

// Where a dialogue type's candidates start in charDialogueSFX, and how many.
struct CharDialogueSFXInfo {
  s32 charDialogueSFXIndex;
  s32 numRandomSFX;
};

extern const eCharSFX charDialogueSFX[24];
extern const CharDialogueSFXInfo charDialogueSFXInfo[NUM_CHAR_DIALOGUE_TYPES];
extern const eCharSFX charFootstepSFX[10];
// The last footstep drawn, shared by every character: the first memory serves
// the built requests and the walking footsteps, the second the completed ones.
extern s32 gLastFootstep;
extern s32 gLastFootstepOfRequests;

class cCharacterSFX : public cGameSFX {
public:
  cCharacterSFX() : cGameSFX(CHAR) {}
  // Forgets the body, the group and the loop; the base stops what is tracked.
  ~cCharacterSFX() override;

  // Resets the player's own type table (once).
  void Init() override;
  // Refuses CHARSFX_NONE; stamps the class and the emitter group, and
  // attaches the body to a PHYSOBJ request.
  SFXHandle Play(SoundAttributes& sfxData) override;
  using cGameSFX::Stop;
  void Stop(eCharSFX type, cGameSFX::StopFlag stopFlag) { cGameSFX::Stop(type, stopFlag); }

  // The breathing loop.
  void StartMovementLoop();
  void StopMovementLoop();
  bool IsMovementLoopStarted() const { return mpMovementLoopSound != nullptr; }
  bool IsMovementLoopPlaying() const;

  // The sidekick calls a captain's name (a captain class; others play nothing).
  SFXHandle PlayCaptainCall(eCharacterClass cc);
  // A line or footstep of the type, built here (game code passes VECTORS,
  // volume 100 and delay -1).
  SFXHandle PlayRandomCharDialogue(CharDialogueType dType, PosUpdateMethod posUpdateMethod, f32 fVol, f32 fDelay);
  // The same, completing the caller's attributes.
  SFXHandle PlayRandomCharDialogue(CharDialogueType dType, SoundAttributes& sndAttributes);
  SFXHandle PlayRandomWalkFootstep(f32, bool bNoRepeat);
  // A cut-scene line of the character of that class on the field.
  static SFXHandle PlayNISRandomCharDialogue(CharDialogueType dialogueType, NisCharacterClass charIdentifier,
                                             f32 fVol, f32 fDelay, bool bIs3D, const tzVector3* pInitialPosVector,
                                             const tzVector3* pInitialDirVector);

  // Ends the random lines and the loop.
  void StopPlayingAllCharDialogue();
  // Ends the newest playing sound of each attack-to-exert candidate.
  void StopPlayingAllRandomCharDialogue();
  void StopPlayingRandomCharDialogue(CharDialogueType dType);

  s32 mSoundTypeEnumMap[NUM_CHARSFX];
  f32 mDebugTimer[NUM_CHARSFX];
  SoundStrToIDNode mCharSFX[NUM_CHARSFX];
  s32 mGroup = 0;
  PhysicsObject* mpPhysObj = nullptr;
  SFXEmitter* mpMovementLoopSound = nullptr;
  SFXData mDefaultSFX[NUM_CHARSFX];
  s32 mDefaultSoundTypeEnumMap[NUM_CHARSFX];

private:
  // The emitter slot of the breathing loop while it still holds the loop,
  // else none.
  SFXEmitter* MovementLoopSlot() const;
  // The body's position now (the origin without a body).
  tzVector3 Snapshot() const;
  SFXHandle PlayFootstep(SoundAttributes& request, eCharSFX type);
};

// Draws a footstep index 0 to 4 on the memory, stepping past a repeat when
// asked; the memory becomes the index.
s32 DrawFootstep(s32& memory, bool avoidRepeat);
// The captain-name call of a captain class, CHARSFX_NONE for any other.
eCharSFX CaptainCallOf(s32 characterClass);

// The character of a cut-scene class on the field, null when none plays;
// audio.cpp finds it.
cCharacterSFX* FindNisCharacterSFX(NisCharacterClass character);

}  // namespace Audio
