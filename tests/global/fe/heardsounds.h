// The sounds the front end asks the audio for, heard by the test program: its
// own sink takes the front end's plays (nothing reaches the audio), and the
// front-end sound table is set up from text.
#pragma once

#include <string>
#include <vector>

#include "engine/global/src/core/types.h"

namespace heard {

struct Sound {
  std::string what;   // "play world" (by name) or "play bank" (the world bank's number)
  std::string name;
  u32 bankSound;
};

// Every request since the last Clear, in order.
std::vector<Sound>& Sounds();
void Clear();
// The names of the world sounds played since the last Clear.
std::vector<std::string> WorldPlays();
// The world bank's sounds played since the last Clear.
std::vector<u32> BankPlays();

// The front-end sound table read from the text, and the audio marked up (or
// down) for the front end's sounds.
void UseTable(const std::string& text);
void SetAudioUp(bool up);

}  // namespace heard
