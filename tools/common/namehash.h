// The name hashes the content tools write into their files, the same the game
// computes when it looks a name up: h = h * 33 + byte, from 0xFFFFFFFF, over
// the name's bytes taken as unsigned.  Written here on their own terms so that
// the tools link nothing of the game.
#pragma once

#include <cstdint>
#include <string_view>

namespace tools {

// Over the name as written: function, texture, model and animation names.
std::uint32_t NameHash(std::string_view name);

// Over the name with 'A' to 'Z' lowered (no other byte changes): joint and
// skeleton names and bundle member paths, which the game finds whatever
// their case.
std::uint32_t LowerNameHash(std::string_view name);

}  // namespace tools
