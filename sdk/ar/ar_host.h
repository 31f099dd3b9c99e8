// sdk/ar host side: the host memory behind the audio-memory addresses.  Only
// sdk/sonora includes this.
#pragma once

#include <cstdint>

// The host bytes of [address, address + length) of audio memory; null when the
// range leaves it.  The block lives for the whole program.
std::uint8_t* ARHostPointer(std::uint32_t address, std::uint32_t length);
