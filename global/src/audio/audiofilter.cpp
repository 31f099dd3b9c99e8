// The slow-motion filter on everything that plays, its fades, and the
// stadium reverb.
#include "global/src/audio/audiofilter.h"

#include <cmath>
#include <cstdio>

#include "engine/global/src/core/config.h"
#include "engine/lunabox/src/plataudio/audiostream.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/CrowdMood.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"

namespace Audio {

// Head of a singly linked list that owns its fades. FadeFilter puts new ones at the front,
// UpdateFades advances them each frame and deletes the finished ones, and DeleteFadeList empties
// it. The filter level itself is kept in the sound sets, so deleting a fade leaves the sounds at
// the level it had reached.
FadeAudioData* g_pFadeList = nullptr;

// The reverb records are globals because the effect handed to the platform holds a pointer to one
// of them, not a copy. Dolby Pro Logic II has its own pair, chosen in InitializeReverb.
SND_AUX_REVERBSTD gReverbStdSettings = {};
SND_AUX_REVERBHI gReverbHiSettings = {};
SND_AUX_REVERBSTD gDPL2ReverbStdSettings = {};
SND_AUX_REVERBHI gDPL2ReverbHiSettings = {};

namespace {

// The slow motion's tuning when no match holds its table.
constexpr f32 kFilterDefaultInTime = 0.3f;
constexpr f32 kFilterDefaultOutTime = 0.2f;
constexpr f32 kFilterDefaultMinLevel = 0.0f;
constexpr f32 kFilterDefaultMaxLevel = 1.0f;

// The four world sets in the order everything that plays is visited.
cGameSFX* const kFilterWorldSets[] = {&gWorldSFX, &gPowerupSFX, &gStadGenSFX, &gCrowdSFX};

// The sound set of a side's player, or null while the slot holds nobody.
cGameSFX* FilterPlayerSet(s32 side, s32 player) {
  // Side and player are used as indexes without a check; the loop that calls this stays within
  // both arrays.
  const cTeam* team = g_pTeams[side];
  if (team == nullptr) return nullptr;
  const cPlayer* character = team->m_pPlayers[player];
  return character != nullptr ? character->m_pCharacterSFX : nullptr;
}

// Leaves the world sets out. The pitch bend of a fade goes through here, so it reaches the
// players' sets alone.
template <typename Visit>
void ForEachPlayerFilterSet(Visit visit) {
  if (g_pGame == nullptr) return;
  for (s32 side = 0; side < 2; ++side)
    for (s32 player = 0; player < g_nNumPlayersPerTeam; ++player)
      if (cGameSFX* set = FilterPlayerSet(side, player)) visit(*set);
}

// Calls visit with every sound set in order: the world sets, then while a
// match exists the five players of the home side and of the away side.
template <typename Visit>
void ForEachFilterSet(Visit visit) {
  for (cGameSFX* set : kFilterWorldSets) visit(*set);
  ForEachPlayerFilterSet(visit);
}

// The voice of a tracked sound that plays, or SND_NO_VOICE.  A positioned
// sound's voice comes from its emitter (refreshed in the set), and a sound
// whose emitter has left the kit is skipped.
u32 PlayingVoiceOf(SFXPlaySet& tracked) {
  // For a positioned sound the voice is read from its emitter on each call and stored in the
  // record, so the check below tests the emitter's present voice and not an older one.
  if (tracked.emitter != nullptr) {
    if (!PlatAudio::IsEmitterActive(tracked.emitter)) return SND_NO_VOICE;
    tracked.voiceID = PlatAudio::GetEmitterVoiceID(tracked.emitter);
  }
  if (tracked.voiceID == SND_NO_VOICE || !PlatAudio::IsSFXPlaying(tracked.voiceID)) return SND_NO_VOICE;
  return tracked.voiceID;
}

// A type without an entry in the set's table counts as no voice sound.
bool IsVoiceSound(const cGameSFX& set, u32 type) {
  const SoundStrToIDNode* entry = set.GetEntry(type);
  return entry != nullptr && entry->volGrp == SFX_VOICE_GROUP;
}

// Bends every playing voice sound of the set and makes it the set's pitch.
void BendVoiceSounds(cGameSFX& set, u16 pitch) {
  // Sounds outside the voice group are left alone; in a fade they get the filter frequency
  // instead.
  for (auto it = set.mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet& tracked = *it.Value();
    if (!IsVoiceSound(set, tracked.type)) continue;
    const u32 voice = PlayingVoiceOf(tracked);
    if (voice != SND_NO_VOICE) PlatAudio::SetPitchBendOnSFX(voice, pitch);
  }
  // The pitch is recorded for the set even when no voice was bent.
  set.muGroupPitch = pitch;
}

// Switches the filter on the set's playing sounds and notes the new state in the set. Switching
// off also returns the set's voice sounds to the centre pitch, so no bend is left behind.
void SwitchSetFilter(cGameSFX& set, bool on) {
  const u16 value = on ? FILTER_SWITCH_ON : FILTER_SWITCH_OFF;
  for (auto it = set.mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet& tracked = *it.Value();
    SFXEmitter* emitter = tracked.emitter;
    // An emitter already in the wanted state is skipped. Sounds without an emitter have no such
    // flag and are sent the switch every time.
    if (emitter != nullptr && emitter->bIsFilterOn == on) continue;
    const u32 voice = PlayingVoiceOf(tracked);
    if (voice == SND_NO_VOICE) continue;
    const bool accepted = PlatAudio::SetMIDIControllerVal14Bit(voice, SND_CTRL_FILTER_SWITCH, value);
    // The flag follows only an accepted change, so a refused one is tried again at the next
    // switch.
    if (emitter != nullptr && accepted) emitter->bIsFilterOn = on;
  }
  set.mbGroupFilterOn = on;
  if (!on) BendVoiceSounds(set, SFX_CENTRE_PITCH);
}

// The counterpart of BendVoiceSounds: voice sounds are skipped here, and everything else in the
// set takes the new frequency.
void SetSetFilterFreq(cGameSFX& set, u16 frequency) {
  for (auto it = set.mpCurPlaySet.GetIterator(); !it.Done(); it.Next()) {
    SFXPlaySet& tracked = *it.Value();
    if (IsVoiceSound(set, tracked.type)) continue;
    const u32 voice = PlayingVoiceOf(tracked);
    if (voice != SND_NO_VOICE) PlatAudio::SetFilterFreqOnSFX(voice, frequency);
  }
  set.muGroupFilterFreq = frequency;
}

// The crowd's sounds are reached through its own voice IDs and streams, not through a tracked
// list, so the frequency has to be applied to them separately.
void SetCrowdFilterFreq(u16 frequency) {
  using CrowdMood::g_CrowdAudio;
  for (u32 voice : {g_CrowdAudio.NeutralVoiceId, g_CrowdAudio.PositiveVoiceId, g_CrowdAudio.NegativeVoiceId})
    if (voice != CrowdMood::CROWD_NO_ID && PlatAudio::IsSFXPlaying(voice)) PlatAudio::SetFilterFreqOnSFX(voice, frequency);
  // Both streams must exist and must not be locked before either one is touched.
  if (g_CrowdAudio.pChantStream != nullptr && g_CrowdAudio.pHeckleStream != nullptr &&
      !CrowdMood::g_CrowdState.StreamLocked) {
    for (LBAudioStreaming::AudioStream* stream :
         {static_cast<LBAudioStreaming::AudioStream*>(g_CrowdAudio.pChantStream),
          static_cast<LBAudioStreaming::AudioStream*>(g_CrowdAudio.pHeckleStream)}) {
      // Buffers are changed only while the stream plays, and each keeps its own on or off state.
      // The frequency is stored in the stream either way.
      if (stream->m_State == LBAudioStreaming::SS_Playing)
        for (u32 i = 0; i < stream->m_BufferCount; ++i)
          if (LBAudioStreaming::AudioStreamBuffer* buffer = stream->m_Buffers[i])
            buffer->SetLPF(buffer->m_bLPFOn != 0, frequency);
      stream->m_LPFFreq = frequency;
    }
  }
  CrowdMood::g_CrowdState.LPFFreq = frequency;
}

f32 ClampFilterLevel(f32 level) { return level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level); }

struct FilterTuning {
  f32 inTime, outTime, minLevel, maxLevel;
};

// Reads the times and levels from the match's tweaks on every call, so a changed tweak takes
// effect with the next fade. Without a match the constants above apply.
FilterTuning CurrentFilterTuning() {
  const GameTweaks* tweaks = g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr;
  if (tweaks == nullptr) return {kFilterDefaultInTime, kFilterDefaultOutTime, kFilterDefaultMinLevel, kFilterDefaultMaxLevel};
  return {tweaks->fFadeFilterSlowMoInTime, tweaks->fFadeFilterSlowMoOutTime, tweaks->fFadeFilterFreqMin,
          tweaks->fFadeFilterFreqMax};
}

// Unlinks and deletes the fade after previous (null: the head).
FadeAudioData* DeleteFadeAfter(FadeAudioData* previous, FadeAudioData* fade) {
  // The caller must pass the direct predecessor, or null for the head, because the list has no
  // back links. The successor is returned so that a loop can go on after the deletion.
  FadeAudioData* next = fade->next;
  if (previous == nullptr)
    g_pFadeList = next;
  else
    previous->next = next;
  delete fade;
  return next;
}

// The end of a fade: the target everywhere, the voices back to no bend, the
// filter off when the fade goes to 0.
void FinishFade(const FadeAudioData& fade) {
  // Sets the exact target, since the per-frame steps may end slightly off it. The filter is
  // switched off last, after the final frequency and the pitch are in place.
  SetFilterFreqOnAllCurrentSFX(FilterFreqOfLevel(fade.targetVol));
  ForEachPlayerFilterSet([](cGameSFX& set) { BendVoiceSounds(set, SFX_CENTRE_PITCH); });
  if (fade.bShutDownAfterDuration) ActivateFilterOnAllCurrentSFX(false);
}

// The reverb keys of one stadium, read from the store with their defaults
// and limits.
struct ReverbKeys {
  bool highQuality;
  f32 coloration, mix, time, damping, preDelay, crosstalk;
};

f32 ReadReverbValue(Config& store, const char* stadium, const char* tag, f32 fallback, f32 low, f32 high) {
  char key[96];
  std::snprintf(key, sizeof key, "%s%s", stadium, tag);
  const f32 value = store.Get<f32>(key, fallback);
  // Written as a negated comparison so that a value that is not a number also falls to the lower
  // limit.
  if (!(value >= low)) return low;
  return value > high ? high : value;
}

// Each key is the stadium's name followed by a tag, as in "STAD_HG Reverb Mix". The limits keep
// every value strictly inside its range, never on the ends.
ReverbKeys ReadReverbKeys(Config& store, const char* stadium) {
  char key[96];
  std::snprintf(key, sizeof key, "%s%s", stadium, " Use High Quality Reverb");
  ReverbKeys keys;
  keys.highQuality = store.Get<bool>(key, true);
  keys.coloration = ReadReverbValue(store, stadium, " Reverb Coloration", 0.9f, 0.0001f, 0.9999f);
  keys.mix = ReadReverbValue(store, stadium, " Reverb Mix", 0.3f, 0.0001f, 0.9999f);
  keys.time = ReadReverbValue(store, stadium, " Reverb Time", 3.5f, 0.0101f, 9.9999f);
  keys.damping = ReadReverbValue(store, stadium, " Reverb Damping", 0.5f, 0.0001f, 0.9999f);
  keys.preDelay = ReadReverbValue(store, stadium, " Reverb Pre Delay", 0.1f, 0.0001f, 0.0999f);
  // The default of 0 lies below the lower limit, so a stadium without this key gets 0.0001.
  keys.crosstalk = ReadReverbValue(store, stadium, " Reverb Crosstalk", 0.0f, 0.0001f, 0.9999f);
  return keys;
}

}  // namespace

// ---- the filter ---------------------------------------------------------------------

u16 FilterFreqOfLevel(f32 level) {
  // Maps a level of 0 to 1 onto the frequency range, with values outside clamped first. A level of
  // 0.5 gives half of FILTER_FREQ_MAX, rounded to the nearest whole number.
  const long value = std::lround(static_cast<f32>(FILTER_FREQ_MAX) * ClampFilterLevel(level));
  return static_cast<u16>(value > FILTER_FREQ_MAX ? FILTER_FREQ_MAX : value);
}

u16 FilterPitchOfLevel(f32 level) {
  // The bend runs against the level: it is largest at level 0 and reaches 0 at level 1. At 0.25 it
  // is three quarters of FILTER_FREQ_MAX times the pitch factor, before the limits are applied.
  const long value = std::lround(static_cast<f32>(FILTER_FREQ_MAX) * FILTER_PITCH_FACTOR * (1.0f - ClampFilterLevel(level)));
  return static_cast<u16>(value > FILTER_FREQ_MAX ? FILTER_FREQ_MAX : (value < 0 ? 0 : value));
}

// Covers the sets and then the crowd, which keeps its own filter state.
void ActivateFilterOnAllCurrentSFX(bool on) {
  ForEachFilterSet([on](cGameSFX& set) { SwitchSetFilter(set, on); });
  CrowdMood::ActivateLPF(on);
}

void SetFilterFreqOnAllCurrentSFX(u16 frequency) {
  // A frequency above the maximum is limited once here, so the sets and the crowd all receive the
  // same value.
  if (frequency > FILTER_FREQ_MAX) frequency = FILTER_FREQ_MAX;
  ForEachFilterSet([frequency](cGameSFX& set) { SetSetFilterFreq(set, frequency); });
  SetCrowdFilterFreq(frequency);
}

// ---- fades --------------------------------------------------------------------------

void FadeFilter(f32 fromLevel, f32 toLevel, f32 duration, f32 delay) {
  // With neither a duration nor a delay there is nothing to step through, so the target is applied
  // at once and no fade is queued.
  if (duration <= 0.0f && delay == 0.0f) {
    ActivateFilterOnAllCurrentSFX(true);
    SetFilterFreqOnAllCurrentSFX(FilterFreqOfLevel(toLevel));
    return;
  }
  FadeAudioData* fade = new FadeAudioData();
  fade->fadeType = FADE_TYPE_FILTER_ALL;
  fade->index = -1;
  // The step is the change of level per second. From 0 to 1 in 0.3 s it is about 3.33, so a frame
  // of 1/60 s adds about 0.056.
  fade->fadeStepSize = duration > 0.0f ? (toLevel - fromLevel) / duration : toLevel - fromLevel;
  fade->fadeTimeStart = delay;
  fade->fadeDuration = duration;
  fade->targetVol = toLevel;
  fade->currentVol = fromLevel;
  fade->totalEstimatedTime = FADE_TIME_UNKNOWN;
  // The target decides what happens to the filter: a fade to 0 switches it off at the end, and a
  // fade to anything else switches it on when it begins.
  fade->bShutDownAfterDuration = toLevel == 0.0f;
  fade->bTurnFilterOn = toLevel != 0.0f;
  fade->next = g_pFadeList;
  g_pFadeList = fade;
}

// With the default tuning this is a fade from 0 to 1 in 0.3 s, with no delay.
void FadeFilterToFullStrength() {
  const FilterTuning tuning = CurrentFilterTuning();
  FadeFilter(tuning.minLevel, tuning.maxLevel, tuning.inTime, 0.0f);
}

// The world set's frequency stands for the level of everything, because
// SetFilterFreqOnAllCurrentSFX writes the same value to every set.
void FadeFilterFromCurrentToZero() {
  const f32 current = static_cast<f32>(gWorldSFX.muGroupFilterFreq) / static_cast<f32>(FILTER_FREQ_MAX);
  FadeAudioData* previous = nullptr;
  // Running filter fades are removed first, or they would go on writing their own levels against
  // the new fade. They are deleted without FinishFade, so the sounds stay at the level reached and
  // the new fade starts there.
  for (FadeAudioData* fade = g_pFadeList; fade != nullptr;) {
    if (fade->fadeType == FADE_TYPE_FILTER_ALL) {
      fade = DeleteFadeAfter(previous, fade);
    } else {
      previous = fade;
      fade = fade->next;
    }
  }
  // At level 0 there is nothing to fade down from. From 0.6 with the default 0.2 s the step is -3
  // per second, so a frame of 0.05 s brings the level to 0.45.
  if (current > 0.0f) {
    const FilterTuning tuning = CurrentFilterTuning();
    FadeFilter(current, tuning.minLevel, tuning.outTime, 0.0f);
  }
}

// Advances each fade by one frame and unlinks the finished ones as it goes. The variable previous
// moves on only past fades that stay, which DeleteFadeAfter relies on.
void UpdateFades(float dt) {
  FadeAudioData* previous = nullptr;
  for (FadeAudioData* fade = g_pFadeList; fade != nullptr;) {
    // The first update of a fade works out its total time from delay and duration; later updates
    // count that total down.
    if (fade->totalEstimatedTime == FADE_TIME_UNKNOWN) {
      fade->totalEstimatedTime = fade->fadeTimeStart + fade->fadeDuration;
    } else if (fade->totalEstimatedTime < FADE_TIME_OVERDUE) {
      // A fade that has run past its total by more than the overdue limit is dropped without being
      // finished. Fades of other types leave the list this way too, since the steps below handle
      // only the filter type.
      fade = DeleteFadeAfter(previous, fade);
      continue;
    } else {
      fade->totalEstimatedTime -= dt;
    }
    if (fade->fadeType != FADE_TYPE_FILTER_ALL) {
      previous = fade;
      fade = fade->next;
      continue;
    }
    // The delay is used up before the level moves. With a delay of 0.1 s and frames of 0.05 s, the
    // level first changes in the second update.
    if (fade->fadeTimeStart > 0.0f) fade->fadeTimeStart -= dt;
    if (fade->fadeTimeStart <= 0.0f && fade->fadeDuration > 0.0f) {
      // The filter is switched on once, at the first step and not when the fade is queued, so a
      // delayed fade leaves the sound unfiltered until then.
      if (fade->bTurnFilterOn && !fade->bFilterOn) {
        ActivateFilterOnAllCurrentSFX(true);
        fade->bFilterOn = true;
      }
      fade->fadeDuration -= dt;
      // A remainder below the epsilon becomes exactly 0, so that rounding does not cost the fade
      // an extra frame.
      if (fade->fadeDuration < FADE_DURATION_EPSILON) fade->fadeDuration = 0.0f;
      // The clamp keeps a long frame from carrying the level beyond 0 or 1.
      const f32 level = ClampFilterLevel(fade->currentVol + fade->fadeStepSize * dt);
      SetFilterFreqOnAllCurrentSFX(FilterFreqOfLevel(level));
      const u16 pitch = FilterPitchOfLevel(level);
      // The players' voice sounds are not given the filter frequency, so they follow the fade by
      // pitch.
      ForEachPlayerFilterSet([pitch](cGameSFX& set) { BendVoiceSounds(set, pitch); });
      fade->currentVol = level;
    }
    if (fade->fadeDuration <= 0.0f) {
      FinishFade(*fade);
      fade = DeleteFadeAfter(previous, fade);
      continue;
    }
    previous = fade;
    fade = fade->next;
  }
}

void DeleteFadeList() {
  while (g_pFadeList != nullptr) DeleteFadeAfter(nullptr, g_pFadeList);
}

u32 CountFades() {
  u32 count = 0;
  for (const FadeAudioData* fade = g_pFadeList; fade != nullptr; fade = fade->next) ++count;
  return count;
}

// ---- reverb -------------------------------------------------------------------------

const char* ReverbStadiumName(s32 stadium) {
  // Indexed by the stadium value, so the names must stay in the order of the enumeration. They are
  // also the prefixes of the keys in the options file, and a renamed entry would no longer find
  // its settings.
  static const char* const kNames[STAD_NUM] = {"STAD_VANTOR", "STAD_QUERRA", "STAD_HG",  "STAD_GRUMBO",
                                               "STAD_POKKO",  "STAD_SUPER",  "STAD_DOME"};
  // Tested before the range check, which could otherwise swallow the invalid stadium and give it
  // the wrong name.
  if (stadium == STAD_INVALID) return "DEFAULT";
  if (stadium < 0 || stadium >= STAD_NUM) return "NOT_YET_DEFINED";
  return kNames[stadium];
}

// Reads one stadium's settings into the record that fits the quality and output mode, then hands
// that record to the studio's auxiliary effect A. The store is local, so the options file is read
// again on each call.
void InitializeReverb(eStadiumID stadium, u8 studio) {
  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(AUDIO_OPTIONS_FILE);
  const ReverbKeys keys = ReadReverbKeys(store, ReverbStadiumName(stadium));
  if (keys.highQuality) {
    SND_AUX_REVERBHI& record = PlatAudio::gUsingDolbyProLogic2 ? gDPL2ReverbHiSettings : gReverbHiSettings;
    record.coloration = keys.coloration;
    record.mix = keys.mix;
    record.time = keys.time;
    record.damping = keys.damping;
    record.preDelay = keys.preDelay;
    record.crosstalk = keys.crosstalk;
    record.tempDisableFX = 0;
    PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_REVERB_HI, &record}, studio);
  } else {
    // The standard reverb takes the same values except crosstalk, which is read from the store but
    // not used here.
    SND_AUX_REVERBSTD& record = PlatAudio::gUsingDolbyProLogic2 ? gDPL2ReverbStdSettings : gReverbStdSettings;
    record.coloration = keys.coloration;
    record.mix = keys.mix;
    record.time = keys.time;
    record.damping = keys.damping;
    record.preDelay = keys.preDelay;
    record.tempDisableFX = 0;
    PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_REVERB, &record}, studio);
  }
}

}  // namespace Audio
