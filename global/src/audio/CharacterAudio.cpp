// The character sound player: dialogue, footsteps, captain calls, cut-scene
// lines and the breathing loop.
#include "global/src/audio/CharacterAudio.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/physics/physicsobject.h"
#include "global/src/ai/game.h"
#include "global/src/audio/audio.h"

namespace Audio {

// The lines of one dialogue type must stay together, since charDialogueSFXInfo addresses them by
// start and count. Inserting a line shifts every later start.
const eCharSFX charDialogueSFX[24] = {
    CHARSFX_EFFORTS_ATTACK_01,      CHARSFX_EFFORTS_ATTACK_02,      CHARSFX_EFFORTS_ATTACK_03,
    CHARSFX_EFFORTS_HIT_01,         CHARSFX_EFFORTS_HIT_02,         CHARSFX_EFFORTS_HIT_03,
    CHARSFX_EFFORTS_PAIN_01,        CHARSFX_EFFORTS_PAIN_02,        CHARSFX_EFFORTS_PAIN_03,
    CHARSFX_EFFORTS_PAIN_04,        CHARSFX_EFFORTS_PAIN_05,        CHARSFX_EFFORTS_ELECTROCUTE_01,
    CHARSFX_EFFORTS_ELECTROCUTE_02, CHARSFX_EFFORTS_ELECTROCUTE_03, CHARSFX_CALL_HEY_01,
    CHARSFX_CALL_HEY_02,            CHARSFX_CALL_WO_01,             CHARSFX_CALL_WO_02,
    CHARSFX_EFFORTS_EXERT_01,       CHARSFX_EFFORTS_EXERT_02,       CHARSFX_EFFORTS_EXERT_03,
    CHARSFX_NIS_CLAP_01,            CHARSFX_NIS_CLAP_02,            CHARSFX_NIS_CLAP_03,
};

// Indexed by CharDialogueType as {start, count}: {6, 5} covers entries 6 to 10, the five pain
// lines. A count of 0 means the type has no candidates in this table.
const CharDialogueSFXInfo charDialogueSFXInfo[NUM_CHAR_DIALOGUE_TYPES] = {
    {0, 3}, {3, 3}, {6, 5}, {11, 3}, {14, 4}, {18, 3}, {21, 0}, {21, 0}, {21, 3},
};

// Five run steps, then five walk steps; kFootstepsPerKind and kWalkFootstepsStart depend on this
// layout.
const eCharSFX charFootstepSFX[10] = {
    CHARSFX_RUN_01,  CHARSFX_RUN_02,  CHARSFX_RUN_03,  CHARSFX_RUN_04,  CHARSFX_RUN_05,
    CHARSFX_WALK_01, CHARSFX_WALK_02, CHARSFX_WALK_03, CHARSFX_WALK_04, CHARSFX_WALK_05,
};

// Shared by all characters, not kept per player. -1 means no step yet and cannot equal a draw,
// which lies between 0 and 4.
s32 gLastFootstep = -1;
// A separate memory for steps asked for with the caller's own SoundAttributes, so the two kinds of
// call do not affect each other's repeats.
s32 gLastFootstepOfRequests = -1;

namespace {

// The random lines: the candidates from attack to exert.
constexpr s32 kNumRandomDialogue = 21;
constexpr u32 kFootstepsPerKind = 5;
constexpr u32 kWalkFootstepsStart = 5;

// The captain classes, numbered as the match core's character classes.
constexpr s32 kFennet = 1;
constexpr s32 kHulgar = 2;
constexpr s32 kBelmo = 5;
constexpr s32 kVantor = 6;
constexpr s32 kQuerra = 7;
constexpr s32 kSkelvin = 9;
constexpr s32 kGrumbo = 10;
constexpr s32 kPokko = 11;

bool IsFootstep(CharDialogueType dType) { return dType == CHAR_FOOTSTEP_WALK || dType == CHAR_FOOTSTEP_RUN; }

// The index must be 0 to 4. Index 2 gives entry 2, CHARSFX_RUN_03, for a run and entry 7,
// CHARSFX_WALK_03, for a walk.
eCharSFX FootstepType(CharDialogueType dType, s32 index) {
  const u32 start = dType == CHAR_FOOTSTEP_WALK ? kWalkFootstepsStart : 0;
  return charFootstepSFX[start + static_cast<u32>(index)];
}

// A random candidate of a dialogue type, CHARSFX_NONE for a type without.
eCharSFX DrawDialogue(CharDialogueType dType) {
  if (dType < CHAR_DIALOGUE_ATTACK || dType >= NUM_CHAR_DIALOGUE_TYPES) return CHARSFX_NONE;
  const CharDialogueSFXInfo& info = charDialogueSFXInfo[dType];
  // Leaves before the draw, so tzRandom is not asked for a number out of zero.
  if (info.numRandomSFX <= 0) return CHARSFX_NONE;
  return charDialogueSFX[info.charDialogueSFXIndex + static_cast<s32>(tzRandom(info.numRandomSFX, &tzDefaultSeed))];
}

}  // namespace

// Draws 0 to 4 and stores the result in memory even when repeats are allowed.
s32 DrawFootstep(s32& memory, bool avoidRepeat) {
  s32 r = static_cast<s32>(tzRandom(kFootstepsPerKind, &tzDefaultSeed));
  // A repeat moves on to the next step instead of drawing again, wrapping from 4 to 0. The step
  // after the last one therefore comes up about twice as often as the others.
  if (avoidRepeat && r == memory) r = (r + 1) % static_cast<s32>(kFootstepsPerKind);
  memory = r;
  return r;
}

// Any class not listed gives CHARSFX_NONE, which PlayCaptainCall reports.
eCharSFX CaptainCallOf(s32 characterClass) {
  switch (characterClass) {
    case kVantor: return CHARSFX_SIDEKICK_CALL_VANTOR;
    case kGrumbo: return CHARSFX_SIDEKICK_CALL_GRUMBO;
    case kBelmo: return CHARSFX_SIDEKICK_CALL_BELMO;
    case kSkelvin: return CHARSFX_SIDEKICK_CALL_SKELVIN;
    case kFennet: return CHARSFX_SIDEKICK_CALL_FENNET;
    case kQuerra: return CHARSFX_SIDEKICK_CALL_QUERRA;
    case kHulgar: return CHARSFX_SIDEKICK_CALL_HG;
    case kPokko: return CHARSFX_SIDEKICK_CALL_POKKO;
    default: return CHARSFX_NONE;
  }
}

// ---- the player ---------------------------------------------------------------------------------------

cCharacterSFX::~cCharacterSFX() {
  // Only forgets the physics object and the loop's emitter; neither is deleted or stopped here.
  mpPhysObj = nullptr;
  mGroup = 0;
  mpMovementLoopSound = nullptr;
}

void cCharacterSFX::Init() {
  // A repeated call must not reset the tables, or whatever was filled into them since the first
  // would be lost.
  if (mbInited) return;
  for (u32 i = 0; i < NUM_CHARSFX; ++i) {
    mCharSFX[i] = SoundStrToIDNode();
    mCharSFX[i].typeID = 0xFFFFFFFFu;
    mSoundTypeEnumMap[i] = -1;
    mDefaultSoundTypeEnumMap[i] = -1;
    mDefaultSFX[i] = SFXData();
    mDebugTimer[i] = 0.0f;
  }
  mpSFX = mCharSFX;
  mpDefaultSFX = mDefaultSFX;
  mpSoundStrTable = gCharSoundTable;
  mNumSFXTypes = NUM_CHARSFX;
  meClassType = CHAR;
  mbInited = true;
}

// Every sound of this class passes through here to get the character's class, group and, for
// PHYSOBJ, its physics object. The caller's request is modified.
SFXHandle cCharacterSFX::Play(SoundAttributes& sfxData) {
  sfxData.me_ClassType = CHAR;
  sfxData.mi_EmitterGroup = mGroup;
  if (sfxData.posUpdateMethod == PHYSOBJ) {
    sfxData.mp_PhysObj = mpPhysObj;
    sfxData.mb_Update3DContinuously = true;
  }
  // The draws return CHARSFX_NONE when they have no candidate; such a request ends here without
  // reaching the base player.
  if (sfxData.mu_Type == CHARSFX_NONE) return SFX_NO_HANDLE;
  return cGameSFX::Play(sfxData);
}

// The position at the moment of the call, or a default vector when the character has no physics
// object.
tzVector3 cCharacterSFX::Snapshot() const { return mpPhysObj != nullptr ? mpPhysObj->GetPosition() : tzVector3{}; }

// A step sounds where the foot fell: the position is copied now, replacing whatever position
// method the request came with.
SFXHandle cCharacterSFX::PlayFootstep(SoundAttributes& request, eCharSFX type) {
  request.me_ClassType = CHAR;
  request.SetSoundType(type, true);
  request.pos = Snapshot();
  request.posUpdateMethod = VECTORS;
  request.mb_Update3DContinuously = true;
  return Play(request);
}

// ---- the breathing loop ------------------------------------------------------------------------------------

void cCharacterSFX::StartMovementLoop() {
  // The random lines give way to the breathing, just as a new line stops the breathing through
  // StopPlayingAllCharDialogue.
  StopPlayingAllRandomCharDialogue();
  SoundAttributes request;
  request.me_ClassType = CHAR;
  request.SetSoundType(CHARSFX_BREATH_WITH_BALL, true);
  request.posUpdateMethod = PHYSOBJ;
  request.mb_Update3DContinuously = true;
  // Needed for the cast below: it makes the handle returned by Play the emitter itself.
  request.mf_ReturnEmitterOnPlay = true;
  const SFXHandle handle = Play(request);
  mpMovementLoopSound = handle == SFX_NO_HANDLE ? nullptr : reinterpret_cast<SFXEmitter*>(handle);
}

// Finds the remembered emitter among the platform's slots before reading through the pointer, and
// returns null unless it still holds this character's breathing loop.
SFXEmitter* cCharacterSFX::MovementLoopSlot() const {
  if (mpMovementLoopSound == nullptr) return nullptr;
  for (u32 i = 0; i < PLATAUDIO_NUM_EMITTERS; ++i) {
    if (PlatAudio::GetSFXEmitter(i) != mpMovementLoopSound) continue;
    // A loop that ended left its slot to whatever sound came next: that one
    // is not the loop.
    const bool ours = mpMovementLoopSound->pOwner == static_cast<const cGameSFX*>(this) &&
                      mpMovementLoopSound->soundType == CHARSFX_BREATH_WITH_BALL;
    return ours ? mpMovementLoopSound : nullptr;
  }
  return nullptr;
}

bool cCharacterSFX::IsMovementLoopPlaying() const {
  SFXEmitter* slot = MovementLoopSlot();
  // The slot can still be ours while its emitter is no longer active, so both are checked.
  return slot != nullptr && PlatAudio::IsEmitterActive(slot);
}

void cCharacterSFX::StopMovementLoop() {
  if (SFXEmitter* slot = MovementLoopSlot()) {
    slot->bIsStopping = true;
    // The slot is released only when RemoveEmitter reports success. The pointer is forgotten
    // either way, so a second stop does nothing.
    if (PlatAudio::RemoveEmitter(slot)) ReleaseEmitterSlot(slot);
  }
  mpMovementLoopSound = nullptr;
}

// ---- dialogue ----------------------------------------------------------------------------------------------------

SFXHandle cCharacterSFX::PlayCaptainCall(eCharacterClass cc) {
  const eCharSFX type = CaptainCallOf(static_cast<s32>(cc));
  // Only reports the class: the request is still built and handed to Play, where CHARSFX_NONE is
  // turned away.
  if (type == CHARSFX_NONE) tzPrintf("Error in cCharacterSFX::PlayCaptainCall(), mystery or sidekick class passed in.\n");
  SoundAttributes request;
  request.me_ClassType = CHAR;
  request.SetSoundType(type, true);
  // The call stays where the character stood when it began and does not follow the movement.
  request.UseStationaryPosVector(Snapshot());
  return Play(request);
}

SFXHandle cCharacterSFX::PlayRandomCharDialogue(CharDialogueType dType, PosUpdateMethod posUpdateMethod, f32 fVol,
                                                f32 fDelay) {
  SoundAttributes request;
  request.me_ClassType = CHAR;
  // Footsteps leave early: they do not cut off dialogue, and the volume, delay and position method
  // passed in are not used for them.
  if (IsFootstep(dType)) return PlayFootstep(request, FootstepType(dType, DrawFootstep(gLastFootstep, true)));
  // One voice at a time: the character's tracked lines and breathing loop stop first, even if the
  // draw below finds no candidate.
  StopPlayingAllCharDialogue();
  request.me_ClassType = CHAR;
  request.mb_Is3D = true;
  request.mf_Volume = fVol;
  request.mf_DelayTime = fDelay;
  request.posUpdateMethod = posUpdateMethod;
  request.mu_Type = DrawDialogue(dType);
  // VECTORS needs a position filled in here; for PHYSOBJ, Play attaches the physics object itself.
  if (posUpdateMethod == VECTORS) {
    request.pos = Snapshot();
    request.mb_Update3DContinuously = true;
  }
  return Play(request);
}

// Works on the caller's request, so its volume, delay and tracking settings are kept, while class,
// type and, for VECTORS, position are overwritten.
SFXHandle cCharacterSFX::PlayRandomCharDialogue(CharDialogueType dType, SoundAttributes& sndAttributes) {
  if (IsFootstep(dType))
    return PlayFootstep(sndAttributes, FootstepType(dType, DrawFootstep(gLastFootstepOfRequests, true)));
  StopPlayingAllCharDialogue();
  sndAttributes.me_ClassType = CHAR;
  sndAttributes.mu_Type = DrawDialogue(dType);
  if (sndAttributes.posUpdateMethod == VECTORS) {
    sndAttributes.pos = Snapshot();
    sndAttributes.mb_Update3DContinuously = true;
  }
  return Play(sndAttributes);
}

// The unnamed number has no effect. With bNoRepeat false the same step may come twice running.
SFXHandle cCharacterSFX::PlayRandomWalkFootstep(f32, bool bNoRepeat) {
  SoundAttributes request;
  return PlayFootstep(request, FootstepType(CHAR_FOOTSTEP_WALK, DrawFootstep(gLastFootstep, bNoRepeat)));
}

// Looks up the player of the cut-scene character and plays the line through it; without audio, a
// game or that character it returns no handle.
SFXHandle cCharacterSFX::PlayNISRandomCharDialogue(CharDialogueType dialogueType, NisCharacterClass charIdentifier,
                                                   f32 fVol, f32 fDelay, bool bIs3D,
                                                   const tzVector3* pInitialPosVector,
                                                   const tzVector3* pInitialDirVector) {
  if (!g_bAudioInitialized || g_pGame == nullptr) return SFX_NO_HANDLE;
  cCharacterSFX* sfx = FindNisCharacterSFX(charIdentifier);
  if (sfx == nullptr) return SFX_NO_HANDLE;
  SoundAttributes request;
  request.mf_Volume = fVol;
  request.mf_DelayTime = fDelay;
  // Untracked, so the stop methods here, which ask IsKeepingTrackOf first, pass over the line.
  request.mb_KeepTrack = false;
  if (bIs3D) {
    request.mb_Is3D = true;
    // The request takes the caller's pointers, not a snapshot of the character's position. Without
    // bIs3D both pointers are ignored.
    request.pPos = pInitialPosVector;
    request.pDir = pInitialDirVector;
    request.posUpdateMethod = PTRS_TO_VECTORS;
    request.mb_Update3DContinuously = true;
    request.mf_ReturnEmitterOnPlay = true;
  }
  return sfx->PlayRandomCharDialogue(dialogueType, request);
}

// Goes through the type's candidates and stops one tracked instance of each. A type with no
// candidates stops nothing.
void cCharacterSFX::StopPlayingRandomCharDialogue(CharDialogueType dType) {
  if (dType < CHAR_DIALOGUE_ATTACK || dType >= NUM_CHAR_DIALOGUE_TYPES) return;
  const CharDialogueSFXInfo& info = charDialogueSFXInfo[dType];
  for (s32 i = 0; i < info.numRandomSFX; ++i) {
    const eCharSFX type = charDialogueSFX[info.charDialogueSFXIndex + i];
    if (IsKeepingTrackOf(type)) Stop(type, SFX_STOP_FIRST);
  }
}

// Covers entries 0 to 20, attack to exert; the claps at 21 to 23 play on.
void cCharacterSFX::StopPlayingAllRandomCharDialogue() {
  for (s32 i = 0; i < kNumRandomDialogue; ++i)
    if (IsKeepingTrackOf(charDialogueSFX[i])) Stop(charDialogueSFX[i], SFX_STOP_FIRST);
}

void cCharacterSFX::StopPlayingAllCharDialogue() {
  StopPlayingAllRandomCharDialogue();
  StopMovementLoop();
}

}  // namespace Audio
