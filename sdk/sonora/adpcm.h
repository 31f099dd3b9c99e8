// sdk/sonora: the kit's 4-bit ADPCM coding, shared by the sample data of the
// sound project and by the disc streams.
//
// Frames.  Every 8 bytes hold 14 samples: byte 0 is the frame's header, its
// high nibble the predictor (0 to 7) and its low nibble the scale (0 to 11;
// larger values count as 11); bytes 1 to 7 hold 14 signed 4-bit codes, the
// high nibble of each byte first.  A sample decodes as
//
//     s = clamp16((((code << scale) << 11) + c1 * h1 + c2 * h2 + 1024) >> 11)
//
// where (c1, c2) is the predictor's pair of coefficients (signed, 11
// fractional bits), h1 and h2 the two samples decoded before it (arithmetic
// shift), and s becomes the new h1.  Sample counts and byte counts convert as
// samples = bytes / 8 * 14 and bytes = samples / 14 * 8.
//
// The parameter block (SND_ADPCM_INFO_SIZE bytes, big-endian) that a sample's
// directory entry and a stream's channel header carry:
//
//     0  s16 coefficients[16]   eight pairs (c1, c2)
//     32 u16 gain               0
//     34 u16 ps                 header byte of the first frame
//     36 s16 yn1, 38 s16 yn2    history before the first sample (h1, h2)
//     40 u16 loopPs             header byte of the frame holding the loop start
//     42 s16 loopYn1, 44 loopYn2  history before the loop's first sample
//
// The channel header of a stream file (SND_ADPCM_HEADER_SIZE bytes,
// big-endian): 0 u32 samples, 4 u32 nibbles (samples plus 2 per frame), 8 u32
// sample rate (Hz), 12 u16 loop flag, 14 u16 format (0: this ADPCM), 16 u32
// loop start, 20 u32 loop end (sample positions), 24 u32 current position (0),
// 28 the parameter block, then zeros up to 96.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants --------------------------------------------------------------------

constexpr std::uint32_t SND_ADPCM_FRAME_BYTES = 8u;
constexpr std::uint32_t SND_ADPCM_FRAME_SAMPLES = 14u;
constexpr std::uint32_t SND_ADPCM_MAX_SCALE = 11u;
constexpr std::uint32_t SND_ADPCM_INFO_SIZE = 46u;
constexpr std::uint32_t SND_ADPCM_HEADER_SIZE = 96u;
constexpr std::uint32_t SND_ADPCM_HEADER_INFO_OFFSET = 28u;

// ---- structs -------------------------------------------------------------------------

// The parameter block in host form.
struct SND_ADPCM_PARAMS {
  std::int16_t coefs[16];
  std::uint16_t gain;
  std::uint16_t ps;
  std::int16_t yn1, yn2;
  std::uint16_t loopPs;
  std::int16_t loopYn1, loopYn2;
};

// The parameter block as it is stored (big-endian bytes), as streams hand it
// to the kit.
struct SND_ADPCMSTREAM_INFO {
  std::uint8_t bytes[SND_ADPCM_INFO_SIZE];
};

// The decoder's running state.
struct SND_ADPCM_STATE {
  std::int16_t h1, h2;
};

// ---- functions -----------------------------------------------------------------------

// Reads and writes the stored form of the parameter block.
SND_ADPCM_PARAMS sndADPCMReadInfo(const std::uint8_t* bytes);
void sndADPCMWriteInfo(const SND_ADPCM_PARAMS& params, std::uint8_t* bytes);

constexpr std::uint32_t sndADPCMBytesToSamples(std::uint32_t bytes) {
  return bytes / SND_ADPCM_FRAME_BYTES * SND_ADPCM_FRAME_SAMPLES;
}
constexpr std::uint32_t sndADPCMSamplesToBytes(std::uint32_t samples) {
  return samples / SND_ADPCM_FRAME_SAMPLES * SND_ADPCM_FRAME_BYTES;
}
// Bytes that hold `samples` samples, whole frames.
constexpr std::uint32_t sndADPCMFrameBytesFor(std::uint32_t samples) {
  return (samples + SND_ADPCM_FRAME_SAMPLES - 1u) / SND_ADPCM_FRAME_SAMPLES * SND_ADPCM_FRAME_BYTES;
}

// Decodes one sample: frame is the frame's first byte, index 0 to 13.
inline std::int16_t sndADPCMDecodeSample(const std::uint8_t* frame, std::uint32_t index, const std::int16_t* coefs,
                                         SND_ADPCM_STATE& state) {
  const std::uint8_t header = frame[0];
  const std::uint32_t predictor = (header >> 4) & 7u;
  std::uint32_t scale = header & 15u;
  if (scale > SND_ADPCM_MAX_SCALE) scale = SND_ADPCM_MAX_SCALE;
  const std::uint8_t byte = frame[1 + (index >> 1)];
  std::int32_t code = (index & 1u) ? (byte & 15) : (byte >> 4);
  if (code >= 8) code -= 16;
  const std::int64_t c1 = coefs[predictor * 2];
  const std::int64_t c2 = coefs[predictor * 2 + 1];
  std::int64_t s = (static_cast<std::int64_t>(code * (1 << scale)) * 2048 + c1 * state.h1 + c2 * state.h2 + 1024) >> 11;
  if (s > 32767) s = 32767;
  if (s < -32768) s = -32768;
  state.h2 = state.h1;
  state.h1 = static_cast<std::int16_t>(s);
  return state.h1;
}

// Decodes `count` samples from the start of data into out, from the history
// in state (which it advances).  data must hold sndADPCMFrameBytesFor(count).
void sndADPCMDecode(const std::uint8_t* data, std::uint32_t count, const std::int16_t* coefs, SND_ADPCM_STATE& state,
                    std::int16_t* out);
