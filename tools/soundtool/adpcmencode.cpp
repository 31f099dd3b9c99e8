/*
 * Encodes 16-bit samples into 8-byte frames and decodes them again. EncodeAdpcm first picks eight
 * predictor pairs for the whole signal, then EncodeFrom searches predictor and scale frame by
 * frame for the least squared error. Each trial rebuilds its samples through DecodeOne, which
 * DecodeAdpcm uses too, and predicts from those rebuilt samples, so the encoder's history follows
 * the decoder's. The last two decoded samples pass from frame to frame, so frames must be encoded
 * in order.
 */
#include "tools/soundtool/adpcmencode.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/soundtool/bytes.h"

namespace soundtool {

namespace {

constexpr int kPredictors = 8;
// Seven times 2 to the 11th is 14336, the largest positive step a code can add to the prediction.
constexpr int kMaxScale = 11;

std::int16_t Clamp16(std::int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return static_cast<std::int16_t>(v);
}

// Adds the scaled code to the prediction in fixed point; the 1024 rounds before the shift by 11.
// Code 3, scale 4, c1 2048, c2 0 and h1 100 give (98304 + 204800 + 1024) >> 11 = 148. The sum is
// 64-bit because two products of extreme 16-bit values can reach 2 to the 31st.
std::int16_t DecodeOne(int code, int scale, std::int32_t c1, std::int32_t c2, std::int16_t h1, std::int16_t h2) {
  const std::int64_t v =
      (static_cast<std::int64_t>(code) * (1 << scale) * 2048 + static_cast<std::int64_t>(c1) * h1 +
       static_cast<std::int64_t>(c2) * h2 + 1024) >> 11;
  return Clamp16(v);
}

// The second-order predictor that fits the whole signal best, with 11
// fractional bits.
void FitPredictor(const std::vector<std::int16_t>& pcm, double damping, std::int16_t* pair) {
  double r0 = 0, r1 = 0, r2 = 0;
  for (std::size_t i = 2; i < pcm.size(); ++i) {
    r0 += double(pcm[i - 1]) * pcm[i - 1];
    r1 += double(pcm[i]) * pcm[i - 1];
    r2 += double(pcm[i]) * pcm[i - 2];
  }
  // Solves r1 = a1 * r0 + a2 * r1 and r2 = a1 * r1 + a2 * r0. A constant signal, or one under
  // three samples, has a zero determinant, and the pair stays zero instead of dividing by it.
  const double det = r0 * r0 - r1 * r1;
  double a1 = 0, a2 = 0;
  if (std::fabs(det) > 1e-9 * (r0 * r0 + 1.0)) {
    a1 = (r1 * r0 - r1 * r2) / det;
    a2 = (r2 * r0 - r1 * r1) / det;
  }
  // Scaling a1 by the damping and a2 by its square pulls both poles of the predictor towards zero
  // by that factor, so past decoding errors fade sooner.
  a1 *= damping;
  a2 *= damping * damping;
  pair[0] = Clamp16(std::llround(a1 * 2048.0));
  pair[1] = Clamp16(std::llround(a2 * 2048.0));
}

void ChooseCoefficients(const std::vector<std::int16_t>& pcm, std::int16_t* coefs) {
  // With 11 fractional bits, {2048, 0} repeats the last sample and {4096, -2048} continues a
  // straight line. Pairs 4 and 5 are placeholders that the two FitPredictor calls below overwrite.
  const std::int16_t fixed[kPredictors][2] = {{0, 0},        {2048, 0}, {4096, -2048}, {3072, -1024},
                                              {0, 0},        {0, 0},    {1536, 0},     {3840, -1920}};
  for (int p = 0; p < kPredictors; ++p) {
    coefs[2 * p] = fixed[p][0];
    coefs[2 * p + 1] = fixed[p][1];
  }
  FitPredictor(pcm, 1.0, coefs + 8);
  FitPredictor(pcm, 0.98, coefs + 10);
}

// Encodes the whole signal from history (h1, h2); returns the frames and the
// last two decoded samples through last1 and last2 (at index count - 1, - 2).
std::vector<std::uint8_t> EncodeFrom(const std::vector<std::int16_t>& pcm, const std::int16_t* coefs, std::int16_t h1,
                                     std::int16_t h2, std::vector<std::int16_t>* decoded) {
  // Rounds up, so 15 samples take two frames; an empty signal takes none.
  const std::size_t frames = (pcm.size() + kFrameSamples - 1) / kFrameSamples;
  std::vector<std::uint8_t> data(frames * kFrameBytes, 0);
  decoded->assign(frames * kFrameSamples, 0);
  for (std::size_t f = 0; f < frames; ++f) {
    double bestError = std::numeric_limits<double>::max();
    int bestP = 0, bestS = 0;
    int bestCodes[kFrameSamples] = {};
    std::int16_t bestOut[kFrameSamples] = {};
    for (int p = 0; p < kPredictors; ++p) {
      const std::int32_t c1 = coefs[2 * p], c2 = coefs[2 * p + 1];
      // The scale the residual of the source itself needs, and its neighbours.
      double largest = 0.0;
      for (std::uint32_t i = 0; i < kFrameSamples; ++i) {
        const std::size_t n = f * kFrameSamples + i;
        const double x = n < pcm.size() ? pcm[n] : 0;
        // Sample 0 has no source before it and takes h1 and h2; sample 1 takes h1 as its second
        // neighbour.
        const double x1 = n >= 1 && n - 1 < pcm.size() ? pcm[n - 1] : (i == 0 ? h1 : 0);
        const double x2 = n >= 2 && n - 2 < pcm.size() ? pcm[n - 2] : (i == 0 ? h2 : h1);
        largest = std::max(largest, std::fabs(x - (c1 * x1 + c2 * x2) / 2048.0));
      }
      // The smallest scale whose code 7 covers the largest residual: for 100, 7 * 8 is too small
      // and 7 * 16 = 112 is enough, so needed is 4 and scales 3 to 5 are tried. The neighbours are
      // worth trying because the real residual depends on decoded samples, which the estimate
      // above does not have.
      int needed = 0;
      while (needed < kMaxScale && largest > 7.0 * (1 << needed)) ++needed;
      for (int s = std::max(0, needed - 1); s <= std::min(kMaxScale, needed + 1); ++s) {
        // Each trial restarts from the history at the frame's start, leaving h1 and h2 alone until
        // the winner is known.
        std::int16_t a = h1, b = h2;
        double error = 0;
        int codes[kFrameSamples];
        std::int16_t out[kFrameSamples];
        for (std::uint32_t i = 0; i < kFrameSamples; ++i) {
          const std::size_t n = f * kFrameSamples + i;
          const std::int32_t x = n < pcm.size() ? pcm[n] : 0;
          const double predicted = (double(c1) * a + double(c2) * b) / 2048.0;
          long code = std::lround((x - predicted) / double(1 << s));
          if (code > 7) code = 7;
          if (code < -8) code = -8;
          codes[i] = static_cast<int>(code);
          out[i] = DecodeOne(codes[i], s, c1, c2, a, b);
          b = a;
          a = out[i];
          // Padding after the end of the signal is encoded as zeros but does not count towards the
          // choice.
          if (n < pcm.size()) error += double(x - out[i]) * double(x - out[i]);
        }
        // A tie keeps the earlier trial, so a silent frame gets predictor 0 and scale 0.
        if (error < bestError) {
          bestError = error;
          bestP = p;
          bestS = s;
          for (std::uint32_t i = 0; i < kFrameSamples; ++i) {
            bestCodes[i] = codes[i];
            bestOut[i] = out[i];
          }
        }
      }
    }
    std::uint8_t* frame = data.data() + f * kFrameBytes;
    frame[0] = static_cast<std::uint8_t>(bestP << 4 | bestS);
    for (std::uint32_t i = 0; i < kFrameSamples; ++i) {
      // Keeps the low four bits of the two's complement: -3 becomes 13, which the decoder turns
      // back by subtracting 16.
      const std::uint8_t nibble = static_cast<std::uint8_t>(bestCodes[i] & 15);
      // Even samples go to the high nibble. The OR relies on data having been filled with zeros.
      frame[1 + i / 2] |= (i % 2 == 0) ? static_cast<std::uint8_t>(nibble << 4) : nibble;
      (*decoded)[f * kFrameSamples + i] = bestOut[i];
    }
    h1 = bestOut[kFrameSamples - 1];
    h2 = bestOut[kFrameSamples - 2];
  }
  return data;
}

}  // namespace

EncodedSample EncodeAdpcm(const std::vector<std::int16_t>& pcm, bool loop, std::uint32_t loopStart) {
  EncodedSample out;
  out.numSamples = static_cast<std::uint32_t>(pcm.size());
  ChooseCoefficients(pcm, out.info.coefs);
  std::int16_t h1 = 0, h2 = 0;
  if (loop && loopStart == 0 && pcm.size() >= 2) {
    // The source's own ending is the first guess at the history; the passes below replace it with
    // the decoded ending.
    h1 = pcm[pcm.size() - 1];
    h2 = pcm[pcm.size() - 2];
  }
  std::vector<std::int16_t> decoded;
  // A whole-sample loop starts and loops from one history: settle it so that
  // the first pass decodes like every later one.
  for (int pass = 0; pass < 8; ++pass) {
    out.data = EncodeFrom(pcm, out.info.coefs, h1, h2, &decoded);
    // Without a whole-sample loop the history stays zero and one pass is enough.
    if (!(loop && loopStart == 0 && pcm.size() >= 2)) break;
    const std::int16_t d1 = decoded[pcm.size() - 1], d2 = decoded[pcm.size() - 2];
    // The encoding ends on the history it started from, so jumping back to sample 0 changes
    // nothing.
    if (d1 == h1 && d2 == h2) break;
    h1 = d1;
    h2 = d2;
  }
  out.info.ps = out.data.empty() ? 0 : out.data[0];
  out.info.yn1 = h1;
  out.info.yn2 = h2;
  if (loop && !pcm.empty() && loopStart < pcm.size()) {
    // The header of the frame that holds loopStart: sample 30 lies in frame 2, whose header is
    // byte 16.
    out.info.loopPs = out.data[(loopStart / kFrameSamples) * kFrameBytes];
    if (loopStart == 0) {
      out.info.loopYn1 = decoded[pcm.size() - 1 < decoded.size() ? pcm.size() - 1 : 0];
      out.info.loopYn2 = pcm.size() >= 2 ? decoded[pcm.size() - 2] : 0;
    } else {
      // The decoded samples just before the loop point, so the jump back continues as the first
      // pass did. With loopStart 1 the second one lies before the signal and is h1.
      out.info.loopYn1 = decoded[loopStart - 1];
      out.info.loopYn2 = loopStart >= 2 ? decoded[loopStart - 2] : h1;
    }
  }
  return out;
}

std::vector<std::int16_t> DecodeAdpcm(const EncodedSample& sample, std::uint32_t count, bool loop,
                                      std::uint32_t loopStart) {
  std::vector<std::int16_t> out(count, 0);
  std::int16_t h1 = sample.info.yn1, h2 = sample.info.yn2;
  std::uint32_t index = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The wrap comes before the read, so index stays inside the data as long as a looping caller
    // passes a loopStart below numSamples. Without a loop the rest of out stays zero.
    if (index >= sample.numSamples) {
      if (!loop) break;
      index = loopStart;
      h1 = sample.info.loopYn1;
      h2 = sample.info.loopYn2;
    }
    const std::uint8_t* frame = sample.data.data() + (index / kFrameSamples) * kFrameBytes;
    // The mask keeps the pair's index within the sixteen coefficients.
    const int predictor = (frame[0] >> 4) & 7;
    int scale = frame[0] & 15;
    if (scale > kMaxScale) scale = kMaxScale;
    const std::uint32_t k = index % kFrameSamples;
    int code = (k % 2 == 0) ? frame[1 + k / 2] >> 4 : frame[1 + k / 2] & 15;
    if (code >= 8) code -= 16;
    const std::int16_t s = DecodeOne(code, scale, sample.info.coefs[2 * predictor], sample.info.coefs[2 * predictor + 1], h1, h2);
    h2 = h1;
    h1 = s;
    out[i] = s;
    ++index;
  }
  return out;
}

// The order of the fields is the layout: 32 bytes of coefficients, then seven 16-bit fields, 46
// bytes in all. The zero after the coefficients is the gain.
std::string AdpcmInfoBytes(const AdpcmInfo& info) {
  std::string out;
  for (std::int16_t c : info.coefs) PutU16(out, static_cast<std::uint16_t>(c));
  PutU16(out, 0);
  PutU16(out, info.ps);
  PutU16(out, static_cast<std::uint16_t>(info.yn1));
  PutU16(out, static_cast<std::uint16_t>(info.yn2));
  PutU16(out, info.loopPs);
  PutU16(out, static_cast<std::uint16_t>(info.loopYn1));
  PutU16(out, static_cast<std::uint16_t>(info.loopYn2));
  return out;
}

}  // namespace soundtool
