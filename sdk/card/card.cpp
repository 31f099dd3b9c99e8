// The memory-card library over card images (card.h), with its fault injector
// and log (card_faults.h).
//
// The library's bookkeeping lives in C-library memory, never in the engine's
// heaps.
#include "sdk/card/card.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "sdk/card/card_faults.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"

namespace {

// ---- the image layout ----------------------------------------------------------
// Block 0: the header (magic, checksum of the rest of the block, block count,
// sector size) and then the directory, CARD_MAX_FILE entries of kEntrySize
// bytes.  All numbers big-endian.

constexpr std::uint32_t kImageSize = std::uint32_t(CARD_BLOCKS) * CARD_SECTOR_SIZE;
// Eight characters without a terminator, so it is copied and compared by sizeof and not as a
// string.
constexpr char kMagic[8] = {'M', 'D', 'C', 'A', 'R', 'D', '0', '1'};
constexpr std::uint32_t kChecksumAt = 8;
constexpr std::uint32_t kBlocksAt = 12;
constexpr std::uint32_t kSectorAt = 16;
constexpr std::uint32_t kDirectoryAt = 64;
constexpr std::uint32_t kEntrySize = 64;
// The entry count, the entry size and the directory's start are tied together: changing one of
// them alone stops the build here.
static_assert(kDirectoryAt + CARD_MAX_FILE * kEntrySize == CARD_SECTOR_SIZE, "the directory fills block 0");

// Directory entry fields.
constexpr std::uint32_t kEntName = 0;
constexpr std::uint32_t kEntGame = 32;
constexpr std::uint32_t kEntCompany = 36;
constexpr std::uint32_t kEntBanner = 38;
constexpr std::uint32_t kEntUsed = 39;
constexpr std::uint32_t kEntLength = 40;
constexpr std::uint32_t kEntFirstBlock = 44;
constexpr std::uint32_t kEntBlockCount = 46;
constexpr std::uint32_t kEntTime = 48;
constexpr std::uint32_t kEntIconAddr = 52;
constexpr std::uint32_t kEntCommentAddr = 56;
constexpr std::uint32_t kEntIconFormat = 60;
constexpr std::uint32_t kEntIconSpeed = 62;

// These four work byte by byte, so the image reads the same on hosts of either byte order and its
// fields need no alignment.
std::uint32_t Get32(const std::uint8_t* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
std::uint16_t Get16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v >> 24);
  p[1] = std::uint8_t(v >> 16);
  p[2] = std::uint8_t(v >> 8);
  p[3] = std::uint8_t(v);
}
void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = std::uint8_t(v >> 8);
  p[1] = std::uint8_t(v);
}

// The usual reflected CRC-32, one bit at a time: it starts from all ones and inverts the end
// result. 0 - (crc & 1) is all ones when the low bit is set and 0 otherwise, so the polynomial is
// mixed in without a branch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= data[i];
    for (int b = 0; b < 8; ++b) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The checksum covers block 0 from the block count to the end of the directory, leaving out the
// magic and the checksum itself. It must be renewed after each directory change, or ImageIsSound
// rejects the card at the next mount. File contents are not covered.
void SealSystemArea(std::vector<std::uint8_t>& image) {
  Put32(&image[kChecksumAt], Crc32(&image[kBlocksAt], CARD_SECTOR_SIZE - kBlocksAt));
}

// Zero filling already makes an empty directory, because an entry whose used byte is 0 is free.
// Only the header has to be written before sealing.
std::vector<std::uint8_t> FormattedImage() {
  std::vector<std::uint8_t> image(kImageSize, 0);
  std::memcpy(&image[0], kMagic, sizeof kMagic);
  Put32(&image[kBlocksAt], CARD_BLOCKS);
  Put32(&image[kSectorAt], CARD_SECTOR_SIZE);
  SealSystemArea(image);
  return image;
}

// Points into the vector it is given, and does not check fileNo; ValidFile does that for numbers
// that come from the caller. An entry pointer taken from a copied image edits only that copy.
std::uint8_t* Entry(std::vector<std::uint8_t>& image, std::int32_t fileNo) {
  return &image[kDirectoryAt + std::uint32_t(fileNo) * kEntrySize];
}

// Whether the image is a sound card: size, header, checksum and a directory
// whose files lie inside the card without overlapping.
bool ImageIsSound(const std::vector<std::uint8_t>& image) {
  // The size test must come first: the tests below index the image at fixed places and would read
  // outside a short one.
  if (image.size() != kImageSize) return false;
  if (std::memcmp(&image[0], kMagic, sizeof kMagic) != 0) return false;
  if (Get32(&image[kChecksumAt]) != Crc32(&image[kBlocksAt], CARD_SECTOR_SIZE - kBlocksAt)) return false;
  if (Get32(&image[kBlocksAt]) != std::uint32_t(CARD_BLOCKS) || Get32(&image[kSectorAt]) != std::uint32_t(CARD_SECTOR_SIZE))
    return false;
  bool taken[CARD_BLOCKS] = {};
  for (std::int32_t f = 0; f < CARD_MAX_FILE; ++f) {
    const std::uint8_t* e = &image[kDirectoryAt + std::uint32_t(f) * kEntrySize];
    if (e[kEntUsed] == 0) continue;
    if (e[kEntUsed] != 1) return false;
    const std::uint32_t first = Get16(e + kEntFirstBlock);
    const std::uint32_t count = Get16(e + kEntBlockCount);
    // Both numbers come from 16-bit fields, so their 32-bit sum cannot wrap. BlockMap relies on
    // this bound when it indexes its array by block without a check.
    if (first < std::uint32_t(CARD_SYSTEM_BLOCKS) || count == 0 || first + count > std::uint32_t(CARD_BLOCKS)) return false;
    if (Get32(e + kEntLength) != count * std::uint32_t(CARD_SECTOR_SIZE)) return false;
    for (std::uint32_t b = first; b < first + count; ++b) {
      // A block claimed twice fails the whole card: a file at blocks 5 to 7 and another starting
      // at 7 collide when the second reaches 7.
      if (taken[b]) return false;
      taken[b] = true;
    }
  }
  return true;
}

// ---- slots ----------------------------------------------------------------------

enum OpKind { OP_NONE, OP_MOUNT, OP_CHECK, OP_FORMAT, OP_CREATE, OP_DELETE, OP_READ, OP_WRITE, OP_SETSTATUS };

// One started operation waiting for its completion in CARDPoll, with the arguments it will need
// then. The name and the status are copied, but fileInfo and the two buffers are the caller's own
// pointers and must stay valid until the completion callback.
struct Pending {
  OpKind kind = OP_NONE;
  // The name under which the completion gets its own log entry, apart from the entry of the call
  // that started it.
  const char* doneName = "";
  CARDCallback callback = nullptr;
  // The operation completes at the first poll whose number is at least startPoll + polls.
  std::uint64_t startPoll = 0;
  std::uint32_t polls = 1;
  // arguments
  char name[CARD_FILENAME_MAX + 1] = {};
  std::uint32_t size = 0;
  CARDFileInfo* fileInfo = nullptr;
  std::int32_t fileNo = -1;
  void* readBuf = nullptr;
  const void* writeBuf = nullptr;
  std::int32_t length = 0;
  std::int32_t offset = 0;
  CARDStat stat = {};
};

// The state of one card slot. mounted without usable is a real state: the image is loaded but
// broken or refused, and then only a check, a format or a new mount is of use. The fault fields
// sit beside the card state, so unmounting leaves them as they are.
struct Slot {
  bool pulled = false;        // taken out by the fault injector
  bool mounted = false;       // mounted, maybe only for a format
  bool usable = false;        // mounted and sound
  // The reason UsableSlot gives while the slot is mounted but not usable.
  std::int32_t mountResult = 0;
  // The working copy of the card while it is mounted. Reads are served from it, and a change
  // replaces it only after the file was written.
  std::vector<std::uint8_t> image;
  CARDCallback detach = nullptr;
  // The detach callback is still owed to the program. It is called from CARDPoll or Complete, not
  // at the moment the card disappears.
  bool removalPending = false;
  std::int32_t xferred = 0;
  // At most one operation per slot; kind OP_NONE means the slot is idle.
  Pending op;
  // faults
  bool full = false;
  bool wrongDevice = false;
  // Used up by the next mount that gets as far as reading an image; 0 means no forced result.
  std::int32_t forcedMount = 0;
  // These three hold log indices. Each is compared with the index of a call on this slot and set
  // back to CARD_FAULT_NEVER when it fires.
  std::int32_t pullAt = CARD_FAULT_NEVER;
  std::int32_t insertAt = CARD_FAULT_NEVER;
  std::int32_t failAt = CARD_FAULT_NEVER;
};

Slot s_Slots[CARD_NUM_SLOTS];
std::string s_Folder;
std::string s_ImagePath[CARD_NUM_SLOTS];
std::uint64_t s_PollCount = 0;
std::uint32_t s_Delay = 1;

// ---- the log ----------------------------------------------------------------------

CARDOperation s_Log[CARD_FAULT_LOG_SIZE];
// Counts the logged calls since the last reset and is also the index the next one gets. The log is
// a ring, so an entry lives at its index modulo CARD_FAULT_LOG_SIZE.
std::uint32_t s_LogCount = 0;

bool ValidChan(std::int32_t chan) { return chan >= 0 && chan < CARD_NUM_SLOTS; }

// Removing a mounted card drops its image and leaves the detach callback owed when one is set. A
// pending operation stays in place and completes with NOCARD. Putting the card back only clears
// pulled; the program has to mount it again.
void PullNow(std::int32_t chan) {
  Slot& s = s_Slots[chan];
  s.pulled = true;
  if (s.mounted) {
    s.mounted = false;
    s.usable = false;
    s.image.clear();
    s.image.shrink_to_fit();
    if (s.detach != nullptr) s.removalPending = true;
  }
}

// Logs a call and applies the faults set for its number.  Returns the log
// index and, through failure, IOERROR when this operation is to fail.
std::uint32_t Log(const char* name, std::int32_t chan, std::int32_t* failure) {
  const std::uint32_t index = s_LogCount++;
  // The result stays 0 until Logged fills it in, so a call that is still running reads as 0 in the
  // log.
  s_Log[index % CARD_FAULT_LOG_SIZE] = CARDOperation{name, chan, 0};
  if (failure != nullptr) *failure = 0;
  if (ValidChan(chan)) {
    Slot& s = s_Slots[chan];
    // Insertion is handled before removal, so when both are set for the same index the card ends
    // up out of the slot.
    if (s.insertAt == std::int32_t(index)) {
      s.pulled = false;
      s.insertAt = CARD_FAULT_NEVER;
    }
    if (s.pullAt == std::int32_t(index)) {
      PullNow(chan);
      s.pullAt = CARD_FAULT_NEVER;
    }
    // The failure is used up here even if the caller passes no failure pointer, as CARDUnmount
    // does, or later returns another error first.
    if (s.failAt == std::int32_t(index)) {
      s.failAt = CARD_FAULT_NEVER;
      if (failure != nullptr) *failure = CARD_RESULT_IOERROR;
    }
  }
  return index;
}

std::int32_t Logged(std::uint32_t index, std::int32_t result) {
  // Skips the result when the ring has already reused the entry. That can happen in Complete,
  // where a detach callback runs between Log and Logged and may log calls of its own.
  if (index + CARD_FAULT_LOG_SIZE >= s_LogCount) s_Log[index % CARD_FAULT_LOG_SIZE].result = result;
  return result;
}

// ---- image files ------------------------------------------------------------------

bool MakeFolder(const std::string& path) {
  std::string at;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    at = path.substr(0, pos);
    if (at.empty()) continue;
    if (mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool ImageExists(std::int32_t chan) {
  struct stat st;
  return !s_ImagePath[chan].empty() && stat(s_ImagePath[chan].c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads the image; false when it cannot be opened.  A short or long file reads
// as it is (and is then not sound).
bool ReadImage(std::int32_t chan, std::vector<std::uint8_t>& out) {
  const int fd = open(s_ImagePath[chan].c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  out.clear();
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // A read error ends the loop just as the end of the file does; an image left short by it fails
    // the size test in ImageIsSound.
    if (n <= 0) break;
    out.insert(out.end(), buffer, buffer + n);
    if (out.size() > kImageSize) break;   // larger than any card: not sound
  }
  close(fd);
  return true;
}

// Writes the image beside the old one, flushes it and renames it over.
bool WriteImage(std::int32_t chan, const std::vector<std::uint8_t>& image) {
  if (s_Folder.empty() || !MakeFolder(s_Folder)) return false;
  // The temporary file lies in the same folder, so the rename below stays within one file system
  // and replaces the old image in one step.
  const std::string temp = s_ImagePath[chan] + ".new";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    OSReport("card: cannot write %s: %s\n", temp.c_str(), std::strerror(errno));
    return false;
  }
  std::size_t done = 0;
  bool ok = true;
  while (done < image.size()) {
    const ssize_t n = write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += std::size_t(n);
  }
  // The data must reach the disk before the rename. In the other order, a crash could leave the
  // image's name on a file whose contents were never written.
  if (ok && fsync(fd) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), s_ImagePath[chan].c_str()) != 0) ok = false;
  if (!ok) {
    OSReport("card: cannot write %s: %s\n", s_ImagePath[chan].c_str(), std::strerror(errno));
    unlink(temp.c_str());
    return false;
  }
  // Flushing the folder makes the rename itself durable. A failure here is ignored, as the new
  // image is already in place.
  const int dir = open(s_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

// Whether a card is in the slot; slot 0's image is made when it is missing.
bool Present(std::int32_t chan) {
  Slot& s = s_Slots[chan];
  // Until CARDSetProgramName has chosen a folder, both slots count as empty.
  if (s.pulled || s_Folder.empty()) return false;
  // A mounted card counts as present without a look at the disk, since its image is held in
  // memory.
  if (s.mounted) return true;
  if (ImageExists(chan)) return true;
  if (chan != CARD_SLOT_A) return false;
  // Asking can therefore write a file: the first probe or mount of slot A creates a formatted
  // card, while slot B stays empty until its image exists.
  return WriteImage(chan, FormattedImage());
}

// ---- the directory ----------------------------------------------------------------

bool NameMatches(const std::uint8_t* e, const char* name) {
  // The length limit matters: a name of CARD_FILENAME_MAX characters fills its field and has no
  // terminator in the image.
  return std::strncmp(reinterpret_cast<const char*>(e + kEntName), name, CARD_FILENAME_MAX) == 0;
}

// Files are told apart by game and company codes as well as by name, so two games can use the same
// file name on one card. The codes are compared by length, having no terminators.
bool OurCodes(const std::uint8_t* e) {
  const DVDDiskID* id = DVDGetCurrentDiskID();
  return std::memcmp(e + kEntGame, id->gameName, 4) == 0 && std::memcmp(e + kEntCompany, id->company, 2) == 0;
}

std::int32_t FindFile(Slot& s, const char* name) {
  for (std::int32_t f = 0; f < CARD_MAX_FILE; ++f) {
    const std::uint8_t* e = Entry(s.image, f);
    if (e[kEntUsed] == 1 && OurCodes(e) && NameMatches(e, name)) return f;
  }
  return -1;
}

std::int32_t FreeEntry(Slot& s) {
  for (std::int32_t f = 0; f < CARD_MAX_FILE; ++f)
    if (Entry(s.image, f)[kEntUsed] == 0) return f;
  return -1;
}

// Marks the system blocks and the blocks of each file, whichever game owns it. Indexing is in
// range because callers come here only with a usable slot, whose image has passed ImageIsSound or
// was freshly formatted.
void BlockMap(Slot& s, bool taken[CARD_BLOCKS]) {
  for (std::int32_t b = 0; b < CARD_BLOCKS; ++b) taken[b] = b < CARD_SYSTEM_BLOCKS;
  for (std::int32_t f = 0; f < CARD_MAX_FILE; ++f) {
    const std::uint8_t* e = Entry(s.image, f);
    if (e[kEntUsed] != 1) continue;
    const std::uint32_t first = Get16(e + kEntFirstBlock);
    for (std::uint32_t b = first; b < first + Get16(e + kEntBlockCount); ++b) taken[b] = true;
  }
}

// First block of a free run of count blocks, or -1.
std::int32_t FindRun(Slot& s, std::uint32_t count) {
  if (s.full) return -1;
  bool taken[CARD_BLOCKS];
  BlockMap(s, taken);
  std::uint32_t run = 0;
  for (std::int32_t b = CARD_SYSTEM_BLOCKS; b < CARD_BLOCKS; ++b) {
    run = taken[b] ? 0 : run + 1;
    if (run == count) return b - std::int32_t(count) + 1;
  }
  return -1;
}

// The checks every file operation makes on its slot.
std::int32_t UsableSlot(std::int32_t chan) {
  if (!ValidChan(chan)) return CARD_RESULT_FATAL_ERROR;
  const Slot& s = s_Slots[chan];
  if (s.wrongDevice) return CARD_RESULT_WRONGDEVICE;
  if (!s.mounted) return CARD_RESULT_NOCARD;
  // A mounted card that cannot be used keeps answering with the reason its mount gave.
  if (!s.usable) return s.mountResult != 0 ? s.mountResult : CARD_RESULT_BROKEN;
  return CARD_RESULT_READY;
}

// The range test must stand before Entry. Unlike FindFile it does not compare the game codes, so a
// file number also reaches entries of other games.
bool ValidFile(Slot& s, std::int32_t fileNo) {
  return fileNo >= 0 && fileNo < CARD_MAX_FILE && Entry(s.image, fileNo)[kEntUsed] == 1;
}

// Commits a changed image; on failure the slot keeps the old one.
std::int32_t Commit(std::int32_t chan, std::vector<std::uint8_t>& changed) {
  SealSystemArea(changed);
  if (!WriteImage(chan, changed)) return CARD_RESULT_IOERROR;
  s_Slots[chan].image.swap(changed);
  return CARD_RESULT_READY;
}

// ---- asynchronous operations -------------------------------------------------------

std::int32_t Start(std::int32_t chan, OpKind kind, const char* doneName, CARDCallback callback, const Pending& args) {
  Slot& s = s_Slots[chan];
  s.op = args;
  s.op.kind = kind;
  s.op.doneName = doneName;
  s.op.callback = callback;
  s.op.startPoll = s_PollCount;
  s.op.polls = s_Delay;
  return CARD_RESULT_READY;
}

std::int32_t RunMount(std::int32_t chan) {
  Slot& s = s_Slots[chan];
  std::vector<std::uint8_t> image;
  // Looked at again although CARDMountAsync did so at the start, as the card may have gone in the
  // polls between.
  if (!Present(chan) || !ReadImage(chan, image)) return CARD_RESULT_NOCARD;
  // Set even when the image turns out broken, because CARDCheckAsync and CARDFormatAsync accept
  // only a mounted card.
  s.mounted = true;
  s.xferred += CARD_WORKAREA_SIZE;
  if (!ImageIsSound(image)) {
    s.usable = false;
    s.mountResult = CARD_RESULT_BROKEN;
  } else if (s.forcedMount != 0) {
    s.usable = false;
    s.mountResult = s.forcedMount;
  } else {
    s.usable = true;
    s.mountResult = CARD_RESULT_READY;
  }
  // Cleared also when the image was broken and the forced result was not used.
  s.forcedMount = 0;
  s.image.swap(image);
  return s.mountResult;
}

std::int32_t Run(std::int32_t chan, Pending& op) {
  Slot& s = s_Slots[chan];
  if (op.kind == OP_MOUNT) return RunMount(chan);
  if (op.kind == OP_FORMAT) {
    // Being mounted is enough; a format is the way back for a card that is not usable.
    if (!s.mounted) return CARD_RESULT_NOCARD;
    std::vector<std::uint8_t> image = FormattedImage();
    const std::int32_t r = Commit(chan, image);
    if (r == CARD_RESULT_READY) {
      s.usable = true;
      s.mountResult = CARD_RESULT_READY;
      s.xferred += CARD_WORKAREA_SIZE;
    }
    return r;
  }
  if (op.kind == OP_CHECK) {
    // The check repairs a card that mounted broken but whose file system is
    // sound; a damaged one stays broken, a card of another region unusable.
    if (!s.mounted) return CARD_RESULT_NOCARD;
    if (s.wrongDevice) return CARD_RESULT_WRONGDEVICE;
    if (!s.usable && s.mountResult == CARD_RESULT_ENCODING) return CARD_RESULT_ENCODING;
    // Judges the image in memory from the mount, not the file. A card that was sound but got a
    // forced mount result other than ENCODING becomes usable this way.
    if (!ImageIsSound(s.image)) return CARD_RESULT_BROKEN;
    s.usable = true;
    s.mountResult = CARD_RESULT_READY;
    return CARD_RESULT_READY;
  }
  // The slot is checked again at completion: a card pulled and put back in the meantime is present
  // but no longer mounted, and answers NOCARD here.
  const std::int32_t usable = UsableSlot(chan);
  if (usable != CARD_RESULT_READY) return usable;
  switch (op.kind) {
    case OP_CREATE: {
      // Repeats the tests of CARDCreateAsync, since a fault such as a full card may have been set
      // after the start.
      if (FindFile(s, op.name) >= 0) return CARD_RESULT_EXIST;
      const std::int32_t fileNo = FreeEntry(s);
      if (fileNo < 0) return CARD_RESULT_NOENT;
      const std::uint32_t blocks = op.size / CARD_SECTOR_SIZE;
      const std::int32_t first = FindRun(s, blocks);
      if (first < 0) return CARD_RESULT_INSSPACE;
      std::vector<std::uint8_t> image = s.image;
      std::uint8_t* e = Entry(image, fileNo);
      // Clearing the entry first pads the name with zeros and leaves no trace of a former file.
      std::memset(e, 0, kEntrySize);
      std::memcpy(e + kEntName, op.name, std::strlen(op.name));
      const DVDDiskID* id = DVDGetCurrentDiskID();
      std::memcpy(e + kEntGame, id->gameName, 4);
      std::memcpy(e + kEntCompany, id->company, 2);
      e[kEntUsed] = 1;
      Put32(e + kEntLength, op.size);
      Put16(e + kEntFirstBlock, std::uint16_t(first));
      Put16(e + kEntBlockCount, std::uint16_t(blocks));
      Put32(e + kEntTime, std::uint32_t(std::time(nullptr)));
      // All ones means that no address was set; CARDGetStatus then lays out the icon data from 0.
      Put32(e + kEntIconAddr, 0xFFFFFFFFu);
      Put32(e + kEntCommentAddr, 0xFFFFFFFFu);
      std::memset(&image[std::size_t(first) * CARD_SECTOR_SIZE], 0, op.size);
      const std::int32_t r = Commit(chan, image);
      if (r != CARD_RESULT_READY) return r;
      s.xferred += CARD_SECTOR_SIZE;
      // Filled only after the commit, so a failed creation leaves the caller's structure
      // untouched.
      if (op.fileInfo != nullptr) {
        op.fileInfo->chan = chan;
        op.fileInfo->fileNo = fileNo;
        op.fileInfo->offset = 0;
        op.fileInfo->length = std::int32_t(op.size);
        op.fileInfo->iBlock = std::uint16_t(first);
      }
      return CARD_RESULT_READY;
    }
    case OP_DELETE: {
      const std::int32_t fileNo = FindFile(s, op.name);
      if (fileNo < 0) return CARD_RESULT_NOFILE;
      std::vector<std::uint8_t> image = s.image;
      std::uint8_t* e = Entry(image, fileNo);
      const std::uint32_t first = Get16(e + kEntFirstBlock);
      // The blocks are wiped before the entry is cleared, because their place and length are read
      // from that entry.
      std::memset(&image[first * CARD_SECTOR_SIZE], 0, Get32(e + kEntLength));
      std::memset(e, 0, kEntrySize);
      s.xferred += CARD_SECTOR_SIZE;
      return Commit(chan, image);
    }
    case OP_READ: {
      if (!ValidFile(s, op.fileNo)) return CARD_RESULT_NOFILE;
      const std::uint8_t* e = Entry(s.image, op.fileNo);
      // StartTransfer has refused negative offsets and lengths that are not positive, so both are
      // below 2^31 and the unsigned sum cannot wrap.
      if (std::uint32_t(op.offset) + std::uint32_t(op.length) > Get32(e + kEntLength)) return CARD_RESULT_LIMIT;
      std::memcpy(op.readBuf, &s.image[std::size_t(Get16(e + kEntFirstBlock)) * CARD_SECTOR_SIZE + std::size_t(op.offset)],
                  std::size_t(op.length));
      s.xferred += op.length;
      return CARD_RESULT_READY;
    }
    case OP_WRITE: {
      if (!ValidFile(s, op.fileNo)) return CARD_RESULT_NOFILE;
      std::vector<std::uint8_t> image = s.image;
      const std::uint8_t* e = Entry(image, op.fileNo);
      if (std::uint32_t(op.offset) + std::uint32_t(op.length) > Get32(e + kEntLength)) return CARD_RESULT_LIMIT;
      // The caller's buffer is read only now, at completion, so it must keep its contents until
      // the callback.
      std::memcpy(&image[std::size_t(Get16(e + kEntFirstBlock)) * CARD_SECTOR_SIZE + std::size_t(op.offset)], op.writeBuf,
                  std::size_t(op.length));
      const std::int32_t r = Commit(chan, image);
      if (r == CARD_RESULT_READY) s.xferred += op.length;
      return r;
    }
    case OP_SETSTATUS: {
      if (!ValidFile(s, op.fileNo)) return CARD_RESULT_NOFILE;
      std::vector<std::uint8_t> image = s.image;
      std::uint8_t* e = Entry(image, op.fileNo);
      // Only the banner, icon and comment fields are taken from the caller's status. Name, length
      // and codes in it are ignored, and the time is set to now.
      e[kEntBanner] = op.stat.bannerFormat;
      Put32(e + kEntIconAddr, op.stat.iconAddr);
      Put32(e + kEntCommentAddr, op.stat.commentAddr);
      Put16(e + kEntIconFormat, op.stat.iconFormat);
      Put16(e + kEntIconSpeed, op.stat.iconSpeed);
      Put32(e + kEntTime, std::uint32_t(std::time(nullptr)));
      const std::int32_t r = Commit(chan, image);
      if (r == CARD_RESULT_READY) s.xferred += CARD_SECTOR_SIZE;
      return r;
    }
    default: return CARD_RESULT_FATAL_ERROR;
  }
}

// Finishes a slot's operation in a fixed order: log the completion, decide the result, report an
// owed removal, store the result, call the program.
void Complete(std::int32_t chan) {
  Slot& s = s_Slots[chan];
  Pending op = s.op;
  // The slot is freed before the callbacks run, so a callback can start the next operation on the
  // same slot without getting BUSY.
  s.op = Pending();
  std::int32_t failure = 0;
  // The completion has its own log index, so a fault can be aimed at the start of an operation or
  // at its end. A pull that fires here already counts for the result below.
  const std::uint32_t index = Log(op.doneName, chan, &failure);
  std::int32_t result;
  if (s.wrongDevice) result = CARD_RESULT_WRONGDEVICE;
  else if (s.pulled) result = CARD_RESULT_NOCARD;
  else if (failure != 0) result = failure;
  else result = Run(chan, op);
  // A removal found by this operation is reported before its completion.
  if (s.removalPending) {
    s.removalPending = false;
    if (s.detach != nullptr) s.detach(chan, CARD_RESULT_NOCARD);
  }
  Logged(index, result);
  if (op.callback != nullptr) op.callback(chan, result);
}

// The start-time checks of the asynchronous operations: a free, usable slot.
std::int32_t StartCheck(std::int32_t chan, std::int32_t failure, bool needUsable) {
  if (!ValidChan(chan)) return CARD_RESULT_FATAL_ERROR;
  Slot& s = s_Slots[chan];
  if (s.wrongDevice) return CARD_RESULT_WRONGDEVICE;
  if (s.pulled) return CARD_RESULT_NOCARD;
  if (s.op.kind != OP_NONE) return CARD_RESULT_BUSY;
  if (failure != 0) return failure;
  if (needUsable) return UsableSlot(chan);
  return CARD_RESULT_READY;
}

}  // namespace

// ---- start-up ----------------------------------------------------------------------

void CARDInit() {}

bool CARDSetProgramName(const char* name) {
  // The name becomes one folder below the data folder, so a slash or a dot name, which would lead
  // elsewhere, is refused.
  if (name == nullptr || name[0] == '\0' || std::strchr(name, '/') != nullptr || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0) {
    OSReport("card: refused program name \"%s\"\n", name != nullptr ? name : "");
    return false;
  }
  for (std::int32_t chan = 0; chan < CARD_NUM_SLOTS; ++chan) {
    Slot& s = s_Slots[chan];
    // Changing the program drops pending operations without calling their callbacks, and forgets
    // mounted images. Nothing on disk is touched; folders and images are made when first needed.
    s.op = Pending();
    s.mounted = s.usable = s.removalPending = false;
    s.image.clear();
  }
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  s_Folder = base + "/" + name;
  s_ImagePath[0] = s_Folder + "/card0.img";
  s_ImagePath[1] = s_Folder + "/card1.img";
  return true;
}

const char* CARDGetFolder() { return s_Folder.c_str(); }

const char* CARDGetImagePath(std::int32_t chan) { return ValidChan(chan) ? s_ImagePath[chan].c_str() : ""; }

void CARDPoll() {
  ++s_PollCount;
  for (std::int32_t chan = 0; chan < CARD_NUM_SLOTS; ++chan) {
    Slot& s = s_Slots[chan];
    // An operation started during this poll, for example on slot 1 by a callback of slot 0,
    // carries the current count and waits at least until the next poll.
    if (s.op.kind == OP_NONE || s.op.startPoll >= s_PollCount) {
      // An idle slot reports its removal here. With an operation pending the report waits for
      // Complete, which makes it just before the completion callback.
      if (s.op.kind == OP_NONE && s.removalPending) {
        s.removalPending = false;
        if (s.detach != nullptr) s.detach(chan, CARD_RESULT_NOCARD);
      }
      continue;
    }
    // With a delay of 3, an operation started at count 10 is passed over at 11 and 12 and
    // completes at 13.
    if (s_PollCount - s.op.startPoll < s.op.polls) continue;
    Complete(chan);
  }
}

bool CARDIsBusy() { return s_Slots[0].op.kind != OP_NONE || s_Slots[1].op.kind != OP_NONE; }

// ---- the card ----------------------------------------------------------------------

std::int32_t CARDProbeEx(std::int32_t chan, std::int32_t* memSize, std::int32_t* sectorSize) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("ProbeEx", chan, &failure);
  if (!ValidChan(chan)) return Logged(index, CARD_RESULT_FATAL_ERROR);
  Slot& s = s_Slots[chan];
  if (s.wrongDevice) return Logged(index, CARD_RESULT_WRONGDEVICE);
  if (!Present(chan)) return Logged(index, CARD_RESULT_NOCARD);
  if (failure != 0) return Logged(index, failure);
  // Only a running mount makes the probe busy; other pending operations do not. The sizes are
  // written on success alone.
  if (s.op.kind == OP_MOUNT) return Logged(index, CARD_RESULT_BUSY);
  if (memSize != nullptr) *memSize = CARD_MEM_SIZE_MBITS;
  if (sectorSize != nullptr) *sectorSize = CARD_SECTOR_SIZE;
  return Logged(index, CARD_RESULT_READY);
}

std::int32_t CARDMountAsync(std::int32_t chan, void* workArea, CARDCallback detachCallback, CARDCallback attachCallback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("MountAsync", chan, &failure);
  std::int32_t r = StartCheck(chan, failure, false);
  if (r != CARD_RESULT_READY) return Logged(index, r);
  // The work area is checked for null and alignment, as the console's callers must provide it, but
  // is not used further: the image lives in the slot.
  if (workArea == nullptr || reinterpret_cast<std::uintptr_t>(workArea) % CARD_WORKAREA_ALIGN != 0)
    return Logged(index, CARD_RESULT_FATAL_ERROR);
  if (!Present(chan)) return Logged(index, CARD_RESULT_NOCARD);
  Slot& s = s_Slots[chan];
  // The detach callback stays with the slot after the mount and is dropped by CARDUnmount, whereas
  // the attach callback is called once, as this operation's completion.
  s.detach = detachCallback;
  // A removal from an earlier mount that was not yet reported is forgotten here.
  s.removalPending = false;
  s.xferred = 0;
  return Logged(index, Start(chan, OP_MOUNT, "MountAsync.done", attachCallback, Pending()));
}

std::int32_t CARDCheckAsync(std::int32_t chan, CARDCallback callback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("CheckAsync", chan, &failure);
  // Also on a card that mounted broken: the check is what repairs it.
  std::int32_t r = StartCheck(chan, failure, false);
  if (r == CARD_RESULT_READY && !s_Slots[chan].mounted) r = CARD_RESULT_NOCARD;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  return Logged(index, Start(chan, OP_CHECK, "CheckAsync.done", callback, Pending()));
}

std::int32_t CARDFreeBlocks(std::int32_t chan, std::int32_t* bytesNotUsed, std::int32_t* filesNotUsed) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("FreeBlocks", chan, &failure);
  std::int32_t r = UsableSlot(chan);
  if (r == CARD_RESULT_READY && failure != 0) r = failure;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  Slot& s = s_Slots[chan];
  bool taken[CARD_BLOCKS];
  BlockMap(s, taken);
  std::int32_t blocks = 0;
  for (std::int32_t b = 0; b < CARD_BLOCKS; ++b) blocks += taken[b] ? 0 : 1;
  std::int32_t files = 0;
  for (std::int32_t f = 0; f < CARD_MAX_FILE; ++f) files += Entry(s.image, f)[kEntUsed] == 0 ? 1 : 0;
  // The full-card fault hides the free bytes but not the free entries, matching FindRun, which
  // then refuses each creation for lack of space.
  if (bytesNotUsed != nullptr) *bytesNotUsed = s.full ? 0 : blocks * CARD_SECTOR_SIZE;
  if (filesNotUsed != nullptr) *filesNotUsed = files;
  return Logged(index, CARD_RESULT_READY);
}

std::int32_t CARDUnmount(std::int32_t chan) {
  const std::uint32_t index = Log("Unmount", chan, nullptr);
  if (!ValidChan(chan)) return Logged(index, CARD_RESULT_FATAL_ERROR);
  Slot& s = s_Slots[chan];
  // A pending operation is dropped and its callback is not called. No image has to be saved, since
  // Commit writes each change before it takes effect.
  s.op = Pending();
  const bool was = s.mounted;
  s.mounted = s.usable = s.removalPending = false;
  s.detach = nullptr;
  s.image.clear();
  s.image.shrink_to_fit();
  // NOCARD comes only when nothing was mounted and the card is out. Unmounting a slot that was not
  // mounted, with its card in, is READY.
  return Logged(index, was || !s.pulled ? CARD_RESULT_READY : CARD_RESULT_NOCARD);
}

std::int32_t CARDFormatAsync(std::int32_t chan, CARDCallback callback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("FormatAsync", chan, &failure);
  std::int32_t r = StartCheck(chan, failure, false);
  if (r == CARD_RESULT_READY && !s_Slots[chan].mounted) r = CARD_RESULT_NOCARD;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  return Logged(index, Start(chan, OP_FORMAT, "FormatAsync.done", callback, Pending()));
}

std::int32_t CARDGetXferredBytes(std::int32_t chan) { return ValidChan(chan) ? s_Slots[chan].xferred : 0; }

// ---- files ---------------------------------------------------------------------------

std::int32_t CARDOpen(std::int32_t chan, const char* fileName, CARDFileInfo* fileInfo) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("Open", chan, &failure);
  std::int32_t r = UsableSlot(chan);
  if (r == CARD_RESULT_READY && failure != 0) r = failure;
  if (r == CARD_RESULT_READY && (fileName == nullptr || fileInfo == nullptr)) r = CARD_RESULT_FATAL_ERROR;
  if (r == CARD_RESULT_READY && std::strlen(fileName) > std::size_t(CARD_FILENAME_MAX)) r = CARD_RESULT_NAMETOOLONG;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  Slot& s = s_Slots[chan];
  const std::int32_t fileNo = FindFile(s, fileName);
  if (fileNo < 0) return Logged(index, CARD_RESULT_NOFILE);
  const std::uint8_t* e = Entry(s.image, fileNo);
  // The slot keeps no list of open files: what is open is known only from this structure, which
  // later transfers use to find the slot and the entry.
  fileInfo->chan = chan;
  fileInfo->fileNo = fileNo;
  fileInfo->offset = 0;
  fileInfo->length = std::int32_t(Get32(e + kEntLength));
  fileInfo->iBlock = Get16(e + kEntFirstBlock);
  return Logged(index, CARD_RESULT_READY);
}

std::int32_t CARDClose(CARDFileInfo* fileInfo) {
  // Without a structure the call is still logged, under channel -1, which no slot's faults match.
  const std::int32_t chan = fileInfo != nullptr ? fileInfo->chan : -1;
  std::int32_t failure = 0;
  const std::uint32_t index = Log("Close", chan, &failure);
  if (fileInfo == nullptr) return Logged(index, CARD_RESULT_FATAL_ERROR);
  std::int32_t r = UsableSlot(chan);
  if (r == CARD_RESULT_READY && failure != 0) r = failure;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  if (fileInfo->fileNo < 0 || fileInfo->fileNo >= CARD_MAX_FILE) return Logged(index, CARD_RESULT_NOFILE);
  // Marks the structure closed: a later transfer with it finds an invalid channel and gets
  // FATAL_ERROR.
  fileInfo->chan = -1;
  return Logged(index, CARD_RESULT_READY);
}

std::int32_t CARDCreateAsync(std::int32_t chan, const char* fileName, std::uint32_t size, CARDFileInfo* fileInfo,
                             CARDCallback callback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("CreateAsync", chan, &failure);
  std::int32_t r = StartCheck(chan, failure, true);
  if (r != CARD_RESULT_READY) return Logged(index, r);
  if (fileName == nullptr || fileName[0] == '\0' || size == 0 || size % CARD_SECTOR_SIZE != 0)
    return Logged(index, CARD_RESULT_FATAL_ERROR);
  if (std::strlen(fileName) > std::size_t(CARD_FILENAME_MAX)) return Logged(index, CARD_RESULT_NAMETOOLONG);
  Slot& s = s_Slots[chan];
  // These tests answer at once, so a creation that cannot succeed returns its error directly and
  // its callback is not called.
  if (FindFile(s, fileName) >= 0) return Logged(index, CARD_RESULT_EXIST);
  if (FreeEntry(s) < 0) return Logged(index, CARD_RESULT_NOENT);
  if (FindRun(s, size / CARD_SECTOR_SIZE) < 0) return Logged(index, CARD_RESULT_INSSPACE);
  Pending args;
  // Copied without the terminator; the name field starts zeroed and has one byte more than the
  // longest name.
  std::memcpy(args.name, fileName, std::strlen(fileName));
  args.size = size;
  args.fileInfo = fileInfo;
  return Logged(index, Start(chan, OP_CREATE, "CreateAsync.done", callback, args));
}

std::int32_t CARDDeleteAsync(std::int32_t chan, const char* fileName, CARDCallback callback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("DeleteAsync", chan, &failure);
  std::int32_t r = StartCheck(chan, failure, true);
  if (r != CARD_RESULT_READY) return Logged(index, r);
  if (fileName == nullptr) return Logged(index, CARD_RESULT_FATAL_ERROR);
  if (std::strlen(fileName) > std::size_t(CARD_FILENAME_MAX)) return Logged(index, CARD_RESULT_NAMETOOLONG);
  if (FindFile(s_Slots[chan], fileName) < 0) return Logged(index, CARD_RESULT_NOFILE);
  Pending args;
  std::memcpy(args.name, fileName, std::strlen(fileName));
  return Logged(index, Start(chan, OP_DELETE, "DeleteAsync.done", callback, args));
}

namespace {
// The shared start of reads and writes. Each caller passes one buffer and null for the other, and
// the unit its length must be a multiple of: CARD_READ_SIZE for reads, a whole sector for writes.
std::int32_t StartTransfer(const char* name, const char* doneName, OpKind kind, CARDFileInfo* fileInfo, void* readBuf,
                           const void* writeBuf, std::int32_t length, std::int32_t offset, std::int32_t unit,
                           CARDCallback callback) {
  const std::int32_t chan = fileInfo != nullptr ? fileInfo->chan : -1;
  std::int32_t failure = 0;
  const std::uint32_t index = Log(name, chan, &failure);
  std::int32_t r = StartCheck(chan, failure, true);
  if (r != CARD_RESULT_READY) return Logged(index, r);
  if ((readBuf == nullptr && writeBuf == nullptr) || length <= 0 || offset < 0 || length % unit != 0)
    return Logged(index, CARD_RESULT_FATAL_ERROR);
  Slot& s = s_Slots[chan];
  if (!ValidFile(s, fileInfo->fileNo)) return Logged(index, CARD_RESULT_NOFILE);
  // The same limit is tested again at completion by Run; testing it here gives the caller the
  // error without waiting for a poll.
  if (std::uint32_t(offset) + std::uint32_t(length) > Get32(Entry(s.image, fileInfo->fileNo) + kEntLength))
    return Logged(index, CARD_RESULT_LIMIT);
  fileInfo->offset = offset;
  Pending args;
  args.fileNo = fileInfo->fileNo;
  args.readBuf = readBuf;
  args.writeBuf = writeBuf;
  args.length = length;
  args.offset = offset;
  return Logged(index, Start(chan, kind, doneName, callback, args));
}
}  // namespace

std::int32_t CARDReadAsync(CARDFileInfo* fileInfo, void* buf, std::int32_t length, std::int32_t offset,
                           CARDCallback callback) {
  return StartTransfer("ReadAsync", "ReadAsync.done", OP_READ, fileInfo, buf, nullptr, length, offset, CARD_READ_SIZE,
                       callback);
}

std::int32_t CARDWriteAsync(CARDFileInfo* fileInfo, const void* buf, std::int32_t length, std::int32_t offset,
                            CARDCallback callback) {
  return StartTransfer("WriteAsync", "WriteAsync.done", OP_WRITE, fileInfo, nullptr, buf, length, offset,
                       CARD_SECTOR_SIZE, callback);
}

std::int32_t CARDGetStatus(std::int32_t chan, std::int32_t fileNo, CARDStat* stat) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("GetStatus", chan, &failure);
  std::int32_t r = UsableSlot(chan);
  if (r == CARD_RESULT_READY && failure != 0) r = failure;
  if (r != CARD_RESULT_READY) return Logged(index, r);
  Slot& s = s_Slots[chan];
  if (stat == nullptr) return Logged(index, CARD_RESULT_FATAL_ERROR);
  if (!ValidFile(s, fileNo)) return Logged(index, CARD_RESULT_NOFILE);
  const std::uint8_t* e = Entry(s.image, fileNo);
  // Clearing first keeps the bytes that the copies below do not reach at zero.
  std::memset(stat, 0, sizeof *stat);
  std::memcpy(stat->fileName, e + kEntName, CARD_FILENAME_MAX);
  stat->length = Get32(e + kEntLength);
  stat->time = Get32(e + kEntTime);
  std::memcpy(stat->gameName, e + kEntGame, 4);
  std::memcpy(stat->company, e + kEntCompany, 2);
  stat->bannerFormat = e[kEntBanner];
  stat->iconAddr = Get32(e + kEntIconAddr);
  stat->iconFormat = Get16(e + kEntIconFormat);
  stat->iconSpeed = Get16(e + kEntIconSpeed);
  stat->commentAddr = Get32(e + kEntCommentAddr);
  // The header's parts follow the image address one after the other.
  std::uint32_t at = stat->iconAddr == 0xFFFFFFFFu ? 0 : stat->iconAddr;
  // Both start at the same place; only an indexed banner moves its table behind the pixels.
  stat->offsetBanner = stat->offsetBannerTlut = at;
  switch (stat->bannerFormat & CARD_STAT_BANNER_MASK) {
    case CARD_STAT_BANNER_C8:
      stat->offsetBannerTlut = at + 3072;
      at += 3072 + 512;
      break;
    case CARD_STAT_BANNER_RGB5A3: at += 6144; break;
    default: break;
  }
  bool indexed = false;
  // Icons follow each other, and one of size 0 shares its offset with what comes next. With image
  // address 0, a C8 banner and two indexed icons, the banner table is at 3072, the icons at 3584
  // and 4608, the icon table at 5632 and the data at 6144.
  for (int i = 0; i < CARD_ICON_MAX; ++i) {
    const std::uint32_t format = (stat->iconFormat >> (2 * i)) & CARD_STAT_ICON_MASK;
    stat->offsetIcon[i] = at;
    if (format == 1) indexed = true;
    at += format == 1 ? 1024 : format == 2 ? 2048 : 0;
  }
  stat->offsetIconTlut = at;
  // The indexed icons share one 512-byte table after the last icon, so it is counted once however
  // many there are.
  if (indexed) at += 512;
  stat->offsetData = at;
  return Logged(index, CARD_RESULT_READY);
}

std::int32_t CARDSetStatusAsync(std::int32_t chan, std::int32_t fileNo, const CARDStat* stat, CARDCallback callback) {
  std::int32_t failure = 0;
  const std::uint32_t index = Log("SetStatusAsync", chan, &failure);
  std::int32_t r = StartCheck(chan, failure, true);
  if (r != CARD_RESULT_READY) return Logged(index, r);
  if (stat == nullptr) return Logged(index, CARD_RESULT_FATAL_ERROR);
  if (!ValidFile(s_Slots[chan], fileNo)) return Logged(index, CARD_RESULT_NOFILE);
  Pending args;
  args.fileNo = fileNo;
  // Copied by value, so the caller may reuse its structure as soon as this returns.
  args.stat = *stat;
  return Logged(index, Start(chan, OP_SETSTATUS, "SetStatusAsync.done", callback, args));
}

// ---- faults --------------------------------------------------------------------------

void CARDFaultReset() {
  for (Slot& s : s_Slots) {
    s.pulled = false;
    s.full = false;
    s.wrongDevice = false;
    s.forcedMount = 0;
    s.pullAt = s.insertAt = s.failAt = CARD_FAULT_NEVER;
  }
  s_LogCount = 0;
  s_Delay = 1;
}

// index is the log index of the call during which the card goes. CARDFaultOperationCount gives the
// index of the next call; an index already passed does not fire. The call must also be one on this
// slot, as the numbering is shared by both.
void CARDFaultPullAt(std::int32_t chan, std::int32_t index) {
  if (ValidChan(chan)) s_Slots[chan].pullAt = index;
}
void CARDFaultPull(std::int32_t chan) {
  if (ValidChan(chan)) PullNow(chan);
}
void CARDFaultInsert(std::int32_t chan) {
  if (ValidChan(chan)) s_Slots[chan].pulled = false;
}
void CARDFaultInsertAt(std::int32_t chan, std::int32_t index) {
  if (ValidChan(chan)) s_Slots[chan].insertAt = index;
}

void CARDFaultSwapImages() {
  for (std::int32_t chan = 0; chan < CARD_NUM_SLOTS; ++chan)
    if (s_Slots[chan].mounted) {
      // To the program a mounted card is taken out and put back: the mount is lost and the detach
      // callback is owed, so the old image in memory cannot be written over the swapped file.
      PullNow(chan);
      s_Slots[chan].pulled = false;
    }
  if (s_Folder.empty()) return;
  const std::string temp = s_Folder + "/swap.tmp";
  const bool had0 = ImageExists(0), had1 = ImageExists(1);
  // The temporary name frees the first path for the second image. If only one image exists, it
  // simply moves to the other slot.
  if (had0) rename(s_ImagePath[0].c_str(), temp.c_str());
  if (had1) rename(s_ImagePath[1].c_str(), s_ImagePath[0].c_str());
  if (had0) rename(temp.c_str(), s_ImagePath[1].c_str());
}

void CARDFaultSetFull(std::int32_t chan, bool full) {
  if (ValidChan(chan)) s_Slots[chan].full = full;
}
void CARDFaultFailAt(std::int32_t chan, std::int32_t index) {
  if (ValidChan(chan)) s_Slots[chan].failAt = index;
}
// Lets a sound image mount with the given result; a broken image still answers BROKEN.
void CARDFaultSetMountResult(std::int32_t chan, std::int32_t result) {
  if (ValidChan(chan)) s_Slots[chan].forcedMount = result;
}
// Stays in force until it is cleared, and the slot checks put it ahead of a missing card or an
// injected failure.
void CARDFaultSetWrongDevice(std::int32_t chan, bool wrong) {
  if (ValidChan(chan)) s_Slots[chan].wrongDevice = wrong;
}
void CARDFaultSetDelay(std::uint32_t polls) { s_Delay = polls < 1 ? 1 : polls; }

std::uint32_t CARDFaultOperationCount() { return s_LogCount; }

bool CARDFaultOperation(std::uint32_t index, CARDOperation* out) {
  // Refuses an index not yet reached and one whose entry the ring has overwritten; out is then
  // left unchanged.
  if (index >= s_LogCount || index + CARD_FAULT_LOG_SIZE < s_LogCount || out == nullptr) return false;
  *out = s_Log[index % CARD_FAULT_LOG_SIZE];
  return true;
}

void CARDFaultDumpLog() {
  // Once the ring has wrapped, the dump starts at the oldest entry still held.
  const std::uint32_t first = s_LogCount > CARD_FAULT_LOG_SIZE ? s_LogCount - CARD_FAULT_LOG_SIZE : 0;
  for (std::uint32_t i = first; i < s_LogCount; ++i) {
    const CARDOperation& op = s_Log[i % CARD_FAULT_LOG_SIZE];
    std::fprintf(stderr, "card op %u: %s slot %d -> %d\n", i, op.name, op.chan, op.result);
  }
}
