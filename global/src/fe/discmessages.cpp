// The disc messages.
#include "global/src/fe/discmessages.h"

#include "engine/global/src/core/strings.h"
#include "engine/lunabox/src/glplat/glxswap.h"
#include "engine/lunabox/src/glplat/glxzk.h"
#include "global/src/ai/game.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/prioritystream.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/audio/streamtrack.h"
#include "sdk/zk/zk.h"
#if TZ_RELEASE
#include "engine/global/src/font/localization.h"
#include "engine/global/src/pad/padmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/os/os.h"
#endif

// The pictures, baked by md_fontbake (kDiscMessageBits, or in the release
// program kDiscMessagePacked, kDiscMessageStart and kDiscMessageLength).
#include "discmessageimages.inc"

namespace {

enum DiscMessage { DM_LID_OPEN = 0, DM_NO_DISK = 1, DM_RETRY = 2, DM_FATAL_ERROR = 3, DM_NONE = -1 };

DiscMessage MessageOfState(int driveState) {
  switch (driveState) {
    case DISC_STATE_COVER_OPEN: return DM_LID_OPEN;
    case DISC_STATE_NO_DISK: return DM_NO_DISK;
    case DISC_STATE_FATAL_ERROR: return DM_FATAL_ERROR;
    case DISC_STATE_RETRY: return DM_RETRY;
    default: return DM_NONE;
  }
}

// Writes colour at every set bit of the bitmap, centred on the screen, and
// shows the frame buffer, passes times.
void DrawBits(int width, int height, const unsigned char* bitmap, u32 colour) {
  if (bitmap == nullptr || width <= 0 || height <= 0 || width > DISC_MESSAGE_SCREEN_WIDTH ||
      height > DISC_MESSAGE_SCREEN_HEIGHT) {
    return;
  }
  const int left = (DISC_MESSAGE_SCREEN_WIDTH - width) / 2;
  const int top = (DISC_MESSAGE_SCREEN_HEIGHT - height) / 2;
  const int rowBytes = (width + 7) / 8;
  const int passes = glxSwapAllowDrawSync() ? DISC_MESSAGE_DRAW_PASSES_SYNC : DISC_MESSAGE_DRAW_PASSES;
  // Through the graphics layer's cached state, which the frames rely on.
  const bool colourUpdate = zkSetColourUpdate(true);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < height; ++y) {
      const unsigned char* row = bitmap + y * rowBytes;
      for (int x = 0; x < width; ++x) {
        if ((row[x / 8] >> (x % 8)) & 1) ZKPokeARGB(u16(left + x), u16(top + y), colour);
      }
    }
    void* shown = glxGetDisplayedBuffer();
    if (shown != nullptr) ZKCopyDisp(shown, false);
    ZKDrawDone();
  }
  // As the frames had it: switched off, the next frame would draw no colour.
  zkSetColourUpdate(colourUpdate);
}

// The "FE" stream track of the front end, or null.
AudioStreamTrack::StreamTrack* FrontEndTrack() {
  if (g_pTrackManager == nullptr) return nullptr;
  return g_pTrackManager->GetTrack(tzStringLowerHash("FE"));
}

void Silence() {
  if (g_pGame != nullptr) {
    if (g_pPriorityStream != nullptr) g_pPriorityStream->FakePause(0.0f);
    if (g_pTrackManager != nullptr) g_pTrackManager->StopAllTracks(0);
    // Every voice falls silent (the crowd's volume has no control of its own yet).
    Audio::Silence();
  } else if (AudioStreamTrack::StreamTrack* track = FrontEndTrack()) {
    track->Pause(0.0f, false);
  }
}

void SoundBack() {
  if (g_pGame != nullptr) {
    if (g_pPriorityStream != nullptr) g_pPriorityStream->FakeResume();
    // The tracks stopped stay stopped.  The crowd's loops and its volume
    // (DISC_MESSAGE_CROWD_VOLUME) have no control here yet.
  } else if (AudioStreamTrack::StreamTrack* track = FrontEndTrack()) {
    track->Resume();
  }
}

#if TZ_RELEASE
// The selected language's picture, unpacked.
unsigned char s_Unpacked[DISC_MESSAGE_BYTES];
// The last message drawn since the all clear, which the all clear erases.
unsigned char s_LastShown[DISC_MESSAGE_BYTES];
bool s_bMessageShown = false;
int s_nOpenMessages = 0;
// The drive is polled at most this often for its reads to end.
constexpr int kDrainPolls = 1 << 20;

const unsigned char* Unpack(int language, int message) {
  const unsigned char* in = kDiscMessagePacked + kDiscMessageStart[language][message];
  const unsigned char* end = in + kDiscMessageLength[language][message];
  u32 at = 0;
  while (in < end) {
    const unsigned n = *in++;
    if (n < 128) {
      for (unsigned i = 0; i <= n && in < end && at < DISC_MESSAGE_BYTES; ++i) s_Unpacked[at++] = *in++;
    } else if (in < end) {
      const unsigned char value = *in++;
      for (unsigned i = 0; i < n - 126 && at < DISC_MESSAGE_BYTES; ++i) s_Unpacked[at++] = value;
    }
  }
  while (at < DISC_MESSAGE_BYTES) s_Unpacked[at++] = 0;
  return s_Unpacked;
}
#endif

}  // namespace

#if !TZ_RELEASE
const DiscMessageImage HEADER_LidOpenImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, kDiscMessageBits[DM_LID_OPEN]};
const DiscMessageImage HEADER_NoDiskImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, kDiscMessageBits[DM_NO_DISK]};
const DiscMessageImage HEADER_RetryImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, kDiscMessageBits[DM_RETRY]};
const DiscMessageImage HEADER_FatalErrorImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT,
                                                 kDiscMessageBits[DM_FATAL_ERROR]};
static_assert(sizeof(kDiscMessageBits[0]) == DISC_MESSAGE_BYTES, "400 x 200 bits a message");
#else
static_assert(sizeof(kDiscMessageStart) / sizeof(kDiscMessageStart[0]) == tzLocalization::LangNum,
              "a row of messages for every language");
// The English pictures, unpacked once they are asked for.
namespace {
unsigned char s_English[4][DISC_MESSAGE_BYTES];
const unsigned char* English(int message) {
  static bool unpacked = false;
  if (!unpacked) {
    for (int m = 0; m < 4; ++m) {
      const unsigned char* bits = Unpack(tzLocalization::LangEnglish, m);
      for (u32 i = 0; i < DISC_MESSAGE_BYTES; ++i) s_English[m][i] = bits[i];
    }
    unpacked = true;
  }
  return s_English[message];
}
}  // namespace
const DiscMessageImage HEADER_LidOpenImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, English(DM_LID_OPEN)};
const DiscMessageImage HEADER_NoDiskImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, English(DM_NO_DISK)};
const DiscMessageImage HEADER_RetryImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, English(DM_RETRY)};
const DiscMessageImage HEADER_FatalErrorImage = {DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, English(DM_FATAL_ERROR)};
#endif

const unsigned char* DiscMessageForState(int driveState) {
  const DiscMessage message = MessageOfState(driveState);
  if (message == DM_NONE) return nullptr;
#if TZ_RELEASE
  int language = g_pLocalization == nullptr ? tzLocalization::LangEnglish : g_pLocalization->GetLanguage();
  if (language < 0 || language >= tzLocalization::LangNum) language = tzLocalization::LangEnglish;
  return Unpack(language, message);
#else
  return kDiscMessageBits[message];
#endif
}

void DisplayMessage(int width, int height, const unsigned char* bitmap) {
  DrawBits(width, height, bitmap, DISC_MESSAGE_WHITE);
}

void DisplayDVDMessageBrevanne(int driveState) {
  const unsigned char* picture = DiscMessageForState(driveState);
  if (picture != nullptr) DisplayMessage(DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, picture);
#if TZ_RELEASE
  if (picture != nullptr) {
    for (u32 i = 0; i < DISC_MESSAGE_BYTES; ++i) s_LastShown[i] = picture[i];
    s_bMessageShown = true;
  }
  ++s_nOpenMessages;
  for (int pad = 0; pad < PAD_MAX_PADS; ++pad) {
    if (cGlobalPad* p = cPadManager::GetPad(pad)) p->StopRumble();
  }
#endif
  Silence();
}

void DVDAllClearBrevanne(int) {
#if TZ_RELEASE
  if (s_bMessageShown) {
    // The message's pixels go black again (the frame under it is gone).
    DrawBits(DISC_MESSAGE_WIDTH, DISC_MESSAGE_HEIGHT, s_LastShown, 0xFF000000u);
    s_bMessageShown = false;
  }
  s_nOpenMessages = 0;
  for (int poll = 0; poll < kDrainPolls && DVDGetDriveStatus() == DVD_STATE_BUSY; ++poll) OSYieldThread();
#endif
  SoundBack();
}

#if TZ_RELEASE
int DiscMessagesOpen() { return s_nOpenMessages; }
#endif
