// The development program's save and load flow over the memory-card layer.
#include "global/src/db/saveload.h"

#include <cstring>

#include "engine/global/src/core/checksum.h"
#include "engine/global/src/core/endian.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/debug/debugprint.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/saveloadsteps.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

namespace SaveLoad {
namespace {

// The slot of the operation in progress.
u32 s_Slot = 0;

// The read in CardMountCB, the checks in ReadDoneCB and the written data part take their length
// from here, so the value must not change between the steps of one operation. The constant stands
// in while the store does not exist; GetSaveBlockSize can then still answer, but a load is refused
// in ReadDoneCB.
u32 PayloadSize() {
  if (GameInfoManager::s_pInstance != nullptr) return GameInfoManager::s_pInstance->GetMemoryCardDataSize();
  return 18178;
}

// ---- the load and the save ------------------------------------------------------------

class LoadCallbacks {
public:
  // First step of a load: opens the save and queues one read of the data part, which ReadDoneCB
  // judges. With m_PerformLoad false a successful open is already the result.
  long CardMountCB(unsigned long slot, long result, void*) {
    if (MountFailed(u32(slot), s32(result))) return 0;
    MemCard& card = Card(u32(slot));
    MemCard::MC_FILE* file = nullptr;
    const s32 open = card.OpenFile(SAVELOAD_FILE_NAME, file);
    if (open != 0) {
      Finish(u32(slot), open);
      return 0;
    }
    // Recorded before the next step, because ReadDoneCB reaches the file through s_pOpenFile and
    // tests it for null.
    s_pOpenFile = file;
    if (!m_PerformLoad) {
      Finish(u32(slot), 0);
      return 0;
    }
    // The card is read in whole read units: with a payload of 18178 bytes and units of 512, 18186
    // bytes become 18432. The read starts at TotalHeaderSize, the same offset at which
    // WriteDataPart writes.
    m_ReadSize = RoundUp(PayloadSize() + SAVELOAD_DATA_HEADER, CARD_READ_SIZE);
    m_pReadBuffer = NewBuffer(m_ReadSize);
    const s32 r = card.InternalReadFile(file, m_pReadBuffer, m_ReadSize, file->TotalHeaderSize,
                                        MemCardFunctor(this, &LoadCallbacks::ReadDoneCB));
    if (r != 0) {
      // A read that was refused at once brings no completion, so the buffer is released here and
      // not in ReadDoneCB.
      FreeBuffer(m_pReadBuffer);
      Finish(u32(slot), r);
    }
    return 0;
  }

  // Validates the data part completely before the store sees it, so a refused file leaves the
  // game's records as they were.
  long ReadDoneCB(unsigned long slot, long result, void*) {
    // Bytes read with an error are never looked at: a pulled card is not a
    // damaged save.
    if (result != 0) {
      FreeBuffer(m_pReadBuffer);
      Finish(u32(slot), s32(result));
      return 0;
    }
    const u8* bytes = static_cast<const u8*>(m_pReadBuffer);
    const u32 size = PayloadSize();
    const u8* payload = bytes + SAVELOAD_DATA_HEADER;
    // The tests run in order and stop at the first that fails. The stored size must equal the
    // expected one before the checksum is taken, and the checksum runs over the expected size, so
    // a size word read from the card is not used as a length. The record check comes last, on
    // bytes whose checksum already matched.
    const bool valid = s_pOpenFile != nullptr && s_pOpenFile->IconCfg.BannerFormat == CARD_STAT_BANNER_RGB5A3 &&
                       tzReadBigU32(bytes) == size && tzReadBigU32(bytes + 4) == tzChecksum32(payload, size) &&
                       GameInfoManager::s_pInstance != nullptr &&
                       GameInfoManager::s_pInstance->CheckMemoryCardData(payload, size);
    if (!valid) {
      FreeBuffer(m_pReadBuffer);
      Finish(u32(slot), SAVELOAD_RESULT_NOT_OUR_SAVE);
      return 0;
    }
    // An identity test compares only and leaves the store alone; otherwise the payload replaces
    // the records.
    if (m_TestGameID) m_GameIDTestResult = GameInfoManager::s_pInstance->CheckSaveIDChanged(payload);
    else GameInfoManager::s_pInstance->SetMemoryCardData(payload);
    FreeBuffer(m_pReadBuffer);
    Finish(u32(slot), s32(result));
    return 0;
  }

  void* m_pReadBuffer = nullptr;
  bool m_TestGameID = false;
  // Written only by an identity test whose data passed validation. StartLoad does not reset it, so
  // after a failed test DidGameIDChange still gives the earlier answer.
  bool m_GameIDTestResult = false;
  bool m_PerformLoad = false;
  u32 m_ReadSize = 0;
};

// An existing file goes from CardMountCB straight to WriteDataPart. A new one first passes
// CreateFileCB, the two disc reads and FileWriteIconCB, because its header has to be built and
// written.
class SaveCallbacks {
public:
  long CardMountCB(unsigned long slot, long result, void*) {
    // Kept in the object because the disc completions bring no slot with them.
    m_Slot = u32(slot);
    if (MountFailed(m_Slot, s32(result))) return 0;
    MemCard& card = Card(m_Slot);
    const s32 exists = card.FileExists(SAVELOAD_FILE_NAME);
    if (exists == 0) {
      const s32 open = card.OpenFile(SAVELOAD_FILE_NAME, m_pSaveFile);
      if (open != 0) {
        m_pSaveFile = nullptr;
        Finish(m_Slot, open);
        return 0;
      }
      s_pOpenFile = m_pSaveFile;
      // A file of this name with another banner format is refused here, before a byte of it is
      // overwritten.
      if (m_pSaveFile->IconCfg.BannerFormat != CARD_STAT_BANNER_RGB5A3) {
        Finish(m_Slot, SAVELOAD_RESULT_NOT_OUR_SAVE);
        return 0;
      }
      WriteDataPart();
      return 0;
    }
    // Just the answer "no such file" leads to creation; other results mean the card could not
    // tell, and end the save.
    if (exists != CARD_RESULT_NOFILE) {
      Finish(m_Slot, exists);
      return 0;
    }
    MemCard::ICON_CONFIG config = SaveIconConfig();
    // The size passed is that of the data part alone; the header is described by the
    // configuration.
    const s32 r = card.CreateFile(SAVELOAD_FILE_NAME, PayloadSize() + SAVELOAD_DATA_HEADER, &config, m_pSaveFile,
                                  MemCardFunctor(this, &SaveCallbacks::CreateFileCB));
    if (r != 0) {
      m_pSaveFile = nullptr;
      Finish(m_Slot, r);
      return 0;
    }
    s_pOpenFile = m_pSaveFile;
    return 0;
  }

  long CreateFileCB(unsigned long slot, long result, void*) {
    if (result != 0) {
      // The layer has dropped the record of a file it could not make.
      s_pOpenFile = m_pSaveFile = nullptr;
      Finish(u32(slot), s32(result));
      return 0;
    }
    // The pictures land later; the record may be gone by then (a pulled card).
    m_Config = m_pSaveFile->IconCfg;
    // Copied for the same reason as the configuration. It is also the limit that PlacePicture
    // checks its copies against.
    m_HeaderSize = m_pSaveFile->TotalHeaderSize;
    const s32 r = BuildHeader();
    if (r != 0) Finish(u32(slot), r);
    return 0;
  }

  // Disc completions of the two pictures.
  void _BannerLoadCB(DVDFileInfo* file, void* buffer, s32 count, u32 /*user*/) {
    const MemCard::ICON_CONFIG& cfg = m_Config;
    // For the direct-colour format, value 2, this gives 6144 bytes, which is 96 x 32 pixels of two
    // bytes. Format 1 gives 3072 bytes of indices and 512 of palette.
    const u32 bytes = 3072u * cfg.BannerFormat + (cfg.BannerFormat == 1 ? 512u : 0u);
    MemCard::ICON_DATA_INFO info;
    cfg.GetValidDataInfo(info);
    const bool ok = PlacePicture(SAVELOAD_BANNER_FILE, buffer, count, info.BannerOffset, bytes);
    FreeBuffer(m_pBannerBuffer);
    DVDClose(file);
    m_BannerOpen = false;
    // A bad banner is only noted here. The icon's read is still queued and uses the header buffer,
    // so the operation ends in _IconLoadCB.
    if (!ok) m_PictureFailed = true;
  }

  // Second and last picture completion. It relies on the banner having landed first, since it
  // decides for both pictures and then hands the finished header to the card.
  void _IconLoadCB(DVDFileInfo* file, void* buffer, s32 count, u32 /*user*/) {
    const MemCard::ICON_CONFIG& cfg = m_Config;
    MemCard::ICON_DATA_INFO info;
    cfg.GetValidDataInfo(info);
    const bool ok = PlacePicture(SAVELOAD_ICON_FILE, buffer, count, info.IconOffset[0], 1024u * u32(u8(cfg.IconFormat)));
    FreeBuffer(m_pIconBuffer);
    DVDClose(file);
    m_IconOpen = false;
    if (!ok) m_PictureFailed = true;
    if (m_PictureFailed) {
      FreeBuffer(m_pIconHdrBuffer);
      Finish(m_Slot, SAVELOAD_RESULT_BAD_PICTURE);
      return;
    }
    if (Card(m_Slot).m_State != MemCard::IS_MOUNTED) {
      // The card left while the pictures were read.
      FreeBuffer(m_pIconHdrBuffer);
      s_pOpenFile = m_pSaveFile = nullptr;
      Finish(m_Slot, CARD_RESULT_NOCARD);
      return;
    }
    // The write is asynchronous, so the header buffer has to live until FileWriteIconCB releases
    // it.
    const s32 r = Card(m_Slot).WriteFileIconData(m_pSaveFile, m_pIconHdrBuffer,
                                                 MemCardFunctor(this, &SaveCallbacks::FileWriteIconCB));
    if (r != 0) {
      FreeBuffer(m_pIconHdrBuffer);
      Finish(m_Slot, r);
    }
  }

  long FileWriteIconCB(unsigned long slot, long result, void*) {
    FreeBuffer(m_pIconHdrBuffer);
    if (result != 0) {
      Finish(u32(slot), s32(result));
      return 0;
    }
    if (m_pSaveFile->IconCfg.BannerFormat != CARD_STAT_BANNER_RGB5A3) {
      Finish(u32(slot), SAVELOAD_RESULT_NOT_OUR_SAVE);
      return 0;
    }
    WriteDataPart();
    return 0;
  }

  // Last step of both paths; the write's own result, 0 or a failure, becomes the result of the
  // save.
  long FileWriteCB(unsigned long slot, long result, void*) {
    FreeBuffer(m_pDataBuffer);
    Finish(u32(slot), s32(result));
    return 0;
  }

  // The disc reads of the pictures, while they are queued.
  bool DiscReadsPending() const { return m_BannerOpen || m_IconOpen; }

  MemCard::MC_FILE* m_pSaveFile = nullptr;
  void* m_pIconHdrBuffer = nullptr;
  u32 m_Slot = 0;
  void* m_pBannerBuffer = nullptr;
  void* m_pIconBuffer = nullptr;
  void* m_pDataBuffer = nullptr;
  DVDFileInfo m_BannerFile;
  DVDFileInfo m_IconFile;
  // Raised by OpenPicture and lowered by the picture's completion or by DropPictures. While either
  // flag is up, PollDevices keeps the disc moving.
  bool m_BannerOpen = false;
  bool m_IconOpen = false;
  // Collects the failure of either picture; BuildHeader clears it for each new file.
  bool m_PictureFailed = false;
  bool m_Dropping = false;
  MemCard::ICON_CONFIG m_Config;
  u32 m_HeaderSize = 0;

private:
  // The header: the comment lines, then the two pictures read from the disc
  // (the banner's read is queued first, so it lands first).  Nonzero when the
  // header cannot be built; nothing is left allocated or open then.
  s32 BuildHeader() {
    m_pIconHdrBuffer = NewBuffer(m_HeaderSize);
    MemCard::ICON_DATA_INFO info;
    m_Config.GetValidDataInfo(info);
    u8* header = static_cast<u8*>(m_pIconHdrBuffer);
    // strncpy fills the rest of the 32 bytes with zeros: the 13 characters of the title are
    // followed by 19 zero bytes.
    std::strncpy(reinterpret_cast<char*>(header + info.Comment1Offset), SAVELOAD_COMMENT_1, 32);
    std::strncpy(reinterpret_cast<char*>(header + info.Comment2Offset), SAVELOAD_COMMENT_2, 32);
    m_PictureFailed = false;
    // Both files open first, so a missing one queues nothing.
    if (!OpenPicture(SAVELOAD_BANNER_FILE, m_BannerFile, m_BannerOpen) ||
        !OpenPicture(SAVELOAD_ICON_FILE, m_IconFile, m_IconOpen) ||
        !QueuePicture(SAVELOAD_BANNER_FILE, m_BannerFile, m_pBannerBuffer, &BannerDone) ||
        !QueuePicture(SAVELOAD_ICON_FILE, m_IconFile, m_pIconBuffer, &IconDone)) {
      DropPictures();
      FreeBuffer(m_pIconHdrBuffer);
      return SAVELOAD_RESULT_BAD_PICTURE;
    }
    return 0;
  }

  static bool OpenPicture(const char* path, DVDFileInfo& file, bool& open) {
    if (!DVDOpen(path, &file)) {
      OSReport("SaveLoad: the save's picture \"%s\" is missing from the disc\n", path);
      return false;
    }
    open = true;
    return true;
  }

  static bool QueuePicture(const char* path, DVDFileInfo& file, void*& buffer, DVDCallback done) {
    // Disc reads go in whole units. A length of 0 is counted as 1, so that the buffer is still one
    // unit long.
    const u32 size = RoundUp(file.length == 0 ? 1 : file.length, DVD_READ_UNIT);
    buffer = NewBuffer(size);
    if (!DVDReadAsyncPrio(&file, buffer, s32(size), 0, done, DVD_PRIO_DEFAULT)) {
      OSReport("SaveLoad: the save's picture \"%s\" cannot be read\n", path);
      return false;
    }
    return true;
  }

  // Takes back a header that could not be started: cancels a queued read
  // (its completion then does nothing), closes the files, frees the buffers.
  void DropPictures() {
    // DVDCancel can run the completion of the cancelled read. Without this flag that completion
    // would close the file and free the buffer, and the lines below would do both again.
    m_Dropping = true;
    if (m_BannerOpen) {
      DVDCancel(&m_BannerFile.cb);
      DVDClose(&m_BannerFile);
    }
    if (m_IconOpen) {
      DVDCancel(&m_IconFile.cb);
      DVDClose(&m_IconFile);
    }
    m_Dropping = false;
    m_BannerOpen = m_IconOpen = false;
    FreeBuffer(m_pBannerBuffer);
    FreeBuffer(m_pIconBuffer);
  }

  // Copies one picture's pixels to its place in the header. The result is false, with a report,
  // when the read failed, the file's offset chain is broken or the pixels would pass the header's
  // end.
  bool PlacePicture(const char* path, void* buffer, s32 count, u32 at, u32 bytes) {
    const u8* pixels = nullptr;
    // The count is the disc's result and negative on an error, so it is used as a size only when
    // above 0.
    if (count > 0 && buffer != nullptr) pixels = PicturePixels(static_cast<const u8*>(buffer), u32(count), bytes);
    if (pixels == nullptr || at + bytes > m_HeaderSize || m_pIconHdrBuffer == nullptr) {
      OSReport("SaveLoad: the save's picture \"%s\" holds no image of %u bytes\n", path, bytes);
      return false;
    }
    std::memcpy(static_cast<u8*>(m_pIconHdrBuffer) + at, pixels, bytes);
    return true;
  }

  static void BannerDone(s32 result, DVDFileInfo* file);
  static void IconDone(s32 result, DVDFileInfo* file);

  // The data part: size, CRC-32 and payload, written at the header's end.
  void WriteDataPart() {
    MemCard& card = Card(m_Slot);
    // The payload is laid down first, because the checksum is taken from the buffer. With
    // 8192-byte sectors a payload of 18178 bytes gives a write of 24576.
    const u32 size = PayloadSize();
    const u32 length = card.RoundToSector(size + SAVELOAD_DATA_HEADER);
    m_pDataBuffer = NewBuffer(length);
    u8* bytes = static_cast<u8*>(m_pDataBuffer);
    GameInfoManager::s_pInstance->GetMemoryCardData(bytes + SAVELOAD_DATA_HEADER);
    tzWriteBigU32(bytes, size);
    tzWriteBigU32(bytes + 4, tzChecksum32(bytes + SAVELOAD_DATA_HEADER, size));
    // The buffer belongs to the write until FileWriteCB; it is released here only when the write
    // did not start.
    const s32 r = card.InternalWriteFile(m_pSaveFile, m_pDataBuffer, length, m_pSaveFile->TotalHeaderSize,
                                         MemCardFunctor(this, &SaveCallbacks::FileWriteCB), true);
    if (r != 0) {
      FreeBuffer(m_pDataBuffer);
      Finish(m_Slot, r);
    }
  }
};

// The step objects are static because the functors given to the card layer point at them over many
// frames.
FileExistsCallbacks s_FileExists;
FormatCallbacks s_Format;
DeleteCallbacks s_Delete;
LoadCallbacks s_Load;
SaveCallbacks s_Save;

// A disc callback has no user pointer, so it finds its save through the one static object.
void SaveCallbacks::BannerDone(s32 result, DVDFileInfo* file) {
  if (!s_Save.m_Dropping) s_Save._BannerLoadCB(file, s_Save.m_pBannerBuffer, result, 0);
}
void SaveCallbacks::IconDone(s32 result, DVDFileInfo* file) {
  if (!s_Save.m_Dropping) s_Save._IconLoadCB(file, s_Save.m_pIconBuffer, result, 0);
}

// Common entry of the five operations; C supplies the first step, CardMountCB. The callback and
// the busy flag are set before the mount begins and taken back if it is refused, since no callback
// follows then.
template <typename C>
s32 Start(int slot, Callback callback, C* steps, const char* message) {
  tDebugPrintManager::Print(DC_MISC, "%s", message);
  if (slot < 0 || slot >= CARD_NUM_SLOTS) return CARD_RESULT_FATAL_ERROR;
  // One operation at a time: a second start changes nothing of the first.
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  g_Callback = callback;
  InOperation = true;
  s_Slot = u32(slot);
  s_pOpenFile = nullptr;
  const s32 r = g_MemCards[slot].BeginCardAccess(MemCardFunctor(steps, &C::CardMountCB));
  if (r != 0) {
    InOperation = false;
    g_Callback = nullptr;
  }
  return r;
}

}  // namespace

s32 StartFileExistsCheck(int slot, Callback callback) {
  return Start(slot, callback, &s_FileExists, "Starting memory card file exists check!\n");
}

s32 StartFormat(int slot, Callback callback) { return Start(slot, callback, &s_Format, "Starting memory card format\n"); }

s32 StartDelete(int slot, Callback callback) {
  return Start(slot, callback, &s_Delete, "Starting memory card file delete\n");
}

s32 StartLoad(int slot, Callback callback, bool performLoad, bool testGameID) {
  // Start makes the same test, but only after the two flags below would have been changed under a
  // running load.
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  s_Load.m_PerformLoad = performLoad;
  s_Load.m_TestGameID = testGameID;
  return Start(slot, callback, &s_Load, "Starting memory card load\n");
}

s32 StartSave(int slot, Callback callback) {
  if (InOperation) return MEMCARD_RESULT_WRONG_STATE;
  s_Save.m_pSaveFile = nullptr;
  return Start(slot, callback, &s_Save, "Starting memory card save\n");
}

bool DidGameIDChange() { return s_Load.m_GameIDTestResult; }

bool CardBusy() { return InOperation; }

s32 GetSaveBlockSize(int /*slot*/) {
  MemCard::ICON_CONFIG config = SaveIconConfig();
  const u32 header = config.ComputeHeaderSize();
  // Header and data are rounded up separately, as the data part starts on a sector of its own. For
  // 18186 bytes of data and a header of 8256 that is 3 + 2 = 5 blocks.
  const u32 data = PayloadSize() + SAVELOAD_DATA_HEADER;
  return s32((data + SAVELOAD_BLOCK_SIZE - 1) / SAVELOAD_BLOCK_SIZE + (header + SAVELOAD_BLOCK_SIZE - 1) / SAVELOAD_BLOCK_SIZE);
}

void PollDevices() {
  CARDPoll();
  // Called for its effect on the queued disc reads; the status itself is not used.
  if (s_Save.DiscReadsPending()) DVDGetDriveStatus();
}

u32 BuffersInUse() { return s_BuffersInUse; }

}  // namespace SaveLoad
