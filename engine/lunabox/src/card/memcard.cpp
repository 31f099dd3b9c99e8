// The memory-card layer over the card library.
#include "engine/lunabox/src/card/memcard.h"

#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/debug/debugprint.h"
#include "sdk/dvd/dvd.h"

// Runs card operations for two slots by pairing a starter with a static completion routine. A
// starter checks the slot's state, stores the caller's functor in m_CB under the matching CS_
// index, marks the slot busy and makes the library call; if that call is refused, it puts a
// resting state back and returns the code without calling the functor. The completion routine gets
// only a channel number, so it finds its object as g_MemCards[chan], and element n must therefore
// be built with slot n. Writing icon data chains two library calls under one functor. Open files
// live in m_OpenFiles, keyed by a hash of their name, and m_pFileCB carries the record a pending
// completion needs.
MemCard g_MemCards[CARD_NUM_SLOTS] = {MemCard(0), MemCard(1)};

bool MemCard::s_InitDone = false;

void MemCard::InitPlatformLibrary() { CARDInit(); }

namespace {

// Divides rather than masks, so the unit need not be a power of two. A unit of 0, as SectorSize is
// before any probe has filled it, returns the value unchanged instead of dividing by zero.
u32 RoundUp(u32 value, u32 unit) { return unit == 0 ? value : (value + unit - 1) / unit * unit; }

}  // namespace

// ---- configuration ---------------------------------------------------------------------

u32 MemCard::ICON_CONFIG::ComputeHeaderSize() const {
  // The formats act as multipliers: direct colour (2) takes twice the bytes of indexed (1), and
  // only indexed adds a 512-byte palette. With an indexed banner and two indexed icons: 64 + 3072
  // + 512 + 2 * 1024 + 512 = 6208.
  return 64 + 3072u * BannerFormat + (BannerFormat == 1 ? 512u : 0u) + u32(IconCount) * 1024u * u32(u8(IconFormat)) +
         (IconFormat == 1 ? 512u : 0u);
}

// Must lay the parts out in the order and sizes that ComputeHeaderSize adds up, or the offsets no
// longer match the header's size. For an indexed banner and two indexed icons the frames start at
// 3648 and 4672 and the icon palette at 5696, whose 512 bytes end at 6208.
void MemCard::ICON_CONFIG::GetValidDataInfo(ICON_DATA_INFO& info) const {
  info.Comment1Offset = 0;
  info.Comment2Offset = 32;
  info.BannerOffset = 64;
  info.BannerCLUTOffset = u16(BannerFormat == 1 ? 64 + 3072 : 64);
  const u32 frame = 1024u * u32(u8(IconFormat));
  info.IconOffset[0] = 64 + 3072u * BannerFormat + (BannerFormat == 1 ? 512u : 0u);
  const u32 count = IconCount > 8 ? 8 : IconCount;
  // Entries past the last frame repeat that frame's offset, so all eight hold a usable position
  // even with fewer icons.
  for (u32 i = 1; i < 8; ++i) info.IconOffset[i] = i < count ? info.IconOffset[i - 1] + frame : info.IconOffset[i - 1];
  info.IconCLUTOffset = info.IconOffset[count == 0 ? 0 : count - 1] + (count == 0 ? 0 : frame);
}

// ---- the slot object ---------------------------------------------------------------------

MemCard::MemCard(u32 slot) : m_Slot(slot) {
  // For the global slot objects this runs during static initialisation, so the disk ID must
  // already be readable then. The four name characters are packed first character highest,
  // \"ABCD\" giving 0x41424344; the u8 casts keep a character above 0x7F from sign-extending over
  // its neighbours.
  const DVDDiskID* id = DVDGetCurrentDiskID();
  m_GameId = (u32(u8(id->gameName[0])) << 24) | (u32(u8(id->gameName[1])) << 16) | (u32(u8(id->gameName[2])) << 8) |
             u32(u8(id->gameName[3]));
  m_CompanyId = u16((u8(id->company[0]) << 8) | u8(id->company[1]));
}

void* MemCard::WorkArea() {
  // The array is only 32-aligned, so reaching a 512 boundary can skip up to 480 bytes; the
  // static_assert checks that the array has room for that on top of the library's area.
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(m_CardWorkArea);
  const std::uintptr_t aligned = (at + CARD_WORKAREA_ALIGN - 1) & ~std::uintptr_t(CARD_WORKAREA_ALIGN - 1);
  static_assert(MEMCARD_WORKAREA_BYTES >= CARD_WORKAREA_SIZE + CARD_WORKAREA_ALIGN - 32, "the aligned area fits");
  return reinterpret_cast<void*>(aligned);
}

u32 MemCard::RoundToSector(u32 size) const { return RoundUp(size, u32(m_CardInfo.SectorSize)); }

u32 MemCard::AlignBytesToSectorSize(unsigned long bytes) const {
  const u32 sector = u32(m_CardInfo.SectorSize);
  // The mask works only for a power of two: with 8192-byte sectors, 8193 becomes 16384. A sector
  // size of 0 makes the mask 0 and the result 0, unlike RoundToSector, so the card must have been
  // probed first.
  return (u32(bytes) + sector - 1) & ~(sector - 1);
}

void MemCard::ForgetFile(MC_FILE* file) {
  if (file == nullptr) return;
  // The pending-completion pointer is cleared along with the record, so that a completion routine
  // doesn't reach a freed record through it.
  if (m_pFileCB == file) m_pFileCB = nullptr;
  m_OpenFiles.Delete(file);
}

void MemCard::QueryFreeSpace() { CARDFreeBlocks(s32(m_Slot), &m_CardInfo.FreeBytes, &m_CardInfo.FreeFiles); }

void MemCard::Reprobe() {
  // Overrides the state with idle when the card no longer answers, so completion routines call it
  // after setting the mounted state, not before.
  if (CARDProbeEx(s32(m_Slot), &m_CardInfo.CardSize, &m_CardInfo.SectorSize) != CARD_RESULT_READY)
    SetState(IS_IDLE, CS_IDLE);
}

void MemCard::ReleaseAllRecords() { m_OpenFiles.DeleteAll(); }

// DeleteFile looks records up by this same hash, so both must hash the name alike. Callers treat
// null as no record left.
MemCard::MC_FILE* MemCard::NewRecord(const char* name) { return m_OpenFiles.New(tzStringHash(name)); }

u32 MemCard::PadWrite(u32 length) const {
  const u32 sector = u32(m_CardInfo.SectorSize);
  if (sector == 0 || length % sector == 0) return length;
  const u32 padded = RoundUp(length, sector);
  tDebugPrintManager::Print(DC_MISC,
                            "MemCard::WriteFile - Length %d not a multiple of card sector size %d, increasing length to %d\n",
                            int(length), int(sector), int(padded));
  return padded;
}

// ---- operations ----------------------------------------------------------------------------

s32 MemCard::BeginCardAccess(MemCardFunctor cb) {
  if (m_State != IS_IDLE) return MEMCARD_RESULT_WRONG_STATE;
  // The functor is stored before the probe, but a failed probe reports through the return value
  // alone and never calls it.
  m_CB[CS_MOUNTING] = cb;
  const s32 probe = CARDProbeEx(s32(m_Slot), &m_CardInfo.CardSize, &m_CardInfo.SectorSize);
  if (probe != CARD_RESULT_READY) {
    SetState(IS_IDLE, CS_IDLE);
    return probe;
  }
  m_LastTransferSize = 0;
  m_TargetTransferSize = MEMCARD_TARGET_MOUNT;
  SetState(IS_MOUNTING, CS_MOUNTING);
  // The removal routine is registered here and serves for as long as the card stays mounted. The
  // work area is lent to the library, so this object must stay in place meanwhile.
  const s32 r = CARDMountAsync(s32(m_Slot), WorkArea(), &CardRemovedCB, &MountDoneCB);
  if (r != CARD_RESULT_READY) SetState(IS_IDLE, CS_IDLE);
  return r;
}

void MemCard::Unmount() {
  SetState(IS_IDLE, CS_IDLE);
  // The library closes every file at the unmount; so do the records, or a
  // card pulled with a file open would keep its record for good.
  ReleaseAllRecords();
  m_pFileCB = nullptr;
  m_pDataCB = nullptr;
  CARDUnmount(s32(m_Slot));
}

s32 MemCard::FileExists(const char* name) {
  CARDFileInfo info;
  // Tests for the file by opening it and closing it again at once; no record is taken and the
  // slot's state is neither checked nor changed. The library's own code tells a missing file from
  // other failures.
  const s32 r = CARDOpen(s32(m_Slot), name, &info);
  if (r == CARD_RESULT_READY) CARDClose(&info);
  return r;
}

s32 MemCard::OpenFile(const char* name, MC_FILE*& file, u32* length) {
  file = nullptr;
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  MC_FILE* record = NewRecord(name);
  if (record == nullptr) return MEMCARD_RESULT_NO_RECORD;
  const s32 r = CARDOpen(s32(m_Slot), name, &record->FileInfo);
  if (r != CARD_RESULT_READY) {
    m_OpenFiles.Delete(record);
    return r;
  }
  CARDStat stat;
  // The configuration isn't kept in memory between sessions, so it is rebuilt from the card's
  // status entry; the header size computed from it tells where the data begin. If the status can't
  // be read, the open still succeeds.
  if (CARDGetStatus(s32(m_Slot), record->FileInfo.fileNo, &stat) == CARD_RESULT_READY) {
    ICON_CONFIG& cfg = record->IconCfg;
    cfg = ICON_CONFIG();
    cfg.BannerFormat = u8(stat.bannerFormat & CARD_STAT_BANNER_MASK);
    // Takes the lowest icon's format for all of them, matching WriteFileIconData, which gives
    // every frame the same format.
    cfg.IconFormat = s8(stat.iconFormat & CARD_STAT_ICON_MASK);
    cfg.IconAnimType = s8(stat.bannerFormat & CARD_STAT_ANIM_MASK);
    u8 count = 0;
    for (int i = 0; i < 8; ++i) {
      // Speeds are packed two bits an icon, lowest icon first, and the first zero ends the list:
      // 0x000A reads as speeds 2 and 2, then 0, so the icon count is 2.
      cfg.IconSpeeds[i] = s8((stat.iconSpeed >> (2 * i)) & CARD_STAT_SPEED_MASK);
      if (cfg.IconSpeeds[i] == 0) break;
      ++count;
    }
    cfg.IconCount = count;
    cfg.HeaderSize = cfg.ComputeHeaderSize();
  }
  record->TotalHeaderSize = RoundToSector(record->IconCfg.HeaderSize);
  if (length != nullptr) {
    // The caller sees the data length only: a 24576-byte file with an 8192-byte header reports
    // 16384. A file no longer than its header reports 0 rather than wrapping round.
    const u32 fileLength = u32(record->FileInfo.length);
    *length = fileLength > record->TotalHeaderSize ? fileLength - record->TotalHeaderSize : 0;
  }
  file = record;
  return CARD_RESULT_READY;
}

s32 MemCard::CloseFile(MC_FILE* file) {
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  if (file == nullptr) return CARD_RESULT_FATAL_ERROR;
  file->TotalHeaderSize = 0;
  const s32 r = CARDClose(&file->FileInfo);
  // When the close is refused the record stays in use, so the file can still be reached through
  // it.
  if (r == CARD_RESULT_READY) m_OpenFiles.Delete(file);
  return r;
}

s32 MemCard::CreateFile(const char* name, u32 dataSize, ICON_CONFIG* config, MC_FILE*& file, MemCardFunctor cb) {
  file = nullptr;
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  ICON_CONFIG none;
  // The computed HeaderSize is written back into the caller's configuration, if one was given;
  // without one the file gets a header of 64 bytes before rounding.
  ICON_CONFIG& cfg = config != nullptr ? *config : none;
  MC_FILE* record = NewRecord(name);
  if (record == nullptr) return MEMCARD_RESULT_NO_RECORD;
  m_CB[CS_CREATING] = cb;
  // CreateDoneCB frees this record if the creation fails later. The pointer handed back in file is
  // therefore good only until a failing result reaches the functor.
  m_pFileCB = record;
  cfg.HeaderSize = cfg.ComputeHeaderSize();
  record->IconCfg = cfg;
  record->TotalHeaderSize = RoundToSector(cfg.HeaderSize);
  m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
  m_TargetTransferSize = MEMCARD_TARGET_CREATE;
  SetState(IS_CREATING, CS_CREATING);
  // Header and data are rounded up separately, so the data start on a sector boundary. With
  // 8192-byte sectors, a 6208-byte header and 10000 bytes of data make 8192 + 16384 = 24576.
  const s32 r = CARDCreateAsync(s32(m_Slot), name, record->TotalHeaderSize + RoundToSector(dataSize), &record->FileInfo,
                                &CreateDoneCB);
  if (r != CARD_RESULT_READY) {
    m_OpenFiles.Delete(record);
    m_pFileCB = nullptr;
    SetState(IS_MOUNTED, CS_MOUNTED);
    return r;
  }
  file = record;
  return r;
}

s32 MemCard::InternalReadFile(MC_FILE* file, void* buffer, u32 length, u32 offset, MemCardFunctor cb) {
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  if (file == nullptr) return CARD_RESULT_FATAL_ERROR;
  m_CB[CS_READING] = cb;
  SetState(IS_READING, CS_READING);
  // The library's transferred-byte count at the start is kept as the baseline against which the
  // target is measured.
  m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
  m_TargetTransferSize = length;
  const s32 r = CARDReadAsync(&file->FileInfo, buffer, s32(length), s32(offset), &ReadDoneCB);
  if (r != CARD_RESULT_READY) SetState(IS_MOUNTED, CS_MOUNTED);
  return r;
}

s32 MemCard::InternalWriteFile(MC_FILE* file, void* buffer, u32 length, u32 offset, MemCardFunctor cb, bool progress) {
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  if (file == nullptr) return CARD_RESULT_FATAL_ERROR;
  const u32 padded = PadWrite(length);
  m_CB[CS_WRITING] = cb;
  SetState(IS_WRITING, CS_WRITING);
  // Without progress the earlier baseline and target are left alone, so a write can run as part of
  // a larger transfer that is already being shown.
  if (progress) {
    m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
    m_TargetTransferSize = padded + MEMCARD_TARGET_WRITE_EXTRA;
  }
  const s32 r = CARDWriteAsync(&file->FileInfo, buffer, s32(padded), s32(offset), &WriteDoneCB);
  if (r != CARD_RESULT_READY) SetState(IS_MOUNTED, CS_MOUNTED);
  return r;
}

s32 MemCard::WriteFileIconData(MC_FILE* file, void* headerData, MemCardFunctor cb) {
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  if (file == nullptr) return CARD_RESULT_FATAL_ERROR;
  CARDStat stat;
  // Starts from the card's present status so that the fields not set below keep their values when
  // it is written back.
  const s32 got = CARDGetStatus(s32(m_Slot), file->FileInfo.fileNo, &stat);
  if (got != CARD_RESULT_READY) return got;
  const ICON_CONFIG& cfg = file->IconCfg;
  ICON_DATA_INFO info;
  cfg.GetValidDataInfo(info);
  stat.commentAddr = info.Comment1Offset;
  // The icon address is the banner's offset, the start of all the pictures. With no banner, the
  // first icon has that same offset, 64.
  stat.iconAddr = info.BannerOffset;
  stat.bannerFormat = u8((stat.bannerFormat & ~(CARD_STAT_BANNER_MASK | CARD_STAT_ANIM_MASK)) |
                         (cfg.BannerFormat & CARD_STAT_BANNER_MASK) | (cfg.IconAnimType & CARD_STAT_ANIM_MASK));
  for (u32 i = 0; i < 8; ++i) {
    // Each icon owns two bits in both words. All eight pairs are cleared first, so icons dropped
    // since the last write leave nothing behind, and a cleared speed ends the list. Two
    // direct-colour icons give an icon format of 0x000A.
    const u16 mask = u16(3u << (2 * i));
    stat.iconFormat = u16(stat.iconFormat & ~mask);
    stat.iconSpeed = u16(stat.iconSpeed & ~mask);
    if (i < cfg.IconCount) {
      stat.iconFormat = u16(stat.iconFormat | ((u32(cfg.IconFormat) & 3u) << (2 * i)));
      stat.iconSpeed = u16(stat.iconSpeed | ((u32(cfg.IconSpeeds[i]) & 3u) << (2 * i)));
    }
  }
  m_CB[CS_WRITING] = cb;
  // The inner state tells this first step apart from the header write that follows, while the card
  // state is CS_WRITING for both, as they share one functor. The target set below covers both
  // steps.
  SetState(IS_WRITINGSTATUS, CS_WRITING);
  m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
  m_TargetTransferSize = file->TotalHeaderSize + MEMCARD_TARGET_STATUS_EXTRA;
  const s32 r = CARDSetStatusAsync(s32(m_Slot), file->FileInfo.fileNo, &stat, &SetStatusDoneCB);
  if (r != CARD_RESULT_READY) {
    SetState(IS_MOUNTED, CS_MOUNTED);
    return r;
  }
  // SetStatusDoneCB picks these two up to write the header, so the record and the caller's buffer
  // must stay valid until the functor is called.
  m_pFileCB = file;
  m_pDataCB = headerData;
  return r;
}

s32 MemCard::DeleteFile(const char* name, MemCardFunctor cb) {
  if (m_State != IS_MOUNTED) return MEMCARD_RESULT_WRONG_STATE;
  m_CB[CS_DELETING] = cb;
  MC_FILE* open = m_OpenFiles.Find(tzStringHash(name));
  // A file this layer holds open is closed before it is deleted, which ends the caller's MC_FILE
  // pointer too. If the close is refused, the record is kept and the deletion is still tried.
  if (open != nullptr && CARDClose(&open->FileInfo) == CARD_RESULT_READY) m_OpenFiles.Delete(open);
  SetState(IS_DELETING, CS_DELETING);
  m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
  m_TargetTransferSize = MEMCARD_TARGET_DELETE;
  const s32 r = CARDDeleteAsync(s32(m_Slot), name, &DeleteDoneCB);
  if (r != CARD_RESULT_READY) SetState(IS_MOUNTED, CS_MOUNTED);
  return r;
}

s32 MemCard::FormatCard(MemCardFunctor cb) {
  // A card mounted with an error may be formatted as well, since formatting is the way to make it
  // usable.
  if (m_State != IS_MOUNTED && m_State != IS_MOUNTED_ERROR) return MEMCARD_RESULT_WRONG_STATE;
  m_CB[CS_FORMATTING] = cb;
  SetState(IS_FORMATTING, CS_FORMATTING);
  m_LastTransferSize = u32(CARDGetXferredBytes(s32(m_Slot)));
  m_TargetTransferSize = MEMCARD_TARGET_FORMAT;
  const s32 r = CARDFormatAsync(s32(m_Slot), &FormatDoneCB);
  // Unlike the other operations, a refused format falls back to idle rather than mounted, so
  // access must begin again with BeginCardAccess.
  if (r != CARD_RESULT_READY) SetState(IS_IDLE, CS_IDLE);
  return r;
}

// ---- completion routines ---------------------------------------------------------------------

void MemCard::CheckDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  if (result == CARD_RESULT_READY) card.SetState(IS_MOUNTED, CS_MOUNTED);
  else card.SetState(IS_IDLE, CS_IDLE);
  // The check is the last part of mounting, so it answers the functor that BeginCardAccess stored.
  card.m_CB[CS_MOUNTING](u32(chan), result);
}

void MemCard::FormatDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  if (result == CARD_RESULT_READY) {
    card.QueryFreeSpace();
    card.SetState(IS_MOUNTED, CS_MOUNTED);
  } else {
    card.SetState(IS_IDLE, CS_IDLE);
  }
  card.m_CB[CS_FORMATTING](u32(chan), result);
}

void MemCard::CreateDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  card.QueryFreeSpace();
  // Frees the record of a file that was never made; on success it stays in m_OpenFiles, and the
  // caller closes it with CloseFile.
  if (result != CARD_RESULT_READY && card.m_pFileCB != nullptr) {
    card.m_OpenFiles.Delete(card.m_pFileCB);
    card.m_pFileCB = nullptr;
  }
  // The state is settled before the functor runs, so the functor may start the next operation
  // itself. Reprobe may turn the slot idle after this, yet the functor still gets the creation's
  // own result.
  card.SetState(IS_MOUNTED, CS_MOUNTED);
  card.Reprobe();
  card.QueryFreeSpace();
  card.m_CB[CS_CREATING](u32(chan), result);
}

void MemCard::DeleteDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  card.QueryFreeSpace();
  card.SetState(IS_MOUNTED, CS_MOUNTED);
  card.Reprobe();
  card.QueryFreeSpace();
  card.m_CB[CS_DELETING](u32(chan), result);
}

void MemCard::ReadDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  card.SetState(IS_MOUNTED, CS_MOUNTED);
  // If the card has gone meanwhile, the slot is already idle when the functor sees a successful
  // read.
  card.Reprobe();
  card.m_CB[CS_READING](u32(chan), result);
}

void MemCard::WriteDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  card.SetState(IS_MOUNTED, CS_MOUNTED);
  card.Reprobe();
  card.m_CB[CS_WRITING](u32(chan), result);
}

void MemCard::SetStatusDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  // Ends the chain early: the functor gets the status step's result and no header is written.
  if (result != CARD_RESULT_READY || card.m_pFileCB == nullptr) {
    card.SetState(IS_MOUNTED, CS_MOUNTED);
    card.m_CB[CS_WRITING](u32(chan), result);
    return;
  }
  card.m_State = IS_MOUNTED;
  MC_FILE* file = card.m_pFileCB;
  const u32 length = card.PadWrite(file->TotalHeaderSize);
  card.SetState(IS_WRITING, CS_WRITING);
  // Writes the header at offset 0, where the status entry's addresses expect it. WriteDoneCB then
  // calls the functor, so it isn't called here unless this start is refused, keeping it to one
  // call for the whole operation.
  const s32 r = CARDWriteAsync(&file->FileInfo, card.m_pDataCB, s32(length), 0, &WriteDoneCB);
  if (r != CARD_RESULT_READY) {
    card.SetState(IS_MOUNTED, CS_MOUNTED);
    card.m_CB[CS_WRITING](u32(chan), r);
  }
}

void MemCard::CardRemovedCB(s32 chan, s32 /*result*/) {
  MemCard& card = g_MemCards[chan];
  card.SetState(IS_IDLE, CS_IDLE);
  card.m_LastTransferSize = 0;
  // The records go without a CARDClose, and any pointers callers still hold to them end here.
  card.ReleaseAllRecords();
  card.m_pFileCB = nullptr;
  // No operation in this layer fills the CS_IDLE functor; whoever wants to hear of a removal sets
  // it directly, and while it is empty nothing is called.
  card.m_CB[CS_IDLE](u32(chan), CARD_RESULT_NOCARD);
}
