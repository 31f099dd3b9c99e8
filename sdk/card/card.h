// sdk/card: the console's memory-card library over card images, one file per
// slot in the program's data folder.
//
// The folder is "$XDG_DATA_HOME/<program>/" (without XDG_DATA_HOME,
// "~/.local/share/<program>/"); the program names itself at start-up, so the two
// programs never share a card.  Slot 0's image ("card0.img") is made, formatted,
// the first time the slot is probed; slot 1 ("card1.img") holds no card unless
// its image exists.
//
// An image is 64 blocks of CARD_SECTOR_SIZE bytes: block 0 is the system area
// (a checksummed header and the directory of files, each tagged with the disc's
// game and maker codes and holding its status fields), the others hold files,
// each one run of whole blocks.  The image is read whole at mount and every
// change is written whole beside it, flushed and renamed over it, so a change
// lands entirely or not at all.  An image that is damaged or of the wrong size
// mounts CARD_RESULT_BROKEN; a format repairs it.
//
// Asynchronous operations run one at a time per slot and finish on the main
// thread, inside CARDPoll, which the program calls at a fixed point of its
// frame: an operation started before a poll is done at that poll (card_faults.h
// changes that).  Completion routines may start the next operation.
//
// Reads move whole CARD_READ_SIZE units, writes whole sectors; a file's length is
// a whole number of sectors.
#pragma once

#include <cstdint>

// ---- constants -----------------------------------------------------------------

// Results, with the console library's numbers.
constexpr std::int32_t CARD_RESULT_READY = 0;
constexpr std::int32_t CARD_RESULT_BUSY = -1;
constexpr std::int32_t CARD_RESULT_WRONGDEVICE = -2;   // something else is in the slot
constexpr std::int32_t CARD_RESULT_NOCARD = -3;
constexpr std::int32_t CARD_RESULT_NOFILE = -4;
constexpr std::int32_t CARD_RESULT_IOERROR = -5;       // the card is damaged
constexpr std::int32_t CARD_RESULT_BROKEN = -6;        // its file system is corrupted
constexpr std::int32_t CARD_RESULT_EXIST = -7;
constexpr std::int32_t CARD_RESULT_NOENT = -8;         // the directory is full
constexpr std::int32_t CARD_RESULT_INSSPACE = -9;
constexpr std::int32_t CARD_RESULT_NOPERM = -10;
constexpr std::int32_t CARD_RESULT_LIMIT = -11;        // past the file's end
constexpr std::int32_t CARD_RESULT_NAMETOOLONG = -12;
constexpr std::int32_t CARD_RESULT_ENCODING = -13;     // formatted for another region
constexpr std::int32_t CARD_RESULT_CANCELED = -14;
constexpr std::int32_t CARD_RESULT_FATAL_ERROR = -128; // an argument the library refuses

constexpr std::int32_t CARD_SLOT_A = 0;
constexpr std::int32_t CARD_SLOT_B = 1;
constexpr std::int32_t CARD_NUM_SLOTS = 2;

// The work area a mount borrows until the unmount, aligned to CARD_WORKAREA_ALIGN.
constexpr std::int32_t CARD_WORKAREA_SIZE = 40960;
constexpr std::int32_t CARD_WORKAREA_ALIGN = 512;
// Unit of reads; sector size, the unit of writes and of file lengths.
constexpr std::int32_t CARD_READ_SIZE = 512;
constexpr std::int32_t CARD_SECTOR_SIZE = 8192;
// The card's size as CARDProbeEx reports it (megabits), and its blocks.
constexpr std::int32_t CARD_MEM_SIZE_MBITS = 4;
constexpr std::int32_t CARD_BLOCKS = 64;
constexpr std::int32_t CARD_SYSTEM_BLOCKS = 1;
constexpr std::int32_t CARD_MAX_FILE = 127;
constexpr std::int32_t CARD_FILENAME_MAX = 32;
constexpr std::int32_t CARD_ICON_MAX = 8;

// Status fields: the banner byte and the two-bit icon fields.
constexpr std::uint8_t CARD_STAT_BANNER_NONE = 0;
constexpr std::uint8_t CARD_STAT_BANNER_C8 = 1;
constexpr std::uint8_t CARD_STAT_BANNER_RGB5A3 = 2;
constexpr std::uint8_t CARD_STAT_BANNER_MASK = 3;
constexpr std::uint8_t CARD_STAT_ANIM_BOUNCE = 4;
constexpr std::uint8_t CARD_STAT_ANIM_MASK = 4;
constexpr std::uint16_t CARD_STAT_ICON_MASK = 3;
constexpr std::uint16_t CARD_STAT_SPEED_MASK = 3;

// ---- structs ---------------------------------------------------------------------

// Called with the slot and the result; on the main thread, from CARDPoll.
typedef void (*CARDCallback)(std::int32_t chan, std::int32_t result);

// One open file.
struct CARDFileInfo {
  std::int32_t chan = -1;
  std::int32_t fileNo = -1;
  std::int32_t offset = 0;        // of the last transfer
  std::int32_t length = 0;        // the file's length in bytes
  std::uint16_t iBlock = 0;       // its first block
};

// A file's status.  CARDSetStatusAsync stores bannerFormat, iconAddr,
// iconFormat, iconSpeed and commentAddr; CARDGetStatus fills every field, the
// offsets from those five.
struct CARDStat {
  char fileName[CARD_FILENAME_MAX];
  std::uint32_t length;
  std::uint32_t time;             // seconds of the last status change
  char gameName[4];
  char company[2];
  std::uint8_t bannerFormat;
  std::uint32_t iconAddr;
  std::uint16_t iconFormat;
  std::uint16_t iconSpeed;
  std::uint32_t commentAddr;
  // Offsets of the header's parts within the file (CARDGetStatus).
  std::uint32_t offsetBanner;
  std::uint32_t offsetBannerTlut;
  std::uint32_t offsetIcon[CARD_ICON_MAX];
  std::uint32_t offsetIconTlut;
  std::uint32_t offsetData;
};

// ---- start-up --------------------------------------------------------------------

// Starts the library; calling it again changes nothing.
void CARDInit();

// Names the program's data folder (a plain name: no '/', not "." or ".."),
// below XDG_DATA_HOME or ~/.local/share.  Mounted slots are unmounted.  False
// (reported) for a refused name.
bool CARDSetProgramName(const char* name);

// The folder of the images, without a trailing '/'; empty before a name is set.
const char* CARDGetFolder();

// The path of a slot's image, or an empty text.
const char* CARDGetImagePath(std::int32_t chan);

// Delivers the completions that are due (see the top of this file).
void CARDPoll();

// True while an asynchronous operation is under way on either slot.
bool CARDIsBusy();

// ---- the card ----------------------------------------------------------------------

// Whether a card is in the slot: READY with its size (megabits) and sector size,
// NOCARD, WRONGDEVICE or BUSY (an operation is under way on it).
std::int32_t CARDProbeEx(std::int32_t chan, std::int32_t* memSize, std::int32_t* sectorSize);

// Mounts the card; attachCallback gets the mount's result (READY, BROKEN for a
// damaged image, ENCODING, NOCARD, IOERROR), detachCallback -3 if the card is
// later pulled while mounted.  After BROKEN or ENCODING only a format is
// allowed.  workArea must be CARD_WORKAREA_SIZE bytes aligned to 512.
std::int32_t CARDMountAsync(std::int32_t chan, void* workArea, CARDCallback detachCallback,
                            CARDCallback attachCallback);

// Checks the mounted card's file system and repairs a card that mounted BROKEN
// while its file system is sound (READY; a damaged one stays BROKEN).
std::int32_t CARDCheckAsync(std::int32_t chan, CARDCallback callback);

// The free bytes (whole free blocks) and free directory entries.
std::int32_t CARDFreeBlocks(std::int32_t chan, std::int32_t* bytesNotUsed, std::int32_t* filesNotUsed);

// Ends the mount; an operation still under way is cancelled without a callback.
std::int32_t CARDUnmount(std::int32_t chan);

// Erases the card, which must be mounted (also after BROKEN or ENCODING).
std::int32_t CARDFormatAsync(std::int32_t chan, CARDCallback callback);

// Bytes moved by the slot's operations since the mount.
std::int32_t CARDGetXferredBytes(std::int32_t chan);

// ---- files ---------------------------------------------------------------------------
// Files are found by name among those tagged with the disc's codes.

std::int32_t CARDOpen(std::int32_t chan, const char* fileName, CARDFileInfo* fileInfo);
std::int32_t CARDClose(CARDFileInfo* fileInfo);

// Creates a file of size bytes (a whole number of sectors), filled with zeros,
// and opens it into fileInfo when it is done.
std::int32_t CARDCreateAsync(std::int32_t chan, const char* fileName, std::uint32_t size,
                             CARDFileInfo* fileInfo, CARDCallback callback);
std::int32_t CARDDeleteAsync(std::int32_t chan, const char* fileName, CARDCallback callback);

// length whole CARD_READ_SIZE units for a read, whole sectors for a write, at
// any byte offset inside the file (LIMIT past its end).
std::int32_t CARDReadAsync(CARDFileInfo* fileInfo, void* buf, std::int32_t length, std::int32_t offset,
                           CARDCallback callback);
std::int32_t CARDWriteAsync(CARDFileInfo* fileInfo, const void* buf, std::int32_t length,
                            std::int32_t offset, CARDCallback callback);

std::int32_t CARDGetStatus(std::int32_t chan, std::int32_t fileNo, CARDStat* stat);
std::int32_t CARDSetStatusAsync(std::int32_t chan, std::int32_t fileNo, const CARDStat* stat,
                                CARDCallback callback);
