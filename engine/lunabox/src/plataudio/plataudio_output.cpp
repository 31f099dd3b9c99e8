// Songs through the kit's sequencer (development program), the aux effects
// of buses A and B, the output mode and the Dolby Pro Logic II switch, which
// rebuilds the kit and audio memory.
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"

namespace PlatAudio {

// Drives the kit's song sequencer, its aux effects and its output mode. A song call works on a
// MidiFileData record, which holds the loaded file, the ID of the running sequence and the pause
// flag between calls. Setting an effect prepares it, records its type and settings in globals and
// then hands the routine to the kit; the shutdown calls read those globals back. There are two
// sets of them, and gUsingDolbyProLogic2 picks the one in use, so effects have to be shut down
// while the flag still has the value they were set under.
bool gUsingDolbyProLogic2 = false;
SonoraEffectType gAuxAEffect = SONORA_EFFECT_NONE;
SonoraEffectType gAuxBEffect = SONORA_EFFECT_NONE;
SonoraEffectType gDPL2AuxAEffect = SONORA_EFFECT_NONE;
SonoraEffectType gDPL2AuxBEffect = SONORA_EFFECT_NONE;
// Pointers to the settings blocks themselves, not copies: shutdown passes the same address back to
// the kit, so a block has to stay valid until its effect is shut down.
void* gAuxAEffectSettings = nullptr;
void* gAuxBEffectSettings = nullptr;
void* gDPL2AuxAEffectSettings = nullptr;
void* gDPL2AuxBEffectSettings = nullptr;

namespace {

// Fills both channel arguments of sndSetAuxProcessingCallbacks, for callbacks not tied to a MIDI
// channel.
constexpr u8 kNoMidiChannel = 255;
constexpr u16 kNormalSpeed = 0x100;

// The kit's preparation and routine of an effect type; null routine for none
// or an unknown type, or when the preparation refuses the settings.
SND_AUX_CALLBACK PrepareEffect(SonoraEffectType type, void* settings) {
  // The routine is returned only after its preparation succeeded, so SetAuxEffectA cannot register
  // a routine whose settings block was refused. Each type casts the untyped block to its own
  // structure; type and block must match, since nothing here can check it.
  switch (type) {
    case SONORA_EFFECT_NONE:
      tzPrintf("InitAuxEffect: SONORA_EFFECT_NONE passed in, callback return is NULL.\n");
      return nullptr;
    case SONORA_EFFECT_REVERB:
      if (sndAuxCallbackPrepareReverbSTD(static_cast<SND_AUX_REVERBSTD*>(settings))) return sndAuxCallbackReverbSTD;
      tzPrintf("InitAuxEffect: SONORA_EFFECT_REVERB passed in, callback return is NULL.\n");
      return nullptr;
    case SONORA_EFFECT_REVERB_HI:
      if (sndAuxCallbackPrepareReverbHI(static_cast<SND_AUX_REVERBHI*>(settings))) return sndAuxCallbackReverbHI;
      tzPrintf("InitAuxEffect: SONORA_EFFECT_REVERB_HI passed in, callback return is NULL.\n");
      return nullptr;
    case SONORA_EFFECT_CHORUS:
      if (sndAuxCallbackPrepareChorus(static_cast<SND_AUX_CHORUS*>(settings))) return sndAuxCallbackChorus;
      tzPrintf("InitAuxEffect: SONORA_EFFECT_CHORUS passed in, callback return is NULL.\n");
      return nullptr;
    case SONORA_EFFECT_DELAY:
      if (sndAuxCallbackPrepareDelay(static_cast<SND_AUX_DELAY*>(settings))) return sndAuxCallbackDelay;
      tzPrintf("InitAuxEffect: SONORA_EFFECT_DELAY passed in, callback return is NULL.\n");
      return nullptr;
  }
  tzPrintf("InitAuxEffect: Unaccounted-for case.\n");
  return nullptr;
}

bool ShutdownEffect(SonoraEffectType type, void* settings) {
  switch (type) {
    case SONORA_EFFECT_REVERB: return sndAuxCallbackShutdownReverbSTD(static_cast<SND_AUX_REVERBSTD*>(settings));
    case SONORA_EFFECT_REVERB_HI: return sndAuxCallbackShutdownReverbHI(static_cast<SND_AUX_REVERBHI*>(settings));
    case SONORA_EFFECT_CHORUS: return sndAuxCallbackShutdownChorus(static_cast<SND_AUX_CHORUS*>(settings));
    case SONORA_EFFECT_DELAY: return sndAuxCallbackShutdownDelay(static_cast<SND_AUX_DELAY*>(settings));
    // No effect, or an unknown type, has nothing to shut down and counts as success.
    default: return true;
  }
}

void ShutdownPair(SonoraEffectType a, void* aSettings, SonoraEffectType b, void* bSettings) {
  ShutdownEffect(a, aSettings);
  ShutdownEffect(b, bSettings);
}

#if !TZ_RELEASE
// Cuts the fraction off instead of rounding: 0.5 gives 63.5 and so 63, and 1.0 gives 127. A volume
// that was not given becomes full volume. There is no clamp, so the level has to lie within 0 to
// 1.
u8 SongVolume(f32 volume) {
  return volume == PLATAUDIO_LEVEL_NOT_GIVEN ? 127 : static_cast<u8>(static_cast<s32>(127.0f * volume));
}

// Fixed point with 256 as normal speed: a tempo of 1.5 gives 384, and 0.5 gives 128.
u16 SongSpeed(f32 tempo) { return static_cast<u16>(static_cast<s32>(256.0f * tempo)); }

// Reads the file on first use only. The buffer stays with the record after a stop, so playing the
// song again or fading to it needs no second read. Callers test song_buffer afterwards to learn of
// a failure.
void LoadSong(MidiFileData& song) {
  if (song.song_buffer != nullptr) return;
  unsigned long size = 0;
  song.song_buffer = static_cast<u8*>(tzLoadEntireFile(song.szMidiFile, &size, 32, AllocateStart));
  if (song.song_buffer == nullptr) tDebugPrintManager::Print(DC_SOUND, "Failed to open file %s\n", song.szMidiFile);
  // The kit reads no further than the file went; a file too large to say so
  // in 32 bits is told as empty, which the kit refuses.
  song.song_size = size <= 0xFFFFFFFFul ? static_cast<u32>(size) : 0u;
  song.bPaused = false;
}
#endif

}  // namespace

// ---- songs --------------------------------------------------------------------------------

#if !TZ_RELEASE
bool PlayMidiSong(MidiFileData& song, u16 fadeMilliseconds) {
  LoadSong(song);
  if (song.song_buffer == nullptr) return false;
  song.seqID = sndSeqPlayEx(song.songGroup, static_cast<u16>(song.songID & 0xFFFFu), song.song_buffer, song.song_size,
                            nullptr, 0);
  // Speed and volume are addressed by sequence ID, so they can only follow the start. A tempo of
  // exactly 1.0 or a volume not given sends nothing.
  if (song.seqTempo != 1.0f) sndSeqSpeed(song.seqID, SongSpeed(song.seqTempo));
  if (song.seqVolume != PLATAUDIO_LEVEL_NOT_GIVEN)
    sndSeqVolume(SongVolume(song.seqVolume), fadeMilliseconds, song.seqID, SND_SEQVOL_CONTINUE);
  song.bPaused = false;
  return true;
}

bool StopMidiSong(MidiFileData& song, u16 fadeMilliseconds) {
  // With a fade, the kit ramps to 0 over that time and stops the sequence at the end of the ramp;
  // without one it stops at once.
  if (fadeMilliseconds != 0) return sndSeqVolume(0, fadeMilliseconds, song.seqID, SND_SEQVOL_STOP);
  return sndSeqStop(song.seqID);
}

bool PauseMidiSong(MidiFileData& song, u16 fadeMilliseconds) {
  const bool ok = sndSeqVolume(0, fadeMilliseconds, song.seqID, SND_SEQVOL_PAUSE);
  song.bPaused = true;
  return ok;
}

bool ResumeMidiSong(MidiFileData& song, u16 fadeMilliseconds) {
  // Only a song marked by PauseMidiSong is resumed; for any other the kit is not called.
  if (!song.bPaused) return false;
  // The pause took the volume down to 0, so the sequence is set going first and then ramped back
  // to its own volume.
  sndSeqContinue(song.seqID);
  sndSeqVolume(SongVolume(song.seqVolume), fadeMilliseconds, song.seqID, SND_SEQVOL_CONTINUE);
  song.bPaused = false;
  return true;
}

bool XFadeMidiSong(MidiFileData& from, MidiFileData& to, u16 fadeMilliseconds) {
  LoadSong(to);
  if (to.song_buffer == nullptr) return false;
  // Zeroed first, so fields not set below are 0. Both songs use the same fade time: one falls
  // while the other rises.
  SND_CROSSFADE cf{};
  cf.seqId1 = from.seqID;
  cf.time1 = fadeMilliseconds;
  cf.arr2 = to.song_buffer;
  cf.size2 = to.song_size;
  cf.group2 = to.songGroup;
  cf.songID2 = static_cast<u16>(to.songID & 0xFFFFu);
  cf.vol2 = SongVolume(to.seqVolume);
  cf.studio2 = 0;
  // Both branches agree at normal speed, as SongSpeed(1.0) is also 0x100.
  cf.speed2 = to.seqTempo == 1.0f ? kNormalSpeed : SongSpeed(to.seqTempo);
  cf.flags = 0;
  cf.time2 = fadeMilliseconds;
  // The kit writes the new sequence's ID into to.seqID, which later stop, pause and resume calls
  // on that song use.
  sndSeqCrossFade(&cf, &to.seqID);
  from.bPaused = false;
  return true;
}
#endif

// ---- aux effects -----------------------------------------------------------------------------

bool SetAuxEffectA(const SonoraEffect& effect, u8 studio) {
  // References, so the writes below land in whichever set is in use.
  SonoraEffectType& type = gUsingDolbyProLogic2 ? gDPL2AuxAEffect : gAuxAEffect;
  void*& settings = gUsingDolbyProLogic2 ? gDPL2AuxAEffectSettings : gAuxAEffectSettings;
  const SND_AUX_CALLBACK callback = PrepareEffect(effect.type, effect.auxEffectSettings);
  if (callback == nullptr) {
    tzPrintf("PlatAudio::SetAuxEffects(), callback is NULL. Should not happen unless values are invalid.\n");
    return false;
  }
  // Recorded only after a successful preparation; a refused effect leaves the previous record as
  // it was.
  type = effect.type;
  settings = effect.auxEffectSettings;
  // One call covers both buses: bus A gets the routine and its settings, bus B gets null for both.
  sndSetAuxProcessingCallbacks(studio, callback, effect.auxEffectSettings, kNoMidiChannel, 0, nullptr, nullptr,
                               kNoMidiChannel, 0);
  return true;
}

void ShutdownAuxEffects() {
  if (gUsingDolbyProLogic2)
    ShutdownPair(gDPL2AuxAEffect, gDPL2AuxAEffectSettings, gDPL2AuxBEffect, gDPL2AuxBEffectSettings);
  else
    ShutdownPair(gAuxAEffect, gAuxAEffectSettings, gAuxBEffect, gAuxBEffectSettings);
}

#if TZ_RELEASE
bool AddAuxEffectA(SonoraEffectType type, void* settings, u8 studio) {
  return SetAuxEffectA(SonoraEffect{type, settings}, studio);
}

// Has the kit take over changed values in a settings block without preparing or registering the
// effect again. No effect is a success, an unknown type a failure.
bool UpdateAuxEffectA(SonoraEffectType type, void* settings) {
  switch (type) {
    case SONORA_EFFECT_NONE: return true;
    case SONORA_EFFECT_REVERB: return sndAuxCallbackUpdateSettingsReverbSTD(static_cast<SND_AUX_REVERBSTD*>(settings));
    case SONORA_EFFECT_REVERB_HI: return sndAuxCallbackUpdateSettingsReverbHI(static_cast<SND_AUX_REVERBHI*>(settings));
    case SONORA_EFFECT_CHORUS: return sndAuxCallbackUpdateSettingsChorus(static_cast<SND_AUX_CHORUS*>(settings));
    case SONORA_EFFECT_DELAY: return sndAuxCallbackUpdateSettingsDelay(static_cast<SND_AUX_DELAY*>(settings));
  }
  return false;
}

bool ShutdownAuxEffectA() {
  const SonoraEffectType type = gUsingDolbyProLogic2 ? gDPL2AuxAEffect : gAuxAEffect;
  void* settings = gUsingDolbyProLogic2 ? gDPL2AuxAEffectSettings : gAuxAEffectSettings;
  if (type == SONORA_EFFECT_NONE) return true;
  // The routine is unhooked before its effect is shut down, so the kit does not call it on
  // settings already given up.
  sndSetAuxProcessingCallbacks(0, nullptr, nullptr, kNoMidiChannel, 0, nullptr, nullptr, kNoMidiChannel, 0);
  return ShutdownEffect(type, settings);
}
#endif

// ---- output --------------------------------------------------------------------------------------

void SetOutputMode(SonoraOutputType mode) {
  switch (mode) {
    case SONORA_OUTPUT_MONO: sndOutputMode(SND_OUTPUTMODE_MONO); break;
    case SONORA_OUTPUT_STEREO: sndOutputMode(SND_OUTPUTMODE_STEREO); break;
    case SONORA_OUTPUT_SURROUND: sndOutputMode(SND_OUTPUTMODE_SURROUND); break;
  }
}

// Already on means nothing to do, so a repeated call does not tear the kit down again. In the
// development program the kit is down on return and has to be started anew; in the release program
// only the flag changes.
bool ActivateDPL2() {
  if (gUsingDolbyProLogic2) return true;
#if !TZ_RELEASE
  // The effects go first, while the kit is still running, and the normal set is named outright
  // because the flag has not changed yet.
  ShutdownPair(gAuxAEffect, gAuxAEffectSettings, gAuxBEffect, gAuxBEffectSettings);
  ReleaseKitAndMemory();
#endif
  gUsingDolbyProLogic2 = true;
  return true;
}

bool DeactivateDPL2() {
  if (!gUsingDolbyProLogic2) return true;
#if !TZ_RELEASE
  // The mirror of ActivateDPL2: the Pro Logic II set is shut down before the kit goes, and the
  // flag falls last.
  ShutdownPair(gDPL2AuxAEffect, gDPL2AuxAEffectSettings, gDPL2AuxBEffect, gDPL2AuxBEffectSettings);
  ReleaseKitAndMemory();
#endif
  gUsingDolbyProLogic2 = false;
  return true;
}

}  // namespace PlatAudio
