// The stadium crowd's sound during a match.
//
// The crowd has a mood: a point of a four-dimensional space whose axes are
// positive, negative, bored and frustrated; what the four leave unfilled is
// neutral.  The sound-event script pushes the mood towards a destination; it
// glides there over a configured time along a path that may bend towards
// neutral, holds, and decays back.  Every frame the blend is turned into a
// mix of the per-mood definitions of "audio/CrowdMood.ini": the volumes of
// three looping beds (neutral, positive, negative), a saturation sample for a
// strongly felt mood, and random chants (stereo stream) and heckles (mono
// stream) with mood-dependent volume and timing.  The chant stream is lent
// to the priority stream while that plays.
//
// One crowd: functions over module-level state, main thread only.  Time is
// the match clock's, so the glide and the vocal timing stand still with it.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/plataudio/audiostream.h"

namespace CrowdMood {

// ---- constants -------------------------------------------------------------------

// Moods of the blend (0 to 3; neutral is the remainder).
constexpr u32 CROWD_BLEND_MOODS = 4;
constexpr u32 CROWD_NAME_SIZE = 256;
// Random chant or heckle files kept from the settings file.
constexpr u32 CROWD_MAX_RANDOM_STREAMS = 32;
// The strongest destination level, in fifths.
constexpr u8 CROWD_MAX_MOOD_LEVEL = 5;
// The kit's volume group of the crowd.
constexpr u8 CROWD_VOLUME_GROUP = 2;
// A blend component, a volume or a distance this close to 0 counts as 0.
constexpr f32 CROWD_EPSILON = 0.0001f;
// Voices and sound IDs that are not there.
constexpr u32 CROWD_NO_ID = 0xFFFFFFFFu;

// ---- enums -----------------------------------------------------------------------

enum CROWD_MOOD : u8 {
  CM_Positive = 0,
  CM_Negative = 1,
  CM_Bored = 2,
  CM_Frustrated = 3,
  CM_Neutral = 4,
  CM_END = 5,
};

// The moods' names, the first word of their keys in the settings file.
extern const char* const MoodNames[CM_END];

// ---- records ---------------------------------------------------------------------

// A chant or a heckle: volume 0 to 1 and its range, delay and its range in
// seconds.  After the mix the volume and delay are the low ends of windows
// twice the blended range wide.
struct CROWD_VOCAL_DEFINITION {
  f32 Volume;
  f32 VolumeRange;
  f32 Delay;
  f32 DelayRange;
};

// One mood's sound (read from the file), or the mix of the frame (computed).
struct MOOD_DEFINITION {
  f32 NeutralVol;
  f32 NegativeVol;
  f32 PositiveVol;
  f32 SaturationVolume;
  // Read: the strength above which the saturation sample sounds.  Computed:
  // the kit sound ID of the saturation sample to play.
  union {
    f32 SaturationStart;
    u32 SaturationSFXId;
  };
  CROWD_VOCAL_DEFINITION Chant;
  CROWD_VOCAL_DEFINITION Heckle;
};

struct CROWD_SETTINGS {
  f32 MoodDecayDelay;      // seconds at the destination before the decay starts
  f32 MoodDecayRate;       // level per update
  f32 BlendSpeedNormal;    // seconds for a whole glide
  f32 BlendSpeedFast;
  f32 BlendStrictness;     // how far a mood being left or entered is pulled to neutral
  f32 CrowdMasterVolume;
  char NeutralSampleName[CROWD_NAME_SIZE];
  char NegativeSampleName[CROWD_NAME_SIZE];
  char PositiveSampleName[CROWD_NAME_SIZE];
  char SaturationSampleNames[CM_END][CROWD_NAME_SIZE];
  u32 NoStreaming : 1;     // chants and heckles are off
};

struct RANDOM_STREAMS {
  u32 Count;
  char Files[CROWD_MAX_RANDOM_STREAMS][CROWD_NAME_SIZE];
};

struct CROWD_AUDIO_INIT {
  u32 NeutralVoiceId;
  u32 PositiveVoiceId;
  u32 NegativeVoiceId;
  LBAudioStreaming::StereoAudioStream* pChantStream;   // owned
  LBAudioStreaming::MonoAudioStream* pHeckleStream;    // owned
  u32 SaturationVoiceId;
  u32 CurrentSaturationSFXId;
  // Into g_Settings.SaturationSampleNames; null while none is chosen.
  const char* CurrentSaturationSampleName;
};

// The timing of the chant or the heckle: seconds since its file was warmed,
// where in its delay window it falls due (0 to 1), and whether a file is warm
// and waiting.
struct VOCALIZATION_STATE {
  f32 SinceLast;
  f32 NextAt;
  bool Ready;
};

struct CROWD_STATE {
  f32 StartingMood[CROWD_BLEND_MOODS];
  f32 MidpointMood[CROWD_BLEND_MOODS];
  f32 DestinationMood[CROWD_BLEND_MOODS];
  f32 CurrentMoodBlend[CROWD_BLEND_MOODS];
  f32 Interpolant;           // 0 to 1 along the glide
  f32 InterpolantMidpoint;   // the glide's share before the bend point
  f32 LastGameTime;
  f32 CurrentMoodLevel;      // the largest component of the blend
  u8 CurrentMood;
  u8 DestMoodLevel;          // fifths; limited to 5 when taken up
  u8 DestMood;
  u8 HasChanged : 1;         // a new destination waits to be taken up
  u8 AtDestination : 1;
  u8 BlendFast : 1;
  u8 SkipBlend : 1;          // leave the blend alone for one update
  f32 CrowdVolume;           // master volume included
  u32 LPFFreq;               // the streams' low-pass frequency (the filter fades write it)
  bool LPFOn;
  bool StreamLocked;         // the chant stream is lent out
  VOCALIZATION_STATE ChantState;
  VOCALIZATION_STATE HeckleState;
  f32 SinceMoodDest;         // seconds since the glide arrived
};

// ---- state -----------------------------------------------------------------------

extern MOOD_DEFINITION g_MoodDefs[CM_END];
extern CROWD_SETTINGS g_Settings;
extern RANDOM_STREAMS g_RandomChants;
extern RANDOM_STREAMS g_RandomHeckles;
extern CROWD_AUDIO_INIT g_CrowdAudio;
extern CROWD_STATE g_CrowdState;
// The crowd is set up for a match.
extern bool g_Initd;
// Development switch: the mood decays after its hold (on by default).
extern bool g_twDoDecay;
// The scripts' switch: mood decay, and the crowd timed by the match clock
// (off: by the frame time, and no decay).  On by default.
extern bool g_DoDecay;

#if !TZ_RELEASE
// The development mood adjustment: the neutral weight of the last mix (shown)
// and the amounts to push each mood by, indexed by mood.
extern f32 g_twNeuBlend;
extern u32 twAdjustments[CM_END];
#endif

// ---- operations ------------------------------------------------------------------

// Once at program start: the settings file and the mood definitions.
void ReadConfig();
// Entering a match: loops silent, streams made, mood neutral and at its
// destination.  Nothing while the crowd is set up.
void Init();
// Leaving the match: streams deleted, loops stopped, state cleared.
void Purge();
// Once a frame while a match exists: timed by the match clock, or by dt, the
// frame time, while decay is off (g_DoDecay).
void Update(float dt);
// The crowd's volume, 0 to 127, applied at once (0 with "no_crowd" set).
void SetCrowdVolume(unsigned long Volume);
// The three loops again, silent, after a disc error has cleared.
void RestartLoops();
// The crowd's low-pass filter on or off.
void ActivateLPF(bool bOn);
// Stops both crowd streams and lends out the chant stream (null when there
// is none); UnlockStream takes it back.
LBAudioStreaming::AudioStream* LockStream();
void UnlockStream();

// Pushes the destination: more of the destination mood, or the destination
// worn down by the amount and switched to the mood once the amount reaches
// its level (level 0 for neutral).  What the script and the tweaks do.
void PushMood(u8 mood, u32 amount);
// The operations the scripts steer the crowd with.  SetMood jumps the crowd
// to a mood at a level (0 to 5) without a glide; AdjustMood is PushMood once
// the crowd is set up (nothing before).
void SetMood(CROWD_MOOD mood, unsigned long level);
void AdjustMood(CROWD_MOOD mood, unsigned long amount);
void EnableDecay(bool on);
// The next glide runs at the fast blend speed.
void InitiateFastCrowdTransition();
#if !TZ_RELEASE
// Pushes the mood of the largest adjustment (the first on ties) and clears
// the adjustments.
void twCommitChanges();
#endif

// The mix of a blend: the weighted sum of the mood definitions, neutral
// taking what the four leave, with the vocal windows and the saturation
// sample of the strongest mood.
void MoodDefFromBlend(const f32* MoodBlend, MOOD_DEFINITION& MoodDef);
// Plays a mix: loop volumes, the saturation sample, then the chant and the
// heckle when due.
void PlayMoodDef(MOOD_DEFINITION& MoodDef);
// Starts the chant or heckle when due; true when it started.
bool PlayVocal(const CROWD_VOCAL_DEFINITION& VocalDef, VOCALIZATION_STATE& VocalState,
               LBAudioStreaming::AudioStream* pStream);

}  // namespace CrowdMood
