// The crowd mood: its settings, the glide and decay of the mood, the mix of
// the frame, the loops, the saturation sample and the random vocals.
#include "global/src/audio/CrowdMood.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/math/random.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/matchclock.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/audiotweaks.h"
#include "sdk/sonora/sonora.h"

namespace CrowdMood {

using LBAudioStreaming::AudioStream;
using LBAudioStreaming::AudioStreamBuffer;

// ---- state -----------------------------------------------------------------------

const char* const MoodNames[CM_END] = {"Positive", "Negative", "Bored", "Frustrated", "Neutral"};

// Scaled settings for each mood, filled by ReadConfig and weighted together in MoodDefFromBlend.
// Init does not read them, so ReadConfig has to run before it.
MOOD_DEFINITION g_MoodDefs[CM_END];
CROWD_SETTINGS g_Settings;
RANDOM_STREAMS g_RandomChants;
RANDOM_STREAMS g_RandomHeckles;
// Voice ids and the two vocal streams. The streams are owned here: Init creates them unless
// streaming is off, Purge deletes them, and a null stream means there are no vocals to play.
CROWD_AUDIO_INIT g_CrowdAudio = {CROWD_NO_ID, CROWD_NO_ID, CROWD_NO_ID, nullptr, nullptr,
                                 CROWD_NO_ID, CROWD_NO_ID, nullptr};
CROWD_STATE g_CrowdState;
bool g_Initd = false;
// Development switch that gates Decay alone; the clock used by Update depends on g_DoDecay.
bool g_twDoDecay = true;
// Besides allowing the decay, this selects the clock in Update: game time when on, the frame time
// passed in when off.
bool g_DoDecay = true;
#if !TZ_RELEASE
f32 g_twNeuBlend = 0.0f;
// Amounts waiting on the development page, indexed by mood; twCommitChanges sends the largest one
// and clears them all.
u32 twAdjustments[CM_END] = {};
#endif

namespace {

constexpr const char* kSettingsFile = "audio/CrowdMood.ini";
constexpr const char* kNoName = "none";
// Only these first characters are compared, so a longer name that begins with "none" ends a list
// too.
constexpr u32 kNoNameLength = 4;
// File units: percent, milliseconds, hundredths of a percent per update.
constexpr f32 kPercent = 100.0f;
constexpr f32 kMilliseconds = 1000.0f;
// An entry of 50 becomes 0.005, taken off the mood level at each decaying update.
constexpr f32 kDecayUnits = 10000.0f;
// Values of the file beyond this size (in its own units) are taken at the
// limit, so that a mix of five of them stays a finite number.
constexpr f32 kLargestFileValue = 1000000.0f;
// A 2D voice as the loops play: full volume, the sound's own pan, no bend.
constexpr f32 kLoopVolume = 1.0f;
constexpr f32 kOwnPan = 100.0f;
constexpr f32 kOwnReverb = 100.0f;
constexpr u8 kLoopSurroundPan = 0xFF;
constexpr u16 kNoBend = 0x2000;
constexpr u16 kNoDoppler = 0x2000;
// The loops' low-pass: MIDI controller 0x4F (14 bits) at these values.
constexpr u8 kLPFController = 0x4F;
// The two values lie on either side of the middle of the 14-bit range: 8192 for on, 8191 for off.
constexpr u16 kLPFOnValue = 0x2000;
constexpr u16 kLPFOffValue = 0x1FFF;
// The rate of a mood without the vocal, and of one with the vocal but no delay.
constexpr f32 kSilentVocalRate = 0.000001f;
// ToWindow turns a rate back into a delay, so this one gives about a millionth of a second, and
// the silent rate above gives about a million seconds.
constexpr f32 kImmediateVocalRate = 1000000.0f;
// The random pan range of a heckle (0 to 126).
constexpr u32 kHecklePanRange = 127;
constexpr f32 kStreamFullVolume = 127.0f;

// ---- reading the settings

f32 ReadValue(Config& store, const char* key, f32 scale) {
  f32 value = store.Get<float>(key, 0.0f);
  // Comes before the limits because NaN would pass both comparisons unchanged. An infinity also
  // becomes 0 here, not the limit.
  if (!std::isfinite(value)) value = 0.0f;
  if (value > kLargestFileValue) value = kLargestFileValue;
  if (value < -kLargestFileValue) value = -kLargestFileValue;
  return value / scale;
}

// A missing key yields "none", and the copy is bounded by CROWD_NAME_SIZE, which the destination
// must hold.
void ReadName(Config& store, const char* key, char* out) {
  const BasicString<char> value = store.Get<BasicString<char>>(key, BasicString<char>(kNoName));
  tzStrNCpy(out, value.c_str(), CROWD_NAME_SIZE);
}

// Builds the key from the mood's name, so mood "Bored" with key "NeutralVol" reads
// Bored_NeutralVol. MoodNames must therefore stay in the order of the mood numbers.
f32 ReadMoodValue(Config& store, u32 mood, const char* key, f32 scale) {
  char tag[CROWD_NAME_SIZE];
  std::snprintf(tag, sizeof tag, "%s_%s", MoodNames[mood], key);
  return ReadValue(store, tag, scale);
}

// The key is built in two steps: "Chant" and "VolumeRange" make ChantVolumeRange, and
// ReadMoodValue puts the mood in front. What is stored is a centre with a half-width; ToWindow
// later converts the mixed copy to a lower edge with a full width.
void ReadVocal(Config& store, u32 mood, const char* kind, CROWD_VOCAL_DEFINITION& vocal) {
  char key[64];
  std::snprintf(key, sizeof key, "%sVolume", kind);
  vocal.Volume = ReadMoodValue(store, mood, key, kPercent);
  std::snprintf(key, sizeof key, "%sVolumeRange", kind);
  vocal.VolumeRange = ReadMoodValue(store, mood, key, kPercent);
  std::snprintf(key, sizeof key, "%sDelay", kind);
  vocal.Delay = ReadMoodValue(store, mood, key, kMilliseconds);
  std::snprintf(key, sizeof key, "%sDelayRange", kind);
  vocal.DelayRange = ReadMoodValue(store, mood, key, kMilliseconds);
}

// word1, word2 ... until a key is missing or names "none"; at most 32.
void ReadList(Config& store, const char* word, RANDOM_STREAMS& list) {
  list.Count = 0;
  for (u32 n = 1; list.Count < CROWD_MAX_RANDOM_STREAMS; ++n) {
    char key[CROWD_NAME_SIZE];
    std::snprintf(key, sizeof key, "%s%d", word, static_cast<int>(n));
    // A gap in the numbering ends the list: with word1 and word3 present, only word1 is taken.
    if (!store.Exists(key)) break;
    char name[CROWD_NAME_SIZE];
    ReadName(store, key, name);
    if (tzStrNCmp(name, kNoName, kNoNameLength) == 0) break;
    tzStrNCpy(list.Files[list.Count++], name, CROWD_NAME_SIZE);
  }
}

// ---- the kit

u32 SonoraIdOf(const char* name) {
  SoundStrToIDNode** record = nullptr;
  // The map is keyed by the lower-case hash of the name, so the spelling in the settings file may
  // differ in case. A name that is not found gives CROWD_NO_ID.
  if (name != nullptr && AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(name), &record))
    return (*record)->sonoraID;
  return CROWD_NO_ID;
}

f32 ReverbOf(u32 type) {
  const SoundStrToIDNode* entry = Audio::gCrowdSFX.GetEntry(type);
  return entry != nullptr ? entry->fVolReverb : kOwnReverb;
}

// A crowd sample as a silent-started 2D loop in the crowd's volume group.
u32 PlayLoopVoice(u32 sfxId, f32 reverb) {
  // The volume group is set on the sound id, not on a voice, and so before the voice is started.
  PlatAudio::SetSFXVolumeGroup(sfxId, CROWD_VOLUME_GROUP);
  const SFXStartInfo info{sfxId, kLoopVolume, kOwnPan, reverb, kLoopSurroundPan, kNoBend, 0, kNoDoppler, false, 0};
  return PlatAudio::PlaySFX(info);
}

// All three loops run the whole time, and a mood is heard only through their volumes. Each voice
// starts at full volume and is muted straight after, until PlayMoodDef sets its share.
void StartLoops() {
  g_CrowdAudio.NeutralVoiceId =
      PlayLoopVoice(SonoraIdOf(g_Settings.NeutralSampleName), ReverbOf(Audio::CROWDSFX_LOOP_NEU));
  PlatAudio::SetSFXVolume(g_CrowdAudio.NeutralVoiceId, 0.0f);
  g_CrowdAudio.PositiveVoiceId =
      PlayLoopVoice(SonoraIdOf(g_Settings.PositiveSampleName), ReverbOf(Audio::CROWDSFX_LOOP_POS));
  PlatAudio::SetSFXVolume(g_CrowdAudio.PositiveVoiceId, 0.0f);
  g_CrowdAudio.NegativeVoiceId =
      PlayLoopVoice(SonoraIdOf(g_Settings.NegativeSampleName), ReverbOf(Audio::CROWDSFX_LOOP_NEG));
  PlatAudio::SetSFXVolume(g_CrowdAudio.NegativeVoiceId, 0.0f);
}

// Leaves the voice ids as they are; Purge clears them afterwards, since the stops still need them.
void StopLoops() {
  if (!Audio::g_bAudioInitialized) return;
  PlatAudio::StopSFX(g_CrowdAudio.NeutralVoiceId);
  PlatAudio::StopSFX(g_CrowdAudio.PositiveVoiceId);
  PlatAudio::StopSFX(g_CrowdAudio.NegativeVoiceId);
}

// ---- the streams

// 0 to 127 from a level; what is not a number plays nothing.
u8 StreamVolume(f32 level) {
  // A level of 0.5 gives 63.5, which the cast below cuts to 63.
  const f32 volume = kStreamFullVolume * level;
  // Written as a negated test so that NaN, for which every comparison is false, also ends here and
  // does not reach the cast.
  if (!(volume > 0.0f)) return 0;
  if (volume >= kStreamFullVolume) return static_cast<u8>(kStreamFullVolume);
  return static_cast<u8>(volume);
}

bool StreamIdle(const AudioStream* stream) {
  return stream->m_State == LBAudioStreaming::SS_New || stream->m_State == LBAudioStreaming::SS_Initd;
}

// A file drawn from the list is opened in the stream and warmed.
void WarmRandomStream(AudioStream* stream, const RANDOM_STREAMS& list) {
  if (g_Settings.NoStreaming || list.Count == 0 || stream == nullptr) return;
  // An initialised stream still has its previous file, which is purged before another is opened.
  if (stream->m_State == LBAudioStreaming::SS_Initd) stream->Purge();
  // Each draw is independent, so the same file can come up twice in a row.
  const u32 pick = tzRandom(list.Count, &tzDefaultSeed);
  // Open resets the length, position, buffers, flags, volume (64) and filter.
  if (!stream->Open(list.Files[pick])) return;
  stream->Warm();
}

// Stops a stream and gives its buffers back.  A file that is warm and waiting
// holds its buffers as well as a playing one, and the lent stream needs them
// all, so every stop here cools the stream.
void StopStream(AudioStream* stream) {
  if (stream == nullptr) return;
  stream->m_Flags |= LBAudioStreaming::SF_CoolOnStop;
  stream->Stop();
}

// ---- the glide

f32 Distance4(const f32* a, const f32* b) {
  // Straight-line distance between two blends, used to measure the two legs of a glide.
  f32 sum = 0.0f;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) sum += (a[m] - b[m]) * (a[m] - b[m]);
  return std::sqrt(sum);
}

// A new destination: the start is the blend now, the bend point pulls a
// mood that is left or entered towards neutral.
void TakeUpDestination(CROWD_STATE& s) {
  // PushMood adds without looking at the limit, so the level is capped here before it becomes a
  // share of the maximum.
  if (s.DestMoodLevel > CROWD_MAX_MOOD_LEVEL) s.DestMoodLevel = CROWD_MAX_MOOD_LEVEL;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) {
    s.StartingMood[m] = s.CurrentMoodBlend[m];
    // At most one mood has a share at the destination. Neutral is not one of the blend moods, so
    // heading for neutral sets all of these to zero.
    s.DestinationMood[m] = m == s.DestMood ? s.DestMoodLevel / static_cast<f32>(CROWD_MAX_MOOD_LEVEL) : 0.0f;
    s.MidpointMood[m] = (s.StartingMood[m] + s.DestinationMood[m]) / 2.0f;
    // Going from Positive 0.8 to Negative 0.6 with a strictness of 0.5, the plain midpoints 0.4
    // and 0.3 become 0.2 and 0.15. The old mood thus fades mostly in the first leg and the new one
    // rises mostly in the second. A strictness of 1 leaves a straight line.
    if (s.StartingMood[m] == 0.0f || s.DestinationMood[m] == 0.0f) s.MidpointMood[m] *= g_Settings.BlendStrictness;
  }
  const f32 d1 = Distance4(s.StartingMood, s.MidpointMood);
  const f32 d2 = Distance4(s.MidpointMood, s.DestinationMood);
  // The bend point is placed by path length so that the blend moves at an even speed over both
  // legs. In the example above the legs are about 0.62 and 0.49 long, which puts it near 0.56.
  // When the path has no length, the division is skipped and the interpolant stays where it was.
  if (d1 + d2 > CROWD_EPSILON) {
    s.InterpolantMidpoint = d1 / (d1 + d2);
    s.Interpolant = 0.0f;
  }
  s.AtDestination = 0;
  s.HasChanged = 0;
}

void Glide(CROWD_STATE& s) {
  // The glide has run past its end. Setting the interpolant back to exactly 1 makes the code below
  // write the destination itself, and the timer restarts so that the decay delay counts from the
  // arrival. The fast speed lasts for one glide only.
  if (s.Interpolant - 1.0f > CROWD_EPSILON) {
    s.AtDestination = 1;
    s.BlendFast = 0;
    s.Interpolant = 1.0f;
    s.SinceMoodDest = 0.0f;
  }
  const bool firstLeg = s.Interpolant < s.InterpolantMidpoint;
  const f32* from = firstLeg ? s.StartingMood : s.MidpointMood;
  const f32* to = firstLeg ? s.MidpointMood : s.DestinationMood;
  f32 share = firstLeg ? s.InterpolantMidpoint : 1.0f - s.InterpolantMidpoint;
  // The bend point can fall at either end of the path, which leaves a leg of no width; dividing by
  // 1 keeps the result finite.
  if (std::fabs(share) < CROWD_EPSILON) share = 1.0f;
  // Progress within the current leg: with the bend at 0.4 and the interpolant at 0.7, the second
  // leg is (0.7 - 0.4) / 0.6 = 0.5 done.
  const f32 t = (firstLeg ? s.Interpolant : s.Interpolant - s.InterpolantMidpoint) / share;
  f32 largest = 0.0f;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) {
    s.CurrentMoodBlend[m] = t * to[m] + (1.0f - t) * from[m];
    // On a tie the lower mood number wins. With the whole blend at zero, CurrentMood keeps its
    // last value and the level becomes 0.
    if (s.CurrentMoodBlend[m] > largest) {
      largest = s.CurrentMoodBlend[m];
      s.CurrentMood = static_cast<u8>(m);
    }
  }
  s.CurrentMoodLevel = largest;
}

void Decay(CROWD_STATE& s) {
  // The step is capped at what is left, so the level lands on zero and does not go below it.
  const f32 step = g_Settings.MoodDecayRate < s.CurrentMoodLevel ? g_Settings.MoodDecayRate : s.CurrentMoodLevel;
  s.CurrentMoodLevel -= step;
  // The destination level follows the decay, rounded down to a whole step, so that a later push
  // counts from the faded mood and not from its former peak.
  const f32 fifths = s.CurrentMoodLevel * CROWD_MAX_MOOD_LEVEL;
  s.DestMoodLevel = fifths > 255.0f ? 255 : (fifths > 0.0f ? static_cast<u8>(fifths) : 0);
  // The level is that of a blend mood; a crowd set to neutral has none.
  if (s.CurrentMood < CROWD_BLEND_MOODS) s.CurrentMoodBlend[s.CurrentMood] = s.CurrentMoodLevel;
  // Tells Update to leave the blend just written alone for this frame.
  s.SkipBlend = 1;
}

// ---- the mix

void AddWeighted(MOOD_DEFINITION& out, const MOOD_DEFINITION& def, f32 w) {
  out.NeutralVol += w * def.NeutralVol;
  out.NegativeVol += w * def.NegativeVol;
  out.PositiveVol += w * def.PositiveVol;
  // Delay is left out on purpose: delays are combined as rates by VocalRate and turned back in
  // ToWindow.
  for (CROWD_VOCAL_DEFINITION MOOD_DEFINITION::*vocal : {&MOOD_DEFINITION::Chant, &MOOD_DEFINITION::Heckle}) {
    (out.*vocal).Volume += w * (def.*vocal).Volume;
    (out.*vocal).VolumeRange += w * (def.*vocal).VolumeRange;
    (out.*vocal).DelayRange += w * (def.*vocal).DelayRange;
  }
}

// Moods share a vocal by how often each would sound it. Two moods of weight 0.5 with delays of 10
// and 20 seconds give 0.05 + 0.025 = 0.075 per second, a delay of about 13.3 seconds. The two
// fixed rates ignore the weight.
f32 VocalRate(const CROWD_VOCAL_DEFINITION& vocal, f32 w) {
  if (vocal.Volume == 0.0f) return kSilentVocalRate;
  if (vocal.Delay == 0.0f) return kImmediateVocalRate;
  return w / vocal.Delay;
}

void ToWindow(CROWD_VOCAL_DEFINITION& vocal, f32 rate) {
  vocal.Delay = rate != 0.0f ? 1.0f / rate : 0.0f;
  vocal.Volume -= vocal.VolumeRange;
  vocal.VolumeRange *= 2.0f;
  vocal.Delay -= vocal.DelayRange;
  vocal.DelayRange *= 2.0f;
}

// The ids are forgotten even when audio is down, so that PlayMoodDef takes the sample as not
// running.
void StopSaturation() {
  if (Audio::g_bAudioInitialized) PlatAudio::StopSFX(g_CrowdAudio.SaturationVoiceId);
  g_CrowdAudio.SaturationVoiceId = CROWD_NO_ID;
  g_CrowdAudio.CurrentSaturationSFXId = CROWD_NO_ID;
}

}  // namespace

// ---- settings ----------------------------------------------------------------------

void ReadConfig() {
  // Has to come before Init, which uses the sample names, the master volume and the streaming
  // switch read here.
  Config store(ALLOCATE_HIGH);
  store.LoadFromFile(kSettingsFile);
  for (u32 mood = 0; mood < CM_END; ++mood) {
    MOOD_DEFINITION& def = g_MoodDefs[mood];
    def.NeutralVol = ReadMoodValue(store, mood, "NeutralVol", kPercent);
    def.NegativeVol = ReadMoodValue(store, mood, "NegativeVol", kPercent);
    def.PositiveVol = ReadMoodValue(store, mood, "PositiveVol", kPercent);
    def.SaturationStart = ReadMoodValue(store, mood, "SaturationStart", kPercent);
    def.SaturationVolume = ReadMoodValue(store, mood, "SaturationVolume", kPercent);
    char tag[CROWD_NAME_SIZE];
    std::snprintf(tag, sizeof tag, "%s_SaturationSample", MoodNames[mood]);
    ReadName(store, tag, g_Settings.SaturationSampleNames[mood]);
    ReadVocal(store, mood, "Chant", def.Chant);
    ReadVocal(store, mood, "Heckle", def.Heckle);
  }
  g_Settings.MoodDecayDelay = ReadValue(store, "MoodDecayDelay", kMilliseconds);
  g_Settings.MoodDecayRate = ReadValue(store, "MoodDecayRate", kDecayUnits);
  g_Settings.BlendSpeedNormal = ReadValue(store, "BlendSpeedNormal", kMilliseconds);
  g_Settings.BlendSpeedFast = ReadValue(store, "BlendSpeedFast", kMilliseconds);
  g_Settings.BlendStrictness = ReadValue(store, "BlendStrictness", kPercent);
  g_Settings.CrowdMasterVolume = ReadValue(store, "CrowdMasterVolume", kPercent);
  ReadName(store, "NeutralSample", g_Settings.NeutralSampleName);
  ReadName(store, "PositiveSample", g_Settings.PositiveSampleName);
  ReadName(store, "NegativeSample", g_Settings.NegativeSampleName);
  ReadList(store, "RandomChant", g_RandomChants);
  ReadList(store, "RandomHeckle", g_RandomHeckles);
  // This switch comes from the global configuration, not from the mood file.
  g_Settings.NoStreaming = Config::Global().Get<bool>("no_stream", false) ? 1 : 0;
}

// ---- the match ---------------------------------------------------------------------

void Init() {
  // A second call does nothing until Purge has cleared the flag, so loops and streams are not
  // created twice.
  if (g_Initd) return;
  g_CrowdState = CROWD_STATE{};
  // The crowd starts at rest in neutral: with AtDestination set, Update has no glide to run until
  // a mood is pushed or set.
  g_CrowdState.DestMood = CM_Neutral;
  g_CrowdState.AtDestination = 1;
  g_CrowdState.ChantState.NextAt = static_cast<f32>(tzRandom(1, &tzDefaultSeed));
  g_CrowdState.HeckleState.NextAt = static_cast<f32>(tzRandom(1, &tzDefaultSeed));
  PlatAudio::SetVolGroupVolume(CROWD_VOLUME_GROUP, g_Settings.CrowdMasterVolume, 0);
  StartLoops();
  g_CrowdAudio.SaturationVoiceId = CROWD_NO_ID;
  g_CrowdAudio.CurrentSaturationSFXId = CROWD_NO_ID;
  if (!g_Settings.NoStreaming) {
    g_CrowdAudio.pChantStream = new LBAudioStreaming::StereoAudioStream();
    g_CrowdAudio.pHeckleStream = new LBAudioStreaming::MonoAudioStream();
  }
  g_CrowdAudio.CurrentSaturationSampleName = nullptr;
  // The crowd stays muted until the game sets a volume. This already plays a first mix, so the
  // loops and streams have to be set up before it.
  SetCrowdVolume(0);
  g_CrowdState.LPFOn = false;
  g_Initd = true;
}

// The stored voice ids are overwritten without a stop, so the earlier loops must have ended by
// now. The new ones are silent until the next mix.
void RestartLoops() { StartLoops(); }

void Purge() {
  delete g_CrowdAudio.pChantStream;
  delete g_CrowdAudio.pHeckleStream;
  g_CrowdAudio.pChantStream = nullptr;
  g_CrowdAudio.pHeckleStream = nullptr;
  StopLoops();
  g_CrowdAudio.NeutralVoiceId = g_CrowdAudio.PositiveVoiceId = g_CrowdAudio.NegativeVoiceId = CROWD_NO_ID;
  StopSaturation();
  g_CrowdAudio.CurrentSaturationSampleName = nullptr;
  // Also drops a stream lock and the crowd volume, so the next Init starts from nothing.
  g_CrowdState = CROWD_STATE{};
  g_Initd = false;
}

// Takes 0 to 127: 64 with a master volume of 0.8 gives about 0.40. The mix is played at once, so
// the change does not wait for the next Update.
void SetCrowdVolume(unsigned long Volume) {
  g_CrowdState.CrowdVolume = Config::Global().Get<bool>("no_crowd", false)
                                 ? 0.0f
                                 : static_cast<f32>(Volume) / 127.0f * g_Settings.CrowdMasterVolume;
  MOOD_DEFINITION mix;
  MoodDefFromBlend(g_CrowdState.CurrentMoodBlend, mix);
  PlayMoodDef(mix);
}

void Update(float dt) {
  // SetCrowdVolume mutes the crowd for the same option, so the loops stay at zero volume while
  // updates are skipped.
  if (!g_Initd || Config::Global().Get<bool>("no_crowd", false)) return;
  CROWD_STATE& s = g_CrowdState;
  if (!g_Settings.NoStreaming && !s.StreamLocked) {
    struct Vocal {
      AudioStream* stream;
      VOCALIZATION_STATE& state;
      const RANDOM_STREAMS& list;
    };
    for (const Vocal& v : {Vocal{g_CrowdAudio.pChantStream, s.ChantState, g_RandomChants},
                           Vocal{g_CrowdAudio.pHeckleStream, s.HeckleState, g_RandomHeckles}}) {
      // Ready marks a vocal that has been prepared and is waiting for its turn. PlayVocal lowers
      // it, and a new file is drawn only once the stream is idle again and can be purged.
      if (v.stream == nullptr || !StreamIdle(v.stream) || v.state.Ready || !v.stream->SafeToPurge()) continue;
      v.state.Ready = true;
      v.state.SinceLast = 0.0f;
      WarmRandomStream(v.stream, v.list);
    }
  }

  const f32 now = GameClockTime();
  const f32 frameTime = dt;
  // On the game clock, the mood and the vocal timers stand still whenever that clock does.
  // LastGameTime is kept up in both modes, so switching the decay back on causes no jump.
  dt = g_DoDecay ? now - s.LastGameTime : frameTime;
  s.LastGameTime = now;

  if (!s.AtDestination) {
    const f32 speed = s.BlendFast ? g_Settings.BlendSpeedFast : g_Settings.BlendSpeedNormal;
    // A glide of no length ends here, with the clock running or not.
    if (speed > 0.0f)
      s.Interpolant += dt / speed;
    else
      s.Interpolant = 1.0f + 2.0f * CROWD_EPSILON;
  }
  // A vocal's waiting time counts only while one is prepared, not while the previous one is still
  // sounding.
  if (s.ChantState.Ready) s.ChantState.SinceLast += dt;
  if (s.HeckleState.Ready) s.HeckleState.SinceLast += dt;
  s.SinceMoodDest += dt;

  // The mood fades only once a glide has arrived and the delay since then has passed; a push
  // clears AtDestination and so holds the fading off.
  if (s.AtDestination && s.SinceMoodDest > g_Settings.MoodDecayDelay && s.CurrentMoodLevel != 0.0f && g_twDoDecay &&
      g_DoDecay)
    Decay(s);
  // Done after the interpolant was advanced, so a new glide starts from 0 and not from a step that
  // belonged to the old one.
  if (s.HasChanged) TakeUpDestination(s);
  // SkipBlend holds for a single update: whichever call set it, the other branch clears it.
  if (!s.SkipBlend && !s.AtDestination)
    Glide(s);
  else
    s.SkipBlend = 0;

  MOOD_DEFINITION mix;
  MoodDefFromBlend(s.CurrentMoodBlend, mix);
  PlayMoodDef(mix);
}

// ---- pushes ------------------------------------------------------------------------

void PushMood(u8 mood, u32 amount) {
  // Moods work against each other. From Positive at 3, pushing Negative by 2 leaves Positive at 1,
  // while pushing it by 5 uses up the 3 and turns the crowd to Negative at 2. The blend itself is
  // untouched until Update sees HasChanged.
  CROWD_STATE& s = g_CrowdState;
  if (mood == s.DestMood) {
    s.DestMoodLevel = static_cast<u8>(s.DestMoodLevel + amount);
  } else if (s.DestMoodLevel > amount) {
    s.DestMoodLevel = static_cast<u8>(s.DestMoodLevel - amount);
  } else {
    const u8 old = s.DestMoodLevel;
    s.DestMood = mood;
    // Neutral has no level of its own: it is what remains when the other moods have none.
    s.DestMoodLevel = mood == CM_Neutral ? 0 : static_cast<u8>(amount - old);
  }
  s.HasChanged = 1;
  s.AtDestination = 0;
}

void SetMood(CROWD_MOOD mood, unsigned long level) {
  CROWD_STATE& s = g_CrowdState;
  s.AtDestination = 0;
  // The blend is written directly below, so the next Update must not glide over it.
  s.SkipBlend = 1;
  s.DestMoodLevel = static_cast<u8>(level);
  s.DestMood = mood;
  s.CurrentMoodLevel = static_cast<f32>(level);
  s.CurrentMood = mood;
  s.Interpolant = 1.0f;
  // Levels count in fifths: 3 gives that mood a share of 0.6 and clears the rest. For neutral all
  // shares become zero.
  for (u32 m = CM_Positive; m < CROWD_BLEND_MOODS; ++m)
    s.CurrentMoodBlend[m] = m == mood ? static_cast<f32>(level) / 5.0f : 0.0f;
}

void AdjustMood(CROWD_MOOD mood, unsigned long amount) {
  if (!g_Initd) return;
  PushMood(mood, static_cast<u32>(amount));
}

// Changes the clock Update runs on as well as the decay itself.
void EnableDecay(bool on) { g_DoDecay = on; }

// Holds until the glide arrives, where Glide clears it; set while the crowd is at rest, it applies
// to the next glide.
void InitiateFastCrowdTransition() { g_CrowdState.BlendFast = 1; }

#if !TZ_RELEASE
// Sends only the mood with the largest amount, the lower number on a tie. The amounts are cleared
// even when the crowd is not running.
void twCommitChanges() {
  u32 mood = 0;
  for (u32 m = 1; m < CM_END; ++m)
    if (twAdjustments[m] > twAdjustments[mood]) mood = m;
  if (g_Initd) PushMood(static_cast<u8>(mood), twAdjustments[mood]);
  for (u32& amount : twAdjustments) amount = 0;
}
#endif

// ---- the mix -----------------------------------------------------------------------

void MoodDefFromBlend(const f32* MoodBlend, MOOD_DEFINITION& MoodDef) {
  // Computes the mix, but also records the chosen saturation sample in g_CrowdAudio. PlayMoodDef
  // completes that record with the sound id, so the two are called in pairs.
  MoodDef = MOOD_DEFINITION{};
  f32 weights[CM_END] = {};
  bool weighted[CM_END] = {};
  f32 sum = 0.0f;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m) {
    // Traces of a mood are dropped altogether, because the fixed rates in VocalRate would count in
    // full however small the weight.
    if (std::fabs(MoodBlend[m]) <= CROWD_EPSILON) continue;
    weighted[m] = true;
    weights[m] = MoodBlend[m];
    sum += MoodBlend[m];
  }
  // Neutral fills what the others leave: shares of 0.3 and 0.2 leave it 0.5. When they add up to
  // more than 1 it gets nothing, and the others are not scaled down.
  const f32 neutral = 1.0f - sum > 0.0f ? 1.0f - sum : 0.0f;
  weighted[CM_Neutral] = true;
  weights[CM_Neutral] = neutral;
#if !TZ_RELEASE
  g_twNeuBlend = neutral;
#endif

  f32 chantRate = 0.0f, heckleRate = 0.0f;
  for (u32 m = 0; m < CM_END; ++m) {
    if (!weighted[m]) continue;
    AddWeighted(MoodDef, g_MoodDefs[m], weights[m]);
    chantRate += VocalRate(g_MoodDefs[m].Chant, weights[m]);
    heckleRate += VocalRate(g_MoodDefs[m].Heckle, weights[m]);
  }
  ToWindow(MoodDef.Chant, chantRate);
  ToWindow(MoodDef.Heckle, heckleRate);

  // The strongest mood, neutral when it outweighs the four.
  u32 strongest = CM_END;
  for (u32 m = 0; m < CROWD_BLEND_MOODS; ++m)
    if (weighted[m] && (strongest == CM_END || weights[m] > weights[strongest])) strongest = m;
  // Neutral has to be strictly stronger; on a tie the mood keeps the saturation sample.
  if (strongest == CM_END || neutral > weights[strongest]) strongest = CM_Neutral;
  const f32 strength = weights[strongest];
  const MOOD_DEFINITION& def = g_MoodDefs[strongest];
  if (strength > 0.0f && def.SaturationVolume > 0.0f && strength > def.SaturationStart) {
    f32 span = 1.0f - def.SaturationStart;
    if (std::fabs(span) < CROWD_EPSILON) span = 1.0f;
    // Fades in from the threshold: with a start of 0.6, a strength of 0.8 and a volume of 0.5,
    // this is 0.2 / 0.4 * 0.5 = 0.25.
    MoodDef.SaturationVolume = (strength - def.SaturationStart) / span * def.SaturationVolume;
    const char* name = g_Settings.SaturationSampleNames[strongest];
    const char* current = g_CrowdAudio.CurrentSaturationSampleName;
    // The name is looked up only when the sample changes; otherwise the id that PlayMoodDef stored
    // is reused, which tells it to adjust the running voice.
    if (current == nullptr || tzStrCmp(name, current) != 0) {
      g_CrowdAudio.CurrentSaturationSampleName = name;
      MoodDef.SaturationSFXId = SonoraIdOf(name);
    } else {
      MoodDef.SaturationSFXId = g_CrowdAudio.CurrentSaturationSFXId;
    }
  } else {
    MoodDef.SaturationVolume = 0.0f;
    MoodDef.SaturationSFXId = CROWD_NO_ID;
    // PlayMoodDef will stop the sample and forget its id, so the name is forgotten too and the
    // next use looks it up again.
    g_CrowdAudio.CurrentSaturationSampleName = nullptr;
  }
}

void PlayMoodDef(MOOD_DEFINITION& MoodDef) {
  const f32 volume = g_CrowdState.CrowdVolume;
  PlatAudio::SetSFXVolume(g_CrowdAudio.NeutralVoiceId, MoodDef.NeutralVol * volume);
  PlatAudio::SetSFXVolume(g_CrowdAudio.PositiveVoiceId, MoodDef.PositiveVol * volume);
  PlatAudio::SetSFXVolume(g_CrowdAudio.NegativeVoiceId, MoodDef.NegativeVol * volume);

  if (MoodDef.SaturationVolume > 0.0f) {
    // The same sample goes on, so only its volume follows the mood; restarting it would be heard
    // as a break.
    if (MoodDef.SaturationSFXId == g_CrowdAudio.CurrentSaturationSFXId) {
      PlatAudio::SetSFXVolume(g_CrowdAudio.SaturationVoiceId, MoodDef.SaturationVolume * volume);
    } else {
      // Another mood's sample takes over: the one before stops, or it would
      // go on sounding with nothing left to fade it.
      if (Audio::g_bAudioInitialized) PlatAudio::StopSFX(g_CrowdAudio.SaturationVoiceId);
      g_CrowdAudio.SaturationVoiceId = PlayLoopVoice(MoodDef.SaturationSFXId, ReverbOf(Audio::CROWDSFX_LOOP_WHISTLE));
      g_CrowdAudio.CurrentSaturationSFXId = MoodDef.SaturationSFXId;
      PlatAudio::SetSFXVolume(g_CrowdAudio.SaturationVoiceId, MoodDef.SaturationVolume);
    }
  } else if (g_CrowdAudio.CurrentSaturationSFXId != CROWD_NO_ID || g_CrowdAudio.SaturationVoiceId != CROWD_NO_ID) {
    StopSaturation();
  }

  // While the chant stream is lent out, the loops and the saturation sample carry on and only the
  // vocals pause.
  if (g_CrowdState.StreamLocked) return;
  PlayVocal(MoodDef.Chant, g_CrowdState.ChantState, g_CrowdAudio.pChantStream);
  AudioStream* heckle = g_CrowdAudio.pHeckleStream;
  // The pan is drawn only when a heckle has just started, so each one gets its own place and does
  // not move while it sounds.
  if (PlayVocal(MoodDef.Heckle, g_CrowdState.HeckleState, heckle) && heckle->m_Buffers[0] != nullptr) {
    AudioStreamBuffer* buffer = heckle->m_Buffers[0];
    buffer->m_Pan = static_cast<s8>(tzRandom(kHecklePanRange, &tzDefaultSeed));
    buffer->m_SurroundPan = static_cast<u8>(tzRandom(kHecklePanRange, &tzDefaultSeed));
    buffer->SendMix();
  }
}

// Starts the prepared vocal if it is due and returns true only when it did so, which the caller
// uses to pan a new heckle.
bool PlayVocal(const CROWD_VOCAL_DEFINITION& VocalDef, VOCALIZATION_STATE& VocalState, AudioStream* pStream) {
  if (g_Settings.NoStreaming || pStream == nullptr || std::fabs(VocalDef.Volume) < CROWD_EPSILON) return false;
  // With a delay of 7, a range of 6 and NextAt at 0.5, the vocal starts once more than 10 seconds
  // have passed.
  if (!(VocalState.SinceLast > VocalDef.Delay)) return false;
  // Due somewhere in [Delay, Delay + DelayRange]; a window of no width is due
  // at once, without dividing by it.
  if (VocalDef.DelayRange != 0.0f && !((VocalState.SinceLast - VocalDef.Delay) / VocalDef.DelayRange > VocalState.NextAt))
    return false;

  const f32 level = VocalDef.Volume + tzRandomf(VocalDef.VolumeRange, &tzDefaultSeed);
  const u8 volume = StreamVolume(g_CrowdState.CrowdVolume * level);
  if (pStream->m_State >= LBAudioStreaming::SS_Warming) {
    pStream->SetVolume(volume);
    // The frequency is limited to 16 bits, as a plain cast would wrap a large value round to a
    // small one.
    const u16 frequency = g_CrowdState.LPFFreq > 0xFFFFu ? 0xFFFFu : static_cast<u16>(g_CrowdState.LPFFreq);
    // Each buffer keeps its own on or off state; only the frequency is renewed.
    for (u32 i = 0; i < pStream->m_BufferCount; ++i)
      if (AudioStreamBuffer* buffer = pStream->m_Buffers[i]) buffer->SetLPF(buffer->m_bLPFOn != 0, frequency);
    pStream->m_LPFFreq = frequency;
  }
  // A vocal plays once and then gives its buffers back, which lets Update find the stream idle and
  // prepare the next one.
  pStream->m_Flags &= ~LBAudioStreaming::SF_Loop;
  pStream->m_Flags |= LBAudioStreaming::SF_CoolOnStop;
  pStream->Play();
  VocalState.Ready = false;
  // The timer stays here while Ready is down; Update sets it to zero when the next vocal is
  // prepared.
  VocalState.SinceLast = -1.0f;
  // Picks the next start as a fraction of the delay window, so it holds even if the mood changes
  // the window in the meantime.
  VocalState.NextAt = tzRandomf(1.0f, &tzDefaultSeed);
  return true;
}

// ---- the low-pass filter -----------------------------------------------------------

void ActivateLPF(bool bOn) {
  CROWD_STATE& s = g_CrowdState;
  // LPFOn mirrors what was last applied, so repeated calls cost nothing.
  if (bOn == s.LPFOn) return;
  for (u32 voice : {g_CrowdAudio.NeutralVoiceId, g_CrowdAudio.PositiveVoiceId, g_CrowdAudio.NegativeVoiceId})
    if (voice != CROWD_NO_ID && PlatAudio::IsSFXPlaying(voice))
      PlatAudio::SetMIDIControllerVal14Bit(voice, kLPFController, bOn ? kLPFOnValue : kLPFOffValue);
  // A locked stream is in the borrower's hands, so its filter is left alone; the loops above are
  // switched regardless.
  if (g_CrowdAudio.pChantStream != nullptr && g_CrowdAudio.pHeckleStream != nullptr && !s.StreamLocked) {
    for (AudioStream* stream : {static_cast<AudioStream*>(g_CrowdAudio.pChantStream),
                                static_cast<AudioStream*>(g_CrowdAudio.pHeckleStream)}) {
      if (stream->m_State >= LBAudioStreaming::SS_Warming)
        for (u32 i = 0; i < stream->m_BufferCount; ++i) {
          AudioStreamBuffer* buffer = stream->m_Buffers[i];
          if (buffer != nullptr && (buffer->m_bLPFOn != 0) != bOn) buffer->SetLPF(bOn, buffer->m_LPFFreq);
        }
      // Set even when the stream has no file warming or playing, in which case there are no
      // buffers to switch above.
      stream->m_LPFOn = bOn ? 1 : 0;
    }
  }
  s.LPFOn = bOn;
}

// ---- lending the chant stream ------------------------------------------------------

AudioStream* LockStream() {
  // Locking first keeps Update and PlayMoodDef from using the streams again. The result is null
  // when streaming is off, so the borrower has to check it.
  g_CrowdState.StreamLocked = true;
  StopStream(g_CrowdAudio.pChantStream);
  StopStream(g_CrowdAudio.pHeckleStream);
  return g_CrowdAudio.pChantStream;
}

void UnlockStream() {
  // Ends whatever the borrower left playing before the crowd takes the stream back; Update then
  // waits until it is idle to prepare a new chant.
  StopStream(g_CrowdAudio.pChantStream);
  g_CrowdState.StreamLocked = false;
}

}  // namespace CrowdMood

#if !TZ_RELEASE
// ---- the development page ------------------------------------------------------------

namespace {
// The table row below keeps a pointer to this object, so it needs static lifetime.
TweakCFunc g_twCommitChangesFunc = {0, &CrowdMood::twCommitChanges};
}  // namespace

// Under "Game" (audiotweaks.cpp registers it): the neutral weight and the
// blend shown, the amounts to push each mood by, the push, and the decay.
const Tweakable gCrowdMoodTweaks[CROWD_MOOD_TWEAK_ROWS] = {
    {TWEAK_Title, nullptr, "CrowdMood", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Float, &CrowdMood::g_twNeuBlend, "Current Neutral", 0.0f, 1.0f, 0.01f, nullptr},
    {TWEAK_Float, &CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Positive], "Current Positive", 0.0f, 1.0f,
     0.01f, nullptr},
    {TWEAK_Float, &CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Negative], "Current Negative", 0.0f, 1.0f,
     0.01f, nullptr},
    {TWEAK_Float, &CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Bored], "Current Bored", 0.0f, 1.0f, 0.01f,
     nullptr},
    {TWEAK_Float, &CrowdMood::g_CrowdState.CurrentMoodBlend[CrowdMood::CM_Frustrated], "Current Frustrated", 0.0f,
     1.0f, 0.01f, nullptr},
    {TWEAK_Int, &CrowdMood::twAdjustments[CrowdMood::CM_Neutral], "Change Neutral", 0.0f,
     CrowdMood::CROWD_MAX_MOOD_LEVEL, 1.0f, nullptr},
    {TWEAK_Int, &CrowdMood::twAdjustments[CrowdMood::CM_Positive], "Change Positive", 0.0f,
     CrowdMood::CROWD_MAX_MOOD_LEVEL, 1.0f, nullptr},
    {TWEAK_Int, &CrowdMood::twAdjustments[CrowdMood::CM_Negative], "Change Negative", 0.0f,
     CrowdMood::CROWD_MAX_MOOD_LEVEL, 1.0f, nullptr},
    {TWEAK_Int, &CrowdMood::twAdjustments[CrowdMood::CM_Bored], "Change Bored", 0.0f, CrowdMood::CROWD_MAX_MOOD_LEVEL,
     1.0f, nullptr},
    {TWEAK_Int, &CrowdMood::twAdjustments[CrowdMood::CM_Frustrated], "Change Frustrated", 0.0f,
     CrowdMood::CROWD_MAX_MOOD_LEVEL, 1.0f, nullptr},
    {TWEAK_Func, &g_twCommitChangesFunc, "Send changes", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Bool, &CrowdMood::g_twDoDecay, "Decay on", 0.0f, 1.0f, 1.0f, nullptr},
};
#endif
