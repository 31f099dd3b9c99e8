// The world sound players and the crowd reactions.
#include "global/src/audio/WorldAudio.h"

#include "engine/global/src/math/random.h"
#include "global/src/audio/audio.h"

namespace Audio {

// Defines the four world sound players and the ways to play through them. Init points a player at
// the shared world sound tables, so the four look up the same entries while each tracks its own
// started sounds. Both convenience calls build a SoundAttributes request and pass it to
// Play(SoundAttributes&), which marks it as a world sound and hands it to cGameSFX::Play.
cWorldSFX gWorldSFX;
cWorldSFX gPowerupSFX;
cWorldSFX gCrowdSFX;
cWorldSFX gStadGenSFX;

namespace {

const eWorldSFX ohBigSFX[] = {CROWDSFX_EVENT_OH_BIG1, CROWDSFX_EVENT_OH_BIG2, CROWDSFX_EVENT_OH_BIG3};
const eWorldSFX ohSmallSFX[] = {CROWDSFX_EVENT_OH_SMALL1, CROWDSFX_EVENT_OH_SMALL2, CROWDSFX_EVENT_OH_SMALL3,
                                CROWDSFX_EVENT_OH_SMALL4};
const eWorldSFX yeahSmallSFX[] = {CROWDSFX_EVENT_YEAH_SMALL1, CROWDSFX_EVENT_YEAH_SMALL2, CROWDSFX_EVENT_YEAH_SMALL3};
const eWorldSFX booSmallSFX[] = {CROWDSFX_EVENT_BOO_SMALL1, CROWDSFX_EVENT_BOO_SMALL2, CROWDSFX_EVENT_BOO_SMALL3};
const eWorldSFX booBigSFX[] = {CROWDSFX_EVENT_BOO_BIG1, CROWDSFX_EVENT_BOO_BIG2, CROWDSFX_EVENT_BOO_BIG3};

struct ReactionTable {
  const eWorldSFX* types;
  u32 count;
};

// N is deduced from the array, so the count follows the initialiser: Table(ohSmallSFX) yields 4
// with no number to maintain.
template <u32 N>
constexpr ReactionTable Table(const eWorldSFX (&types)[N]) {
  return ReactionTable{types, N};
}

// Indexed directly by CrowdReactionType, so the rows must stay in that enum's order, which differs
// from the order of the script natives' table.
const ReactionTable kReactions[] = {Table(ohBigSFX), Table(ohSmallSFX), Table(yeahSmallSFX), Table(booSmallSFX),
                                    Table(booBigSFX)};

}  // namespace

// Has to run before the player can resolve a type; a second call returns early and leaves the
// player as it is.
void cWorldSFX::Init() {
  if (mbInited) return;
  mpSFX = gWorldSFXInfo;
  mpDefaultSFX = gWorldDefaultSFX;
  mpSoundStrTable = gWorldSoundTable;
  mNumSFXTypes = NUM_WORLDSFX;
  meClassType = WORLD;
  mbInited = true;
}

SFXHandle cWorldSFX::Play(SoundAttributes& sfxData) {
  // Overwrites whatever class the caller left in the request, which is passed by reference and so
  // comes back changed.
  sfxData.me_ClassType = WORLD;
  if (sfxData.mu_Type == WORLDSFX_NONE) return SFX_NO_HANDLE;
  return cGameSFX::Play(sfxData);
}

SFXHandle cWorldSFX::Play(eWorldSFX type, f32 fVolume, f32 fDelayTime, bool bKeepTrack, f32 fPan) {
  SoundAttributes request;
  // The constructor fills in the defaults, so fields not set below, such as priority and pitch,
  // hold defined values.
  request.SetSoundType(type, false);
  request.mf_Volume = fVolume;
  request.mf_DelayTime = fDelayTime;
  request.mb_KeepTrack = bKeepTrack;
  request.mf_Panning = fPan;
  return Play(request);
}

SFXHandle cWorldSFX::PlayRandomReaction(CrowdReactionType dType, f32 fVol, f32 fDelay, int groupPriority,
                                        f32 fDefaultVolAdjustment) {
  if (!g_bAudioInitialized || !g_bWorldSFXInitialized) return SFX_NO_HANDLE;
  // Keeps the index inside the five rows of kReactions.
  if (dType < CROWD_REACTION_OH_BIG || dType > CROWD_REACTION_BOO_BIG) return SFX_NO_HANDLE;
  const ReactionTable& table = kReactions[dType];
  SoundAttributes request;
  request.SetSoundType(table.types[tzRandom(table.count, &tzDefaultSeed)], false);
  request.mf_Volume = fVol;
  request.mf_DelayTime = fDelay;
  request.mi_GroupPriority = groupPriority;
  request.mf_VolAdjustment = fDefaultVolAdjustment;
  return Play(request);
}

}  // namespace Audio
