// The disc messages: while a read waits on the drive (the cover is open, no
// disc, a read to retry, a fatal error), the file system calls the message
// hook with the drive state, and the all-clear hook once reading goes on.
// The message is drawn straight into the frame on screen, since the game
// loop is held in the read and nothing else draws, and the game falls
// silent until the all clear.  The game frame installs both hooks at
// start-up.
//
// The four pictures are 400 x 200 one-bit bitmaps, baked at build time by
// md_fontbake from content/fe/discmessages.txt: rows of 50 bytes top to
// bottom, pixel x of a row bit (x mod 8) of byte x / 8 counted from the least
// significant bit; a set bit is a white pixel, a clear bit leaves the screen
// as it is.  The development program shows them in English; the release
// program in the selected language.
#pragma once

#include "engine/global/src/core/types.h"

// ---- constants -------------------------------------------------------------------

constexpr int DISC_MESSAGE_WIDTH = 400;
constexpr int DISC_MESSAGE_HEIGHT = 200;
constexpr u32 DISC_MESSAGE_BYTES = DISC_MESSAGE_WIDTH / 8 * DISC_MESSAGE_HEIGHT;
// The frame on screen that the messages are drawn into.
constexpr int DISC_MESSAGE_SCREEN_WIDTH = 640;
constexpr int DISC_MESSAGE_SCREEN_HEIGHT = 448;
// A message is drawn this many times (fewer when the swap may wait for drawing),
// each time copied to the buffer on screen.
constexpr int DISC_MESSAGE_DRAW_PASSES = 4;
constexpr int DISC_MESSAGE_DRAW_PASSES_SYNC = 2;
constexpr u32 DISC_MESSAGE_WHITE = 0xFFFFFFFFu;
// The drive states that have a message.
constexpr int DISC_STATE_COVER_OPEN = 5;
constexpr int DISC_STATE_NO_DISK = 4;
constexpr int DISC_STATE_FATAL_ERROR = -1;
constexpr int DISC_STATE_RETRY = 11;
// The crowd's volume when the sound comes back.
constexpr int DISC_MESSAGE_CROWD_VOLUME = 127;

// ---- the pictures ------------------------------------------------------------------

struct DiscMessageImage {
  int width;
  int height;
  const unsigned char* g_ImageData;
};

// The cover is open, no disc, a read to retry, a fatal error (English).
extern const DiscMessageImage HEADER_LidOpenImage;
extern const DiscMessageImage HEADER_NoDiskImage;
extern const DiscMessageImage HEADER_RetryImage;
extern const DiscMessageImage HEADER_FatalErrorImage;

// ---- the hooks ---------------------------------------------------------------------

// The message of the drive state (none for another state), then silence.
// The release program also stops every pad's rumble and counts the message.
void DisplayDVDMessageBrevanne(int driveState);
// The sound comes back.  The release program first erases the last message
// and waits until the drive has no read in flight.
void DVDAllClearBrevanne(int);

// The message picture of a drive state, null for a state without one (the
// selected language's in the release program).
const unsigned char* DiscMessageForState(int driveState);

// Draws a one-bit bitmap centred on the 640 x 448 frame on screen: with the
// frame buffer's colour updates on, each set bit an opaque white pixel
// written into the frame buffer, the frame buffer copied to the buffer on
// screen and the drawing waited for, four times (two when the swap may wait
// for drawing).  The colour updates are left as they were.
void DisplayMessage(int width, int height, const unsigned char* bitmap);

#if TZ_RELEASE
// Messages shown since the last all clear.
int DiscMessagesOpen();
#endif
