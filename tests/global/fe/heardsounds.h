// The sounds the front end asks the audio for, heard by the test program: it
// defines the sounds by name itself, recording each play and stop, and sets
// the front-end sound table up from text.
#pragma once

#include <string>
#include <vector>

#include "engine/global/src/core/types.h"

namespace heard {

struct Sound {
  std::string what;   // "play world", "play char", "stop world", "stop char"
  std::string name;
  f32 volume;
  f32 delay;
  bool positional;
};

// Every request since the last Clear, in order.
std::vector<Sound>& Sounds();
void Clear();
// The names of the world sounds played since the last Clear.
std::vector<std::string> WorldPlays();

// The front-end sound table read from the text, and the audio marked up (or
// down) for the front end's sounds.
void UseTable(const std::string& text);
void SetAudioUp(bool up);

}  // namespace heard
