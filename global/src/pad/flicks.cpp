// Flick detection: a ring of recent second-stick directions per pad.
#include "global/src/pad/flicks.h"

#include <cstring>

#include "sdk/os/os.h"

StaticRing<char> FlickDetection::s_Rings[PAD_MAX_PADS];

namespace {

char s_RingStorage[PAD_MAX_PADS][FLICK_HISTORY_LENGTH];

// Until the AI pads install their camera-relative reader: the pad manager's
// pad, with the AI pads' dead zone, the view taken as upright (stick up is up).
bool ReadPadManagerStick(int pad, f32& magnitude, u16& direction) {
  cGlobalPad* global = cPadManager::GetPad(pad);
  if (global == nullptr) return false;
  magnitude = (global->polarAnalogRight.r - FLICK_CSTICK_DEAD_ZONE) / (1.0f - FLICK_CSTICK_DEAD_ZONE);
  direction = global->polarAnalogRight.a;
  return true;
}

FlickStickReader s_Reader = ReadPadManagerStick;

bool ValidPad(int pad, const char* what) {
  if (pad >= 0 && pad < PAD_MAX_PADS) return true;
  OSReport("FlickDetection: %s for pad %d refused: pads are 0 to %d\n", what, pad, PAD_MAX_PADS - 1);
  return false;
}

}  // namespace

void FlickDetection::Initialize() {
  for (int pad = 0; pad < PAD_MAX_PADS; ++pad) {
    StaticRing<char>& ring = s_Rings[pad];
    ring.mStorage = s_RingStorage[pad];
    ring.mCapacity = FLICK_HISTORY_LENGTH;
    ring.mSize = 0;
    ring.mEnd = 0;
    std::memset(s_RingStorage[pad], FLICK_NONE, FLICK_HISTORY_LENGTH);
  }
}

char FlickDetection::DirectionOf(f32 magnitude, u16 direction) {
  if (!(magnitude > FLICK_MIN_MAGNITUDE)) return FLICK_NONE;
  if (direction >= FLICK_UP_FROM && direction < FLICK_LEFT_FROM) return 'u';
  if (direction >= FLICK_LEFT_FROM && direction < FLICK_DOWN_FROM) return 'l';
  if (direction >= FLICK_DOWN_FROM && direction < FLICK_RIGHT_FROM) return 'd';
  return 'r';
}

void FlickDetection::AddSample(int pad, f32 magnitude, u16 direction) {
  if (!ValidPad(pad, "a sample")) return;
  StaticRing<char>& ring = s_Rings[pad];
  if (ring.mStorage == nullptr) {
    OSReport("FlickDetection: a sample for pad %d refused: not initialised\n", pad);
    return;
  }
  ring.mStorage[ring.mEnd] = DirectionOf(magnitude, direction);
  ring.mEnd = (ring.mEnd + 1) % FLICK_HISTORY_LENGTH;
  if (ring.mSize < FLICK_HISTORY_LENGTH) ++ring.mSize;
}

void FlickDetection::Update() {
  for (int pad = 0; pad < PAD_MAX_PADS; ++pad) {
    f32 magnitude = 0.0f;
    u16 direction = 0;
    // A pad with nothing to read samples as a stick at rest.
    if (!s_Reader(pad, magnitude, direction)) magnitude = 0.0f;
    AddSample(pad, magnitude, direction);
  }
}

bool FlickDetection::Flicked(int pad, const char* pattern) {
  if (!ValidPad(pad, "a flick query") || pattern == nullptr) return false;
  StaticRing<char>& ring = s_Rings[pad];
  if (ring.mStorage == nullptr || ring.mSize < FLICK_HISTORY_LENGTH) return false;

  // Newest to oldest: neutral samples and repeats of the last direction taken
  // are skipped, at most four directions taken.
  char newestFirst[FLICK_MAX_PATTERN];
  int count = 0;
  for (int i = 1; i <= FLICK_HISTORY_LENGTH && count < FLICK_MAX_PATTERN; ++i) {
    const char c = ring.mStorage[(ring.mEnd - i + FLICK_HISTORY_LENGTH) % FLICK_HISTORY_LENGTH];
    if (c == FLICK_NONE) continue;
    if (count > 0 && c == newestFirst[count - 1]) continue;
    newestFirst[count++] = c;
  }
  if (count == 0) return false;

  char oldestFirst[FLICK_MAX_PATTERN + 1];
  for (int i = 0; i < count; ++i) oldestFirst[i] = newestFirst[count - 1 - i];
  oldestFirst[count] = '\0';
  if (std::strcmp(oldestFirst, pattern) != 0) return false;
  std::memset(ring.mStorage, FLICK_NONE, FLICK_HISTORY_LENGTH);
  return true;
}

void FlickDetection::SetStickReader(FlickStickReader reader) {
  s_Reader = reader != nullptr ? reader : ReadPadManagerStick;
}
