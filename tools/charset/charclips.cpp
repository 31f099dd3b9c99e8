// The character clips: a pose of the shared skeleton for every key of a clip
// list's line, and its root track.
//
// Axes: z is up and the character faces +x at heading 0; +y is its left.  A
// limb hangs along its joint's -z, so a rotation about y by a negative angle
// swings it forward and one about x by a negative angle lifts a right limb
// sideways.  Headings are 16-bit angles, positive to the left.
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <numbers>

#include "tools/charset/charset.h"

namespace tools::charset {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Hip height of the rest pose (the skeleton's root offset).
constexpr float kHipHeight = 0.95f;
// A channel whose keys all lie this close to the first is written as one key.
constexpr float kConstantTolerance = 1e-5f;
// The arms of a clip that holds the ball before the chest ("hold"): the upper
// arms swung forward, the forearms on to level, both turned in a little, so
// that the hands meet a ball of radius 0.18 at about (0.47, 0, 1.28).
constexpr float kHoldUpperArmPitch = -0.9f;
constexpr float kHoldForearmPitch = -0.7f;
constexpr float kHoldArmYaw = 0.043f;
// The joints the hand places of a ball key follow.
constexpr const char* kLeftHand = "bip01 l hand";
constexpr const char* kRightHand = "bip01 r hand";
constexpr const char* kBallJoint = "ball";
constexpr const char* kRootJoint = "bip01";

float Clamp01(float x) { return x < 0.0f ? 0.0f : x > 1.0f ? 1.0f : x; }
// 0 before a, 1 after b, eased between.
float Ramp(float u, float a, float b) {
  const float t = Clamp01((u - a) / (b - a));
  return t * t * (3.0f - 2.0f * t);
}
// 0 outside [a, b], rising to 1 at its middle.
float Bump(float u, float a, float b) { return std::sin(kPi * Clamp01((u - a) / (b - a))); }

// Euler angles of one joint at one key, applied about x, then y, then z.
struct Turn {
  float x = 0, y = 0, z = 0;
};

// One key's pose: joint turns, the root joint's offset and the root track.
struct Pose {
  std::map<std::string, Turn> turns;
  float hip[3] = {0.0f, 0.0f, kHipHeight};
  float root[2] = {0.0f, 0.0f};   // travel x, y
  float heading = 0.0f;           // radians
};

// x, y, z, w of rotations about x, then y, then z.
void PushQuat(std::vector<float>& out, const Turn& t) {
  const float cx = std::cos(t.x / 2), sx = std::sin(t.x / 2);
  const float cy = std::cos(t.y / 2), sy = std::sin(t.y / 2);
  const float cz = std::cos(t.z / 2), sz = std::sin(t.z / 2);
  // q = qz * qy * qx
  const float qyx[4] = {cy * sx, sy * cx, -sy * sx, cy * cx};   // qy * qx as x, y, z, w
  const float q[4] = {cz * qyx[0] - sz * qyx[1], cz * qyx[1] + sz * qyx[0], cz * qyx[2] + sz * qyx[3],
                      cz * qyx[3] - sz * qyx[2]};
  out.insert(out.end(), {q[0], q[1], q[2], q[3]});
}

// ---- the pose's joints in the character's frame --------------------------------------

// x, y, z, w.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
};

Quat QuatOf(const Turn& t) {
  std::vector<float> q;
  PushQuat(q, t);
  return Quat{q[0], q[1], q[2], q[3]};
}

Quat Mul(const Quat& a, const Quat& b) {
  return Quat{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
              a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat Conjugate(const Quat& q) { return Quat{-q.x, -q.y, -q.z, q.w}; }

// v turned by q (q v q*): the turn the game's pose gives a joint's children.
std::array<float, 3> Rotate(const Quat& q, const std::array<float, 3>& v) {
  const Quat p = Mul(Mul(q, Quat{v[0], v[1], v[2], 0.0f}), Conjugate(q));
  return {p.x, p.y, p.z};
}

// A joint's turn and place in the character's frame.
struct JointFrame {
  Quat turn;
  std::array<float, 3> at = {0, 0, 0};
};

// Every joint of the pose, as the game poses it: the root joint at the hips
// with its turn, every other joint at its rest offset from its parent turned
// by the parent, and the ball joint (which the game places only by its
// track) at its parent.
std::map<std::string, JointFrame> JointFrames(const std::vector<sanim::Joint>& ordered, const Pose& pose) {
  std::map<std::string, JointFrame> frames;
  for (const sanim::Joint& joint : ordered) {
    auto t = pose.turns.find(joint.name);
    const Quat local = t == pose.turns.end() ? Quat{} : QuatOf(t->second);
    std::array<float, 3> offset = {joint.offset[0], joint.offset[1], joint.offset[2]};
    if (joint.name == kRootJoint) offset = {pose.hip[0], pose.hip[1], pose.hip[2]};
    if (joint.name == kBallJoint) offset = {0.0f, 0.0f, 0.0f};
    JointFrame f;
    auto parent = frames.find(joint.parent);
    if (parent == frames.end()) {
      f.turn = local;
      f.at = offset;
    } else {
      const std::array<float, 3> moved = Rotate(parent->second.turn, offset);
      f.turn = Mul(parent->second.turn, local);
      for (int c = 0; c < 3; ++c) f.at[c] = parent->second.at[c] + moved[c];
    }
    frames[joint.name] = f;
  }
  return frames;
}

// Where a ball key's place is in a pose.
std::array<float, 3> PlaceOf(const BallKey& key, const std::map<std::string, JointFrame>& frames) {
  switch (key.place) {
    case BallPlace::Point: return {key.point[0], key.point[1], key.point[2]};
    case BallPlace::LeftHand: return frames.at(kLeftHand).at;
    case BallPlace::RightHand: return frames.at(kRightHand).at;
    case BallPlace::Hands: {
      const std::array<float, 3>& l = frames.at(kLeftHand).at;
      const std::array<float, 3>& r = frames.at(kRightHand).at;
      return {0.5f * (l[0] + r[0]), 0.5f * (l[1] + r[1]), 0.5f * (l[2] + r[2])};
    }
  }
  return {0, 0, 0};
}

// The ball track's place at key k of n: the keys' places, each in this key's
// pose, blended by the key's time between the two keys around it.  A ball
// key's frame counts as a trigger's does (the clip's time frame / n), the
// pose keys at their own times k / (n - 1).
std::array<float, 3> BallTrackAt(const std::vector<BallKey>& keys, std::uint32_t k, std::uint32_t n,
                                 const std::map<std::string, JointFrame>& frames) {
  const double frame = n > 1 ? static_cast<double>(k) * n / (n - 1) : 0.0;
  if (frame <= keys.front().frame) return PlaceOf(keys.front(), frames);
  if (frame >= keys.back().frame) return PlaceOf(keys.back(), frames);
  std::size_t next = 1;
  while (keys[next].frame < frame) ++next;
  const BallKey& a = keys[next - 1];
  const BallKey& b = keys[next];
  const float t = static_cast<float>((frame - a.frame) / (b.frame - a.frame));
  const std::array<float, 3> from = PlaceOf(a, frames), to = PlaceOf(b, frames);
  return {from[0] + t * (to[0] - from[0]), from[1] + t * (to[1] - from[1]), from[2] + t * (to[2] - from[2])};
}

float Arg(const ClipLine& clip, std::size_t i, float fallback, std::vector<std::string>* errors) {
  if (i >= clip.args.size()) return fallback;
  try {
    std::size_t used = 0;
    const float v = std::stof(clip.args[i], &used);
    if (used == clip.args[i].size() && std::isfinite(v)) return v;
  } catch (...) {
  }
  errors->push_back("clip " + clip.name + ": \"" + clip.args[i] + "\" is not a number");
  return fallback;
}

bool Has(const ClipLine& clip, const char* word) {
  return std::find(clip.args.begin(), clip.args.end(), word) != clip.args.end();
}

// The arms' angle for a reach at the height a clip names.
float ReachAngle(const ClipLine& clip) {
  if (Has(clip, "high")) return -2.6f;
  if (Has(clip, "low")) return -0.8f;
  return -1.6f;
}

// A stride at phase p (radians): legs and arms swing about `about` (y
// forward and back, x sideways), the hips bob.
void Stride(Pose& pose, float p, float amplitude, bool sideways) {
  const float s = std::sin(p);
  auto swing = [&](const char* joint, float a) {
    Turn& t = pose.turns[joint];
    (sideways ? t.x : t.y) += a;
  };
  swing("bip01 l thigh", -amplitude * s);
  swing("bip01 r thigh", amplitude * s);
  pose.turns["bip01 l calf"].y += 0.6f * amplitude * (1.0f + s);
  pose.turns["bip01 r calf"].y += 0.6f * amplitude * (1.0f - s);
  pose.turns["bip01 l upperarm"].y += 0.8f * amplitude * s;
  pose.turns["bip01 r upperarm"].y += -0.8f * amplitude * s;
  pose.turns["bip01 l forearm"].y += -0.5f;
  pose.turns["bip01 r forearm"].y += -0.5f;
  pose.turns["bip01 spine1"].z += 0.15f * amplitude * s;
  pose.hip[2] += 0.03f * std::cos(2.0f * p) - 0.02f;
}

// The pose of `clip` at key k of n.
Pose PoseAt(const ClipLine& clip, float k, std::uint32_t n, std::vector<std::string>* errors) {
  Pose pose;
  const float u = n > 1 ? k / static_cast<float>(n - 1) : 0.0f;
  const float p = 2.0f * kPi * u;
  // Seconds the clip lasts, as the game times it.
  const float duration = static_cast<float>(n) / kKeysPerSecond;
  const std::string& m = clip.motion;
  if (m == "idle") {
    pose.turns["bip01 spine1"].y += 0.03f * std::sin(p);
    pose.turns["bip01 l upperarm"].y += 0.05f * std::sin(p);
    pose.turns["bip01 r upperarm"].y += -0.05f * std::sin(p);
    pose.hip[2] += 0.01f * std::cos(p);
  } else if (m == "run" || m == "back" || m == "strafe") {
    const float speed = Arg(clip, 0, 0.0f, errors);
    const float amplitude = std::min(0.2f + 0.08f * std::fabs(speed), 0.85f);
    Stride(pose, p, amplitude, m == "strafe");
    if (m == "run") pose.turns["bip01"].x += Arg(clip, 1, 0.0f, errors);
    if (m == "run") pose.turns["bip01 spine"].y += 0.02f * speed;
    const float travel = speed * duration * u;
    if (m == "run") pose.root[0] = travel;
    if (m == "back") pose.root[0] = -travel;
    if (m == "strafe") pose.root[1] = travel;
  } else if (m == "stop") {
    const float speed = Arg(clip, 0, 0.0f, errors);
    const float travel = speed * duration * (u - 0.5f * u * u);
    pose.root[Has(clip, "side") ? 1 : 0] = travel;
    Stride(pose, kPi * u, 0.4f * (1.0f - u), Has(clip, "side"));
    pose.turns["bip01 spine"].y += -0.3f * Bump(u, 0.0f, 1.0f) * (speed < 0 ? -1.0f : 1.0f);
  } else if (m == "turn") {
    const float degrees = Arg(clip, 0, 0.0f, errors);
    const float speed = Arg(clip, 1, 0.0f, errors);
    Stride(pose, 2.0f * p, 0.35f, false);
    // The root travels along its heading: the turn integrated key by key.
    const float step = n > 1 ? duration / static_cast<float>(n - 1) : 0.0f;
    for (std::uint32_t j = 1; j <= k; ++j) {
      const float h = degrees * kPi / 180.0f * Ramp(static_cast<float>(j) / static_cast<float>(n - 1), 0.0f, 1.0f);
      pose.root[0] += speed * step * std::cos(h);
      pose.root[1] += speed * step * std::sin(h);
    }
    pose.heading = degrees * kPi / 180.0f * Ramp(u, 0.0f, 1.0f);
  } else if (m == "lunge") {
    const float distance = Arg(clip, 0, 0.0f, errors);
    const float from = Arg(clip, 1, 0.0f, errors), to = Arg(clip, 2, static_cast<float>(n - 1), errors);
    const float key = k;
    pose.root[0] = distance * Ramp(key, from, to);
    const float lean = Bump(key, from - 2.0f, to + 4.0f);
    pose.turns["bip01 spine"].y += 0.5f * lean;
    pose.turns["bip01 r upperarm"].y += -1.6f * lean;
    pose.turns["bip01 l upperarm"].y += -1.6f * lean;
    pose.turns["bip01 r thigh"].y += 0.6f * lean;
    pose.hip[2] -= 0.2f * lean;
  } else if (m == "dive") {
    const float distance = Arg(clip, 0, 0.0f, errors);
    const float side = distance < 0 ? -1.0f : 1.0f;
    const float out = Ramp(u, 0.1f, 0.5f);
    const float back = Ramp(u, 0.7f, 1.0f);
    pose.root[1] = distance * out;
    pose.turns["bip01"].x += -side * 1.3f * (out - back);
    // A spring up and out, down onto the side, and back up.
    pose.hip[2] += 0.25f * Bump(u, 0.05f, 0.45f) - 0.55f * (out - back);
    const float arms = ReachAngle(clip) * (out - back);
    pose.turns["bip01 l upperarm"].y += arms;
    pose.turns["bip01 r upperarm"].y += arms;
  } else if (m == "jump") {
    const float height = Arg(clip, 0, 0.0f, errors);
    const float air = Bump(u, 0.25f, 0.8f);
    const float crouch = Bump(u, 0.0f, 0.3f) + Bump(u, 0.75f, 1.0f);
    pose.hip[2] += height * air - 0.2f * crouch;
    pose.turns["bip01 l thigh"].y += -0.6f * crouch;
    pose.turns["bip01 r thigh"].y += -0.6f * crouch;
    pose.turns["bip01 l calf"].y += 1.1f * crouch;
    pose.turns["bip01 r calf"].y += 1.1f * crouch;
    pose.turns["bip01 l upperarm"].y += -2.8f * air;
    pose.turns["bip01 r upperarm"].y += -2.8f * air;
    if (Has(clip, "side")) pose.root[1] = -0.5f * Ramp(u, 0.2f, 0.8f);
    if (Has(clip, "left")) pose.root[1] = 0.5f * Ramp(u, 0.2f, 0.8f);
  } else if (m == "reach") {
    const float arms = ReachAngle(clip) * (Ramp(u, 0.0f, 0.4f) - Ramp(u, 0.7f, 1.0f));
    if (Has(clip, "side")) {
      pose.turns["bip01 r upperarm"].x += arms;
      pose.turns["bip01 l upperarm"].y += 0.5f * arms;
      pose.root[1] = -0.4f * Ramp(u, 0.0f, 0.5f);
    } else if (Has(clip, "left")) {
      pose.turns["bip01 l upperarm"].x -= arms;
      pose.turns["bip01 r upperarm"].y += 0.5f * arms;
      pose.root[1] = 0.4f * Ramp(u, 0.0f, 0.5f);
    } else {
      pose.turns["bip01 l upperarm"].y += arms;
      pose.turns["bip01 r upperarm"].y += arms;
    }
    pose.turns["bip01 spine"].y += -0.1f * arms;
  } else if (m == "kick" || m == "trap" || m == "windup") {
    const float back = m == "trap" ? 0.0f : 0.7f * Bump(u, 0.0f, m == "windup" ? 2.0f : 0.6f);
    const float through = m == "windup" ? 0.0f : (m == "trap" ? -0.5f : -1.3f) * Bump(u, 0.35f, 0.85f);
    pose.turns["bip01 r thigh"].y += back + through;
    pose.turns["bip01 r calf"].y += 1.2f * back;
    pose.turns["bip01 l upperarm"].x += 0.8f * (back - through);
    pose.turns["bip01 r upperarm"].x += -0.8f * (back - through);
    pose.turns["bip01 spine1"].z += 0.3f * (back + through);
  } else if (m == "throw") {
    const float arm = 1.0f * Bump(u, 0.0f, 0.5f) - 2.6f * Bump(u, 0.3f, 0.8f);
    pose.turns["bip01 r upperarm"].y += arm;
    pose.turns["bip01 spine1"].z += -0.2f * arm;
  } else if (m == "wave") {
    const float up = Ramp(u, 0.0f, 0.2f) - Ramp(u, 0.8f, 1.0f);
    pose.turns["bip01 r upperarm"].x += -2.6f * up;
    pose.turns["bip01 r forearm"].x += 0.5f * up * std::sin(3.0f * p);
  } else if (m == "crouch") {
    const float down = Ramp(u, 0.0f, 0.5f) - (clip.loop ? Ramp(u, 0.5f, 1.0f) : 0.0f);
    pose.hip[2] -= 0.25f * down;
    pose.turns["bip01 l thigh"].y += -0.8f * down;
    pose.turns["bip01 r thigh"].y += -0.8f * down;
    pose.turns["bip01 l calf"].y += 1.4f * down;
    pose.turns["bip01 r calf"].y += 1.4f * down;
    pose.turns["bip01 l upperarm"].y += -0.9f * down;
    pose.turns["bip01 r upperarm"].y += -0.9f * down;
  } else if (m == "fall" || m == "getup") {
    const float down = m == "fall" ? Ramp(u, 0.0f, 0.5f) : 1.0f - Ramp(u, 0.3f, 1.0f);
    pose.hip[2] = kHipHeight - 0.75f * down;
    pose.turns["bip01"].y += 1.4f * down;
    pose.turns["bip01 l upperarm"].x += 1.2f * down;
    pose.turns["bip01 r upperarm"].x += -1.2f * down;
    pose.turns["bip01 l thigh"].y += -0.4f * down;
    pose.turns["bip01 r thigh"].y += -0.2f * down;
    if (m == "fall") pose.root[0] = -0.5f * Ramp(u, 0.0f, 0.5f);
  } else if (m == "shake") {
    const float s = std::sin(2.0f * p);
    for (const char* joint : {"bip01 l upperarm", "bip01 r upperarm", "bip01 l thigh", "bip01 r thigh", "bip01 head"})
      pose.turns[joint].x += 0.25f * s;
    pose.turns["bip01 spine1"].y += 0.15f * std::sin(p);
  } else if (m == "supershot") {
    // Facing the net by key 12, the run-up to the jump, the strike at the
    // attack's aim and the follow-through to the end.
    const float key = k;
    pose.root[0] = 1.2f * Ramp(key, 12.0f, 60.0f);
    const float windup = Bump(key, 12.0f, 70.0f);
    const float strike = Bump(key, 64.0f, 90.0f);
    pose.hip[2] += 0.4f * Bump(key, 40.0f, 70.0f);
    pose.turns["bip01 r thigh"].y += 0.8f * windup - 1.5f * strike;
    pose.turns["bip01 r calf"].y += 1.2f * windup;
    pose.turns["bip01 l upperarm"].x += 1.0f * (windup + strike);
    pose.turns["bip01 r upperarm"].x += -1.0f * (windup + strike);
    pose.turns["bip01 spine1"].z += 0.4f * (windup - strike);
  } else {
    errors->push_back("clip " + clip.name + ": unknown motion \"" + m + "\"");
  }
  if (Has(clip, "hold")) {
    // Both arms reach forward, the hands a ball's width apart before the
    // chest, whatever the motion swings them by.
    for (const char* side : {"l", "r"}) {
      const float inward = side[0] == 'l' ? -kHoldArmYaw : kHoldArmYaw;
      pose.turns[std::string("bip01 ") + side + " upperarm"] = Turn{0.0f, kHoldUpperArmPitch, inward};
      pose.turns[std::string("bip01 ") + side + " forearm"] = Turn{0.0f, kHoldForearmPitch, 0.0f};
    }
  }
  return pose;
}

bool Constant(const std::vector<float>& keys, std::size_t width) {
  for (std::size_t i = width; i < keys.size(); ++i)
    if (std::fabs(keys[i] - keys[i % width]) > kConstantTolerance) return false;
  return true;
}


// ---- a save's reach toward its ball point ---------------------------------------------------

// The turns an aimed clip adds at its contact: the arms (the right leg for a
// kick), the spine and the hips' height.
struct AimParam {
  const char* joint;  // null: the hips' height
  int axis;           // 0 x, 1 y
};
constexpr AimParam kArmAim[] = {{"bip01 l upperarm", 0}, {"bip01 l upperarm", 1}, {"bip01 r upperarm", 0},
                                {"bip01 r upperarm", 1}, {"bip01 l forearm", 1},  {"bip01 r forearm", 1},
                                {"bip01 spine", 0},      {"bip01 spine", 1},      {nullptr, 2}};
constexpr AimParam kLegAim[] = {{"bip01 r thigh", 0}, {"bip01 r thigh", 1}, {"bip01 r calf", 1}, {nullptr, 2}};
constexpr std::size_t kMaxAim = 9;
// Half the width of a ball between the hands.
constexpr float kHandsApart = 0.36f;

struct AimDelta {
  bool active = false;
  float contact = 0.0f;  // the contact's normalised time
  float value[kMaxAim] = {};
};

bool AimsWithLeg(const ClipLine& clip) { return clip.motion == "kick"; }

void ApplyAim(Pose& pose, const ClipLine& clip, const float* value, float weight) {
  const bool leg = AimsWithLeg(clip);
  const AimParam* params = leg ? kLegAim : kArmAim;
  const std::size_t count = leg ? std::size(kLegAim) : std::size(kArmAim);
  for (std::size_t i = 0; i < count; ++i) {
    const float v = weight * value[i];
    if (params[i].joint == nullptr) {
      pose.hip[2] += v;
      continue;
    }
    Turn& t = pose.turns[params[i].joint];
    (params[i].axis == 0 ? t.x : t.y) += v;
  }
}

// How far the aimed joints are from the point (the hands also kept a ball's
// width apart), with a little cost on turning.
float AimCost(const std::vector<sanim::Joint>& joints, const ClipLine& clip, const Pose& base, const float* value,
              const std::array<float, 3>& point) {
  Pose pose = base;
  ApplyAim(pose, clip, value, 1.0f);
  const std::map<std::string, JointFrame> frames = JointFrames(joints, pose);
  auto dist2 = [](const std::array<float, 3>& a, const std::array<float, 3>& b) {
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
  };
  float cost = 0.0f;
  if (AimsWithLeg(clip)) {
    cost = dist2(frames.at("bip01 r foot").at, point);
  } else {
    const std::array<float, 3>& l = frames.at(kLeftHand).at;
    const std::array<float, 3>& r = frames.at(kRightHand).at;
    const std::array<float, 3> mid = {0.5f * (l[0] + r[0]), 0.5f * (l[1] + r[1]), 0.5f * (l[2] + r[2])};
    const float apart = std::sqrt(dist2(l, r)) - kHandsApart;
    cost = dist2(mid, point) + 0.25f * apart * apart;
  }
  for (std::size_t i = 0; i < kMaxAim; ++i) cost += 0.002f * value[i] * value[i];
  return cost;
}

// A clip whose ball track keys a point (a save at its contact) bends toward
// it: the turns that bring the hands (the foot for a kick) onto the point at
// the key's frame, added in full there and faded in and out around it.
AimDelta SolveAim(const std::vector<sanim::Joint>& joints, const ClipLine& clip, std::vector<std::string>* errors) {
  AimDelta aim;
  if (clip.ball.size() != 1 || clip.ball.front().place != BallPlace::Point || Has(clip, "hold") || clip.keys < 2)
    return aim;
  const BallKey& key = clip.ball.front();
  aim.active = true;
  aim.contact = static_cast<float>(key.frame / clip.keys);
  const Pose base = PoseAt(clip, aim.contact * static_cast<float>(clip.keys - 1), clip.keys, errors);
  const std::array<float, 3> point = {key.point[0], key.point[1], key.point[2]};
  const std::size_t count = AimsWithLeg(clip) ? std::size(kLegAim) : std::size(kArmAim);
  float cost = AimCost(joints, clip, base, aim.value, point);
  for (float step = 0.25f; step > 1e-4f;) {
    bool better = false;
    for (std::size_t i = 0; i < count; ++i) {
      for (float sign : {1.0f, -1.0f}) {
        const float was = aim.value[i];
        aim.value[i] = was + sign * step;
        const float c = AimCost(joints, clip, base, aim.value, point);
        if (c < cost) {
          cost = c;
          better = true;
          break;
        }
        aim.value[i] = was;
      }
    }
    if (!better) step *= 0.5f;
  }
  return aim;
}

// The pose of key k with the clip's reach added.
Pose AimedPoseAt(const ClipLine& clip, const AimDelta& aim, std::uint32_t k, std::vector<std::string>* errors) {
  Pose pose = PoseAt(clip, static_cast<float>(k), clip.keys, errors);
  if (aim.active) {
    const float u = clip.keys > 1 ? static_cast<float>(k) / static_cast<float>(clip.keys - 1) : 0.0f;
    ApplyAim(pose, clip, aim.value, Bump(u, aim.contact - 0.3f, aim.contact + 0.3f));
  }
  return pose;
}

}  // namespace

sanim::Skeleton CharacterSkeleton(const std::string& name) { return sanim::TestSkeleton(name); }

std::array<float, 3> ClipJointPosition(const sanim::Skeleton& skeleton, const ClipLine& clip, const std::string& joint,
                                       std::uint32_t k, std::vector<std::string>* errors) {
  const std::vector<sanim::Joint> joints = sanim::OrderJoints(skeleton, errors);
  const Pose pose = AimedPoseAt(clip, SolveAim(joints, clip, errors), k, errors);
  std::map<std::string, JointFrame> frames = JointFrames(joints, pose);
  if (joint == kBallJoint && !clip.ball.empty()) {
    const std::array<float, 3> place = BallTrackAt(clip.ball, k, clip.keys, frames);
    frames[kBallJoint].at = place;
  }
  auto found = frames.find(joint);
  if (found == frames.end()) {
    errors->push_back("no joint \"" + joint + "\" in skeleton " + skeleton.name);
    return {0, 0, 0};
  }
  return found->second.at;
}

sanim::Animation BuildClip(const sanim::Skeleton& skeleton, const ClipLine& clip, std::vector<std::string>* errors) {
  sanim::Animation anim;
  anim.name = clip.name;
  anim.numKeys = clip.keys;
  anim.hierarchySignature = skeleton.hashId;
  if (clip.keys < 2) {
    errors->push_back("clip " + clip.name + ": needs two keys or more");
    return anim;
  }
  const std::vector<sanim::Joint> joints = sanim::OrderJoints(skeleton, errors);
  const AimDelta aim = SolveAim(joints, clip, errors);
  std::vector<Pose> poses;
  for (std::uint32_t k = 0; k < clip.keys; ++k) poses.push_back(AimedPoseAt(clip, aim, k, errors));
  for (const sanim::Joint& joint : joints) {
    sanim::NodeChannels node;
    for (const Pose& pose : poses) {
      auto t = pose.turns.find(joint.name);
      PushQuat(node.rotQuats, t == pose.turns.end() ? Turn{} : t->second);
    }
    if (Constant(node.rotQuats, 4)) {
      node.rotQuats.resize(4);
      node.properties |= sanim::kPropRotConstant;
    }
    if (joint.name == "bip01") {
      for (const Pose& pose : poses) node.trans.insert(node.trans.end(), {pose.hip[0], pose.hip[1], pose.hip[2]});
      if (Constant(node.trans, 3)) {
        node.trans.resize(3);
        node.properties |= sanim::kPropTransConstant;
      }
    }
    if (joint.name == kBallJoint) {
      node.properties |= sanim::kPropScaleConstant;
      node.scale = {1.0f, 1.0f, 1.0f};
      if (!clip.ball.empty()) {
        // The track's place, carried into the root joint's frame: the ball
        // joint hangs from the root joint and its translation is all the
        // game places it by.
        for (std::uint32_t k = 0; k < clip.keys; ++k) {
          const std::map<std::string, JointFrame> frames = JointFrames(joints, poses[k]);
          const JointFrame& root = frames.at(kRootJoint);
          const std::array<float, 3> place = BallTrackAt(clip.ball, k, clip.keys, frames);
          const std::array<float, 3> local =
              Rotate(Conjugate(root.turn), {place[0] - root.at[0], place[1] - root.at[1], place[2] - root.at[2]});
          node.trans.insert(node.trans.end(), local.begin(), local.end());
        }
        if (Constant(node.trans, 3)) {
          node.trans.resize(3);
          node.properties |= sanim::kPropTransConstant;
        }
      }
    }
    anim.nodes.push_back(node);
  }
  for (const Pose& pose : poses) {
    const long angle = std::lround(pose.heading * 65536.0f / (2.0f * kPi));
    anim.rootRot.push_back(static_cast<std::uint16_t>(angle & 0xFFFF));
    anim.rootTrans.insert(anim.rootTrans.end(), {pose.root[0], pose.root[1], 0.0f});
  }
  return anim;
}

}  // namespace tools::charset
