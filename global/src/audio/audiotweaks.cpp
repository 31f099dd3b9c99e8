// The sound designer's tweaks: the character slots, the world rows, the
// reverb switches, the dumps, the HTML reader, and the table of 86 rows.
#include "global/src/audio/audiotweaks.h"

#if !TZ_RELEASE

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/parser/simpleparser.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/player.h"
#include "global/src/ai/team.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audioloader.h"
#include "global/src/audio/soundtables.h"
#include "sdk/sonora/sonora.h"

// ---- state ------------------------------------------------------------------------------

u32 gTweakCurCharSFX[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
// The level an audition of the slot plays at. It follows the chosen entry's volume when a type is
// chosen or reset and moves with the volume row. It is zero until ResetCharSFXTweakDisplays sets
// it to 1.
f32 gTweakCharSFXVolume[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
// The voice of the slot's last audition, kept so that the next audition can stop it first.
u32 gTweakCurCharSFXID[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS];
// The menu rows in gAudioTweaks point straight at these three label buffers, so writing a label
// changes the menu's text. The buffers must keep their place for as long as the table is
// registered.
char gTweakCharsfxtype[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];
char gTweakCharsfxname[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];
char gTweakCharsfxVolName[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS][TWEAK_SFX_LABEL_SIZE];

// Type 0 means that nothing is chosen yet. StepType never gives 0 back, so it is left for good at
// the first step, and TweakWorldSFXReset does nothing while it holds.
u32 gTweakCurWorldSFX = 0;
f32 gTweakWorldSFXVolume = 1.0f;
u32 gTweakCurWorldSFXID = Audio::SND_NO_VOICE;
char gTweakWorldsfxtype[TWEAK_SFX_LABEL_SIZE] = "none";
// This label is also state: while it reads "not loaded", the map, volume, play and reset rows do
// nothing (see WorldNotLoaded).
char gTweakWorldsfxname[TWEAK_SFX_LABEL_SIZE] = "none";
char gTweakWorldsfxVolName[TWEAK_SFX_LABEL_SIZE] = "Volume: 0.0";

bool gTweakStdReverbOn = false;
char gTweakStdReverbName[TWEAK_SFX_LABEL_SIZE] = "Turn Std Reverb On";
// Starts true, unlike the standard reverb's switch, so the first press here shuts the effects down
// while the first press there installs one.
bool gTweakHiReverbOn = true;
char gTweakHiReverbName[TWEAK_SFX_LABEL_SIZE] = "Turn Hi Reverb Off";

bool gTweakSongPaused = false;
char gTweakSongPauseName[TWEAK_SFX_LABEL_SIZE] = "Pause";
bool gTweakTunesOn = true;
char gTweakTunesOffName[TWEAK_SFX_LABEL_SIZE] = "Turn Tunes Off";
bool gTweakIntensityOn = true;
char gTweakIntensityOffName[TWEAK_SFX_LABEL_SIZE] = "Turn Intensity Off";
f32 gTweakSongVolume = PLATAUDIO_LEVEL_NOT_GIVEN;
f32 gTweakSongTempo = 1.0f;
char gTweakSongName[TWEAK_SFX_LABEL_SIZE] = "no song";

// The tweaks here print through this pointer, so pointing it at another printf-like function
// redirects their reports and dumps.
int (*gAudioTweakPrintf)(const char* format, ...) = &tzPrintf;

namespace Audio {
MidiFileData demoMidi[NUM_DEMO_TUNES] = {{"", 0, nullptr, 0, 0, PLATAUDIO_LEVEL_NOT_GIVEN, 1.0f, false, 0}};
// -1 stands for no current tune; CurrentTune turns it, and any index outside demoMidi, into null.
s32 gCurSongIndex = -1;
}  // namespace Audio

namespace {

// The last character and world sound type the rows step through.
constexpr u32 kTweakLastCharType = Audio::NUM_CHARSFX - 1;
// Type 0 is no sound, so the types run from 1 to the table size less one, and loops up to this
// constant include it.
constexpr u32 kTweakLastWorldType = Audio::NUM_WORLDSFX - 1;
// The kit ids the re-bind steps through: back from 1 it wraps to the top,
// forward past the next-to-top to 1.
constexpr s64 kTweakKitIdTop = 844;
// Used as a modulus: 842 % 843 + 1 gives 843, and 843 % 843 + 1 gives 1. The top id 844 is
// therefore reached only by stepping back from 1.
constexpr u32 kTweakKitIdWrap = 843;
constexpr const char* kTweakNoName = "none";
constexpr const char* kTweakNotLoaded = "not loaded";
constexpr const char* kTweakGroupPrefix = "GRP";
constexpr f32 kTweakSoundsOwnPan = 100.0f;   // the sound keeps its own panning
// The reverbs the two switches install, on studio 0's bus A.
constexpr u8 kTweakReverbStudio = 0;
constexpr f32 kTweakReverbColoration = 0.9f;
constexpr f32 kTweakReverbMix = 0.3f;
constexpr f32 kTweakReverbTime = 3.5f;
constexpr f32 kTweakReverbDamping = 0.5f;
constexpr f32 kTweakReverbPreDelay = 0.1f;
// The HTML reader: the cells of a row that are read, the values of a row, and
// where the files lie.
constexpr u32 kTweakHtmlCellsRead = 6;
constexpr u32 kTweakHtmlValuesPerRow = 6;
constexpr const char* kTweakHtmlFolder = "audio/";
constexpr unsigned kTweakHtmlAlignment = 32;

// Kept at file level because the effect record carries a pointer to its settings; a local would be
// gone once the install function returned.
SND_AUX_REVERBSTD gTweakStdReverbSettings;
SND_AUX_REVERBHI gTweakHiReverbSettings;

void SetLabel(char* label, const char* text) { tzStrNCpy(label, text, TWEAK_SFX_LABEL_SIZE); }

void SetVolumeLabel(char* label, f32 volume) {
  // Three decimals, so 0.85 shows as "Volume: 0.850". snprintf cuts a longer text to the label's
  // size and still ends it with a zero.
  std::snprintf(label, TWEAK_SFX_LABEL_SIZE, "Volume: %0.3f", static_cast<double>(volume));
}

bool StartsWithText(const char* text, const char* prefix) {
  // Compares only the prefix's length, so "<tr" matches both "<tr>" and "<tr" followed by
  // attributes. A text shorter than the prefix fails at its terminating zero.
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const char* NameOr(const char* name, const char* fallback) { return name != nullptr ? name : fallback; }

// Left alone means back; any other direction, including the TWEAK_Up the records start with, steps
// forward.
bool IsBackward(eTweakDirection direction) { return direction == TWEAK_Left; }

// A volume one step down or up, within 0 and 1.
f32 StepVolume(f32 volume, eTweakDirection direction) {
  if (IsBackward(direction)) {
    // The step is taken first and the limit applied after, so less than a full step above 0 lands
    // exactly on 0. A volume already below 0 is not lowered further, only brought up to 0.
    if (volume >= 0.0f) volume -= TWEAK_SFX_VOLUME_STEP;
    if (volume < 0.0f) volume = 0.0f;
  } else {
    // The mirror of the case above: a volume already over 1 gets no step and is cut to 1. One
    // below 0 rises by one step and may still be negative.
    if (volume <= 1.0f) volume += TWEAK_SFX_VOLUME_STEP;
    if (volume > 1.0f) volume = 1.0f;
  }
  return volume;
}

// A type one step back or on, wrapping between 1 and last.
u32 StepType(u32 type, u32 last, eTweakDirection direction) {
  // With last at 5, stepping back takes 3 to 2, and both 1 and the unchosen 0 to 5.
  if (IsBackward(direction)) return type <= 1 ? last : type - 1;
  // With last at 5, stepping on takes 0 to 1, 4 to 5, and 5 to 5 % 5 + 1 = 1. Last must not be 0,
  // as it is the divisor.
  return (type % last) + 1;
}

// The name the project gives a kit id that is not a group's, or null.
const char* UsableKitName(u32 id) {
  // Searches the whole define table in order. A group's row with the same id is passed over rather
  // than ending the search, so a later plain row with that id is still found. The name returned
  // belongs to the table, and entries keep the pointer.
  for (u32 i = 0; i < GetNumSoundDefines(); ++i) {
    const SoundDefine& row = BrevanneSoundDefines[i];
    if (row.ID == id && !StartsWithText(row.name, kTweakGroupPrefix))
      return row.name;
  }
  return nullptr;
}

// Re-binds an entry to the kit sound before or after its own; false, the
// entry untouched, when no usable kit sound lies at or below the step.
bool StepKitSound(SoundStrToIDNode& entry, bool writeID, eTweakDirection direction, char* nameLabel) {
  // Signed and wider than a kit id, so that the search below can count past 0 to -1 and end. With
  // an unsigned id the loop's test could never fail.
  s64 id = -1;
  SoundStrToIDNode** record = nullptr;
  // The starting id is looked up by the entry's kit name, not taken from its sonoraID. The hash is
  // of the lower-case name, so the case of the letters does not matter. An entry with no name, or
  // one not in the map, starts from -1.
  if (entry.sonoraStr != nullptr &&
      AudioLoader::gSonoraSoundDefineMap.Find(tzStringLowerHash(entry.sonoraStr), &record))
    id = static_cast<s64>((*record)->sonoraID);
  if (IsBackward(direction)) {
    // From 1 this gives 0 and wraps to 844; from the -1 of an unknown name it gives -2 and wraps
    // the same way.
    --id;
    if (id <= 0) id = kTweakKitIdTop;
  } else {
    id = static_cast<s64>(static_cast<u32>(id) % kTweakKitIdWrap) + 1;
    // Forward tries just the one next id. When that has no usable name the search starts at 0
    // instead, so it does not slide back onto the sound the entry already has or an earlier one.
    if (UsableKitName(static_cast<u32>(id)) == nullptr) id = 0;
  }
  const char* name = nullptr;
  // Going back, gaps and group ids are skipped downwards: from 10, with 9 and 8 unusable, the
  // entry gets 7. The search does not wrap a second time, so it ends below 0 when nothing usable
  // is left.
  for (; id >= 0; --id)
    if ((name = UsableKitName(static_cast<u32>(id))) != nullptr) break;
  // Nothing has been written to the entry or the label up to here, so a failed step leaves both as
  // they were and the callers skip the audition.
  if (name == nullptr) {
    gAudioTweakPrintf("AudioTweaks: no kit sound to bind %s to\n", NameOr(entry.typeStr, kTweakNoName));
    return false;
  }
  if (writeID) entry.sonoraID = static_cast<u32>(id);
  SetLabel(nameLabel, name);
  // The next step starts from this name, so it has to change together with the id. The entry's
  // pSoundProp is left alone, which is what lets RestoreEntry undo the re-binding later.
  entry.sonoraStr = name;
  return true;
}

// An entry as its property row and the recorded default kit sound have it.
void RestoreEntry(SoundStrToIDNode& entry, const SFXData& recorded) {
  // An entry that no property row was bound to has nothing to go back to and stays as it is.
  if (entry.pSoundProp == nullptr) return;
  const SoundProperties& row = *entry.pSoundProp;
  // The id comes from the recorded defaults and everything else from the property row. Both must
  // describe the same type, so callers index the two tables with the same number.
  entry.sonoraID = recorded.ID;
  entry.typeStr = row.typeStr;
  entry.sonoraStr = row.sonoraStr;
  entry.fVolume = row.fVolume;
  entry.fDelay = row.fDelay;
  entry.fVolReverb = row.fVolReverb;
  entry.volGrp = row.volumeGroup;
  entry.sfxPriority = row.priority;
}

// ---- the character slots ----------------------------------------------------------------

Audio::cCharacterSFX* SlotSFX(u32 team, u32 player) {
  // The bounds are tested before g_pTeams is read. A menu row can be pressed at any time, so each
  // link from team to player to sound table may be missing; null then makes the calling row do
  // nothing.
  if (team >= TWEAK_SFX_TEAMS || player >= TWEAK_SFX_PLAYERS || g_pTeams[team] == nullptr) return nullptr;
  const cPlayer* character = g_pTeams[team]->m_pPlayers[player];
  Audio::cCharacterSFX* sfx = character != nullptr ? character->m_pCharacterSFX : nullptr;
  return sfx != nullptr && sfx->mpSFX != nullptr ? sfx : nullptr;
}

// The slot's type entry, or null beyond the player's table.
SoundStrToIDNode* SlotEntry(Audio::cCharacterSFX& sfx, u32 type) {
  // The rows step through the full range of character types, while a player's own table can be
  // shorter, so an index has to pass here before it is used.
  return type < sfx.mNumSFXTypes ? &sfx.mpSFX[type] : nullptr;
}

// Plays the slot's chosen type at the slot's tweak volume, not the entry's. Callers therefore
// bring gTweakCharSFXVolume up to date before they call this.
void AuditionChar(Audio::cCharacterSFX& sfx, u32 team, u32 player) {
  if (!Audio::g_bAudioInitialized) return;
  // Stops this slot's earlier audition so that quick presses do not pile up. Other slots have
  // their own voice ids and keep sounding.
  Audio::StopSFX(gTweakCurCharSFXID[team][player]);
  Audio::SoundAttributes request;
  request.SetSoundType(gTweakCurCharSFX[team][player], /*is3D=*/false);
  request.mf_Volume = gTweakCharSFXVolume[team][player];
  request.mb_KeepTrack = false;
  gTweakCurCharSFXID[team][player] = static_cast<u32>(sfx.Play(request));
}

// ---- the world rows ---------------------------------------------------------------------------

bool WorldNotLoaded() { return std::strcmp(gTweakWorldsfxname, kTweakNotLoaded) == 0; }

// The player that bound the chosen world type, or null.
cGameSFX* WorldOwner() {
  // The type is checked before it indexes gWorldSFXInfo, and the owner's own table must cover it
  // too, because the callers go on to index owner->mpSFX with it unchecked.
  if (gTweakCurWorldSFX >= Audio::NUM_WORLDSFX) return nullptr;
  cGameSFX* owner = Audio::gWorldSFXInfo[gTweakCurWorldSFX].pOwner;
  return owner != nullptr && owner->mpSFX != nullptr && gTweakCurWorldSFX < owner->mNumSFXTypes ? owner : nullptr;
}

void AuditionWorld(cGameSFX& owner) {
  if (!Audio::g_bAudioInitialized) return;
  // The world rows share a single voice id, so a new audition cuts off the last one whichever type
  // it played.
  Audio::StopSFX(gTweakCurWorldSFXID);
  Audio::SoundAttributes request;
  request.mu_Type = gTweakCurWorldSFX;
  // The tweak volume is used rather than the entry's, so a level can be heard even when the entry
  // has no kit sound to store it on.
  request.mf_Volume = gTweakWorldSFXVolume;
  request.mf_Panning = kTweakSoundsOwnPan;
  request.mf_DelayTime = Audio::SFX_NO_DELAY;
  request.mb_KeepTrack = false;
  gTweakCurWorldSFXID = static_cast<u32>(owner.Play(request));
}

// ---- the reverb switches --------------------------------------------------------------------------

// The settings both reverbs share, from a clean record.
template <typename Reverb>
Reverb& TweakReverbSettings(Reverb& settings) {
  // Works for both reverb types because they name these fields alike. The whole record is cleared
  // first, so fields not set here are zero on every install and nothing carries over from an
  // earlier one.
  settings = Reverb{};
  settings.tempDisableFX = 0;
  settings.coloration = kTweakReverbColoration;
  settings.mix = kTweakReverbMix;
  settings.time = kTweakReverbTime;
  settings.damping = kTweakReverbDamping;
  settings.preDelay = kTweakReverbPreDelay;
  return settings;
}

void InstallStdReverb() {
  PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_REVERB, &TweakReverbSettings(gTweakStdReverbSettings)},
                           kTweakReverbStudio);
}

void InstallHiReverb() {
  // Only the high-quality reverb has crosstalk, so it is set outside the shared template, and
  // after it, since the template clears the record.
  TweakReverbSettings(gTweakHiReverbSettings).crosstalk = 0.0f;
  PlatAudio::SetAuxEffectA(SonoraEffect{SONORA_EFFECT_REVERB_HI, &gTweakHiReverbSettings}, kTweakReverbStudio);
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------------

void ResetCharSFXTweakDisplays() {
  // The character labels have no initial text, unlike the world ones, so they are empty until this
  // has run.
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team) {
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player) {
      SetLabel(gTweakCharsfxtype[team][player], kTweakNoName);
      SetLabel(gTweakCharsfxname[team][player], kTweakNoName);
      SetLabel(gTweakCharsfxVolName[team][player], "Volume: 0.000");
      // Type 0 makes the first step forward land on 1 and the first step back on the last type.
      // Until then TweakCharSFXReset refuses the slot.
      gTweakCurCharSFX[team][player] = 0;
      gTweakCharSFXVolume[team][player] = 1.0f;
      gTweakCurCharSFXID[team][player] = Audio::SND_NO_VOICE;
    }
  }
}

// ---- the character slots ---------------------------------------------------------------------------

void TweakCharSFXToggle(u32 team, u32 player, eTweakDirection direction) {
  Audio::cCharacterSFX* sfx = SlotSFX(team, player);
  if (sfx == nullptr) return;
  u32& type = gTweakCurCharSFX[team][player];
  // The new type is stored before the table check. A type the player's table does not cover
  // changes no label and plays nothing, yet the next press moves on from it instead of sticking
  // there.
  type = StepType(type, kTweakLastCharType, direction);
  const SoundStrToIDNode* entry = SlotEntry(*sfx, type);
  if (entry == nullptr) return;
  // Has to come before the audition, which plays at this level and not at the entry's.
  gTweakCharSFXVolume[team][player] = entry->fVolume;
  SetVolumeLabel(gTweakCharsfxVolName[team][player], entry->fVolume);
  SetLabel(gTweakCharsfxname[team][player], NameOr(entry->sonoraStr, kTweakNoName));
  SetLabel(gTweakCharsfxtype[team][player], NameOr(entry->typeStr, kTweakNoName));
  // An entry without a kit name shows "none" and is not played.
  if (entry->sonoraStr != nullptr) AuditionChar(*sfx, team, player);
}

void TweakCharSFXMap(u32 team, u32 player, eTweakDirection direction) {
  Audio::cCharacterSFX* sfx = SlotSFX(team, player);
  if (sfx == nullptr) return;
  SoundStrToIDNode* entry = SlotEntry(*sfx, gTweakCurCharSFX[team][player]);
  if (entry == nullptr) return;
  // The id is written along with the name, so the audition that follows plays the new sound. When
  // no sound was found the old one is not replayed.
  if (StepKitSound(*entry, /*writeID=*/true, direction, gTweakCharsfxname[team][player]))
    AuditionChar(*sfx, team, player);
}

void TweakCharSFXVol(u32 team, u32 player, eTweakDirection direction) {
  Audio::cCharacterSFX* sfx = SlotSFX(team, player);
  if (sfx == nullptr) return;
  f32& volume = gTweakCharSFXVolume[team][player];
  volume = StepVolume(volume, direction);
  SetVolumeLabel(gTweakCharsfxVolName[team][player], volume);
  SoundStrToIDNode* entry = SlotEntry(*sfx, gTweakCurCharSFX[team][player]);
  // The level is stored only on an entry that has a kit id. For any other entry just the slot's
  // level and label move, and the game's own use of the type is unchanged.
  if (entry != nullptr && entry->sonoraID != Audio::SFX_NO_ID) entry->fVolume = volume;
  AuditionChar(*sfx, team, player);
}

void TweakPlayCharSFX(u32 team, u32 player) {
  if (Audio::cCharacterSFX* sfx = SlotSFX(team, player)) AuditionChar(*sfx, team, player);
}

void TweakCharSFXReset(u32 team, u32 player, bool all) {
  Audio::cCharacterSFX* sfx = SlotSFX(team, player);
  if (sfx == nullptr) return;
  const u32 type = gTweakCurCharSFX[team][player];
  SoundStrToIDNode* chosen = SlotEntry(*sfx, type);
  // Holds for a reset of all types as well: with no type chosen, or one outside the player's
  // table, nothing is restored.
  if (type == 0 || chosen == nullptr) return;
  if (all) {
    // Limited both by the number of character types and by the player's table, whichever is
    // shorter. Entries are restored in place, so the chosen pointer taken above stays good and
    // shows the restored values afterwards.
    for (u32 i = 1; i <= kTweakLastCharType && i < sfx->mNumSFXTypes; ++i)
      RestoreEntry(sfx->mpSFX[i], sfx->mpDefaultSFX[i]);
  } else {
    RestoreEntry(*chosen, sfx->mpDefaultSFX[type]);
  }
  // What is shown is what the audition plays.
  gTweakCharSFXVolume[team][player] = chosen->fVolume;
  SetVolumeLabel(gTweakCharsfxVolName[team][player], chosen->fVolume);
  SetLabel(gTweakCharsfxname[team][player], NameOr(chosen->sonoraStr, kTweakNoName));
  AuditionChar(*sfx, team, player);
}

// ---- the world rows ---------------------------------------------------------------------------------------

void TweakWorldSFXToggle(eTweakDirection direction) {
  // StepType gives 1 to the last world type, so the index is within gWorldSFXInfo. The type's name
  // is shown even when no owner has bound it.
  gTweakCurWorldSFX = StepType(gTweakCurWorldSFX, kTweakLastWorldType, direction);
  SetLabel(gTweakWorldsfxtype, NameOr(Audio::gWorldSFXInfo[gTweakCurWorldSFX].typeStr, kTweakNoName));
  cGameSFX* owner = WorldOwner();
  if (owner == nullptr) {
    // Sets the text that WorldNotLoaded looks for, which puts the other world rows to rest until a
    // later toggle finds an owner.
    SetLabel(gTweakWorldsfxname, kTweakNotLoaded);
    return;
  }
  const SoundStrToIDNode& entry = owner->mpSFX[gTweakCurWorldSFX];
  gTweakWorldSFXVolume = entry.fVolume;
  SetVolumeLabel(gTweakWorldsfxVolName, entry.fVolume);
  // Overwrites a "not loaded" text as well, and so wakes the other world rows again.
  SetLabel(gTweakWorldsfxname, NameOr(entry.sonoraStr, kTweakNoName));
  AuditionWorld(*owner);
}

void TweakWorldSFXMap(eTweakDirection direction) {
  cGameSFX* owner = WorldOwner();
  // Both tests matter. The label keeps the row idle until the type has been toggled to after its
  // set was loaded; the owner test covers a set that has gone since the label was written.
  if (WorldNotLoaded() || owner == nullptr) return;
  if (StepKitSound(owner->mpSFX[gTweakCurWorldSFX], /*writeID=*/true, direction, gTweakWorldsfxname))
    AuditionWorld(*owner);
}

void TweakWorldSFXVol(eTweakDirection direction) {
  cGameSFX* owner = WorldOwner();
  if (WorldNotLoaded() || owner == nullptr) return;
  gTweakWorldSFXVolume = StepVolume(gTweakWorldSFXVolume, direction);
  SetVolumeLabel(gTweakWorldsfxVolName, gTweakWorldSFXVolume);
  SoundStrToIDNode& entry = owner->mpSFX[gTweakCurWorldSFX];
  // As in the character slots, an entry without a kit id keeps its own volume and only the
  // audition level changes.
  if (entry.sonoraID != Audio::SFX_NO_ID) entry.fVolume = gTweakWorldSFXVolume;
  AuditionWorld(*owner);
}

void TweakPlayWorldSFX() {
  cGameSFX* owner = WorldOwner();
  if (WorldNotLoaded() || owner == nullptr) return;
  AuditionWorld(*owner);
}

void TweakWorldSFXReset(bool all) {
  cGameSFX* owner = WorldOwner();
  // Type 0 is refused for the reset of all types too, so one has to be chosen before either reset
  // works.
  if (WorldNotLoaded() || owner == nullptr || gTweakCurWorldSFX == 0) return;
  if (all) {
    for (u32 i = 1; i <= kTweakLastWorldType; ++i) {
      // World types can be bound by different owners, so each entry is restored from the defaults
      // of its own owner, not from those of the chosen type's. Types nobody has bound are skipped.
      SoundStrToIDNode& entry = Audio::gWorldSFXInfo[i];
      if (entry.pOwner != nullptr && entry.pOwner->mpDefaultSFX != nullptr)
        RestoreEntry(entry, entry.pOwner->mpDefaultSFX[i]);
    }
  } else {
    RestoreEntry(owner->mpSFX[gTweakCurWorldSFX], owner->mpDefaultSFX[gTweakCurWorldSFX]);
  }
  const SoundStrToIDNode& chosen = owner->mpSFX[gTweakCurWorldSFX];
  gTweakWorldSFXVolume = chosen.fVolume;
  // The label and the audition level are read back from the restored entry, so what is shown,
  // stored and played agree again.
  SetVolumeLabel(gTweakWorldsfxVolName, chosen.fVolume);
  SetLabel(gTweakWorldsfxname, NameOr(chosen.sonoraStr, kTweakNoName));
  AuditionWorld(*owner);
}

void TweakWorldSFXResetOne() { TweakWorldSFXReset(false); }
void TweakWorldSFXResetAll() { TweakWorldSFXReset(true); }
// Rereads only the tables that the gWorldSFX player's entries use; the character players are not
// walked.
void TweakWorldSFXReload() { ReloadSoundProperties(&Audio::gWorldSFX); }

// ---- reverb --------------------------------------------------------------------------------------------------

void TweakStdReverbToggle() {
  // The flag turns first, then decides what is done. The label names what the next press will do,
  // not the present state.
  gTweakStdReverbOn = !gTweakStdReverbOn;
  if (gTweakStdReverbOn) {
    InstallStdReverb();
    SetLabel(gTweakStdReverbName, "Turn Std Reverb Off");
  } else {
    PlatAudio::ShutdownAuxEffects();
    SetLabel(gTweakStdReverbName, "Turn Std Reverb On");
  }
}

void TweakHiReverbToggle() {
  gTweakHiReverbOn = !gTweakHiReverbOn;
  if (gTweakHiReverbOn) {
    // The settings are filled in afresh at each switching on, so changes made to the record in
    // between do not last.
    InstallHiReverb();
    SetLabel(gTweakHiReverbName, "Turn Hi Reverb Off");
  } else {
    PlatAudio::ShutdownAuxEffects();
    SetLabel(gTweakHiReverbName, "Turn Hi Reverb On");
  }
}

// ---- the music switches ----------------------------------------------------------------------------------------

namespace {

constexpr u16 kTweakTuneFadeMilliseconds = 500;

// The current tune, or null.
MidiFileData* CurrentTune() {
  const s32 index = Audio::gCurSongIndex;
  return index >= 0 && index < Audio::NUM_DEMO_TUNES ? &Audio::demoMidi[index] : nullptr;
}

// Asks the sequencer whether the tune's stored sequence id is still valid. Null counts as not
// playing, so CurrentTune's result can be passed in unchecked.
bool IsTunePlaying(const MidiFileData* tune) { return tune != nullptr && sndSeqGetValid(tune->seqID); }

}  // namespace

namespace Audio {

void PlayNewTune(s32 index) {
  // With the tunes switched off every request is dropped, not remembered: switching them on again
  // starts nothing until the next call.
  if (!g_bAudioInitialized || !gTweakTunesOn) return;
  MidiFileData* current = CurrentTune();
  // Asking for the tune that is already playing leaves it alone. This is why TweakRestartTune has
  // to clear gCurSongIndex before it calls here.
  if (index == gCurSongIndex && IsTunePlaying(current)) return;
  // -1 is accepted without a message because TweakRestartTune passes it on when there was no
  // current tune. Other indexes outside the table are reported.
  if (index == -1) {
    gCurSongIndex = -1;
    return;
  }
  if (index < 0 || index >= NUM_DEMO_TUNES) {
    gAudioTweakPrintf("PlayNewTune: no tune %d\n", static_cast<int>(index));
    return;
  }
  MidiFileData& tune = demoMidi[index];
  // Tests the old tune, looked up before gCurSongIndex changes. Only a tune that is really playing
  // is faded across; otherwise the new one starts by itself.
  if (IsTunePlaying(current))
    PlatAudio::XFadeMidiSong(*current, tune, kTweakTuneFadeMilliseconds);
  else
    PlatAudio::PlayMidiSong(tune, kTweakTuneFadeMilliseconds);
  gCurSongIndex = index;
  // The new tune starts unpaused, so its own flag, the menu's flag and the label below are brought
  // back together. Otherwise the next press of pause would try to resume it.
  tune.bPaused = false;
  gTweakSongPaused = false;
  gTweakSongVolume = tune.seqVolume;
  gTweakSongTempo = tune.seqTempo;
  SetLabel(gTweakSongPauseName, "Pause");
  // The name shown is the part after the last slash: "music/a.mid" gives "a.mid", and a name
  // without a slash is shown whole. A null name is treated as empty, which keeps strrchr off a
  // null pointer and shows "no song".
  const char* file = tune.szMidiFile != nullptr ? tune.szMidiFile : "";
  const char* slash = std::strrchr(file, '/');
  SetLabel(gTweakSongName, file[0] == '\0' ? "no song" : slash != nullptr ? slash + 1 : file);
}

}  // namespace Audio

void TweakPauseTune() {
  MidiFileData* tune = CurrentTune();
  // Decided by the menu's flag, not by the tune's. The flag and label turn even with no tune or no
  // audio; PlayNewTune sets them back when a tune starts.
  if (gTweakSongPaused) {
    if (Audio::g_bAudioInitialized && tune != nullptr) PlatAudio::ResumeMidiSong(*tune, kTweakTuneFadeMilliseconds);
    gTweakSongPaused = false;
    SetLabel(gTweakSongPauseName, "Pause");
  } else {
    if (Audio::g_bAudioInitialized && tune != nullptr) PlatAudio::PauseMidiSong(*tune, kTweakTuneFadeMilliseconds);
    gTweakSongPaused = true;
    SetLabel(gTweakSongPauseName, "Resume");
  }
}

void TweakRestartTune() {
  // Saved before gCurSongIndex is cleared below, as it is the tune to start again.
  const s32 index = Audio::gCurSongIndex;
  MidiFileData* tune = CurrentTune();
  if (Audio::g_bAudioInitialized && IsTunePlaying(tune)) {
    PlatAudio::StopMidiSong(*tune, 0);
    // With no current tune, PlayNewTune does not take the request as one for the tune already
    // playing, and it starts the tune from a full stop instead of fading it across to itself.
    Audio::gCurSongIndex = -1;
  }
  Audio::PlayNewTune(index);
}

void TweakTurnTunesOff() {
  gTweakTunesOn = !gTweakTunesOn;
  if (!gTweakTunesOn) {
    MidiFileData* tune = CurrentTune();
    if (Audio::g_bAudioInitialized && IsTunePlaying(tune)) PlatAudio::StopMidiSong(*tune, 0);
    // The current tune is forgotten, not just stopped, so a restart after the tunes are switched
    // on again has nothing to bring back.
    Audio::gCurSongIndex = -1;
    SetLabel(gTweakTunesOffName, "Turn Tunes On");
  } else {
    SetLabel(gTweakTunesOffName, "Turn Tunes Off");
  }
}

// Here just the flag and its label change; no playing tune is touched.
void TweakTurnIntensityOff() {
  gTweakIntensityOn = !gTweakIntensityOn;
  SetLabel(gTweakIntensityOffName, gTweakIntensityOn ? "Turn Intensity Off" : "Turn Intensity On");
}

// The direction has no effect: either way asks for tune 0, and nothing happens if that is already
// playing.
void TweakTuneToggle(eTweakDirection direction) { Audio::PlayNewTune(0); }

// ---- dumps ----------------------------------------------------------------------------------------------------

void TweakDumpSFXPlayCount() {
  // The define table's third column is the kit's play count; this build's
  // kit keeps none, so it reads 0.
  for (u32 i = 0; i < GetNumSoundDefines(); ++i)
    gAudioTweakPrintf("%03ld :%s\n", static_cast<long>(BrevanneSoundDefines[i].reserved), BrevanneSoundDefines[i].name);
}

void TweakDumpSFXChanges() {
  // A world type has an owner once a set bound it to a row.  A player's
  // types are asked only when bound: the report counts an unbound type as
  // changed, and a player's tables seldom cover every type.
  bool changed = false;
  for (u32 type = 1; type <= kTweakLastWorldType; ++type) {
    cGameSFX* owner = Audio::gWorldSFXInfo[type].pOwner;
    // The call comes before the flag is set and does not depend on it, so every changed type is
    // reported, not only the first.
    if (owner != nullptr && owner->OutputChangedSFXProperties(type)) changed = true;
  }
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team)
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player)
      if (Audio::cCharacterSFX* sfx = SlotSFX(team, player))
        for (u32 type = 1; type <= kTweakLastCharType; ++type) {
          const SoundStrToIDNode* entry = SlotEntry(*sfx, type);
          // The order of the tests matters: the entry must exist before its row is read, and must
          // be bound before the player is asked.
          if (entry != nullptr && entry->pSoundProp != nullptr && sfx->OutputChangedSFXProperties(type)) changed = true;
        }
  if (!changed) gAudioTweakPrintf("No SFX Changes Found.\n");
}

namespace {

// Prints one line such as "type = sound 0.850". The level is left out when it is the one that
// means the table's own, and a missing entry or kit name prints as "none".
void DumpEntry(const char* typeName, const SoundStrToIDNode* entry) {
  gAudioTweakPrintf("%s = ", typeName);
  gAudioTweakPrintf("%s", entry != nullptr ? NameOr(entry->sonoraStr, kTweakNoName) : kTweakNoName);
  if (entry != nullptr && entry->fVolume != Audio::SFX_TABLE_LEVEL)
    gAudioTweakPrintf(" %0.3f", static_cast<double>(entry->fVolume));
  gAudioTweakPrintf("\n");
}

}  // namespace

void TweakDump() {
  gAudioTweakPrintf("\nThis is code from AudioTweaks\n\n");
  for (u32 type = 1; type <= kTweakLastWorldType; ++type) {
    const SoundStrToIDNode& entry = Audio::gWorldSFXInfo[type];
    // A type never bound has no name in its entry, so its name comes from the constant table,
    // which must stay in the same order as gWorldSFXInfo.
    DumpEntry(NameOr(entry.typeStr, Audio::gWorldSoundTable[type]), &entry);
  }
  gAudioTweakPrintf("\n");
  for (u32 team = 0; team < TWEAK_SFX_TEAMS; ++team) {
    for (u32 player = 0; player < TWEAK_SFX_PLAYERS; ++player) {
      Audio::cCharacterSFX* sfx = SlotSFX(team, player);
      if (sfx == nullptr) continue;
      for (u32 type = 1; type <= kTweakLastCharType; ++type) {
        const SoundStrToIDNode* entry = SlotEntry(*sfx, type);
        // A type beyond the player's table prints "none = none", so each player present gets the
        // same number of lines.
        DumpEntry(entry != nullptr ? NameOr(entry->typeStr, Audio::gCharSoundTable[type]) : kTweakNoName, entry);
      }
      gAudioTweakPrintf("\n");
    }
  }
}

// ---- the HTML reader ---------------------------------------------------------------------------------------------

namespace {

// The cell text of an authored table: every row's cells, each closed cell
// followed by a space, each row by a line break; and the count of rows that
// gave any text.
struct HtmlTableText {
  std::string text;
  // Rows without any text still add a line break to the text but are not counted, so this can be
  // less than the number of lines.
  u32 rows = 0;
};

// Adds an open cell's text; true when it closed the cell.
bool AddCellText(HtmlTableText& table, const char* text, bool& rowHasText, bool& ignoreRow) {
  // A cell that begins with '!' drops the rest of its row. Text from earlier cells of the row is
  // already in the table and stays there, so the mark works as intended for a whole row only in
  // its first cell.
  if (text[0] == '!') {
    ignoreRow = true;
    return true;
  }
  // The part before the closing tag is added with a space after it: "0.8</td>" adds "0.8 ". An
  // empty cell adds nothing at all, not even the space.
  if (const char* close = std::strstr(text, "</td>")) {
    if (close != text) {
      table.text.append(text, static_cast<size_t>(close - text));
      table.text += ' ';
      rowHasText = true;
    }
    return true;
  }
  // A piece of a cell that has not closed yet is added with no space after it, so "foo bar</td>"
  // read as two tokens becomes the single value "foobar". BuildRows splits at blanks, so a gap
  // here would make two values of it.
  if (text[0] != '\0') {
    table.text += text;
    rowHasText = true;
  }
  return false;
}

HtmlTableText ReadHtmlTable(const char* data, int size) {
  HtmlTableText table;
  SimpleParser parser;
  // A failed start gives an empty table with no rows, which callers can use like any other.
  if (!parser.StartParsing(data, size, /*spacesAreWhitespace=*/true)) return table;
  bool inRow = false;
  bool rowHasText = false;
  bool ignoreRow = false;
  bool inCell = false;
  bool inCellTag = false;   // the cell's opening tag has not ended yet
  u32 cells = 0;
  for (const char* token = parser.NextToken(false); token != nullptr; token = parser.NextToken(false)) {
    if (!inRow) {
      // The row's state is cleared here at its start, so an ignored or unclosed row does not
      // affect the next one.
      if (StartsWithText(token, "<tr")) {
        inRow = true;
        rowHasText = ignoreRow = inCell = inCellTag = false;
        cells = 0;
      }
      // The rest of a row's opening line, and of any line outside rows.
      if (!parser.AdvanceLine()) break;
      continue;
    }
    // Tested before ignoreRow, because an ignored row must still end; otherwise everything after
    // it would be ignored too.
    if (StartsWithText(token, "</tr")) {
      table.text += '\n';
      if (rowHasText) ++table.rows;
      inRow = false;
      continue;
    }
    if (ignoreRow) continue;
    if (StartsWithText(token, "<td")) {
      // The seventh and later cells are counted but never opened, so their text is passed over by
      // the test below.
      inCell = ++cells <= kTweakHtmlCellsRead;
      inCellTag = inCell;
    }
    if (!inCell) continue;
    const char* text = token;
    if (inCellTag) {
      // An opening tag with attributes can be split over several tokens. From <td
      // width="5">x</td>, the token "<td" has no '>' and is skipped; the next one ends the tag,
      // and only "x</td>" goes on as cell text.
      const char* end = std::strchr(token, '>');
      if (end == nullptr) continue;
      inCellTag = false;
      text = end + 1;
    }
    if (AddCellText(table, text, rowHasText, ignoreRow)) inCell = false;
  }
  return table;
}

}  // namespace

u32 ReadSoundPropertyHtml(const char* data, int size, std::string& text) {
  HtmlTableText table = ReadHtmlTable(data, size);
  // Only the text is moved out; the row count is a plain number and is still good to return.
  text = std::move(table.text);
  return table.rows;
}

namespace {

// A copy that lives as long as the program: entries bound to a reloaded row
// keep pointing at its names.
const char* KeepText(const std::string& text) {
  char* copy = new char[text.size() + 1];
  // Copies one byte more than the size, so the terminating zero comes along.
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

// The new rows of an accessor: the values six a row in their order, into the
// counted rows.  The table is never shorter than the accessor's fixed row
// count (rows that were not read match no type), and a row keeps the priority
// the table in use gives its type (the file has none).
const SoundProperties* BuildRows(SoundPropAccessor& accessor, const HtmlTableText& table) {
  // The larger of the two counts: with 10 fixed rows and 7 read the table has 10, the last 3
  // blank; with 12 read it has 12.
  const u32 count = table.rows > accessor.GetNumSFX() ? table.rows : accessor.GetNumSFX();
  // The rows go to the accessor as its new table and are not freed here, since entries keep
  // pointers into them.
  SoundProperties* rows = new SoundProperties[count];
  for (u32 i = 0; i < count; ++i)
    rows[i] = SoundProperties{"", "", Audio::SFX_TABLE_LEVEL, Audio::SFX_NO_DELAY, Audio::SFX_TABLE_LEVEL, -1, 0};
  // Counts values over the whole text, not within a line. Each counted row must therefore give
  // exactly six values, or everything after it shifts.
  u32 index = 0;
  const char* separators = " \t\n\r";
  const std::string& text = table.text;
  for (size_t start = text.find_first_not_of(separators); start != std::string::npos;
       start = text.find_first_not_of(separators, start)) {
    const size_t end = text.find_first_of(separators, start);
    const std::string value = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // At the end of the text this is npos. The next search then starts past the end, finds nothing
    // and ends the loop, so the last value needs no separator after it.
    start = end;
    // Value 13, counting from 0, goes to row 13 / 6 = 2 and column 13 % 6 = 1, which is that row's
    // kit sound name.
    const u32 row = index / kTweakHtmlValuesPerRow;
    if (row >= table.rows) break;
    SoundProperties& out = rows[row];
    switch (index % kTweakHtmlValuesPerRow) {
      case 0: out.typeStr = KeepText(value); break;
      case 1: out.sonoraStr = KeepText(value); break;
      // strtof gives 0 for text that is not a number, so such a cell turns into a 0 level rather
      // than the default set above.
      case 2: out.fVolume = std::strtof(value.c_str(), nullptr); break;
      case 3: out.fDelay = std::strtof(value.c_str(), nullptr); break;
      case 4: out.fVolReverb = std::strtof(value.c_str(), nullptr); break;
      case 5: out.volumeGroup = static_cast<s32>(std::strtol(value.c_str(), nullptr, 10)); break;
    }
    ++index;
  }
  // Reads the table still in use, so it must run before the accessor is given the new rows. The
  // first old row with the same type name wins; a type that is new in the file keeps priority 0.
  for (u32 i = 0; i < table.rows; ++i)
    for (u32 j = 0; const SoundProperties* old = accessor.GetSoundProperty(j); ++j)
      if (old->typeStr != nullptr && std::strcmp(old->typeStr, rows[i].typeStr) == 0) {
        rows[i].priority = old->priority;
        break;
      }
  return rows;
}

}  // namespace

void ReloadSoundProperties(cGameSFX* sfx) {
  if (sfx == nullptr || sfx->mpSFX == nullptr) return;
  for (u32 i = 1; i < sfx->mNumSFXTypes; ++i) {
    const SoundStrToIDNode& entry = sfx->mpSFX[i];
    SoundPropAccessor* accessor = entry.pSoundPropAccessor;
    // Several types share one accessor. The first of them reads the file and marks it, and the
    // others are skipped, so each file is read once in a pass.
    if (accessor == nullptr || accessor->IsReloaded()) continue;
    // A table the reader made before stays allocated: other players' entries
    // may still point into it.
    const std::string path = std::string(kTweakHtmlFolder) + accessor->GetHTMLFileName();
    unsigned long size = 0;
    void* file = tzLoadEntireFile(path.c_str(), &size, kTweakHtmlAlignment, AllocateStart);
    if (file == nullptr) {
      gAudioTweakPrintf("Failed to load file %s\n", path.c_str());
      // Leaves the loop rather than the function, so the marks are still cleared below. Tables
      // read before the failure stay in use, and those after it are not tried.
      break;
    }
    // The cell text is copied into the table's own string, which is why the file can be freed
    // before the rows are built.
    const HtmlTableText table = ReadHtmlTable(static_cast<const char*>(file), static_cast<int>(size));
    tzFree(file);
    // BuildRows finishes before the accessor changes tables, and it depends on that for the old
    // priorities.
    accessor->SetSoundPropTable(BuildRows(*accessor, table));
    accessor->SetReloaded(true);
    // The set is bound again through the player that owns the entry, which need not be the one
    // passed in. An entry without an owner falls back to that player.
    cGameSFX* owner = entry.pOwner != nullptr ? entry.pOwner : sfx;
    owner->mNumSFX = 0;
    owner->SetSFX(accessor);
  }
  // The marks are cleared in a second pass. Clearing them during the first would make later types
  // with the same accessor read the file again, and leaving them set would block the next reload.
  for (u32 i = 1; i < sfx->mNumSFXTypes; ++i)
    if (SoundPropAccessor* accessor = sfx->mpSFX[i].pSoundPropAccessor) accessor->SetReloaded(false);
}

// ---- the table ------------------------------------------------------------------------------------------------------

namespace {

// The records of one slot. The menu rows hold pointers to these members, so the records live in
// static storage.
struct TweakSlotRecords {
  TweakCParmFunc toggle, map, volume;
  TweakCFunc play, reset, resetAll;
};

TweakCFunc gTweakDumpSFXPlayCountFunc = {0, &TweakDumpSFXPlayCount};
TweakCFunc gTweakDumpSFXChangesFunc = {0, &TweakDumpSFXChanges};
// The direction in a record starts as TWEAK_Up, which the handlers take as a step forward.
TweakCParmFunc gTweakWorldSFXToggleFunc = {0, TWEAK_Up, &TweakWorldSFXToggle};
TweakCParmFunc gTweakWorldSFXMapFunc = {0, TWEAK_Up, &TweakWorldSFXMap};
TweakCParmFunc gTweakWorldSFXVolFunc = {0, TWEAK_Up, &TweakWorldSFXVol};
TweakCFunc gTweakPlayWorldSFXFunc = {0, &TweakPlayWorldSFX};
TweakCFunc gTweakWorldSFXResetOneFunc = {0, &TweakWorldSFXResetOne};
TweakCFunc gTweakWorldSFXResetAllFunc = {0, &TweakWorldSFXResetAll};
TweakCFunc gTweakStdReverbToggleFunc = {0, &TweakStdReverbToggle};
TweakCFunc gTweakHiReverbToggleFunc = {0, &TweakHiReverbToggle};

}  // namespace

// One slot's operations, named by its two digits.
#define MD_TWEAK_SLOT_FUNCTIONS(T, P)                                                              \
  void TweakCharSFXToggle##T##P(eTweakDirection direction) { TweakCharSFXToggle(T, P, direction); } \
  void TweakCharSFXMap##T##P(eTweakDirection direction) { TweakCharSFXMap(T, P, direction); }       \
  void TweakCharSFXVol##T##P(eTweakDirection direction) { TweakCharSFXVol(T, P, direction); }       \
  void TweakPlayCharSFX##T##P() { TweakPlayCharSFX(T, P); }                                         \
  void TweakCharSFXReset##T##P() { TweakCharSFXReset(T, P, false); }                                \
  void TweakCharSFXResetAll##T##P() { TweakCharSFXReset(T, P, true); }
// A menu callback takes no team or player, so every slot needs functions of its own that fill them
// in. The line for (0, 4), for one, defines TweakCharSFXToggle04, which calls
// TweakCharSFXToggle(0, 4, direction).
MD_TWEAK_SLOT_FUNCTIONS(0, 0)
MD_TWEAK_SLOT_FUNCTIONS(0, 1)
MD_TWEAK_SLOT_FUNCTIONS(0, 2)
MD_TWEAK_SLOT_FUNCTIONS(0, 3)
MD_TWEAK_SLOT_FUNCTIONS(0, 4)
MD_TWEAK_SLOT_FUNCTIONS(1, 0)
MD_TWEAK_SLOT_FUNCTIONS(1, 1)
MD_TWEAK_SLOT_FUNCTIONS(1, 2)
MD_TWEAK_SLOT_FUNCTIONS(1, 3)
MD_TWEAK_SLOT_FUNCTIONS(1, 4)
#undef MD_TWEAK_SLOT_FUNCTIONS

namespace {

// The values are given by position, so their order must follow the members of TweakSlotRecords.
#define MD_TWEAK_SLOT_RECORDS(T, P)                                                                      \
  TweakSlotRecords {                                                                                     \
    {0, TWEAK_Up, &TweakCharSFXToggle##T##P}, {0, TWEAK_Up, &TweakCharSFXMap##T##P},                     \
        {0, TWEAK_Up, &TweakCharSFXVol##T##P}, {0, &TweakPlayCharSFX##T##P}, {0, &TweakCharSFXReset##T##P}, \
        {0, &TweakCharSFXResetAll##T##P}                                                                 \
  }
// The place in the array must match the two digits in the macro, because the menu picks its
// records by [T][P]. A swapped pair would show one slot's labels and change another's sounds.
TweakSlotRecords gTweakSlotRecords[TWEAK_SFX_TEAMS][TWEAK_SFX_PLAYERS] = {
    {MD_TWEAK_SLOT_RECORDS(0, 0), MD_TWEAK_SLOT_RECORDS(0, 1), MD_TWEAK_SLOT_RECORDS(0, 2),
     MD_TWEAK_SLOT_RECORDS(0, 3), MD_TWEAK_SLOT_RECORDS(0, 4)},
    {MD_TWEAK_SLOT_RECORDS(1, 0), MD_TWEAK_SLOT_RECORDS(1, 1), MD_TWEAK_SLOT_RECORDS(1, 2),
     MD_TWEAK_SLOT_RECORDS(1, 3), MD_TWEAK_SLOT_RECORDS(1, 4)},
};
#undef MD_TWEAK_SLOT_RECORDS

}  // namespace

// A slot's title (a sub-folder of its side's) and its six rows.
#define MD_TWEAK_SLOT_ROWS(TITLE, T, P)                                                                       \
  {TWEAK_Title, nullptr, TITLE, 2.0f, 0.0f, 0.0f, nullptr},                                                   \
      {TWEAK_ParmFunc, &gTweakSlotRecords[T][P].toggle, gTweakCharsfxtype[T][P], 0.0f, 0.0f, 0.0f, nullptr},  \
      {TWEAK_ParmFunc, &gTweakSlotRecords[T][P].map, gTweakCharsfxname[T][P], 0.0f, 0.0f, 0.0f, nullptr},     \
      {TWEAK_ParmFunc, &gTweakSlotRecords[T][P].volume, gTweakCharsfxVolName[T][P], 0.0f, 0.0f, 0.0f, nullptr}, \
      {TWEAK_Func, &gTweakSlotRecords[T][P].play, "Play", 0.0f, 0.0f, 0.0f, nullptr},                         \
      {TWEAK_Func, &gTweakSlotRecords[T][P].reset, "Reset to Default", 0.0f, 0.0f, 0.0f, nullptr},            \
      {TWEAK_Func, &gTweakSlotRecords[T][P].resetAll, "Reset All to Default", 0.0f, 0.0f, 0.0f, nullptr}

// The table is constant, but many of its texts are the label buffers above, so what the menu shows
// still changes. Goalkeepers are listed second though they are player 4. The size is fixed: a row
// too many does not compile, and one too few leaves a zeroed row at the end.
const Tweakable gAudioTweaks[AUDIO_TWEAK_ROWS] = {
    {TWEAK_Title, nullptr, "Audio", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Int, &Audio::uSFXVolume, "SFX Volume", 0.0f, 127.0f, 1.0f, nullptr},
    {TWEAK_Func, &gTweakDumpSFXPlayCountFunc, "Dump SFX Play Count", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakDumpSFXChangesFunc, "Dump SFX Changes", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "World Audio", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_ParmFunc, &gTweakWorldSFXToggleFunc, gTweakWorldsfxtype, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_ParmFunc, &gTweakWorldSFXMapFunc, gTweakWorldsfxname, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_ParmFunc, &gTweakWorldSFXVolFunc, gTweakWorldsfxVolName, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakPlayWorldSFXFunc, "Play", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakWorldSFXResetOneFunc, "Reset to Default", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakWorldSFXResetAllFunc, "Reset All to Default", 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Title, nullptr, "Home Team", 1.0f, 0.0f, 0.0f, nullptr},
    MD_TWEAK_SLOT_ROWS("Home Captain", 0, 0),
    MD_TWEAK_SLOT_ROWS("Home Goalie", 0, 4),
    MD_TWEAK_SLOT_ROWS("Home Sidekick 1", 0, 1),
    MD_TWEAK_SLOT_ROWS("Home Sidekick 2", 0, 2),
    MD_TWEAK_SLOT_ROWS("Home Sidekick 3", 0, 3),
    {TWEAK_Title, nullptr, "Away Team", 1.0f, 0.0f, 0.0f, nullptr},
    MD_TWEAK_SLOT_ROWS("Away Captain", 1, 0),
    MD_TWEAK_SLOT_ROWS("Away Goalie", 1, 4),
    MD_TWEAK_SLOT_ROWS("Away Sidekick 1", 1, 1),
    MD_TWEAK_SLOT_ROWS("Away Sidekick 2", 1, 2),
    MD_TWEAK_SLOT_ROWS("Away Sidekick 3", 1, 3),
    {TWEAK_Title, nullptr, "Reverb", 1.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakStdReverbToggleFunc, gTweakStdReverbName, 0.0f, 0.0f, 0.0f, nullptr},
    {TWEAK_Func, &gTweakHiReverbToggleFunc, gTweakHiReverbName, 0.0f, 0.0f, 0.0f, nullptr},
};
#undef MD_TWEAK_SLOT_ROWS

namespace {

// Registered before the program runs, the audio's table first, then the
// crowd's page; both tables are constant data, complete before this runs.
bool RegisterAudioTweaks() {
  TweakRegister(nullptr, gAudioTweaks, AUDIO_TWEAK_ROWS, /*runtime=*/false);
  TweakRegister("Game", gCrowdMoodTweaks, CROWD_MOOD_TWEAK_ROWS, /*runtime=*/false);
  return true;
}
// Initialising this constant is what calls the function, during the program's static
// initialisation, so no start-up code has to call it.
const bool s_bAudioTweaksRegistered = RegisterAudioTweaks();

}  // namespace

#endif  // !TZ_RELEASE
