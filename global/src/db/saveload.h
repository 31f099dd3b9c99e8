// The save and load flow: the game's one save file, "VantorSoccer", on the
// memory card.
//
// Each of the five operations mounts the card, does its work as a chain of
// asynchronous steps over the memory-card layer, closes what it opened,
// unmounts the card, and ends by calling the caller's callback once with a
// result: 0 on success, SAVELOAD_RESULT_NOT_OUR_SAVE when the card holds a
// file of this name that is not a valid save of this program, otherwise the
// code of the step that failed.  One operation runs at a time for the whole
// program; a start while one runs is refused with MEMCARD_RESULT_WRONG_STATE
// (-100) and changes nothing.
//
// The file: the header (two 32-byte comment lines, the banner and one icon
// frame, padded to the sector), then from the file's header size on the data
// part: the payload's size S and its CRC-32 (big-endian), the payload of the
// game-information store, zero padding.
//
// The steps run from the card library's completions and the disc's read
// completions, which PollDevices delivers; the game calls it once a frame.
//
// The release program's file differs (saveload_release.cpp): its data part
// lies right after the 8256 bytes of the header, not at the header's sector
// end, and begins with three words: the payload's size, its CRC-32 and the
// CRC-32 of the file's header.  The header's pictures and comment lines are
// read once at start-up (LoadMemoryCardIconData); a load refuses a file whose
// header no longer matches its checksum word.  Its buffers stay until
// FreeAllCallbackMemory, which the save and load scene calls once it has
// handled a finished operation.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/lunabox/src/card/memcard.h"

// The file exists but is not a valid save of this program.
constexpr s32 SAVELOAD_RESULT_NOT_OUR_SAVE = -1000;
// A banner or icon picture on the disc is missing or not readable.
constexpr s32 SAVELOAD_RESULT_BAD_PICTURE = CARD_RESULT_FATAL_ERROR;

constexpr const char* SAVELOAD_FILE_NAME = "VantorSoccer";
constexpr const char* SAVELOAD_COMMENT_1 = "Vantor Soccer";
constexpr const char* SAVELOAD_COMMENT_2 = "";
constexpr const char* SAVELOAD_BANNER_FILE = "art/fe/MC_Banner.tpl";
constexpr const char* SAVELOAD_ICON_FILE = "art/fe/MC_icon.tpl";
constexpr u32 SAVELOAD_BLOCK_SIZE = 8192;
// Bytes before the payload in the data part: its size and its CRC-32.
constexpr u32 SAVELOAD_DATA_HEADER = 8;
// The release program's: its size, its CRC-32 and the header's CRC-32.
constexpr u32 SAVELOAD_RELEASE_DATA_HEADER = 12;
// The release program's header: comments, the direct-colour banner, one icon.
constexpr u32 SAVELOAD_ICON_REGION_SIZE = 8256;

namespace SaveLoad {

typedef void (*Callback)(s32 result);

// Each returns 0 when started, otherwise the memory-card layer's result (-100
// while an operation runs or the slot is busy, or the card's probe or mount
// code); nothing follows then.
s32 StartFileExistsCheck(int slot, Callback callback);
s32 StartFormat(int slot, Callback callback);
s32 StartDelete(int slot, Callback callback);
// performLoad false: only opens the file.  testGameID: compares the save's
// identity with the profile's (DidGameIDChange) and loads nothing.
s32 StartLoad(int slot, Callback callback, bool performLoad, bool testGameID);
s32 StartSave(int slot, Callback callback);

// The last identity test that reached valid data found another identity.
bool DidGameIDChange();
// True from a successful start until its callback.
bool CardBusy();
// The 8192-byte blocks a save takes (the slot is not used).
s32 GetSaveBlockSize(int slot);

// Delivers the card's completions and moves the disc reads of a save: once a
// frame, and while the reset waits for an operation to finish.
void PollDevices();

// The save's header configuration.
MemCard::ICON_CONFIG SaveIconConfig();

// The pixel data of a picture file's first image: the word at 8 is the image
// table's offset, the table's first word the image header's, the header's word
// at 8 the pixels'.  Null when the chain leaves the file or fewer than
// pixelBytes follow the pixels' offset.
const u8* PicturePixels(const u8* file, u32 fileSize, u32 pixelBytes);

// Buffers the flows hold at this moment (read, header, data and disc buffers).
u32 BuffersInUse();

#if TZ_RELEASE
// Once at start-up, after the language is chosen: the header's comment lines
// (the memory card's title and description) and the banner's and icon's
// picture files from the disc.  A missing or short picture marks the cache
// bad: a save that must create the file then fails with
// SAVELOAD_RESULT_BAD_PICTURE, naming the picture.
void LoadMemoryCardIconData();
// The cache's pictures were both read whole.
bool IconDataCacheGood();
// The blocks (8192 bytes, whatever the card) a save of the payload takes: its
// data part and its header.
u32 SaveBlockCount(u32 payloadSize);
// Whether the card in the slot can take a new save file: the save's blocks,
// in the card's sectors, fit its free bytes, and a directory entry is free
// (the figures of the slot's last mount).
bool HasEnoughFreeSpace(int slot);
bool HasEnoughFreeSpaceFor(int slot, u32 payloadSize);
// Frees the buffers of the last finished save and load.
void FreeAllCallbackMemory();

// The header checksum of this run: 0 until the first file is made or loaded.
extern u32 gIconCRC;
#endif

}  // namespace SaveLoad
