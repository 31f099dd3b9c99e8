// Songs: sequences of a group's sounds, timed in ticks, with speed, volume
// fades, pausing and cross-fades.  They run on the main thread, advanced by
// the blocks the mixer has played.
#include <cmath>
#include <cstring>

#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

// Header fields as Start reads them: "SSNG" at 0, the value 1 at 4, song ID at 8, ticks per second
// at 12, event count at 16, loop tick at 20, length in ticks at 24, image size at 28.
constexpr std::uint32_t kHeaderBytes = 32u;
// Event fields: tick at 0, sound ID at 4, volume at 6, pan at 7, bend at 8, duration in ticks at
// 10. Advance stops at the first event that lies ahead, so events must be sorted by tick.
constexpr std::uint32_t kEventBytes = 12u;
constexpr std::uint32_t kNoLoop = 0xFFFFFFFFu;
constexpr std::uint32_t kMaxNotes = 16u;
constexpr std::uint32_t kSeqSlotBits = 3u;

constexpr auto U32 = ReadU32;
constexpr auto U16 = ReadU16;

}  // namespace

struct Sequence {
  // A sounding note (a type of the sequence, not of this file alone: the
  // sequence is declared for the whole kit).
  struct Note {
    std::uint32_t vid;
    // The event's own volume without the song's, so that a fade can work out the sounding volume
    // afresh.
    std::uint8_t vol;
    double endTick;
  };

  std::uint32_t id = SND_ID_ERROR;
  // Outlives the song: Start carries it over and raises it, so an ID from an earlier song in the
  // slot no longer matches.
  std::uint32_t generation = 0;
  bool playing = false, paused = false;
  // Points into the caller's image, which must stay in memory until the song ends.
  const std::uint8_t* events = nullptr;
  std::uint32_t eventCount = 0, loopTick = kNoLoop, length = 0, ticksPerSecond = 1;
  std::uint32_t next = 0;   // next event
  std::uint16_t group = 0;
  std::uint8_t studio = 0;
  double tick = 0.0;
  std::uint16_t speed = 0x100;
  float vol = 127.0f, volTarget = 127.0f, volStep = 0.0f;
  std::uint32_t fadeBlocks = 0;
  std::uint8_t fadeMode = SND_SEQVOL_CONTINUE;
  Note notes[kMaxNotes] = {};
  std::uint32_t noteCount = 0;
};

namespace {

Sequence s_Seq[SND_MAX_SEQUENCES];

// The low bits of an ID pick the slot, and the full ID must then match, so a finished song's ID
// finds nothing.
Sequence* Find(std::uint32_t seqID) {
  if (seqID == SND_ID_ERROR) return nullptr;
  Sequence& s = s_Seq[seqID & (SND_MAX_SEQUENCES - 1u)];
  return s.playing && s.id == seqID ? &s : nullptr;
}

// Scales a note by the song's volume and rounds: note 100 in a song at 64 is 50.4, so 50.
std::uint8_t NoteVolume(const Sequence& s, std::uint8_t noteVol) {
  const float v = noteVol * s.vol / 127.0f;
  return static_cast<std::uint8_t>(v >= 127.0f ? 127 : (v > 0.0f ? v + 0.5f : 0.0f));
}

// Ends the song's sounding notes and forgets them. Notes stopped by a pause therefore do not come
// back; playing resumes with later events.
void StopNotes(Sequence& s, bool kill) {
  for (std::uint32_t i = 0; i < s.noteCount; ++i) {
    const int slot = PlayingSlot(s.notes[i].vid);
    if (slot < 0) continue;
    if (kill)
      KillVoice(slot);
    else
      sndFXKeyOff(s.notes[i].vid);
  }
  s.noteCount = 0;
}

void End(Sequence& s, bool kill) {
  StopNotes(s, kill);
  s.playing = false;
  s.id = SND_ID_ERROR;
}

// Starts the sound of one event. Sounds outside the song's group are passed over, as are those
// that get no voice.
void FireEvent(Sequence& s, const std::uint8_t* e) {
  const std::uint16_t fid = U16(e + 4);
  const FxEntry* entry = FindSound(fid);
  if (entry == nullptr || entry->groupID != s.group) return;
  VoiceStartData data{};
  data.vol = NoteVolume(s, e[6] > 127 ? 127 : e[6]);
  data.pan = e[7] > 127 ? 127 : e[7];
  data.bend = static_cast<std::uint16_t>(U16(e + 8) & 0x3FFFu);
  data.studio = s.studio;
  data.vol3D = 127.0f;
  data.doppler = 1.0f;
  const std::uint32_t vid = StartVoice(*entry, data, entry->priority, /*music=*/true);
  if (vid == SND_ID_ERROR) return;
  // The entry of a note whose voice has ended is reused before the list grows.
  std::uint32_t i = 0;
  while (i < s.noteCount && PlayingSlot(s.notes[i].vid) >= 0) ++i;
  if (i == s.noteCount && s.noteCount < kMaxNotes) ++s.noteCount;
  if (i < kMaxNotes) {
    s.notes[i] = Sequence::Note{vid, static_cast<std::uint8_t>(e[6] > 127 ? 127 : e[6]), s.tick + U16(e + 10)};
  }
}

// Moves a song on by the given number of blocks. With 0 blocks it still settles a finished fade,
// refreshes the note volumes and fires events that are due, which Start and sndSeqVolume rely on.
void Advance(Sequence& s, std::uint64_t blocks) {
  // The fade, a block at a time.
  for (std::uint64_t b = 0; b < blocks && s.fadeBlocks > 0; ++b) {
    s.vol += s.volStep;
    if (--s.fadeBlocks == 0) s.vol = s.volTarget;
  }
  if (s.fadeBlocks == 0 && s.vol == s.volTarget) {
    if (s.fadeMode == SND_SEQVOL_STOP) {
      End(s, false);
      return;
    }
    if (s.fadeMode == SND_SEQVOL_PAUSE) {
      s.paused = true;
      // Cleared so that the song does not pause again on the first service after sndSeqContinue.
      s.fadeMode = SND_SEQVOL_CONTINUE;
      StopNotes(s, false);
    }
  }
  for (std::uint32_t i = 0; i < s.noteCount; ++i) sndFXCtrl(s.notes[i].vid, SND_CTRL_VOLUME, NoteVolume(s, s.notes[i].vol));
  // Placed after the fade, so a paused song's volume still moves while its ticks stand still.
  if (s.paused) return;
  const double seconds = static_cast<double>(blocks) * SND_BLOCK_FRAMES / SND_OUTPUT_RATE;
  // Speed 0x100 is normal. At 960 ticks per second and speed 0x180, one second moves the song 1440
  // ticks.
  s.tick += seconds * s.ticksPerSecond * s.speed / 256.0;
  for (;;) {
    while (s.next < s.eventCount && U32(s.events + s.next * kEventBytes) <= s.tick)
      FireEvent(s, s.events + s.next++ * kEventBytes);
    for (std::uint32_t i = 0; i < s.noteCount; ++i)
      if (s.notes[i].endTick <= s.tick && PlayingSlot(s.notes[i].vid) >= 0) sndFXKeyOff(s.notes[i].vid);
    if (s.tick < s.length) return;
    // A loop tick at or beyond the end leaves no ticks to loop over, and the remainder taken below
    // needs a length above 0.
    if (s.loopTick == kNoLoop || s.loopTick >= s.length) {
      End(s, false);
      return;
    }
    // A block that runs past the end more than once round the loop (a loop of
    // a few ticks at a high tick rate) plays the last pass alone: the passes
    // it skips would start and end their notes inside the one block, and
    // firing each of them would hold the main thread for as long as the
    // image cares to say.
    s.tick = s.loopTick + std::fmod(s.tick - s.length, static_cast<double>(s.length - s.loopTick));
    // Events before the loop tick are skipped, and the next round fires those up to the new tick.
    // With length 1000 and loop tick 200, tick 1010 becomes 210 and events from 200 to 210 fire.
    s.next = 0;
    while (s.next < s.eventCount && U32(s.events + s.next * kEventBytes) < s.loopTick) ++s.next;
  }
}

std::uint32_t Start(std::uint16_t group, std::uint16_t songID, const void* image, std::uint32_t imageSize,
                    std::uint8_t studio, std::uint8_t vol, std::uint16_t speed) {
  const auto* p = static_cast<const std::uint8_t*>(image);
  if (!g_Kit.installed || p == nullptr) return SND_ID_ERROR;
  // Nothing of the image is read before its size is known to hold the header.
  if (imageSize < kHeaderBytes) {
    OSReport("sndSeqPlay: song refused: %u bytes are shorter than a song's header\n", imageSize);
    return SND_ID_ERROR;
  }
  if (std::memcmp(p, "SSNG", 4) != 0 || U32(p + 4) != 1u) {
    OSReport("sndSeqPlay: song refused: not a song image\n");
    return SND_ID_ERROR;
  }
  const std::uint32_t size = U32(p + 28);
  if (size > imageSize) {
    OSReport("sndSeqPlay: song refused: it declares %u bytes but only %u are there\n", size, imageSize);
    return SND_ID_ERROR;
  }
  const std::uint32_t count = U32(p + 16);
  // The size is tested first so that the subtraction cannot wrap, and dividing avoids an overflow
  // of count * 12. An image of 152 bytes has room for (152 - 32) / 12 = 10 events.
  if (size < kHeaderBytes || count > (size - kHeaderBytes) / kEventBytes || U32(p + 12) == 0) {
    OSReport("sndSeqPlay: song refused: its events leave the image or its tick rate is 0\n");
    return SND_ID_ERROR;
  }
  if (U32(p + 8) != songID) {
    OSReport("sndSeqPlay: song refused: the image holds song %u, not %u\n", U32(p + 8), songID);
    return SND_ID_ERROR;
  }
  for (std::uint32_t i = 0; i < SND_MAX_SEQUENCES; ++i) {
    Sequence& s = s_Seq[i];
    if (s.playing) continue;
    const std::uint32_t generation = s.generation + 1u;
    s = Sequence();
    s.generation = generation;
    // Generation 5 in slot 2 gives ID 42. Find takes the slot back out with SND_MAX_SEQUENCES - 1,
    // so that mask and kSeqSlotBits must agree.
    s.id = generation << kSeqSlotBits | i;
    s.playing = true;
    s.events = p + kHeaderBytes;
    s.eventCount = count;
    s.ticksPerSecond = U32(p + 12);
    s.loopTick = U32(p + 20);
    s.length = U32(p + 24);
    s.group = group;
    s.studio = studio < g_Kit.studios ? studio : 0;
    s.vol = s.volTarget = vol > 127 ? 127 : vol;
    s.speed = speed;
    // Fires the events at tick 0 without waiting for the next service. A song of length 0 ends
    // right here, and the caller gets SND_ID_ERROR.
    Advance(s, 0);
    return s.playing ? s.id : SND_ID_ERROR;
  }
  OSReport("sndSeqPlay: song refused: %u songs play already\n", SND_MAX_SEQUENCES);
  return SND_ID_ERROR;
}

}  // namespace

void ResetSequences() {
  for (Sequence& s : s_Seq)
    if (s.playing) End(s, true);
}

// Kills the voices instead of keying them off, so none is left playing out a release.
void StopSequencesOfGroup(std::uint16_t groupID) {
  for (Sequence& s : s_Seq)
    if (s.playing && s.group == groupID) End(s, true);
}

void ServiceSequences(std::uint64_t blocks) {
  for (Sequence& s : s_Seq)
    if (s.playing) Advance(s, blocks);
}

}  // namespace sonora

using namespace sonora;

std::uint32_t sndSeqPlayEx(std::uint16_t sgid, std::uint16_t songID, const void* arr, std::uint32_t arrSize,
                           const void*, std::uint8_t studio) {
  return Start(sgid, songID, arr, arrSize, studio, 127, 0x100);
}

bool sndSeqStop(std::uint32_t seqID) {
  Sequence* s = Find(seqID);
  if (s == nullptr) return false;
  End(*s, false);
  return true;
}

bool sndSeqPause(std::uint32_t seqID) {
  Sequence* s = Find(seqID);
  if (s == nullptr) return false;
  s->paused = true;
  StopNotes(*s, false);
  return true;
}

bool sndSeqContinue(std::uint32_t seqID) {
  Sequence* s = Find(seqID);
  if (s == nullptr) return false;
  s->paused = false;
  return true;
}

bool sndSeqSpeed(std::uint32_t seqID, std::uint16_t speed) {
  Sequence* s = Find(seqID);
  if (s == nullptr) return false;
  s->speed = speed;
  return true;
}

// Returns 0 for an unknown song, which cannot be told from a song whose speed was set to 0.
std::uint16_t sndSeqGetSpeed(std::uint32_t seqID) {
  const Sequence* s = Find(seqID);
  return s != nullptr ? s->speed : 0;
}

bool sndSeqVolume(std::uint8_t vol, std::uint16_t time, std::uint32_t seqID, std::uint8_t mode) {
  Sequence* s = Find(seqID);
  if (s == nullptr) return false;
  s->volTarget = vol > 127 ? 127 : vol;
  s->fadeMode = mode;
  // Milliseconds to whole blocks, rounded down. A time shorter than one block gives 0 and the
  // volume changes at once.
  s->fadeBlocks = static_cast<std::uint32_t>(time) * SND_OUTPUT_RATE / (SND_BLOCK_FRAMES * 1000u);
  if (s->fadeBlocks == 0) {
    s->vol = s->volTarget;
  } else {
    s->volStep = (s->volTarget - s->vol) / static_cast<float>(s->fadeBlocks);
  }
  // Passes the new volume on now, and lets a change without a fade stop or pause the song within
  // this call.
  Advance(*s, 0);
  return true;
}

bool sndSeqCrossFade(const SND_CROSSFADE* cf, std::uint32_t* newSeqID) {
  if (cf == nullptr) return false;
  // The old song fades out even if the new one is then refused. With time1 at 0 it ends here, and
  // its slot is free for the new song.
  if (Find(cf->seqId1) != nullptr) sndSeqVolume(0, cf->time1, cf->seqId1, SND_SEQVOL_STOP);
  const std::uint32_t id =
      Start(cf->group2, cf->songID2, cf->arr2, cf->size2, cf->studio2, 0, cf->speed2 != 0 ? cf->speed2 : 0x100);
  if (newSeqID != nullptr) *newSeqID = id;
  if (id == SND_ID_ERROR) return false;
  // The new song was started at volume 0, so this fade rises from silence.
  sndSeqVolume(cf->vol2, cf->time2, id, SND_SEQVOL_CONTINUE);
  return true;
}

bool sndSeqGetValid(std::uint32_t seqID) { return Find(seqID) != nullptr; }
