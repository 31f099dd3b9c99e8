// The encoder of the kit's 4-bit ADPCM: 8-byte frames of 14 samples, a header
// byte (predictor in the high nibble, scale in the low) and 14 signed codes;
// eight predictor pairs with 11 fractional bits; the parameter block of 46
// big-endian bytes (coefficients, gain, first header byte and history, loop
// header byte and history).  Written from the format alone, apart from the
// kit's decoder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundtool {

constexpr std::uint32_t kFrameBytes = 8u;
constexpr std::uint32_t kFrameSamples = 14u;
constexpr std::uint32_t kInfoBytes = 46u;

struct AdpcmInfo {
  std::int16_t coefs[16] = {};
  std::uint16_t ps = 0;
  std::int16_t yn1 = 0, yn2 = 0;
  std::uint16_t loopPs = 0;
  std::int16_t loopYn1 = 0, loopYn2 = 0;
};

struct EncodedSample {
  std::vector<std::uint8_t> data;   // whole frames
  AdpcmInfo info;
  std::uint32_t numSamples = 0;
};

// Encodes pcm.  With loop, playback jumps from the end back to loopStart; the
// history at the start and at the loop is chosen so that every pass decodes
// alike (loopStart 0 loops the whole sample seamlessly).
EncodedSample EncodeAdpcm(const std::vector<std::int16_t>& pcm, bool loop, std::uint32_t loopStart);
// Decodes count samples the way the kit does (for the tool's own checks).
std::vector<std::int16_t> DecodeAdpcm(const EncodedSample& sample, std::uint32_t count, bool loop,
                                      std::uint32_t loopStart);
// The parameter block's 46 stored bytes.
std::string AdpcmInfoBytes(const AdpcmInfo& info);

}  // namespace soundtool
