// The release program's save and load flow over the memory-card layer.
//
// The file: the 8256-byte header (the title and the description, 32 bytes
// each, the 96 x 32 banner and one 32 x 32 icon), then at file offset 8256 the
// data part: payload size, payload CRC-32, header CRC-32 (big-endian words),
// the payload.  The header of a new file is composed from the icon cache that
// start-up fills; a save over an existing file leaves the header as it is and
// stores the checksum of the header the file holds, read back.
#include "global/src/db/saveload.h"

#include <cstring>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "engine/global/src/math/random.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveloadsteps.h"
#include "global/src/fe/fehelpers.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

namespace SaveLoad {

// Set by the first header that is read back, composed or loaded, and left alone by later ones.
// Zero means "not set yet".
u32 gIconCRC = 0;

namespace {

// The block a save is counted in, whatever the card's sector size.
constexpr u32 kCountBlock = 8192;
constexpr u32 kCommentBytes = 32;

// StartLoad sizes its buffer with this and ReadDoneCB checks with it, so the value must stay the
// same during an operation. The constant serves while the store does not exist.
u32 PayloadSize() {
  if (GameInfoManager::s_pInstance != nullptr) return GameInfoManager::s_pInstance->GetMemoryCardDataSize();
  return 18537;
}

// ---- the icon cache ---------------------------------------------------------------------

struct IconDataCache {
  // The configuration a new file is created with; CardMountCB hands the card layer a copy.
  MemCard::ICON_CONFIG mIconConfig;
  MemCard::ICON_DATA_INFO mIconDataInfo;
  // The composed header: HeaderSize bytes, zero-padded to the sector (the
  // layer writes the header's whole sectors).
  u8* mIconHdrBuffer = nullptr;
  u8* mIconBuffer = nullptr;
  u8* mBannerBuffer = nullptr;
  // The length of each picture file as read, which bounds the offset chain in PicturePixels. It
  // stays 0 after a failed read, so that no pixels are found.
  u32 mIconBytes = 0;
  u32 mBannerBytes = 0;
  // True when both pictures were read and hold enough pixels. Without it an existing file can
  // still be saved over, but no new one is made.
  bool mGood = false;
  // The picture that made the cache bad.
  const char* mBadPicture = nullptr;

  // Empties the cache so that LoadMemoryCardIconData can fill it again; the pointers are cleared
  // to keep a second call from freeing twice.
  void Release() {
    // Not counted among the flows' buffers: the cache lives for the run.
    for (u8** p : {&mIconHdrBuffer, &mIconBuffer, &mBannerBuffer}) {
      if (*p != nullptr) tzFree(*p);
      *p = nullptr;
    }
    mIconBytes = mBannerBytes = 0;
    mGood = false;
  }
};

IconDataCache gIconDataCache;

// Reads a whole picture file into the cache; false (reported) when it is
// missing or reads short.
bool ReadPicture(const char* path, u8*& buffer, u32& bytes) {
  DVDFileInfo file;
  if (!DVDOpen(path, &file)) {
    OSReport("SaveLoad: the save's picture \"%s\" is missing from the disc\n", path);
    return false;
  }
  const u32 size = file.length;
  buffer = static_cast<u8*>(TZ_MALLOC(RoundUp(size == 0 ? 1 : size, DVD_READ_UNIT), kBufferAlignment, true, "SaveLoad"));
  const s32 read = size == 0 ? 0 : DVDRead(&file, buffer, s32(RoundUp(size, DVD_READ_UNIT)), 0);
  DVDClose(&file);
  // Compared with the file's true length and not the rounded one that was asked for. A negative
  // disc error also falls below it.
  if (size == 0 || read < s32(size)) {
    OSReport("SaveLoad: the save's picture \"%s\" cannot be read\n", path);
    bytes = 0;
    return false;
  }
  bytes = size;
  return true;
}

// Format 2 gives 6144 bytes, 96 x 32 pixels of two bytes; format 1 gives 3072 bytes and a palette
// of 512.
u32 BannerPixelBytes(const MemCard::ICON_CONFIG& cfg) { return 3072u * cfg.BannerFormat + (cfg.BannerFormat == 1 ? 512u : 0u); }
// Format 2 gives 2048 bytes, 32 x 32 pixels of two bytes.
u32 IconPixelBytes(const MemCard::ICON_CONFIG& cfg) { return 1024u * u32(u8(cfg.IconFormat)); }

// ---- the load and the save ------------------------------------------------------------

class LoadCallbacks {
public:
  // The load's refusals and failures: the file closed, the card unmounted,
  // the buffers left for FreeAllCallbackMemory.
  long Fail(unsigned long slot, s32 result) {
    // Raised before Finish, because the caller may answer its callback by calling
    // FreeAllCallbackMemory.
    m_MustFreeBuffers = true;
    m_pLoadFile = nullptr;
    Finish(u32(slot), result);
    return -1;
  }

  // Opens the save and starts the first of two reads: the data part now, the header in ReadDoneCB.
  // The buffers must already exist, which StartLoad sees to when performLoad is set.
  long CardMountCB(unsigned long slot, long result, void*) {
    if (result != 0) return Fail(slot, s32(result));
    MemCard& card = Card(u32(slot));
    MemCard::MC_FILE* file = nullptr;
    const s32 open = card.OpenFile(SAVELOAD_FILE_NAME, file);
    if (open != 0) return Fail(slot, open);
    s_pOpenFile = file;
    if (!m_PerformLoad) {
      m_MustFreeBuffers = true;
      Finish(u32(slot), 0);
      return 0;
    }
    std::memset(m_pReadBuffer, 0, m_AlignedReadBufferDataSize);
    // The data part follows the header directly, at offset 8256, and not at the next sector, so
    // the computed header size is the offset.
    const s32 r = card.InternalReadFile(file, m_pReadBuffer, m_AlignedReadBufferDataSize, file->IconCfg.ComputeHeaderSize(),
                                        MemCardFunctor(this, &LoadCallbacks::ReadDoneCB));
    if (r != 0) return Fail(slot, r);
    return 0;
  }

  // Checks the data part by itself, then reads the header. Nothing is given to the store yet,
  // because the header's checksum is still to be compared.
  long ReadDoneCB(unsigned long slot, long result, void*) {
    // Bytes read with an error are never looked at: a pulled card is not a
    // damaged save.
    if (result != 0 || s_pOpenFile == nullptr) return Fail(slot, result != 0 ? s32(result) : CARD_RESULT_NOCARD);
    const u8* bytes = static_cast<const u8*>(m_pReadBuffer);
    const u32 size = PayloadSize();
    const u8* payload = bytes + SAVELOAD_RELEASE_DATA_HEADER;
    MemCard::ICON_CONFIG& cfg = s_pOpenFile->IconCfg;
    // The exact size from the file's own configuration, without sector padding. One icon gives
    // 8256 bytes, read as 8704 in units of 512, which fits the buffer; a second icon of 2048 bytes
    // would need 10752 and is refused below.
    cfg.HeaderSize = cfg.ComputeHeaderSize();
    // A header larger than ours (more icons) would not fit the header buffer:
    // not this program's file either.
    const bool valid = cfg.BannerFormat == CARD_STAT_BANNER_RGB5A3 && RoundUp(cfg.HeaderSize, CARD_READ_SIZE) <= m_IconBufferSize &&
                       tzReadBigU32(bytes) == size && tzReadBigU32(bytes + 4) == tzChecksum32(payload, size) &&
                       GameInfoManager::s_pInstance != nullptr &&
                       GameInfoManager::s_pInstance->CheckMemoryCardData(payload, size);
    if (!valid) return Fail(slot, SAVELOAD_RESULT_NOT_OUR_SAVE);
    m_pLoadFile = s_pOpenFile;
    const s32 r = Card(u32(slot)).InternalReadFile(m_pLoadFile, m_pIconReadBuffer, RoundUp(cfg.HeaderSize, CARD_READ_SIZE), 0,
                                                   MemCardFunctor(this, &LoadCallbacks::LoadIconDataDoneCB));
    if (r != 0) return Fail(slot, r);
    return 0;
  }

  // Final step of a load: the header must match the checksum stored in the data part, and only
  // then is the payload compared or taken over.
  long LoadIconDataDoneCB(unsigned long slot, long result, void*) {
    m_MustFreeBuffers = true;
    if (result != 0 || m_pLoadFile == nullptr) return Fail(slot, result != 0 ? s32(result) : CARD_RESULT_NOCARD);
    MemCard::ICON_CONFIG& cfg = m_pLoadFile->IconCfg;
    cfg.HeaderSize = cfg.ComputeHeaderSize();
    // Covers the header's exact bytes and not the whole read. With 512-byte units the read brings
    // in 448 bytes of the data part as well, and those change from save to save.
    m_IconLoadedCRC = tzChecksum32(m_pIconReadBuffer, cfg.HeaderSize);
    const u8* bytes = static_cast<const u8*>(m_pReadBuffer);
    if (m_IconLoadedCRC != tzReadBigU32(bytes + 8)) return Fail(slot, SAVELOAD_RESULT_NOT_OUR_SAVE);
    if (gIconCRC == 0) gIconCRC = m_IconLoadedCRC;
    const u8* payload = bytes + SAVELOAD_RELEASE_DATA_HEADER;
    // An identity test leaves the game's records untouched; a load replaces them.
    if (m_TestGameID) m_GameIDTestResult = GameInfoManager::s_pInstance->CheckSaveIDChanged(payload);
    else GameInfoManager::s_pInstance->SetMemoryCardData(payload);
    m_pLoadFile = nullptr;
    Finish(u32(slot), s32(result));
    return 0;
  }

  void FreeBuffers() {
    FreeBuffer(m_pReadBuffer);
    FreeBuffer(m_pIconReadBuffer);
  }

  void* m_pReadBuffer = nullptr;
  // The payload and its three words, rounded up to whole read units.
  u32 m_AlignedReadBufferDataSize = 0;
  void* m_pIconReadBuffer = nullptr;
  u32 m_IconBufferSize = 0;
  MemCard::MC_FILE* m_pLoadFile = nullptr;
  bool m_TestGameID = false;
  // Changed only by a test that passed both checks, so DidGameIDChange keeps its earlier answer
  // when a later test fails.
  bool m_GameIDTestResult = false;
  bool m_PerformLoad = false;
  // Says that the load is over and its buffers wait for FreeAllCallbackMemory or the next
  // StartLoad.
  bool m_MustFreeBuffers = false;
  u32 m_IconLoadedCRC = 0;
};

class SaveCallbacks {
public:
  // The save's error exit.
  long Fail(u32 slot, s32 result) {
    MemCard& card = Card(slot);
    if (result == CARD_RESULT_IOERROR && s_pOpenFile != nullptr) {
      // A damaged card: the file is not closed, but its record goes.
      card.ForgetFile(s_pOpenFile);
      s_pOpenFile = nullptr;
    }
    // Done before the unmount, while the card is still accessible.
    if (s_pOpenFile != nullptr) card.CloseFile(s_pOpenFile);
    s_pOpenFile = m_pSaveFile = nullptr;
    card.Unmount();
    InOperation = false;
    // A missing file on a card that could not take a new one is reported as lack of space. The
    // figures of the last mount remain readable after the unmount.
    if (result == CARD_RESULT_NOFILE && !HasEnoughFreeSpace(int(slot))) result = CARD_RESULT_INSSPACE;
    // Only the header's read buffer goes at once; the data buffer waits for FreeAllCallbackMemory.
    FreeBuffer(m_pHeaderReadBuffer);
    m_MustFreeMemory = true;
    Report(result);
    return -1;
  }

  // Splits the save in two: an existing file has its header read back for HeaderReadCB, a missing
  // one is created and gets its header in CreateFileCB. Both paths meet in DoSave.
  long CardMountCB(unsigned long slot, long result, void*) {
    m_Slot = u32(slot);
    if (result != 0) return Fail(m_Slot, s32(result));
    MemCard& card = Card(m_Slot);
    const s32 exists = card.FileExists(SAVELOAD_FILE_NAME);
    if (exists == 0) {
      const s32 open = card.OpenFile(SAVELOAD_FILE_NAME, m_pSaveFile);
      if (open != 0) return Fail(m_Slot, open);
      s_pOpenFile = m_pSaveFile;
      // The header stays as the file holds it; its checksum is read back.
      const u32 header = m_pSaveFile->IconCfg.ComputeHeaderSize();
      const u32 length = RoundUp(header, CARD_READ_SIZE);
      m_pHeaderReadBuffer = NewBuffer(length, true);
      const s32 r = card.InternalReadFile(m_pSaveFile, m_pHeaderReadBuffer, length, 0,
                                          MemCardFunctor(this, &SaveCallbacks::HeaderReadCB));
      if (r != 0) return Fail(m_Slot, r);
      return 0;
    }
    if (exists != CARD_RESULT_NOFILE) return Fail(m_Slot, exists);
    if (!gIconDataCache.mGood) {
      // No name is recorded when the cache was not loaded at all; the banner is named then.
      const char* bad = gIconDataCache.mBadPicture != nullptr ? gIconDataCache.mBadPicture : SAVELOAD_BANNER_FILE;
      OSReport("SaveLoad: no save file is made without the save's picture \"%s\"\n", bad);
      return Fail(m_Slot, SAVELOAD_RESULT_BAD_PICTURE);
    }
    // A copy, so that the card layer works on its own configuration and the cached one stays as
    // loaded.
    MemCard::ICON_CONFIG config = gIconDataCache.mIconConfig;
    const s32 r = card.CreateFile(SAVELOAD_FILE_NAME, PayloadSize() + SAVELOAD_RELEASE_DATA_HEADER, &config, m_pSaveFile,
                                  MemCardFunctor(this, &SaveCallbacks::CreateFileCB));
    if (r != 0) return Fail(m_Slot, r);
    s_pOpenFile = m_pSaveFile;
    return 0;
  }

  long HeaderReadCB(unsigned long slot, long result, void*) {
    if (result != 0 || s_pOpenFile == nullptr) return Fail(u32(slot), result != 0 ? s32(result) : CARD_RESULT_NOCARD);
    // Taken over the exact header size, although the read was rounded up; the load computes its
    // checksum over the same range.
    m_IconCRC = tzChecksum32(m_pHeaderReadBuffer, m_pSaveFile->IconCfg.ComputeHeaderSize());
    if (gIconCRC == 0) gIconCRC = m_IconCRC;
    FreeBuffer(m_pHeaderReadBuffer);
    // The result is not needed here, since DoSave ends the operation through Fail itself when it
    // cannot go on.
    DoSave(slot);
    return 0;
  }

  // Completes the cached header, which already holds the comment lines, with the two pictures and
  // writes it to the new file.
  long CreateFileCB(unsigned long slot, long result, void*) {
    if (result != 0) {
      // The layer has dropped the record of a file it could not make.
      s_pOpenFile = m_pSaveFile = nullptr;
      return Fail(u32(slot), s32(result));
    }
    IconDataCache& cache = gIconDataCache;
    MemCard::ICON_CONFIG& cfg = m_pSaveFile->IconCfg;
    MemCard::ICON_DATA_INFO info;
    cfg.GetValidDataInfo(info);
    cfg.HeaderSize = cfg.ComputeHeaderSize();
    const u32 bannerBytes = BannerPixelBytes(cfg);
    const u32 iconBytes = IconPixelBytes(cfg);
    const u8* banner = PicturePixels(cache.mBannerBuffer, cache.mBannerBytes, bannerBytes);
    const u8* icon = PicturePixels(cache.mIconBuffer, cache.mIconBytes, iconBytes);
    // Both pictures must lie inside the header. After 64 bytes of comments the banner ends at 6208
    // and the icon at 8256, exactly the header's size.
    if (banner == nullptr || icon == nullptr || info.BannerOffset + bannerBytes > cfg.HeaderSize ||
        info.IconOffset[0] + iconBytes > cfg.HeaderSize || cache.mIconHdrBuffer == nullptr) {
      OSReport("SaveLoad: the save's picture \"%s\" holds no image of %u bytes\n",
               banner == nullptr ? SAVELOAD_BANNER_FILE : SAVELOAD_ICON_FILE, banner == nullptr ? bannerBytes : iconBytes);
      return Fail(u32(slot), SAVELOAD_RESULT_BAD_PICTURE);
    }
    std::memcpy(cache.mIconHdrBuffer + info.BannerOffset, banner, bannerBytes);
    std::memcpy(cache.mIconHdrBuffer + info.IconOffset[0], icon, iconBytes);
    // Stops at the header's end and leaves out the padding behind it, because on the card the data
    // part takes that place.
    m_IconCRC = tzChecksum32(cache.mIconHdrBuffer, cfg.HeaderSize);
    if (gIconCRC == 0) gIconCRC = m_IconCRC;
    // The buffer belongs to the cache and lives for the run, so no step has to free it after the
    // write.
    const s32 r = Card(u32(slot)).WriteFileIconData(m_pSaveFile, cache.mIconHdrBuffer,
                                                    MemCardFunctor(this, &SaveCallbacks::FileWriteIconCB));
    if (r != 0) return Fail(u32(slot), r);
    return 0;
  }

  // The data part may only be written after this completion. The header's write covers whole
  // sectors, padding included, and the data begin at 8256 inside the last of them; in the other
  // order the padding would wipe out their start.
  long FileWriteIconCB(unsigned long slot, long result, void*) {
    if (result != 0) return Fail(u32(slot), s32(result));
    DoSave(slot);
    return 0;
  }

  // Draws the save identifier and writes the data part right after the header.
  long DoSave(unsigned long slot) {
    MemCard& card = Card(u32(slot));
    if (m_pSaveFile == nullptr || m_pSaveFile->IconCfg.BannerFormat != SaveIconConfig().BannerFormat)
      return Fail(u32(slot), SAVELOAD_RESULT_NOT_OUR_SAVE);
    const u32 size = PayloadSize();
    const u32 length = size + SAVELOAD_RELEASE_DATA_HEADER;
    // The layer pads the write to whole sectors: the buffer holds them.
    FreeBuffer(m_pSaveGameBuffer);
    // With 8192-byte sectors, 18549 bytes of data take a buffer of 24576.
    m_pSaveGameBuffer = static_cast<u8*>(NewBuffer(card.AlignBytesToSectorSize(length), true));
    GameInfoManager* info = GameInfoManager::s_pInstance;
    // A new identifier for each save, drawn before the payload is taken, so that the store in
    // memory and the file on the card carry the same one. CheckSaveIDChanged depends on this.
    info->mUserInfo.mSaveID = tzRandom(0xFFFFFFFFu, &tzDefaultSeed);
    info->GetMemoryCardData(m_pSaveGameBuffer + SAVELOAD_RELEASE_DATA_HEADER);
    tzWriteBigU32(m_pSaveGameBuffer, size);
    tzWriteBigU32(m_pSaveGameBuffer + 4, tzChecksum32(m_pSaveGameBuffer + SAVELOAD_RELEASE_DATA_HEADER, size));
    // Ties the data part to the header in the file; a load compares this word with a checksum of
    // the header it reads.
    tzWriteBigU32(m_pSaveGameBuffer + 8, m_IconCRC);
    m_pSaveFile->IconCfg.HeaderSize = m_pSaveFile->IconCfg.ComputeHeaderSize();
    // Written at the exact header size, where LoadCallbacks reads. The length is the unpadded one.
    const s32 r = card.InternalWriteFile(m_pSaveFile, m_pSaveGameBuffer, length, m_pSaveFile->IconCfg.HeaderSize,
                                         MemCardFunctor(this, &SaveCallbacks::FileWriteCB), true);
    if (r != 0) return Fail(u32(slot), r);
    return 0;
  }

  long FileWriteCB(unsigned long slot, long result, void*) {
    if (result != 0) return Fail(u32(slot), s32(result));
    MemCard& card = Card(u32(slot));
    if (s_pOpenFile != nullptr) card.CloseFile(s_pOpenFile);
    s_pOpenFile = m_pSaveFile = nullptr;
    card.Unmount();
    // The write is over and its buffer can go; FreeAllCallbackMemory frees it when the caller is
    // ready.
    m_MustFreeMemory = true;
    Report(0);
    return 0;
  }

  MemCard::MC_FILE* m_pSaveFile = nullptr;
  u8* m_pSaveGameBuffer = nullptr;
  void* m_pHeaderReadBuffer = nullptr;
  u32 m_Slot = 0;
  // Checksum of the header in the file, from HeaderReadCB or CreateFileCB; DoSave writes it as the
  // third word.
  u32 m_IconCRC = 0;
  bool m_MustFreeMemory = false;
};

// Static, because the functors held by the card layer point at these objects across frames.
FileExistsCallbacks s_FileExists;
FormatCallbacks s_Format;
DeleteCallbacks s_Delete;
LoadCallbacks s_Load;
SaveCallbacks s_Save;

// Sets the callback and the busy flag before the mount begins, so that its completion finds them,
// and takes them back when the mount is refused.
template <typename C>
s32 Start(int slot, Callback callback, C* steps, const char* message) {
  tDebugPrintManager::Print(DC_MISC, "%s", message);
  if (slot < 0 || slot >= CARD_NUM_SLOTS) return CARD_RESULT_FATAL_ERROR;
  // One operation at a time: a second start changes nothing of the first.
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  g_Callback = callback;
  InOperation = true;
  s_pOpenFile = nullptr;
  const s32 r = g_MemCards[slot].BeginCardAccess(MemCardFunctor(steps, &C::CardMountCB));
  if (r != 0) {
    InOperation = false;
    g_Callback = nullptr;
  }
  return r;
}

}  // namespace

void LoadMemoryCardIconData() {
  IconDataCache& cache = gIconDataCache;
  // Lets the function run again, with the old buffers freed before the pointers are overwritten.
  cache.Release();
  cache.mIconConfig = MemCard::ICON_CONFIG();
  cache.mIconConfig.BannerFormat = CARD_STAT_BANNER_RGB5A3;
  cache.mIconConfig.IconCount = 1;
  cache.mIconConfig.IconFormat = 2;
  cache.mIconConfig.IconSpeeds[0] = 3;
  cache.mIconConfig.GetValidDataInfo(cache.mIconDataInfo);
  cache.mIconConfig.HeaderSize = cache.mIconConfig.ComputeHeaderSize();
  const u32 header = cache.mIconConfig.HeaderSize;
  // The layer writes whole sectors, so the buffer must hold them: with sectors of 8192 bytes, 8256
  // become 16384.
  const u32 bytes = RoundUp(header, CARD_SECTOR_SIZE);
  cache.mIconHdrBuffer = static_cast<u8*>(TZ_MALLOC(bytes, kBufferAlignment, false, "SaveLoad"));
  std::memset(cache.mIconHdrBuffer, 0, bytes);
  cache.mIconDataInfo.pHeaderData = cache.mIconHdrBuffer;
  // strncpy fills a short text up to 32 bytes with zeros; one of 32 or more bytes is cut and has
  // no terminator.
  std::strncpy(reinterpret_cast<char*>(cache.mIconHdrBuffer + cache.mIconDataInfo.Comment1Offset), GetMemCardTitle(),
               kCommentBytes);
  std::strncpy(reinterpret_cast<char*>(cache.mIconHdrBuffer + cache.mIconDataInfo.Comment2Offset),
               GetMemCardDescription(), kCommentBytes);
  // Both pictures are tried even if the first fails, so that each missing one is reported.
  bool banner = ReadPicture(SAVELOAD_BANNER_FILE, cache.mBannerBuffer, cache.mBannerBytes);
  bool icon = ReadPicture(SAVELOAD_ICON_FILE, cache.mIconBuffer, cache.mIconBytes);
  // A picture too short for the header's image is as bad as a missing one.
  const u32 bannerBytes = BannerPixelBytes(cache.mIconConfig);
  const u32 iconBytes = IconPixelBytes(cache.mIconConfig);
  if (banner && PicturePixels(cache.mBannerBuffer, cache.mBannerBytes, bannerBytes) == nullptr) {
    OSReport("SaveLoad: the save's picture \"%s\" holds no image of %u bytes\n", SAVELOAD_BANNER_FILE, bannerBytes);
    banner = false;
  }
  if (icon && PicturePixels(cache.mIconBuffer, cache.mIconBytes, iconBytes) == nullptr) {
    OSReport("SaveLoad: the save's picture \"%s\" holds no image of %u bytes\n", SAVELOAD_ICON_FILE, iconBytes);
    icon = false;
  }
  cache.mGood = banner && icon;
  // The banner is named first when both are bad. CardMountCB prints this name when it refuses to
  // create a file.
  cache.mBadPicture = !banner ? SAVELOAD_BANNER_FILE : !icon ? SAVELOAD_ICON_FILE : nullptr;
}

bool IconDataCacheGood() { return gIconDataCache.mGood; }

// Data part and header are rounded up separately. A payload of 18537 bytes gives 18549 with its
// three words, so 3 blocks, and the header's 8256 bytes take 2 more: 5 in all.
u32 SaveBlockCount(u32 payloadSize) {
  return (payloadSize + SAVELOAD_RELEASE_DATA_HEADER + kCountBlock - 1) / kCountBlock +
         (SAVELOAD_ICON_REGION_SIZE + kCountBlock - 1) / kCountBlock;
}

bool HasEnoughFreeSpaceFor(int slot, u32 payloadSize) {
  if (slot < 0 || slot >= CARD_NUM_SLOTS) return false;
  const MemCard& card = g_MemCards[slot];
  // Each block is charged as one sector of this card; with sectors of 8192 bytes, 5 blocks need
  // 40960 free bytes.
  const u32 bytes = card.AlignBytesToSectorSize(SaveBlockCount(payloadSize) * u32(card.m_CardInfo.SectorSize));
  return bytes <= u32(card.m_CardInfo.FreeBytes) && card.m_CardInfo.FreeFiles >= 1;
}

bool HasEnoughFreeSpace(int slot) { return HasEnoughFreeSpaceFor(slot, PayloadSize()); }

// The flags are raised where an operation ends, so buffers are released only after their last step
// has run.
void FreeAllCallbackMemory() {
  if (s_Save.m_MustFreeMemory) FreeBuffer(s_Save.m_pSaveGameBuffer);
  s_Save.m_MustFreeMemory = false;
  if (s_Load.m_MustFreeBuffers) s_Load.FreeBuffers();
  s_Load.m_MustFreeBuffers = false;
}

s32 StartFileExistsCheck(int slot, Callback callback) {
  return Start(slot, callback, &s_FileExists, "Starting memory card file exists check!\n");
}

s32 StartFormat(int slot, Callback callback) { return Start(slot, callback, &s_Format, "Starting memory card format\n"); }

s32 StartDelete(int slot, Callback callback) {
  return Start(slot, callback, &s_Delete, "Starting memory card file delete\n");
}

s32 StartLoad(int slot, Callback callback, bool performLoad, bool testGameID) {
  // Tested here before Start does, because the lines below would free the buffers a running load
  // is reading into.
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  if (s_Load.m_MustFreeBuffers) s_Load.FreeBuffers();
  s_Load.m_MustFreeBuffers = false;
  if (performLoad) {
    // Buffers a finished load left unclaimed go first.
    s_Load.FreeBuffers();
    // Allocated before the mount, since CardMountCB clears and fills the buffer without checking
    // for it.
    s_Load.m_AlignedReadBufferDataSize = RoundUp(PayloadSize() + SAVELOAD_RELEASE_DATA_HEADER, CARD_READ_SIZE);
    s_Load.m_pReadBuffer = NewBuffer(s_Load.m_AlignedReadBufferDataSize, true);
    s_Load.m_IconBufferSize = RoundUp(SAVELOAD_ICON_REGION_SIZE, CARD_READ_SIZE);
    s_Load.m_pIconReadBuffer = NewBuffer(s_Load.m_IconBufferSize, true);
  }
  s_Load.m_PerformLoad = performLoad;
  s_Load.m_TestGameID = testGameID;
  s_Load.m_pLoadFile = nullptr;
  // A nonzero result means that no step will run and no callback will come, so this is the last
  // chance to release the buffers.
  const s32 r = Start(slot, callback, &s_Load, "Starting memory card load\n");
  // Nothing started: the buffers are not kept.
  if (r != 0) s_Load.FreeBuffers();
  return r;
}

s32 StartSave(int slot, Callback callback) {
  // Keeps a refused start from clearing the file pointer and checksum of a save in progress.
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  s_Save.m_pSaveFile = nullptr;
  s_Save.m_IconCRC = 0;
  return Start(slot, callback, &s_Save, "Starting memory card save\n");
}

bool DidGameIDChange() { return s_Load.m_GameIDTestResult; }

bool CardBusy() { return InOperation; }

// The slot does not matter, as the count is in fixed blocks of 8192 bytes whatever the card.
s32 GetSaveBlockSize(int /*slot*/) { return s32(SaveBlockCount(PayloadSize())); }

// The card alone needs polling: the pictures were read at start-up, so a save has no disc reads to
// move along.
void PollDevices() { CARDPoll(); }

u32 BuffersInUse() { return s_BuffersInUse; }

}  // namespace SaveLoad
