// Camera animation files: parsing, resampling, look-at rotations and chunks.
#include "tools/cam/camwriter.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "tools/chunk/chunkwriter.h"
#include "tools/common/toolio.h"

namespace tools::cam {

namespace {

// Turns a text of timed camera keys into the bytes of an animation file. ParseCamText makes source
// keys, ResampleKeys checks them and blends them at a fixed rate, asking LookAtRotation for each
// key's quaternion, and WriteCam packs the result by channel. The work is done in double and
// narrowed to float only when a resampled key is stored. ResampleKeys returns no keys if errors
// holds anything on entry, so it needs an empty list.
constexpr int kWordsPerKey = 9;
// Below this a length counts as zero: a camera on its aim, or a look along z.
constexpr double kDegenerate = 1e-9;

// Scales v in place and hands back its former length: {3, 0, 4} gives 5 and {0.6, 0, 0.8}. A
// length of kDegenerate or less leaves v unscaled, so callers must test it before using v.
void Normalise(double v[3], double* length) {
  *length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (*length > kDegenerate)
    for (int i = 0; i < 3; ++i) v[i] /= *length;
}

// The order of a and b sets the sign: z cross x is y. out must be a separate array, as it is
// filled while a and b are still being read.
void Cross(const double a[3], const double b[3], double out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

// The rotation quaternion of the row-vector matrix r (r[i] is the image of axis i).
void MatrixToQuaternion(const double r[3][3], double q[4]) {
  const double trace = r[0][0] + r[1][1] + r[2][2];
  // For a rotation, trace + 1 is four times w squared, so a positive trace keeps s well away from
  // zero for the division. The identity has trace 3, s = 2 and w = 1.
  if (trace > 0.0) {
    const double s = std::sqrt(trace + 1.0);
    const double k = 0.5 / s;
    q[3] = 0.5 * s;
    q[0] = k * (r[1][2] - r[2][1]);
    q[1] = k * (r[2][0] - r[0][2]);
    q[2] = k * (r[0][1] - r[1][0]);
    return;
  }
  // Here w may be near zero, so the largest diagonal element picks the component to divide by. A
  // half turn about x has the diagonal 1, -1, -1: i is 0, s is 2 and the quaternion is (1, 0, 0,
  // 0).
  int i = 0;
  if (r[1][1] > r[0][0]) i = 1;
  if (r[2][2] > r[i][i]) i = 2;
  // j and k follow i in cyclic order, which keeps the sign of w right in the last line.
  const int j = (i + 1) % 3;
  const int k = (j + 1) % 3;
  const double s = std::sqrt(r[i][i] - (r[j][j] + r[k][k]) + 1.0);
  const double f = 0.5 / s;
  q[i] = 0.5 * s;
  q[j] = f * (r[i][j] + r[j][i]);
  q[k] = f * (r[i][k] + r[k][i]);
  q[3] = f * (r[j][k] - r[k][j]);
}

double Blend(double a, double b, double t) { return a + (b - a) * t; }

}  // namespace

std::vector<SourceKey> ParseCamText(const std::string& text, std::vector<std::string>* errors) {
  std::vector<SourceKey> keys;
  for (const ListLine& line : SplitListText(text)) {
    const std::string at = "line " + std::to_string(line.number) + ": ";
    // A refused line is skipped and reading goes on, so every bad line gets its own message.
    if (line.words.size() != kWordsPerKey) {
      errors->push_back(at + "a key is nine numbers: seconds, camera x y z, target x y z, fov, focal length");
      continue;
    }
    double v[kWordsPerKey];
    bool numbers = true;
    for (int i = 0; i < kWordsPerKey && numbers; ++i) {
      try {
        std::size_t used = 0;
        v[i] = std::stod(line.words[i], &used);
        // stod stops quietly at the first character it cannot use: "12abc" uses 2 of 5. It also
        // accepts "inf" and "nan", which isfinite turns away.
        numbers = used == line.words[i].size() && std::isfinite(v[i]);
      } catch (const std::exception&) {
        numbers = false;
      }
    }
    // Must come before v is read, because the loop stops at the first bad word and leaves the rest
    // of v unset.
    if (!numbers) {
      errors->push_back(at + "\"" + line.words[0] + " ...\" holds something that is not a finite number");
      continue;
    }
    SourceKey key;
    key.seconds = v[0];
    for (int i = 0; i < 3; ++i) {
      key.position[i] = v[1 + i];
      key.target[i] = v[4 + i];
    }
    key.fov = v[7];
    key.focalLength = v[8];
    keys.push_back(key);
  }
  return keys;
}

bool LookAtRotation(const double eye[3], const double target[3], double out[4]) {
  static const double kUp[3] = {0.0, 0.0, 1.0};
  // Points from the target to the eye, as the camera looks along its own negative z. An eye at (0,
  // -5, 0) aimed at the origin gets back (0, -1, 0), right (1, 0, 0) and up (0, 0, 1).
  double back[3] = {eye[0] - target[0], eye[1] - target[1], eye[2] - target[2]};
  double length;
  Normalise(back, &length);
  if (length <= kDegenerate) return false;
  double right[3];
  Cross(kUp, back, right);
  Normalise(right, &length);
  // Both factors have length 1, so this length is the sine of the angle between the look and z;
  // near zero there is no defined right.
  if (length <= kDegenerate) return false;
  double up[3];
  // Needs no normalising: back and right are perpendicular unit vectors.
  Cross(back, right, up);
  const double rows[3][3] = {{right[0], right[1], right[2]}, {up[0], up[1], up[2]}, {back[0], back[1], back[2]}};
  MatrixToQuaternion(rows, out);
  return true;
}

std::vector<CamKey> ResampleKeys(const std::vector<SourceKey>& keys, std::vector<std::string>* errors) {
  std::vector<CamKey> out;
  if (keys.empty()) {
    errors->push_back("no keys");
    return out;
  }
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string which = "key " + std::to_string(i + 1) + ": ";
    // Written as a negated "greater" so that equal times, and a NaN, are refused too.
    if (i > 0 && !(keys[i].seconds > keys[i - 1].seconds)) errors->push_back(which + "its time does not increase");
    if (!(keys[i].fov > 0.0)) errors->push_back(which + "the field of view is not positive");
  }
  const double start = keys.front().seconds;
  const double length = keys.back().seconds - start;
  if (length > MAX_SECONDS) errors->push_back("the animation is longer than " + std::to_string(MAX_SECONDS) + " s");
  if (!errors->empty()) return out;

  // Both ends get a key: 2 seconds make 61 keys, and a single source key makes one.
  const long count = std::lround(length * KEYS_PER_SECOND) + 1;
  std::size_t segment = 0;
  for (long k = 0; k < count; ++k) {
    // The count is rounded, so the last step can overshoot. A length of 0.05 s gives 3 keys, and
    // the third is held at 0.05 instead of 0.067.
    const double t = start + std::min(static_cast<double>(k) / KEYS_PER_SECOND, length);
    while (segment + 1 < keys.size() - 1 && t > keys[segment + 1].seconds) ++segment;
    const SourceKey& a = keys[segment];
    // A lone source key is blended with itself; span is then 0 and f stays 0, avoiding the
    // division.
    const SourceKey& b = keys.size() > 1 ? keys[segment + 1] : a;
    const double span = b.seconds - a.seconds;
    const double f = span > 0.0 ? std::min(std::max((t - a.seconds) / span, 0.0), 1.0) : 0.0;
    double eye[3], aim[3], rotation[4];
    for (int i = 0; i < 3; ++i) {
      eye[i] = Blend(a.position[i], b.position[i], f);
      aim[i] = Blend(a.target[i], b.target[i], f);
    }
    // Tested on every blended key, since the path between two good source keys can still cross the
    // aim. The keys made so far are dropped.
    if (!LookAtRotation(eye, aim, rotation)) {
      errors->push_back("at " + std::to_string(t) + " s the camera is on its aim or looks straight up or down");
      return {};
    }
    CamKey key;
    for (int i = 0; i < 3; ++i) {
      key.position[i] = static_cast<float>(eye[i]);
      key.target[i] = static_cast<float>(aim[i]);
    }
    for (int i = 0; i < 4; ++i) key.rotation[i] = static_cast<float>(rotation[i]);
    key.fov = static_cast<float>(Blend(a.fov, b.fov, f));
    key.focalLength = static_cast<float>(Blend(a.focalLength, b.focalLength, f));
    out.push_back(key);
  }
  return out;
}

std::vector<std::uint8_t> WriteCam(const std::vector<CamKey>& keys) {
  using chunk::PutF32;
  // One buffer per channel, because the file stores all positions together, then all targets, and
  // so on. The channels must stay in the same key order.
  std::vector<std::uint8_t> count, positions, targets, rotations, fovs, focals;
  chunk::PutU32(count, static_cast<std::uint32_t>(keys.size()));
  for (const CamKey& key : keys) {
    for (int i = 0; i < 3; ++i) {
      PutF32(positions, key.position[i]);
      PutF32(targets, key.target[i]);
    }
    for (int i = 0; i < 4; ++i) PutF32(rotations, key.rotation[i]);
    PutF32(fovs, key.fov);
    PutF32(focals, key.focalLength);
  }
  chunk::ChunkWriter writer;
  writer.Open(CAM_CHUNK_ANIMATION);
  writer.Leaf(CAM_CHUNK_KEY_COUNT, count);
  writer.Leaf(CAM_CHUNK_CAMERA_POSITIONS, positions);
  writer.Leaf(CAM_CHUNK_TARGET_POSITIONS, targets);
  writer.Leaf(CAM_CHUNK_ROTATIONS, rotations);
  writer.Leaf(CAM_CHUNK_FIELDS_OF_VIEW, fovs);
  writer.Leaf(CAM_CHUNK_FOCAL_LENGTHS, focals);
  writer.Close();
  return writer.Bytes();
}

}  // namespace tools::cam
