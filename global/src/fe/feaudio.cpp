// The front end's animation sounds: the sound table read from
// "audio/FEAnimAudio.txt", the plays by event hash and the handler of the
// game events that ask for front-end sounds.
#include "engine/global/src/fe/feaudio.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/listcontainers.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/vector.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/parser/simpleparser.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/feaudiohandler.h"
#include "global/src/gevent/eventdata.h"
#include "sdk/os/os.h"

AnimAudioEventLookup* gp_AnimAudioEventTable = nullptr;
int gNumAnimAudioEvents = 0;

namespace {

// The front end's sounds are plain world sounds: volume 100 (the sound's
// own), no delay, no position; the world bank's plays keep no track and take
// a pan of 100.
constexpr f32 kFESoundVolume = 100.0f;
constexpr f32 kFESoundNoDelay = -1.0f;
constexpr f32 kFESoundPan = 100.0f;

Audio::SFXHandle PlayByNameOnTheAudio(const char* name) {
#if TZ_RELEASE
  return Audio::PlayWorldSFXbyStr(name, kFESoundVolume, kFESoundNoDelay, false, false, nullptr, nullptr);
#else
  return Audio::PlayWorldSFXbyStr(name, kFESoundVolume, kFESoundNoDelay, false, nullptr, nullptr);
#endif
}

void PlayWorldOnTheAudio(Audio::eWorldSFX sound) {
  Audio::gWorldSFX.Play(sound, kFESoundVolume, kFESoundNoDelay, false, kFESoundPan);
}

}  // namespace

FEAudioSink g_FEAudioSink = {&PlayByNameOnTheAudio, &PlayWorldOnTheAudio};

#if TZ_RELEASE
bool FEAudio::mIsEnabled = true;
#endif

namespace {

// The world sound each answered event plays, from the first answered event
// (WORLDSFX_NONE: none).
const Audio::eWorldSFX kEventWorldSounds[] = {
    Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_UP,      // 54
    Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_DOWN,    // 55
    Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_LEFT,    // 56
    Audio::WORLDSFX_FE_BUTTON_GEN_TOGGLE_RIGHT,   // 57
    Audio::WORLDSFX_FE_BUTTON_GEN_SELECT_ACCEPT,  // 58
    Audio::WORLDSFX_FE_BUTTON_GEN_SELECT_BACK,    // 59
    Audio::WORLDSFX_NONE,                         // 60: nothing
    Audio::WORLDSFX_NONE,                         // 61: the pause music
    Audio::WORLDSFX_FE_SCREEN_GEN_BEGIN,          // 62
    Audio::WORLDSFX_FE_SCREEN_GEN_END,            // 63
    Audio::WORLDSFX_FE_DENY,                      // 64
};

int CompareRows(const void* a, const void* b) {
  const u32 ha = static_cast<const AnimAudioEventLookup*>(a)->eventNameHash;
  const u32 hb = static_cast<const AnimAudioEventLookup*>(b)->eventNameHash;
  return ha < hb ? -1 : (ha > hb ? 1 : 0);
}

// One "name = sound" token into a row: the character before the "=" ends the
// name, the sound starts two after it.  False for a token without "=", and
// (reported) for one whose "=" is its first or last character: there the
// name would end before the token and the sound start past its end.
bool ParseEntry(char* token, AnimAudioEventLookup* row) {
  char* equals = tzStrChr(token, '=');
  if (equals == nullptr) return false;
  if (equals == token || equals[1] == '\0') {
    OSReport("FEAnimAudio: \"%s\" names no %s; skipped\n", token, equals == token ? "event" : "sound");
    return false;
  }
  equals[-1] = '\0';
  row->eventNameHash = tzStringHash(token);
  tzStrNCpy(row->szSFXType, equals + 2, FE_ANIM_AUDIO_SOUND_NAME_SIZE);
  return true;
}

// The world sound by its define name, as the front end plays it.
Audio::SFXHandle PlayFESound(const char* name) { return g_FEAudioSink.playByName(name); }

}  // namespace

Audio::SFXHandle FEAudioPlayEvent(u32 hash) {
  if (!AudioLoader::IsInited()) return Audio::SFX_NO_HANDLE;
#if TZ_RELEASE
  if (!FEAudio::mIsEnabled) return Audio::SFX_NO_HANDLE;
#endif
  const AnimAudioEventLookup* row = FindAnimAudioEvent(hash);
  if (row == nullptr) return Audio::SFX_NO_HANDLE;
#if TZ_RELEASE
  if (tzStrICmp(row->szSFXType, "empty") == 0) return Audio::SFX_NO_HANDLE;
#endif
  return PlayFESound(row->szSFXType);
}

// ---- the table ------------------------------------------------------------------

void ReadAnimAudioEventTable(const char* text, int size) {
  tzFree(gp_AnimAudioEventTable);
  gp_AnimAudioEventTable = nullptr;
  gNumAnimAudioEvents = 0;

  tzListContainer<AnimAudioEventLookup> working;
  int count = 0;
  SimpleParser parser;
  if (text != nullptr && parser.StartParsing(text, size, false)) {
    while (const char* token = parser.NextToken(false)) {
      // The parser's copy of the token may be cut where the name ends.
      char* entry = const_cast<char*>(token);
      AnimAudioEventLookup row = {};
      if (!ParseEntry(entry, &row)) continue;
      if (working.AddEnd(row)) ++count;
    }
  }
  if (count == 0) return;

  gp_AnimAudioEventTable = static_cast<AnimAudioEventLookup*>(
      TZ_MALLOC(u32(count) * sizeof(AnimAudioEventLookup), TZ_DEFAULT_ALIGNMENT, false,
                "FE Animation Audio Lookup Array"));
  int i = 0;
  for (auto it = working.GetIterator(); !it.Done(); it.Next()) gp_AnimAudioEventTable[i++] = it.Value();
  gNumAnimAudioEvents = count;
  tzQSort(gp_AnimAudioEventTable, count, &CompareRows);
}

const AnimAudioEventLookup* FindAnimAudioEvent(u32 hash) {
  int low = 0;
  int high = gNumAnimAudioEvents - 1;
  while (low <= high) {
    const int mid = low + (high - low) / 2;
    const u32 key = gp_AnimAudioEventTable[mid].eventNameHash;
    if (key == hash) return &gp_AnimAudioEventTable[mid];
    if (key < hash) low = mid + 1;
    else high = mid - 1;
  }
  return nullptr;
}

void FEAudio::BuildAnimAudioEventLookup() {
  unsigned long size = 0;
  void* file = tzLoadEntireFile(FE_ANIM_AUDIO_FILE, &size, 32, AllocateStart);
  ReadAnimAudioEventTable(static_cast<const char*>(file), file != nullptr ? static_cast<int>(size) : 0);
  tzFree(file);
}

// ---- plays ------------------------------------------------------------------------

#if TZ_RELEASE
std::uintptr_t FEAudio::PlayAnimAudioEvent(const char* name, bool flag) {
  // The flag is kept for the callers; the front end's sounds are untracked.
  (void)flag;
  if (name == nullptr) return FE_AUDIO_NO_HANDLE;
  return FEAudioPlayEvent(tzStringLowerHash(name));
}

namespace {

const char* const kVoiceToggleSamples[] = {"sfx_accept_vantor", "sfx_tzg_vantor", "sfx_kalvoro_vantor",
                                           "sfx_focus_vantor"};
constexpr u32 kNumVoiceToggleSamples = sizeof(kVoiceToggleSamples) / sizeof(kVoiceToggleSamples[0]);
u32 gVoiceToggleSeed = 0x2545F491u;
u32 gLastVoiceToggle = kNumVoiceToggleSamples;

}  // namespace

void FEAudio::PlayRandomVoiceToggleSFX() {
  u32 pick = tzRandom(kNumVoiceToggleSamples, &gVoiceToggleSeed);
  if (pick == gLastVoiceToggle) pick = (pick + 1) % kNumVoiceToggleSamples;
  gLastVoiceToggle = pick;
  PlayAnimAudioEvent(kVoiceToggleSamples[pick], false);
}
#endif

// ---- the handler --------------------------------------------------------------------

void FEAudioEventHandler(Event* event, void*) {
  if (!AudioLoader::IsInited()) return;
  const u32 id = event->m_uEventID;
  if (id == FE_AUDIO_EVENT_PAUSE_MUSIC) {
    AudioLoader::PlayPauseMenuMusic();
    return;
  }
  if (id == FE_AUDIO_EVENT_ANIM_SOUND || id == FE_AUDIO_EVENT_ANIM_SOUND_2) {
    const HashData* data = event->GetData<HashData>();
    if (data == nullptr) return;
    const AnimAudioEventLookup* row = FindAnimAudioEvent(data->mHash);
    if (row != nullptr) PlayFESound(row->szSFXType);
    return;
  }
  if (id < FE_AUDIO_EVENT_TOGGLE_UP || id > FE_AUDIO_EVENT_DENY) return;
  const Audio::eWorldSFX sound = kEventWorldSounds[id - FE_AUDIO_EVENT_TOGGLE_UP];
  if (sound != Audio::WORLDSFX_NONE) g_FEAudioSink.playWorld(sound);
}
