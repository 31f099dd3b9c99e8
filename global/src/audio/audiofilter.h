// The low-pass filter laid over everything that plays during the match's
// slow-motion moments, its fades, and the stadium reverb on aux bus A.
//
// A filter level runs from 0 (open) to 1 (fully muffled); the kit's filter
// frequency value is round(16383 x level), and the characters' voices are
// bent down with it (0x2000 at level 0, 0 at level 1).  Each sound set keeps
// the group filter state its new sounds inherit (cGameSFX's mbGroupFilterOn,
// muGroupFilterFreq, muGroupPitch); the world set's frequency is the level a
// fade out starts from.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "global/src/db/gameinfo.h"
#include "sdk/sonora/sonora.h"

namespace Audio {

// ---- constants ----------------------------------------------------------------------

// The kit's strongest filter value, and the level of it.
constexpr u16 FILTER_FREQ_MAX = 0x3FFF;
// Controller 79's two values: filter on and off.
constexpr u16 FILTER_SWITCH_ON = 0x2000;
constexpr u16 FILTER_SWITCH_OFF = 0x1FFF;
// 8192 / 16383 as the float the voices' bend is computed with.
constexpr f32 FILTER_PITCH_FACTOR = 0.500031f;
// A fade's estimated time before its first update.
constexpr f32 FADE_TIME_UNKNOWN = -1.0f;
// A fade whose estimate has run this far below zero is dropped.
constexpr f32 FADE_TIME_OVERDUE = -10.0f;
// What is left of a fade's duration below this counts as nothing.
constexpr f32 FADE_DURATION_EPSILON = 0.01f;

// ---- records ------------------------------------------------------------------------

enum FadeType : s32 {
  FADE_TYPE_NONE = 0,
  FADE_TYPE_SFX = 1,
  FADE_TYPE_FILTER = 2,
  FADE_TYPE_FILTER_ALL = 3,
  FADE_TYPE_VOLGROUP = 4,
};

// One running fade; the list is headed by g_pFadeList, newest first.  Only
// filter fades of everything (FADE_TYPE_FILTER_ALL) are made and advanced.
struct FadeAudioData {
  FadeType fadeType = FADE_TYPE_NONE;
  s32 index = -1;
  f32 fadeStepSize = 0.0f;         // level per second
  f32 fadeTimeStart = 0.0f;        // seconds to wait before the fade begins
  f32 fadeDuration = 0.0f;         // seconds of fading left
  f32 targetVol = 0.0f;
  f32 currentVol = 0.0f;
  bool bShutDownAfterDuration = false;   // the filter goes off at the end (target 0)
  bool isEmitter = false;
  bool bTurnFilterOn = false;            // the filter goes on when the fade begins
  bool bFilterOn = false;                // this fade has switched it on
  f32 totalEstimatedTime = FADE_TIME_UNKNOWN;
  FadeAudioData* next = nullptr;
};

extern FadeAudioData* g_pFadeList;

// The reverb records the kit runs on aux bus A: stereo or mono output, and
// Dolby Pro Logic II.  They live for the program's life.
extern SND_AUX_REVERBSTD gReverbStdSettings;
extern SND_AUX_REVERBHI gReverbHiSettings;
extern SND_AUX_REVERBSTD gDPL2ReverbStdSettings;
extern SND_AUX_REVERBHI gDPL2ReverbHiSettings;

// The file of the per-stadium reverb keys.
constexpr const char* AUDIO_OPTIONS_FILE = "DefaultAudioOptions.ini";

// ---- the filter ---------------------------------------------------------------------

// The kit's filter frequency value of a level (0 to 1), halves away from zero.
u16 FilterFreqOfLevel(f32 level);
// The voices' pitch bend that goes with a level: 0x2000 at 0, limited to 0x3FFF.
u16 FilterPitchOfLevel(f32 level);

// Switches the filter of everything that plays (world sets, the ten players'
// sets while a match exists, the crowd's voices and streams).
void ActivateFilterOnAllCurrentSFX(bool on);
// Sets the filter frequency of everything that plays but the voices
// (limited to 0x3FFF).
void SetFilterFreqOnAllCurrentSFX(u16 frequency);

// ---- fades --------------------------------------------------------------------------

// Fades the filter from one level to another over duration seconds after
// delay seconds; with no duration and no delay the target is applied at once.
void FadeFilter(f32 fromLevel, f32 toLevel, f32 duration, f32 delay);
// The slow motion's fade in: the tuning's minimum to maximum over its fade-in time.
void FadeFilterToFullStrength();
// Cancels the filter fades and fades out from the world set's level (nothing
// more when it is already 0).
void FadeFilterFromCurrentToZero();
// The frame's advance of the fades (Audio::Update).
void UpdateFades(float dt);
// Drops every fade (the loader, leaving the front end or a match).
void DeleteFadeList();
// Running fades.
u32 CountFades();

// ---- reverb -------------------------------------------------------------------------

// The key prefix of a stadium: "DEFAULT" for STAD_INVALID, "STAD_VANTOR" to
// "STAD_DOME" for the seven stadiums, "NOT_YET_DEFINED" for anything else.
const char* ReverbStadiumName(s32 stadium);
// Reads the stadium's reverb from "DefaultAudioOptions.ini" (missing keys get
// their defaults, values are clamped) and installs it on aux bus A of the
// studio.
void InitializeReverb(eStadiumID stadium, u8 studio);

}  // namespace Audio
