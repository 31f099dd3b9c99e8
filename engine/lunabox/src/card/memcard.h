// The memory-card layer: one MemCard in front of each of the two card slots.
//
// A MemCard owns what the card library needs while its card is in use (the
// mount work area, the open-file records), keeps the slot's state, and turns
// every card operation into one asynchronous step: the caller hands over a
// MemCardFunctor, the layer starts the library call, and when the library
// reports completion (on the main thread, from CARDPoll) the layer updates the
// slot's state and calls the functor once with the slot and the result.
//
// Results: 0 when started (or done, for the synchronous calls); -100 when the
// slot is not in the state the operation needs (nothing is started, nothing
// changes, no callback follows); otherwise the card library's own code.
#pragma once

#include <cstddef>
#include <new>

#include "engine/global/src/core/slotpool.h"
#include "engine/global/src/core/types.h"
#include "sdk/card/card.h"

// The layer's own result: the slot is not in the state the operation needs.
constexpr s32 MEMCARD_RESULT_WRONG_STATE = -100;
// An open or create with every file record in use.
constexpr s32 MEMCARD_RESULT_NO_RECORD = CARD_RESULT_LIMIT;

constexpr u32 MEMCARD_MAX_OPEN_FILES = 16;
constexpr u32 MEMCARD_WORKAREA_BYTES = 41474;

// Transfer targets of the operations (the progress display's).
constexpr u32 MEMCARD_TARGET_MOUNT = 40960;
constexpr u32 MEMCARD_TARGET_FORMAT = 40960;
constexpr u32 MEMCARD_TARGET_CREATE = 16384;
constexpr u32 MEMCARD_TARGET_DELETE = 16384;
constexpr u32 MEMCARD_TARGET_STATUS_EXTRA = 16384;
constexpr u32 MEMCARD_TARGET_WRITE_EXTRA = 8192;

// ---- the functor -----------------------------------------------------------------------

// One callable object held in place: its first word is its virtual table, and
// a zero first word means empty (an empty functor is never called).  Copied by
// value, so the caller's copy may go out of scope.
class MemCardFunctor {
public:
  class MCInternalFunctorBase {
  public:
    virtual void Call(u32 slot, s32 result) = 0;
    void* m_pData = nullptr;

  protected:
    ~MCInternalFunctorBase() = default;
  };

  // Calls a member function (slot, result, data) of an object; the member's
  // return value is not used.
  template <typename C>
  class MCMemberFunctor final : public MCInternalFunctorBase {
  public:
    typedef long (C::*Func)(unsigned long slot, long result, void* data);
    MCMemberFunctor(C* object, Func func, void* data = nullptr) : m_pFunc(func), m_pObject(object) { m_pData = data; }
    void Call(u32 slot, s32 result) override { (m_pObject->*m_pFunc)(slot, result, m_pData); }
    Func m_pFunc;
    C* m_pObject;
  };

  // The console kept six 32-bit words; a member function pointer and two data
  // pointers need more on this host, which the storage holds.
  struct SizeProbe {
    long F(unsigned long, long, void*) { return 0; }
  };
  static constexpr std::size_t kStorageBytes =
      sizeof(MCMemberFunctor<SizeProbe>) > 24 ? sizeof(MCMemberFunctor<SizeProbe>) : 24;

  MemCardFunctor() { ClearFirstWord(); }
  template <typename C>
  MemCardFunctor(C* object, typename MCMemberFunctor<C>::Func func, void* data = nullptr) {
    static_assert(sizeof(MCMemberFunctor<C>) <= kStorageBytes, "a member functor fits the in-place storage");
    static_assert(alignof(MCMemberFunctor<C>) <= alignof(void*), "and its alignment");
    new (m_Storage) MCMemberFunctor<C>(object, func, data);
  }
  MemCardFunctor(const MemCardFunctor& other) = default;
  MemCardFunctor& operator=(const MemCardFunctor& other) = default;

  bool IsEmpty() const {
    void* first;
    __builtin_memcpy(&first, m_Storage, sizeof first);
    return first == nullptr;
  }
  // Calls the object; nothing when empty.
  void operator()(u32 slot, s32 result) {
    if (!IsEmpty()) std::launder(reinterpret_cast<MCInternalFunctorBase*>(m_Storage))->Call(slot, result);
  }

private:
  void ClearFirstWord() { __builtin_memset(m_Storage, 0, sizeof(void*)); }
  alignas(void*) unsigned char m_Storage[kStorageBytes];
};

// ---- the layer -------------------------------------------------------------------------

class MemCard {
public:
  enum INTERNAL_STATE {
    IS_IDLE = 0,
    IS_ERROR = 1,   // never entered
    IS_MOUNTING = 2,
    IS_CARDCHECK = 3,
    IS_MOUNTED = 4,
    IS_MOUNTED_ERROR = 5,
    IS_FORMATTING = 6,
    IS_CREATING = 7,
    IS_DELETING = 8,
    IS_READING = 9,
    IS_WRITING = 10,
    IS_WRITINGSTATUS = 11,
  };
  enum CARD_STATE {
    CS_IDLE = 0,
    CS_MOUNTING = 1,
    CS_MOUNTED = 2,
    CS_MOUNTED_ERROR = 3,
    CS_FORMATTING = 4,
    CS_CREATING = 5,
    CS_DELETING = 6,
    CS_READING = 7,
    CS_WRITING = 8,
    CS_END = 9,
  };

  struct CARD_INFO {
    s32 CardSize = 0;
    s32 SectorSize = 0;
    s32 FreeBytes = 0;
    s32 FreeFiles = 0;
  };

  // Offsets within a file's header data.
  struct ICON_DATA_INFO {
    u16 Comment1Offset = 0;
    u16 Comment2Offset = 0;
    u16 BannerOffset = 0;
    u16 BannerCLUTOffset = 0;
    u32 IconOffset[8] = {};
    u32 IconCLUTOffset = 0;
    void* pHeaderData = nullptr;
  };

  // A file's header: comments, banner and icons.
  struct ICON_CONFIG {
    u8 BannerFormat = 0;   // 0 none, 1 indexed (3072 + 512 palette), 2 direct colour (6144)
    u8 IconCount = 0;      // 0 to 8 frames
    s8 IconFormat = 0;     // 0 none, 1 indexed (1024 a frame + 512 palette), 2 direct colour (2048)
    s8 IconAnimType = 0;   // 0 or 4
    s8 IconSpeeds[8] = {};  // the first 0 ends the list
    u32 HeaderSize = 0;    // computed by the layer

    // The header's byte size for this configuration.
    u32 ComputeHeaderSize() const;
    void GetValidDataInfo(ICON_DATA_INFO& info) const;
  };

  struct MC_FILE {
    CARDFileInfo FileInfo;
    ICON_CONFIG IconCfg;
    u32 TotalHeaderSize = 0;   // the header rounded up to the sector size: where the data begin
  };

  explicit MemCard(u32 slot);
  MemCard(const MemCard&) = delete;
  MemCard& operator=(const MemCard&) = delete;

  // Once at start-up: starts the platform's card library.
  static void InitPlatformLibrary();
  // Set once the card library has started.
  static bool s_InitDone;

  s32 BeginCardAccess(MemCardFunctor cb);
  // Back to idle, whatever the state; closes every record.
  void Unmount();
  s32 FileExists(const char* name);
  s32 OpenFile(const char* name, MC_FILE*& file, u32* length = nullptr);
  s32 CloseFile(MC_FILE* file);
  s32 CreateFile(const char* name, u32 dataSize, ICON_CONFIG* config, MC_FILE*& file, MemCardFunctor cb);
  s32 InternalReadFile(MC_FILE* file, void* buffer, u32 length, u32 offset, MemCardFunctor cb);
  // The buffer must hold length rounded up to the sector size.
  s32 InternalWriteFile(MC_FILE* file, void* buffer, u32 length, u32 offset, MemCardFunctor cb, bool progress);
  // headerData must hold the file's TotalHeaderSize bytes.
  s32 WriteFileIconData(MC_FILE* file, void* headerData, MemCardFunctor cb);
  s32 DeleteFile(const char* name, MemCardFunctor cb);
  s32 FormatCard(MemCardFunctor cb);

  INTERNAL_STATE m_State = IS_IDLE;
  u32 m_Slot;
  CARD_STATE m_CardState = CS_IDLE;
  CARD_INFO m_CardInfo;
  u32 m_LastTransferSize = 0;
  u32 m_TargetTransferSize = 0;
  MemCardFunctor m_CB[CS_END];
  tzStaticSortedSlot<MC_FILE, MEMCARD_MAX_OPEN_FILES> m_OpenFiles;
  MC_FILE* m_pFileCB = nullptr;
  void* m_pDataCB = nullptr;
  u32 m_GameId = 0;
  u16 m_CompanyId = 0;
  alignas(32) u8 m_CardWorkArea[MEMCARD_WORKAREA_BYTES];

  // The 512-aligned 40960 bytes of the work area lent to the library.
  void* WorkArea();
  // The header size rounded up to the slot's sector size.
  u32 RoundToSector(u32 size) const;
  // bytes rounded up to a multiple of the card's sector size (a power of two).
  u32 AlignBytesToSectorSize(unsigned long bytes) const;
  // Drops the record of an open file without closing it (after a card
  // input/output error the file is not closed, but its record is freed).
  void ForgetFile(MC_FILE* file);

  // The release program's mount completion for a card that mounted broken:
  // the platform's check has run; on success the card is mounted.
  static void CardCheckBrokenDoneCB(long slot, long result);

private:
  void SetState(INTERNAL_STATE state, CARD_STATE cardState) {
    m_State = state;
    m_CardState = cardState;
  }
  void QueryFreeSpace();
  // Probes again after a completion: card size and sector size, or idle.
  void Reprobe();
  void ReleaseAllRecords();
  MC_FILE* NewRecord(const char* name);
  // Pads a write length to the sector size, reported.
  u32 PadWrite(u32 length) const;

  // Each program's own (memcard_dev.cpp, memcard_release.cpp).
  static void MountDoneCB(s32 chan, s32 result);
  static void CheckDoneCB(s32 chan, s32 result);
  static void FormatDoneCB(s32 chan, s32 result);
  static void CreateDoneCB(s32 chan, s32 result);
  static void DeleteDoneCB(s32 chan, s32 result);
  static void ReadDoneCB(s32 chan, s32 result);
  static void WriteDoneCB(s32 chan, s32 result);
  static void SetStatusDoneCB(s32 chan, s32 result);
  static void CardRemovedCB(s32 chan, s32 result);
};

// The two slots' objects, built before start-up; slot n is element n.
extern MemCard g_MemCards[CARD_NUM_SLOTS];
