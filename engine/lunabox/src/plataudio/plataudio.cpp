// Start-up of audio memory and the kit, the sound project's files, and the
// two sample stacks that groups are pushed onto and popped from.
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "engine/lunabox/src/plataudio/plataudio_internal.h"

#include <cstring>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "sdk/ar/ar.h"
#include "sdk/os/os.h"
#include "sdk/ai/ai.h"

namespace PlatAudio {

// Row 0 is the primary stack that sndInit makes, so it has no work memory and its stackSize stays
// 0. Row 1 holds the error id until Initialize adds the secondary stack. Callers pass an index
// into this table, while the kit is given the id.
STACK stack_list[PLATAUDIO_NUM_STACKS] = {
    {nullptr, SND_STACK_ID_PRIMARY, 0, 0},
    {nullptr, SND_STACK_ID_ERROR, PLATAUDIO_SECONDARY_STACK_SIZE, 0},
};
// Worked out during static initialisation, ahead of Initialize. With a base of 0x4000 it would be
// 0x4F5000 - 0x4000 = 0x4F1000 bytes.
u32 gPrimaryStackSize = PLATAUDIO_PRIMARY_STACK_END - ARGetBaseAddress();
// ARInit keeps its record of allocated blocks here, one entry per ARAlloc, so its length must
// cover the two calls in Initialize.
u32 jramMemArray[2] = {};

// The upload callback takes no context argument, so it finds its state through these statics. That
// allows one streamed push at a time.
JRAMTransferHelper* JRAMTransferHelper::m_pJRAMHelper = nullptr;
bool JRAMTransferHelper::m_bFileOpened = false;
tzFile* JRAMTransferHelper::m_pFile = nullptr;
const char* JRAMTransferHelper::m_szFileName = nullptr;

namespace {

// Cannot be mistaken for a real window, because window starts are multiples of 0x20000.
constexpr u32 kNoWindow = 0xFFFFFFFFu;
constexpr u32 kAlignment = 32u;
constexpr u32 kWorkAlignment = 8u;
constexpr u32 kTicksPerMillisecond = OS_TIMER_CLOCK / 1000u;

// The stack report's figures of the previous report, per stack.
bool s_bFirstReport = true;
// Free bytes, not used bytes. The first report fills it from EmptyFigure before anything is
// compared.
u32 s_PreviousFigure[PLATAUDIO_NUM_STACKS] = {};

// Unsigned subtraction keeps the result right across one wrap of the tick counter: from 0xFFFFFFF0
// to 0x10 is 0x20 ticks. The time is cut to whole milliseconds, so 1234 ms gives 1.234.
f32 SecondsSince(u32 startTick) {
  const u32 milliseconds = (OSGetTick() - startTick) / kTicksPerMillisecond;
  return static_cast<f32>(milliseconds) / 1000.0f;
}

u32 EmptyFigure(u32 stackIndex) {
  return stackIndex == 0 ? gPrimaryStackSize - SND_PRIMARY_STACK_RESERVE : PLATAUDIO_SECONDARY_STACK_SIZE;
}

// Loads one project file whole; a file the kit refuses is given back.
void LoadProjectFile(const char* name, u8*& buffer) {
  // A file already in memory is kept, so a repeated set-up loads just what is absent. A failed
  // load leaves the buffer null and can be tried again.
  if (buffer != nullptr) return;
  unsigned long size = 0;
  void* block = tzLoadEntireFile(name, &size, kAlignment, AllocateStart);
  if (block == nullptr) {
    tDebugPrintManager::Print(DC_SOUND, "Failed to open file %s\n", name);
    return;
  }
  if (!sndCheckProjectFile(block, static_cast<u32>(size))) {
    OSReport("PlatAudio: %s is refused; its sound groups will not load\n", name);
    tzFree(block);
    return;
  }
  buffer = static_cast<u8*>(block);
}

// Serves the success and the failure path of a push, and does nothing when the push was not
// streamed. The file is closed only if the callback opened it.
void ReleaseTransferHelper() {
  JRAMTransferHelper* helper = JRAMTransferHelper::m_pJRAMHelper;
  if (helper == nullptr) return;
  if (JRAMTransferHelper::m_bFileOpened) {
    tzClose(JRAMTransferHelper::m_pFile);
    JRAMTransferHelper::m_pFile = nullptr;
    JRAMTransferHelper::m_bFileOpened = false;
  }
  tzFree(helper->m_pJRAMXferBlockBaseAddress);
  tzFree(helper->m_pDiskCacheBaseAddress);
  delete helper;
  JRAMTransferHelper::m_pJRAMHelper = nullptr;
}

bool ValidRow(const AudioFileData& project, u32 groupIndex) {
  // The cast turns a huge index negative, which would pass the first comparison: 0xFFFFFFFF
  // becomes -1. The test against 0x7FFFFFFF refuses those values.
  if (project.soundGroups != nullptr && static_cast<s32>(groupIndex) < project.numSoundGroups &&
      groupIndex < 0x7FFFFFFFu)
    return true;
  OSReport("PlatAudio: refused sound group row %u: the project has %d rows\n", groupIndex, project.numSoundGroups);
  return false;
}

}  // namespace

// ---- the kit's memory hooks ---------------------------------------------------------------

void* sonoraAlloc(u32 size) { return TZ_MALLOC(size, kAlignment, false, "Audio/sonoraAlloc"); }
void sonoraFree(void* block) { tzFree(block); }

// ---- start-up -------------------------------------------------------------------------------

bool Initialize(bool useDolbyProLogic2) {
  tDebugPrintManager::Print(DC_SOUND, "Lunabox Platform Audio Initialized\n");
  ARInit(jramMemArray, 2);
  ARQInit();
  AIInit(nullptr);
  // The address is not kept because the first block starts at the base. Claiming it makes the next
  // ARAlloc begin at 0x4F5000, and the secondary stack then ends at 0x4F5000 + 0x20B000 =
  // 0x700000.
  ARAlloc(gPrimaryStackSize);
  static const SND_HOOKS hooks = {sonoraAlloc, sonoraFree};
  // Set ahead of sndInit so that memory the kit asks for while starting already comes through
  // these functions.
  sndSetHooks(&hooks);
  // If the kit is already installed, useDolbyProLogic2 has no effect here.
  if (!sndIsInstalled())
    sndInit(64, 0, 64, 2, SND_FLAGS_AUX_BUSES | (useDolbyProLogic2 ? SND_FLAGS_DPL2 : 0u), gPrimaryStackSize);

  STACK& secondary = stack_list[1];
  const u32 jram = ARAlloc(secondary.stackSize);
  secondary.workMem = TZ_MALLOC(sndStackGetSize(), kWorkAlignment, false, "Audio/sound stack");
  secondary.id = sndStackAdd(secondary.workMem, jram, secondary.stackSize);

  sndVolume(127, 0, SND_VOLGROUP_ALL);
  SetOutputMode(SONORA_OUTPUT_STEREO);
  // Runs while both stacks are still empty, which gives later reports their starting figures.
  PrintSoundStackInfo();
  return true;
}

// Takes things down in the reverse of the start-up order: the kit first, since it uses the memory,
// then the blocks, then the audio hardware layers.
void ReleaseKitAndMemory() {
  sndQuit();
  // ARFree gives back the most recent block, so one call is needed for each ARAlloc. The null says
  // the block's length is not wanted.
  for (u32 i = 0; i < PLATAUDIO_NUM_STACKS; ++i) ARFree(nullptr);
  for (STACK& stack : stack_list) {
    tzFree(stack.workMem);
    stack.workMem = nullptr;
  }
  AIReset();
  ARQReset();
  ARReset();
}

#if TZ_RELEASE
void Shutdown() { ReleaseKitAndMemory(); }
#endif

void SetupSoundBuffers(AudioFileData& project, bool streamSamples) {
  const u32 start = OSGetTick();
  LoadProjectFile(project.szPoolFile, project.pool_buffer);
  LoadProjectFile(project.szProjectFile, project.proj_buffer);
  LoadProjectFile(project.szDirFile, project.sdir_buffer);
  if (!streamSamples) {
    LoadProjectFile(project.szSampleFile, project.samp_buffer);
    tDebugPrintManager::Print(DC_SOUND, "Immediate Audio load: %0.3f seconds\n", SecondsSince(start));
  } else {
    // Streaming leaves samp_buffer unfilled. The kit instead asks the callback for pieces of at
    // most one transfer block, and the queue's chunk size is set to match.
    sndSetSampleDataUploadCallback(JRAMTransferHelper::sndPushGroupCallback, PLATAUDIO_TRANSFER_BLOCK_SIZE);
    ARQSetChunkSize(PLATAUDIO_TRANSFER_BLOCK_SIZE);
    tDebugPrintManager::Print(DC_SOUND, "Setting up Sonora buffers and stream load callback: %0.3f seconds\n",
                              SecondsSince(start));
  }
}

// ---- groups ------------------------------------------------------------------------------------

bool LoadSoundGroup(AudioFileData& project, u32 groupIndex, u32 stackIndex, bool streamSamples) {
  if (!ValidRow(project, groupIndex)) return false;
  if (stackIndex >= PLATAUDIO_NUM_STACKS) {
    OSReport("PlatAudio: refused to push onto stack %u: there are %u stacks\n", stackIndex, PLATAUDIO_NUM_STACKS);
    return false;
  }
  SndGroupData& group = project.soundGroups[groupIndex];
  STACK& stack = stack_list[stackIndex];
  const u16 groupID = group.groupID;
  const u32 start = OSGetTick();
  // sndPushGroup works on the current stack, so the choice must come first. The transfer helper
  // does not exist yet, so this return has nothing to release.
  if (!sndStackSetCurrent(stack.id)) {
    tDebugPrintManager::Print(DC_SOUND, "sndStackSetCurrent() failed on sound stack ID %d\n", stack.id);
    return false;
  }
  if (streamSamples) {
    JRAMTransferHelper* helper = new JRAMTransferHelper();
    helper->m_pJRAMXferBlockBaseAddress =
        static_cast<u8*>(TZ_MALLOC(PLATAUDIO_TRANSFER_BLOCK_SIZE, kAlignment, true, "Audio/JRAM transfer block"));
    helper->m_pDiskCacheBaseAddress =
        static_cast<u8*>(TZ_MALLOC(PLATAUDIO_TRANSFER_BLOCK_SIZE, kAlignment, true, "Audio/JRAM disc cache"));
    helper->m_uCachedDataOffset = kNoWindow;
    helper->m_uFileSize = 0;
    JRAMTransferHelper::m_szFileName = project.szSampleFile;
    // Opened only to learn the length, which bounds the callback's reads. The callback opens the
    // file again when it first needs data.
    if (tzFile* file = tzOpen(project.szSampleFile)) {
      helper->m_uFileSize = tzFileSize(file, nullptr);
      tzClose(file);
    }
    // Published once its fields are filled, and before the push, because the callback reads them
    // while sndPushGroup runs.
    JRAMTransferHelper::m_pJRAMHelper = helper;
  }
#if TZ_RELEASE
  // Without the streaming flag the samples come from the sample file in
  // memory when it is there.
  const bool fromMemory = !streamSamples && BeginMemoryGroupLoad();
#else
  const bool fromMemory = false;
#endif
  const bool pushed =
      sndPushGroup(project.proj_buffer, groupID, streamSamples || fromMemory ? nullptr : project.samp_buffer,
                   project.sdir_buffer, project.pool_buffer);
#if TZ_RELEASE
  // Pairs with BeginMemoryGroupLoad whether or not the push worked, so it stands ahead of the
  // failure test.
  if (fromMemory) EndMemoryGroupLoad();
#endif
  if (!pushed) {
    tDebugPrintManager::Print(DC_SOUND, "sndPushGroup() failed on sound group %d\n", groupID);
    ReleaseTransferHelper();
    return false;
  }
  ReleaseTransferHelper();
#if TZ_RELEASE
  // A push from samp_buffer is also recorded as loaded from disc; only the in-memory sample file
  // gets the other value.
  group.loadType = fromMemory ? SND_GROUP_LOAD_FROM_SAMPLE_FILE_IN_MEM : SND_GROUP_LOAD_FROM_DISC;
#endif
  group.stackEnum = static_cast<s32>(stackIndex);
  // Taken before the count goes up: the first group gets 0 and the count becomes 1. The top
  // group's order is therefore the count less one, which UnloadSoundGroup relies on.
  group.uLoadOrder = static_cast<s32>(stack.numGroupsOnStack);
  ++stack.numGroupsOnStack;
  tDebugPrintManager::Print(DC_SOUND, "Pushing sound group %s onto sound stack ID %d: %0.3f seconds\n",
                            group.szGroupName, stack.id, SecondsSince(start));
  PrintSoundStackInfo();
  return true;
}

// Each pass either copies from the cached window or loads the window it needs and tries again. For
// offset 0x1FF00 and length 0x200, it copies 0x100 bytes from window 0, loads window 0x20000, then
// copies the other 0x100.
void* JRAMTransferHelper::sndPushGroupCallback(u32 offset, u32 length) {
  JRAMTransferHelper* helper = m_pJRAMHelper;
  if (helper == nullptr) return nullptr;
  if (length > PLATAUDIO_TRANSFER_BLOCK_SIZE) length = PLATAUDIO_TRANSFER_BLOCK_SIZE;
  u8* out = helper->m_pJRAMXferBlockBaseAddress;
  while (length > 0) {
    // Opened on first use and left open for the push's later callbacks; ReleaseTransferHelper
    // closes it.
    if (!m_bFileOpened) {
      m_pFile = tzOpen(m_szFileName);
      m_bFileOpened = m_pFile != nullptr;
      if (!m_bFileOpened) {
        OSReport("PlatAudio: the sample file %s cannot be opened during a push\n", m_szFileName);
        return nullptr;
      }
    }
    const u32 window = helper->m_uCachedDataOffset;
    // Testing offset >= window first keeps the unsigned subtraction from wrapping to a huge
    // distance.
    if (window != kNoWindow && offset >= window && offset - window < PLATAUDIO_TRANSFER_BLOCK_SIZE) {
      u32 n = PLATAUDIO_TRANSFER_BLOCK_SIZE - (offset - window);
      if (n > length) n = length;
      std::memcpy(out, helper->m_pDiskCacheBaseAddress + (offset - window), n);
      offset += n;
      length -= n;
      out += n;
      continue;
    }
    // Rounds down to a window boundary: 0x2ABCD gives 0x20000.
    const u32 start = offset - offset % PLATAUDIO_TRANSFER_BLOCK_SIZE;
    // Only a window that starts at or past the end lands here. With a file of 0x25000 bytes,
    // offset 0x30000 still uses window 0x20000 and reads its zero fill, while offset 0x40000 is
    // silenced here.
    if (start >= helper->m_uFileSize) {
      // The directory promised bytes the file does not hold: silence, said once.
      OSReport("PlatAudio: a push asked for bytes from %u of %s, which holds %u; they are silent\n", offset,
               m_szFileName, helper->m_uFileSize);
      // Clears only what remains of the request; bytes copied by earlier passes stay in the block.
      std::memset(out, 0, length);
      return helper->m_pJRAMXferBlockBaseAddress;
    }
    u32 n = helper->m_uFileSize - start;
    if (n > PLATAUDIO_TRANSFER_BLOCK_SIZE) n = PLATAUDIO_TRANSFER_BLOCK_SIZE;
    tzSeek(m_pFile, start, 0);
    tzRead(m_pFile, helper->m_pDiskCacheBaseAddress, n);
    // Beyond the end of a short last window the cache holds zeros.
    if (n < PLATAUDIO_TRANSFER_BLOCK_SIZE)
      std::memset(helper->m_pDiskCacheBaseAddress + n, 0, PLATAUDIO_TRANSFER_BLOCK_SIZE - n);
    // Recorded after the cache is filled. The window now contains offset, so the next pass is sure
    // to copy and the loop moves on.
    helper->m_uCachedDataOffset = start;
  }
  return helper->m_pJRAMXferBlockBaseAddress;
}

bool UnloadSoundGroup(AudioFileData& project, u32 groupIndex) {
  if (!ValidRow(project, groupIndex)) return false;
  SndGroupData& group = project.soundGroups[groupIndex];
  // The range test comes first because stackEnum then indexes stack_list, and -1 marks a row that
  // is not loaded. With three groups on a stack, only the row with order 2 passes.
  if (group.stackEnum < 0 || group.stackEnum >= static_cast<s32>(PLATAUDIO_NUM_STACKS) ||
      group.uLoadOrder != static_cast<s32>(stack_list[group.stackEnum].numGroupsOnStack) - 1) {
    tDebugPrintManager::Print(DC_SOUND, "Could not unload sound group %s because it isn't on top.\n",
                              group.szGroupName);
    return false;
  }
  STACK& stack = stack_list[group.stackEnum];
  if (!sndStackSetCurrent(stack.id)) {
    tDebugPrintManager::Print(DC_SOUND, "sndStackSetCurrent() failed on sound stack ID %d\n", stack.id);
    return false;
  }
  // The pop names no group; it takes the top of the current stack. The order test above is what
  // ties it to this row.
  if (!sndPopGroup()) {
    tDebugPrintManager::Print(DC_SOUND, "Could not unload sound group %s for some unknown reason.\n",
                              group.szGroupName);
    return false;
  }
  // The count and the row change only after a successful pop, so a refused one leaves the records
  // as they were.
  --stack.numGroupsOnStack;
  group.stackEnum = -1;
  group.uLoadOrder = -1;
#if TZ_RELEASE
  group.loadType = SND_GROUP_LOAD_NOT_LOADED;
#endif
  PrintSoundStackInfo();
  return true;
}

bool UnloadAllSoundGroups(AudioFileData& project) {
  // Voices are silenced before the samples they may be playing are popped.
  StopAllSound();
  for (u32 s = 0; s < PLATAUDIO_NUM_STACKS; ++s) {
    STACK& stack = stack_list[s];
    if (!sndStackSetCurrent(stack.id)) {
      tDebugPrintManager::Print(DC_SOUND, "sndStackSetCurrent() failed on sound stack ID %d\n", stack.id);
      continue;
    }
    bool popped = true;
    // The count is not lowered inside the loop, so it stays a fixed limit: three groups give three
    // pops. It is zeroed afterwards, and only if every pop worked.
    for (u32 i = 0; i < stack.numGroupsOnStack; ++i) {
      if (!sndPopGroup()) {
        tDebugPrintManager::Print(DC_SOUND,
                                  "Could not unload sound group %d because numGroupsOnStack count is incorrect.\n", s);
        popped = false;
        break;
      }
      PrintSoundStackInfo();
    }
    if (!popped) continue;
    stack.numGroupsOnStack = 0;
    for (s32 g = 0; project.soundGroups != nullptr && g < project.numSoundGroups; ++g) {
      if (project.soundGroups[g].stackEnum == static_cast<s32>(s)) {
        project.soundGroups[g].stackEnum = -1;
        project.soundGroups[g].uLoadOrder = -1;
      }
    }
  }
  for (s32 g = 0; project.soundGroups != nullptr && g < project.numSoundGroups; ++g) {
    project.soundGroups[g].stackEnum = -1;
    project.soundGroups[g].uLoadOrder = -1;
#if TZ_RELEASE
    project.soundGroups[g].loadType = SND_GROUP_LOAD_NOT_LOADED;
#endif
  }
  return true;
}

u32 GetNumGroupsOnStack(u32 stackIndex) {
  return stackIndex < PLATAUDIO_NUM_STACKS ? stack_list[stackIndex].numGroupsOnStack : 0u;
}

void StopAllSound() { sndSilence(); }

// ---- reports ----------------------------------------------------------------------------------------

void PrintSoundStackInfo() {
  // Compares each stack's free bytes with the last report: a fall from 1,000,000 to 900,000 prints
  // 100000 used, and a rise prints the amount freed.
  for (u32 s = 0; s < PLATAUDIO_NUM_STACKS; ++s) {
    const u32 id = stack_list[s].id;
    const u32 figure = sndStackGetAvailableSampleMemory(id);
    tDebugPrintManager::Print(DC_SOUND, "Available sample memory in sound stack ID %d: %d\n", id, figure);
    if (s_bFirstReport) {
      u32 start = 0, end = 0;
      if (sndStackGetJRAMAddressRange(id, &start, &end))
        tDebugPrintManager::Print(DC_SOUND, "JRAM address range for sound stack ID %d: %d (start) to %d (end)\n", id,
                                  start, end);
      else
        tDebugPrintManager::Print(DC_SOUND, "Could not get JRAM address range for stack ID %d!\n", id);
      s_PreviousFigure[s] = EmptyFigure(s);
    }
    const bool primary = id == SND_STACK_ID_PRIMARY;
    const u32 empty = primary ? gPrimaryStackSize - SND_PRIMARY_STACK_RESERVE : PLATAUDIO_SECONDARY_STACK_SIZE;
    const char* which = primary ? "Primary" : "Secondary";
    u32& previous = s_PreviousFigure[s];
    // Resetting the previous figure here makes the comparison below equal, so a stack that has
    // just emptied prints the empty message and then 0, not the bytes freed.
    if (figure == empty) {
      tDebugPrintManager::Print(DC_SOUND, "%s sound stack is now empty.\n", which);
      previous = empty;
    }
    if (figure < previous)
      tDebugPrintManager::Print(DC_SOUND, "%s sound stack JRAM used: %d\n", which, previous - figure);
    else if (figure > previous)
      tDebugPrintManager::Print(DC_SOUND, "%s sound stack JRAM freed: %d\n", which, figure - previous);
    else
      tDebugPrintManager::Print(DC_SOUND, "%s sound stack JRAM used/freed: 0\n", which);
    previous = figure;
  }
  // Cleared after the loop, so that both stacks get their address range printed and their starting
  // figure set.
  s_bFirstReport = false;
}

// Leaves the previous figures alone, so calling it between stack reports does not change what they
// print.
void PrintAvailableJRAMMemory() {
  for (const STACK& stack : stack_list)
    tDebugPrintManager::Print(DC_MEMORY, "Free Jram: %u\n", sndStackGetAvailableSampleMemory(stack.id));
}

}  // namespace PlatAudio
