/*
 * Converts the ADPCM parameter block between its big-endian bytes and host form, and decodes runs
 * of samples one by one through sndADPCMDecodeSample.
 */
#include "sdk/sonora/adpcm.h"

namespace {

std::uint16_t GetU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
void PutU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v);
}

}  // namespace

SND_ADPCM_PARAMS sndADPCMReadInfo(const std::uint8_t* bytes) {
  SND_ADPCM_PARAMS p{};
  // The cast restores the sign: bytes F8 00 read as 0xF800 and become -2048, or -1.0 with 11
  // fractional bits.
  for (int i = 0; i < 16; ++i) p.coefs[i] = static_cast<std::int16_t>(GetU16(bytes + 2 * i));
  p.gain = GetU16(bytes + 32);
  p.ps = GetU16(bytes + 34);
  p.yn1 = static_cast<std::int16_t>(GetU16(bytes + 36));
  p.yn2 = static_cast<std::int16_t>(GetU16(bytes + 38));
  p.loopPs = GetU16(bytes + 40);
  p.loopYn1 = static_cast<std::int16_t>(GetU16(bytes + 42));
  p.loopYn2 = static_cast<std::int16_t>(GetU16(bytes + 44));
  return p;
}

void sndADPCMWriteInfo(const SND_ADPCM_PARAMS& p, std::uint8_t* bytes) {
  for (int i = 0; i < 16; ++i) PutU16(bytes + 2 * i, static_cast<std::uint16_t>(p.coefs[i]));
  PutU16(bytes + 32, p.gain);
  PutU16(bytes + 34, p.ps);
  PutU16(bytes + 36, static_cast<std::uint16_t>(p.yn1));
  PutU16(bytes + 38, static_cast<std::uint16_t>(p.yn2));
  PutU16(bytes + 40, p.loopPs);
  PutU16(bytes + 42, static_cast<std::uint16_t>(p.loopYn1));
  PutU16(bytes + 44, static_cast<std::uint16_t>(p.loopYn2));
}

void sndADPCMDecode(const std::uint8_t* data, std::uint32_t count, const std::int16_t* coefs, SND_ADPCM_STATE& state,
                    std::int16_t* out) {
  // Samples go in rising order because each needs the two before it. i restarts at 0 on every
  // call, so data must begin on a frame boundary; only state carries over.
  for (std::uint32_t i = 0; i < count; ++i) {
    // Sample 30 lies in frame 2 (data + 16) at index 2, the high nibble of data[18].
    const std::uint8_t* frame = data + (i / SND_ADPCM_FRAME_SAMPLES) * SND_ADPCM_FRAME_BYTES;
    out[i] = sndADPCMDecodeSample(frame, i % SND_ADPCM_FRAME_SAMPLES, coefs, state);
  }
}
