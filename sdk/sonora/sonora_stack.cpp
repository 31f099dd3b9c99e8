// Sample stacks in audio memory and the sound project's groups: checking the
// project's files, pushing a group's samples and popping them again.
#include <algorithm>
#include <cstring>
#include <new>

#include "sdk/ar/ar.h"
#include "sdk/ar/ar_host.h"
#include "sdk/os/os.h"
#include "sdk/sonora/sonora_internal.h"

namespace sonora {

namespace {

constexpr std::uint32_t kVersion = 1u;
constexpr std::uint32_t kHeaderBytes = 16u;
constexpr std::uint32_t kGroupBytes = 16u;
constexpr std::uint32_t kSoundBytes = 16u;
constexpr std::uint32_t kSdirHeaderBytes = 32u;
// An entry's fields end at byte 28 and its ADPCM info starts at byte 32, so ReadSample depends on
// this stride and on those offsets together.
constexpr std::uint32_t kSampleBytes = 80u;
constexpr std::uint32_t kSampHeaderBytes = 32u;
constexpr std::uint32_t kMinRate = 1000u;
constexpr std::uint32_t kMaxRate = 96000u;
constexpr std::uint32_t kAlign = 32u;

constexpr auto U32 = ReadU32;
constexpr auto U16 = ReadU16;
// Rounds up to a multiple of 32: 33 gives 64, 64 stays 64 and 0 stays 0. The mask works only
// because kAlign is a power of two.
std::uint32_t Align(std::uint32_t v) { return (v + kAlign - 1u) & ~(kAlign - 1u); }

// CheckFile uses these values to index its table of names, so the two must keep the same order.
enum FileKind { KIND_NONE, KIND_PROJ, KIND_POOL, KIND_SDIR, KIND_SAMP };

FileKind KindOf(const std::uint8_t* p) {
  if (std::memcmp(p, "SPRJ", 4) == 0) return KIND_PROJ;
  if (std::memcmp(p, "SPOL", 4) == 0) return KIND_POOL;
  if (std::memcmp(p, "SDIR", 4) == 0) return KIND_SDIR;
  if (std::memcmp(p, "SSMP", 4) == 0) return KIND_SAMP;
  return KIND_NONE;
}

// The file's own idea of its size (its header was checked when it was loaded).
std::uint32_t SizeOf(const std::uint8_t* p) { return U32(p + 12); }

// One directory entry in host form. The offset counts from the start of the sample file, header
// included, and loopEnd is exclusive, with 0 meaning that the sample does not loop.
struct SampleInfo {
  std::uint16_t id;
  std::uint32_t offset, bytes, numSamples, rate, loopStart, loopEnd;
  SND_ADPCM_PARAMS adpcm;
};

SampleInfo ReadSample(const std::uint8_t* e) {
  SampleInfo s{};
  s.id = U16(e);
  s.offset = U32(e + 4);
  s.bytes = U32(e + 8);
  s.numSamples = U32(e + 12);
  s.rate = U32(e + 16);
  s.loopStart = U32(e + 20);
  s.loopEnd = U32(e + 24);
  s.adpcm = sndADPCMReadInfo(e + 32);
  return s;
}

// Judges one entry against the sample file's size and reports the first rule it breaks. The order
// matters: the offset is compared with the file size before it is subtracted from it, so the
// unsigned difference cannot wrap. A loop from 10 to 40 in a sample of 40 passes; one from 40 to
// 40 is refused.
bool CheckSample(const SampleInfo& s, std::uint32_t sampFileSize, std::uint32_t index) {
  const char* why = nullptr;
  if (s.numSamples == 0)
    why = "it has no samples";
  else if (s.bytes < sndADPCMFrameBytesFor(s.numSamples) || s.bytes % SND_ADPCM_FRAME_BYTES != 0)
    why = "its byte count does not hold its samples in whole frames";
  else if (s.offset < kSampHeaderBytes || s.offset > sampFileSize || s.bytes > sampFileSize - s.offset)
    why = "its data lies outside the sample file";
  else if (s.rate < kMinRate || s.rate > kMaxRate)
    why = "its sample rate is out of range";
  else if (s.loopEnd > s.numSamples || (s.loopEnd != 0 && s.loopStart >= s.loopEnd))
    why = "its loop lies outside its samples";
  if (why == nullptr) return true;
  OSReport("sonora: sample entry %u (ID %u) refused: %s\n", index, s.id, why);
  return false;
}

// Returns false every time, so a check can report and fail in one return statement.
bool Refuse(const char* kind, const char* why) {
  OSReport("sonora: the project's %s file is refused: %s\n", kind, why);
  return false;
}

// Everything a push reads of one file, against the size the file gives.
bool CheckFile(const std::uint8_t* p, std::uint32_t size) {
  if (p == nullptr || size < kHeaderBytes) return Refuse("(unknown)", "shorter than its header");
  const FileKind kind = KindOf(p);
  const char* names[] = {"(unknown)", "project", "pool", "sample directory", "sample"};
  const char* name = names[kind];
  if (kind == KIND_NONE) return Refuse(name, "no known magic");
  // The size test comes first in this function because the version, count and size words are read
  // from the 16 header bytes.
  if (U32(p + 4) != kVersion) return Refuse(name, "unknown version");
  if (SizeOf(p) != size) return Refuse(name, "its header gives another size than the file has");
  const std::uint32_t count = U32(p + 8);
  switch (kind) {
    case KIND_PROJ: {
      // Dividing the room by the entry size avoids a product that could overflow: a file of 64
      // bytes has room for (64 - 16) / 16 = 3 groups.
      if (count > (size - kHeaderBytes) / kGroupBytes) return Refuse(name, "the group table leaves the file");
      for (std::uint32_t g = 0; g < count; ++g) {
        const std::uint8_t* e = p + kHeaderBytes + g * kGroupBytes;
        const std::uint32_t sounds = U32(e + 4);
        const std::uint32_t offset = U32(e + 8);
        // A sound list is a run of 16-bit IDs at an offset from the file's start. With a size of
        // 100 and an offset of 80, at most 10 IDs fit. The offset is tested first so that the
        // subtraction cannot wrap.
        if (offset < kHeaderBytes || offset > size || sounds > (size - offset) / 2u)
          return Refuse(name, "a group's sound list leaves the file");
      }
      return true;
    }
    case KIND_POOL: {
      if (count > (size - kHeaderBytes) / kSoundBytes) return Refuse(name, "the sound table leaves the file");
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + kHeaderBytes + i * kSoundBytes;
        // FindPoolEntry searches by halves, so the IDs must rise strictly; equal neighbours are
        // refused too. The first entry has no predecessor to compare with.
        if (i > 0 && U16(e) <= U16(e - kSoundBytes)) return Refuse(name, "sound IDs are not in rising order");
        if (e[5] > 127 || e[6] > 127) return Refuse(name, "a sound's volume or pan is above 127");
      }
      return true;
    }
    case KIND_SDIR: {
      if (size < kSdirHeaderBytes) return Refuse(name, "shorter than its header");
      if (count > (size - kSdirHeaderBytes) / kSampleBytes) return Refuse(name, "the sample table leaves the file");
      // The directory carries the size of the sample file it describes, so its entries can be
      // checked without having that file at hand.
      const std::uint32_t sampSize = U32(p + 16);
      for (std::uint32_t i = 0; i < count; ++i)
        if (!CheckSample(ReadSample(p + kSdirHeaderBytes + i * kSampleBytes), sampSize, i)) return false;
      return true;
    }
    case KIND_SAMP:
      // Only the header is checked here; the sample ranges come from the directory and are
      // compared with the image in UploadSample.
      if (size < kSampHeaderBytes) return Refuse(name, "shorter than its header");
      return true;
    default:
      return false;
  }
}

// Searches by ID and not by array position, skipping empty places; null means that no stack has
// the ID.
StackRecord* FindStack(std::uint32_t id) {
  for (StackRecord* s : g_Kit.stacks)
    if (s != nullptr && s->id == id) return s;
  return nullptr;
}

// Binary search over the half-open range lo to hi, which relies on the rising order that CheckFile
// enforces. An empty pool or an unknown ID gives null.
const std::uint8_t* FindPoolEntry(const std::uint8_t* pool, std::uint16_t fid) {
  const std::uint32_t count = U32(pool + 8);
  std::uint32_t lo = 0, hi = count;
  while (lo < hi) {
    const std::uint32_t mid = (lo + hi) / 2u;
    const std::uint8_t* e = pool + kHeaderBytes + mid * kSoundBytes;
    const std::uint16_t id = U16(e);
    if (id == fid) return e;
    if (id < fid)
      lo = mid + 1u;
    else
      hi = mid;
  }
  return nullptr;
}

// Linear, since the directory's order is not checked. The first match wins, so equal sample IDs
// give the same entry pointer, which sndPushGroup uses to recognise shared samples.
const std::uint8_t* FindSampleEntry(const std::uint8_t* sdir, std::uint16_t sid) {
  const std::uint32_t count = U32(sdir + 8);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* e = sdir + kSdirHeaderBytes + i * kSampleBytes;
    if (U16(e) == sid) return e;
  }
  return nullptr;
}

bool PushRefused(std::uint16_t gid, const char* why) {
  OSReport("sndPushGroup: group %u refused: %s\n", gid, why);
  return false;
}

// Copies one sample's bytes into audio memory at address, from the sample
// image or through the upload callback.
bool UploadSample(const SampleInfo& s, const std::uint8_t* samp, std::uint32_t address, std::uint16_t gid) {
  // The transfer queue is started on first need, so a push does not depend on the caller having
  // done it.
  if (!ARQCheckInit()) ARQInit();
  if (samp != nullptr) {
    // The directory was checked against the size it states itself; the image passed in may be a
    // different one, so the range is tested again against the image's own header.
    if (s.offset > SizeOf(samp) || s.bytes > SizeOf(samp) - s.offset)
      return PushRefused(gid, "a sample lies outside the sample image");
    return ARQPostRequest(nullptr, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH,
                          reinterpret_cast<std::uintptr_t>(samp + s.offset), address, s.bytes, nullptr);
  }
  if (g_Kit.upload == nullptr || g_Kit.uploadChunk == 0)
    return PushRefused(gid, "there is no sample image and no upload callback");
  // Without an image the data is fetched in pieces of at most uploadChunk bytes: 100 bytes with a
  // chunk of 40 are asked for as 40, 40 and 20. The callback gets offsets into the sample file,
  // not into the sample. A chunk of 0 is refused above, as it would never advance this loop.
  for (std::uint32_t done = 0; done < s.bytes;) {
    const std::uint32_t n = std::min(s.bytes - done, g_Kit.uploadChunk);
    void* block = g_Kit.upload(s.offset + done, n);
    if (block == nullptr) return PushRefused(gid, "the upload callback gave no data");
    if (!ARQPostRequest(nullptr, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_HIGH, reinterpret_cast<std::uintptr_t>(block),
                        address + done, n, nullptr))
      return false;
    done += n;
  }
  return true;
}

}  // namespace

}  // namespace sonora

using namespace sonora;

// Bytes the caller must provide as work memory for sndStackAdd, rounded up to a multiple of 32.
std::uint32_t sndStackGetSize() { return static_cast<std::uint32_t>((sizeof(StackRecord) + 31u) & ~std::size_t{31}); }

// Registers a range of audio memory as a stack. The record is built inside the caller's work
// memory and the kit keeps a pointer to it, so that memory must stay in place while the stack is
// registered. It must hold sndStackGetSize() bytes and be aligned to 8.
std::uint32_t sndStackAdd(void* work, std::uint32_t aram, std::uint32_t size) {
  if (!g_Kit.installed || work == nullptr || (reinterpret_cast<std::uintptr_t>(work) & 7u) != 0) {
    OSReport("sndStackAdd: refused: the kit is not running or the work memory is missing or misaligned\n");
    return SND_STACK_ID_ERROR;
  }
  // The start is compared with the end of audio memory before the subtraction, so a start beyond
  // it cannot wrap into a large remaining size.
  if (aram < ARGetBaseAddress() || aram > ARGetSize() || size > ARGetSize() - aram || size == 0) {
    OSReport("sndStackAdd: refused audio memory 0x%x + %u: outside audio memory\n", aram, size);
    return SND_STACK_ID_ERROR;
  }
  for (std::uint32_t i = 1; i < SND_MAX_STACKS; ++i) {
    if (g_Kit.stacks[i] != nullptr) continue;
    StackRecord* s = new (work) StackRecord();
    s->id = i - 1u;
    s->aramStart = aram;
    s->aramSize = size;
    g_Kit.stacks[i] = s;
    return s->id;
  }
  OSReport("sndStackAdd: refused: the kit holds %u stacks at most\n", SND_MAX_STACKS);
  return SND_STACK_ID_ERROR;
}

// Selects the stack that sndPushGroup and sndPopGroup work on. An unknown ID leaves the earlier
// choice in force.
bool sndStackSetCurrent(std::uint32_t stackID) {
  if (!g_Kit.installed || FindStack(stackID) == nullptr) return false;
  g_Kit.currentStack = stackID;
  return true;
}

// The same sum as the limit in sndPushGroup: a stack of 1000 bytes with 100 reserved and 300 used
// has 600 left. 0 can mean a full stack, an unknown ID or a kit that is not running.
std::uint32_t sndStackGetAvailableSampleMemory(std::uint32_t stackID) {
  const StackRecord* s = g_Kit.installed ? FindStack(stackID) : nullptr;
  if (s == nullptr) return 0;
  return s->aramSize - s->reserve - s->used;
}

// Gives the whole range, reserve and used part included; the end is exclusive. Either pointer may
// be null if that bound is not wanted.
bool sndStackGetJRAMAddressRange(std::uint32_t stackID, std::uint32_t* start, std::uint32_t* end) {
  const StackRecord* s = g_Kit.installed ? FindStack(stackID) : nullptr;
  if (s == nullptr) return false;
  if (start != nullptr) *start = s->aramStart;
  if (end != nullptr) *end = s->aramStart + s->aramSize;
  return true;
}

// Here the caller supplies the real file size, which is compared with the size in the header.
// sndPushGroup gets no sizes and works from the headers alone, so this is the call that ties the
// two together. It does not need a running kit.
bool sndCheckProjectFile(const void* image, std::uint32_t size) {
  return CheckFile(static_cast<const std::uint8_t*>(image), size);
}

// Used by pushes that get no sample image. A null callback or a maxChunk of 0 makes such a push
// fail as soon as it has a sample to load.
void sndSetSampleDataUploadCallback(SND_UPLOAD_CALLBACK callback, std::uint32_t maxChunk) {
  g_Kit.upload = callback;
  g_Kit.uploadChunk = maxChunk;
}

// Works in two stages: first everything is checked and the records are filled in private arrays,
// then the samples are uploaded and the group is made visible. A failure at any point frees the
// arrays and leaves the stack's counters and the sound index as they were.
bool sndPushGroup(const void* projImage, std::uint16_t gid, const void* sampImage, const void* sdirImage,
                  const void* poolImage) {
  const auto* proj = static_cast<const std::uint8_t*>(projImage);
  const auto* samp = static_cast<const std::uint8_t*>(sampImage);
  const auto* sdir = static_cast<const std::uint8_t*>(sdirImage);
  const auto* pool = static_cast<const std::uint8_t*>(poolImage);
  if (!g_Kit.installed) return PushRefused(gid, "the kit is not running");
  if (proj == nullptr || sdir == nullptr || pool == nullptr) return PushRefused(gid, "a project image is missing");
  // CheckFile accepts any of the four kinds, so the kinds are compared here; otherwise a sound
  // pool passed as the project would be read as a group table.
  if (KindOf(proj) != KIND_PROJ || KindOf(sdir) != KIND_SDIR || KindOf(pool) != KIND_POOL ||
      (samp != nullptr && KindOf(samp) != KIND_SAMP))
    return PushRefused(gid, "an image is not the project file it stands for");
  if (!CheckFile(proj, SizeOf(proj)) || !CheckFile(pool, SizeOf(pool)) || !CheckFile(sdir, SizeOf(sdir)))
    return PushRefused(gid, "a project image is damaged");
  StackRecord* stack = FindStack(g_Kit.currentStack);
  if (stack == nullptr) return PushRefused(gid, "no current stack");
  if (stack->numGroups >= SND_MAX_GROUPS_PER_STACK) return PushRefused(gid, "the stack holds its most groups");

  // The group's entry and its sounds.
  const std::uint8_t* group = nullptr;
  const std::uint32_t groups = U32(proj + 8);
  for (std::uint32_t g = 0; g < groups && group == nullptr; ++g)
    if (U16(proj + kHeaderBytes + g * kGroupBytes) == gid) group = proj + kHeaderBytes + g * kGroupBytes;
  if (group == nullptr) return PushRefused(gid, "the project has no such group");
  const std::uint32_t numSounds = U32(group + 4);
  const std::uint8_t* list = proj + U32(group + 8);

  // Every sound, and the audio memory its samples take (a sample shared by
  // sounds of the group is stored once).
  FxEntry* sounds = numSounds != 0 ? static_cast<FxEntry*>(Alloc(numSounds * sizeof(FxEntry))) : nullptr;
  const std::uint8_t** entries =
      numSounds != 0 ? static_cast<const std::uint8_t**>(Alloc(numSounds * sizeof(std::uint8_t*))) : nullptr;
  std::uint32_t* offsets = numSounds != 0 ? static_cast<std::uint32_t*>(Alloc(numSounds * 4u)) : nullptr;
  auto release = [&] {
    Free(sounds);
    Free(entries);
    Free(offsets);
  };
  if (numSounds != 0 && (sounds == nullptr || entries == nullptr || offsets == nullptr)) {
    release();
    return PushRefused(gid, "no memory for its sound records");
  }
  std::uint32_t needed = 0;
  const char* why = nullptr;
  std::uint32_t whyID = 0;
  for (std::uint32_t i = 0; i < numSounds && why == nullptr; ++i) {
    const std::uint16_t fid = U16(list + 2u * i);
    whyID = fid;
    const std::uint8_t* p = FindPoolEntry(pool, fid);
    if (p == nullptr) {
      why = "a sound of it is not in the pool";
      break;
    }
    // The index has one place per sound ID for all stacks together, so a sound can be loaded only
    // once, whichever stack holds it.
    if (g_Kit.fxIndex[fid] != nullptr) {
      why = "a sound of it is pushed already";
      break;
    }
    // The index is filled only after the uploads, so a repeat within this list has to be found by
    // comparing with the earlier records.
    for (std::uint32_t j = 0; j < i; ++j)
      if (sounds[j].fxID == fid) why = "it lists a sound twice";
    entries[i] = FindSampleEntry(sdir, U16(p + 2));
    if (entries[i] == nullptr) {
      why = "a sound of it names a sample that is not in the directory";
      break;
    }
    FxEntry& f = sounds[i];
    f.fxID = fid;
    f.groupID = gid;
    f.priority = p[4];
    f.vol = p[5];
    f.pan = p[6];
    f.volGroup = p[7] >= SND_VOLGROUP_EFFECTS ? 0 : p[7];
    f.bendUp = p[8];
    f.bendDown = p[9];
    const SampleInfo info = ReadSample(entries[i]);
    f.sample.numSamples = info.numSamples;
    f.sample.rate = info.rate;
    f.sample.loopStart = info.loopStart;
    f.sample.loopEnd = info.loopEnd;
    f.sample.adpcm = info.adpcm;
    // Looks for an earlier sound with the same directory entry and shares its place. For samples A
    // (100 bytes) and B (40 bytes) listed as A, B, A, the offsets become 0, 128 and 0, and 192
    // bytes are needed.
    std::uint32_t j = 0;
    while (j < i && entries[j] != entries[i]) ++j;
    if (j < i) {
      offsets[i] = offsets[j];
    } else {
      offsets[i] = needed;
      needed += Align(info.bytes);
    }
  }
  if (why != nullptr) {
    OSReport("sndPushGroup: group %u refused at sound %u: %s\n", gid, whyID, why);
    release();
    return false;
  }
  const std::uint32_t available = stack->aramSize - stack->reserve - stack->used;
  if (needed > available) {
    OSReport("sndPushGroup: group %u refused: it needs %u bytes, the stack has %u\n", gid, needed, available);
    release();
    return false;
  }
  // Groups lie one behind another above the reserve, so the new one starts where the used part
  // ends.
  const std::uint32_t start = stack->aramStart + stack->reserve + stack->used;
  // Memory of popped groups may be reused only once the mixer let go of it.
  WaitForMixer(g_Kit.releaseSeq);
  for (std::uint32_t i = 0; i < numSounds; ++i) {
    std::uint32_t j = 0;
    while (j < i && entries[j] != entries[i]) ++j;
    // Only the first sound that names a sample uploads it. If that fails, the bytes already copied
    // lie above the used part, where a later push writes over them.
    if (j == i && !UploadSample(ReadSample(entries[i]), samp, start + offsets[i], gid)) {
      release();
      return false;
    }
  }
  // Sounds become findable only now, when every sample has been posted. The index points into the
  // sounds array, so that array must not move or be freed while the group is pushed.
  for (std::uint32_t i = 0; i < numSounds; ++i) {
    sounds[i].sample.data = ARHostPointer(start + offsets[i], ReadSample(entries[i]).bytes);
    g_Kit.fxIndex[sounds[i].fxID] = &sounds[i];
  }
  Free(entries);
  Free(offsets);
  // The record takes over the sounds array, which sndPopGroup frees; the two helper arrays are
  // already gone.
  GroupRecord& record = stack->groups[stack->numGroups++];
  record.groupID = gid;
  record.jramStart = start;
  record.jramSize = needed;
  record.sounds = sounds;
  record.numSounds = numSounds;
  stack->used += needed;
  return true;
}

// Removes the group pushed last on the current stack; earlier ones can be reached only after it.
// Returns false if there is none.
bool sndPopGroup() {
  if (!g_Kit.installed) return false;
  StackRecord* stack = FindStack(g_Kit.currentStack);
  if (stack == nullptr || stack->numGroups == 0) return false;
  GroupRecord& record = stack->groups[stack->numGroups - 1u];
  // Nothing of the group may sound once its memory is given back.
  StopSequencesOfGroup(record.groupID);
  // A voice that has already ended still has its ID in the shadow and is cleared here too. Each
  // kill stores its command number in releaseSeq, which the next push waits for before it writes
  // to the memory.
  for (int slot = 0; slot < g_Kit.voices; ++slot)
    if (g_Kit.voice[slot].id != kNoVoice && g_Kit.voice[slot].groupID == record.groupID) KillVoice(slot);
  // Must come before the Free below: the loop reads the IDs from the records, and the index would
  // otherwise point at freed memory.
  for (std::uint32_t i = 0; i < record.numSounds; ++i) g_Kit.fxIndex[record.sounds[i].fxID] = nullptr;
  ServiceEmitters();
  Free(record.sounds);
  stack->used -= record.jramSize;
  record = GroupRecord{};
  --stack->numGroups;
  return true;
}

// Decodes a pushed sound from its beginning into count samples, without using a voice. A looped
// sound repeats until count is reached and a plain one is followed by zeros.
bool sndDecodeSound(std::uint16_t fid, std::uint32_t count, std::int16_t* out) {
  const FxEntry* entry = FindSound(fid);
  if (entry == nullptr || out == nullptr) return false;
  const SoundSample& s = entry->sample;
  // ADPCM builds each sample on the two before it, so decoding starts from the stored history and
  // must go through the samples in order.
  SND_ADPCM_STATE state{s.adpcm.yn1, s.adpcm.yn2};
  std::uint32_t index = 0;
  const std::uint32_t end = s.loopEnd != 0 ? s.loopEnd : s.numSamples;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (index >= end) {
      if (s.loopEnd == 0) {
        out[i] = 0;
        continue;
      }
      // The jump back also needs the history that belongs to the loop start, not that of the
      // loop's end. With a loop from 10 to 40, out[39] is sample 39 and out[40] is sample 10
      // again.
      index = s.loopStart;
      state = SND_ADPCM_STATE{s.adpcm.loopYn1, s.adpcm.loopYn2};
    }
    const std::uint8_t* frame = s.data + (index / SND_ADPCM_FRAME_SAMPLES) * SND_ADPCM_FRAME_BYTES;
    out[i] = sndADPCMDecodeSample(frame, index % SND_ADPCM_FRAME_SAMPLES, s.adpcm.coefs, state);
    ++index;
  }
  return true;
}
