// Cut-scenes: the dictionary, the slot and mirroring rules, a loaded scene's
// construction, drawing, camera choice, triggers and destruction.
#include "global/src/render/nis.h"

#include <cstdio>
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/core/taskman.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "engine/global/src/gl/glchunk.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/sanim/poseaccumulator.h"
#include "engine/global/src/sanim/posenode.h"
#include "engine/global/src/sanim/sanim.h"
#include "engine/lunabox/src/plataudio/plataudio.h"
#include "global/src/ai/character.h"
#include "global/src/ai/game.h"
#include "global/src/ai/player.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/streamsetup.h"
#include "global/src/camera/animcamera.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/render/nisplayer.h"
#include "global/src/render/rendersnapshot.h"
#include "global/src/render/replaymanager.h"
#include "global/src/triggers/charactertriggers.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/os/os.h"

namespace {

// Angles are 16-bit with 65536 units to a full turn, so 0x4000 becomes a quarter turn, about
// 1.5708 radians.
constexpr f32 kAngleToRadians = 6.28318530717958647692f / 65536.0f;
constexpr f32 kDefaultVolume = 100.0f;
constexpr f32 kNoDelay = -1.0f;
constexpr f32 kHelperEffectGround = 0.02f;
const tzVector3 kZero = {{{0.0f, 0.0f, 0.0f}}};

// ---- dictionary lines ------------------------------------------------------------------

// The line at p (up to the newline or the end) as a terminated copy.
bool CopyLine(const char* p, const char* end, char* out, std::size_t room) {
  // The scan is bounded by end as well as by the terminators, so the text needs no closing newline
  // or NUL.
  std::size_t n = 0;
  while (p + n < end && p[n] != '\n' && p[n] != '\0') ++n;
  // A line that fills the room leaves no place for the terminator, so it is refused rather than
  // cut: a 512-byte buffer takes at most 511 characters. The parser treats the refusal as a
  // malformed line.
  if (n >= room) return false;
  std::memcpy(out, p, n);
  out[n] = '\0';
  return true;
}

// Past the next newline and every newline after it.
const char* NextLine(const char* p, const char* end) {
  while (p < end && *p != '\n' && *p != '\0') ++p;
  while (p < end && *p == '\n') ++p;
  return p;
}

// The output is written only when all three numbers were read, so a failed line leaves the
// caller's vector as it was.
bool ReadVector(const char* line, const char* format, tzVector3& out) {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (std::sscanf(line, format, &x, &y, &z) != 3) return false;
  out = tzVector3{{{x, y, z}}};
  return true;
}

bool ReadInt(const char* line, const char* format, int& out) { return std::sscanf(line, format, &out) == 1; }

// The snapshot that scene drawing writes into. When no render snapshot has been chosen yet, the
// current one is adopted and stays chosen in mRender, which Trigger::Fire later reads without this
// fallback. Null without a replay manager or without either snapshot.
RenderSnapshot* SnapshotForWriting() {
  ReplayManager* replay = ReplayManager::Instance();
  if (replay == nullptr) return nullptr;
  if (replay->mRender == nullptr) replay->mRender = replay->mCurrent;
  return replay->mRender != nullptr ? replay->mRender->GetMutable() : nullptr;
}

// Effects following a character slot, one function per slot.
template <int I>
void FollowSlot(EmissionController& c) {
  // The update callback receives only the controller, so the slot number is baked in as a template
  // argument and the tables below turn a run-time slot into the matching function.
  UpdateEmitterFromCharacterIdx(c, I);
}
template <int I>
void FollowSlotFacing(EmissionController& c) {
  UpdateEmitterFromCharacterIdxWithCoordSys(c, I);
}
// Indexed directly by character slot, so the order of the entries must follow the slot numbers and
// the table must grow with NIS_NUM_CHARACTER_SLOTS; an entry left out would be a null callback.
constexpr EmissionCallbackFunction kFollowSlot[NIS_NUM_CHARACTER_SLOTS] = {
    FollowSlot<0>, FollowSlot<1>, FollowSlot<2>, FollowSlot<3>, FollowSlot<4>,
    FollowSlot<5>, FollowSlot<6>, FollowSlot<7>, FollowSlot<8>, FollowSlot<9>,
};
constexpr EmissionCallbackFunction kFollowSlotFacing[NIS_NUM_CHARACTER_SLOTS] = {
    FollowSlotFacing<0>, FollowSlotFacing<1>, FollowSlotFacing<2>, FollowSlotFacing<3>, FollowSlotFacing<4>,
    FollowSlotFacing<5>, FollowSlotFacing<6>, FollowSlotFacing<7>, FollowSlotFacing<8>, FollowSlotFacing<9>,
};

// True when at least one spec of the group is displaced from its origin. FireEffect then picks the
// callback that also passes the character's coordinate system. A group without specs counts as
// having no offset.
bool GroupHasLocalOffset(const EffectsGroup* group) {
  for (s32 i = 0; group->m_pSpecs != nullptr && i < group->m_nNumSpecs; ++i) {
    const tzVector3& o = group->m_pSpecs[i].m_vLocalOffset;
    if (o.x != 0.0f || o.y != 0.0f || o.z != 0.0f) return true;
  }
  return false;
}

// Removes a 3D emitter, clearing its slot when it has stopped; stops a plain sound.
void StopTracked(uintptr_t handle, bool isEmitter) {
  if (isEmitter) {
    SFXEmitter* emitter = reinterpret_cast<SFXEmitter*>(handle);
    const std::ptrdiff_t slot = emitter - PlatAudio::gEmitters;
    // The slot comes from the pointer's distance to the start of the emitter pool; a handle
    // outside the pool is ignored before the emitter is touched.
    if (slot < 0 || slot >= static_cast<std::ptrdiff_t>(PLATAUDIO_NUM_EMITTERS)) return;
    // The slot is reset only after the removal succeeded and the emitter is no longer active, so
    // one still sounding keeps its state.
    if (Audio::Remove3DSFXEmitter(emitter) && !Audio::IsEmitterActive(emitter))
      PlatAudio::InitEmitter(static_cast<u32>(slot));
  } else {
    // For a plain sound the same handle field holds a voice number instead of a pointer, which is
    // why isEmitter must be stored with each handle.
    const u32 voice = static_cast<u32>(handle);
    if (Audio::IsSFXPlaying(voice)) Audio::StopSFX(voice);
  }
}

}  // namespace

// ---- the dictionary ---------------------------------------------------------------------

int nis::ParseDictionary(const char* text, std::size_t size, NisHeader* out, int max) {
  // Reads records of eight fixed lines (name, four integers, three vectors) followed by one
  // begin_pos line per animation, in that order. Parsing stops at the first record whose fixed
  // lines do not match, and the result is the number of headers filled before it, at most max.
  if (text == nullptr || out == nullptr) return 0;
  const char* p = text;
  const char* const end = text + size;
  int count = 0;
  char line[512];
  while (count < max && p < end) {
    // Zeroed first, so begin positions that the text does not supply stay at the origin.
    NisHeader h;
    std::memset(&h, 0, sizeof h);
    char name[512];
    // Line 1 starts at the first column.
    if (!CopyLine(p, end, line, sizeof line) || std::strncmp(line, "name", 4) != 0 ||
        std::sscanf(line, "name %511s", name) != 1 || std::strlen(name) >= static_cast<std::size_t>(NIS_NAME_SIZE))
      break;
    std::strcpy(h.name, name);
    // Names are folded to lower case because the later searches for "home", "_goal_" and "cup" are
    // case-sensitive.
    for (char* c = h.name; *c != '\0'; ++c)
      if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    p = NextLine(p, end);
    bool ok = true;
    // The leading space in each format matches any indentation, or none. The formats pair by index
    // with the fields below, so both arrays must change together.
    const char* const intFormats[4] = {" size %d", " has_ball %d", " num_animations %d", " num_cameras %d"};
    int* const ints[4] = {&h.size, &h.numBalls, &h.numAnimations, &h.numCameras};
    for (int i = 0; ok && i < 4; ++i) {
      ok = p < end && CopyLine(p, end, line, sizeof line) && ReadInt(line, intFormats[i], *ints[i]);
      if (ok) p = NextLine(p, end);
    }
    const char* const vecFormats[3] = {" center %f, %f, %f", " min_bounds %f, %f, %f", " max_bounds %f, %f, %f"};
    tzVector3* const vecs[3] = {&h.center, &h.minBounds, &h.maxBounds};
    for (int i = 0; ok && i < 3; ++i) {
      ok = p < end && CopyLine(p, end, line, sizeof line) && ReadVector(line, vecFormats[i], *vecs[i]);
      if (ok) p = NextLine(p, end);
    }
    // A record broken in its fixed lines is dropped whole and ends the parse; headers already
    // stored are kept.
    if (!ok) break;
    // Positions beyond the fourth are read past and dropped.
    for (int i = 0; i < h.numAnimations && p < end; ++i) {
      tzVector3 v;
      // A missing begin_pos line does not reject the record. The line is left unread, so the outer
      // loop tries it as the next "name" line and stops there if it is something else.
      if (!CopyLine(p, end, line, sizeof line) || !ReadVector(line, " begin_pos %f, %f, %f", v)) break;
      if (i < NIS_MAX_BEGIN_POSITIONS) h.beginPositions[i] = v;
      p = NextLine(p, end);
    }
    out[count++] = h;
  }
  return count;
}

// ---- slots and mirroring ------------------------------------------------------------------

int nis::TargetToIndex(NisTarget target, int n, int w) {
  // Slots 0 to 3 are the home side, 4 to 7 the away side, 8 and 9 the home and away goalies. w is
  // the winning side, 0 for home: a winner sidekick with n = 1 is slot 2 when w is 0 and slot 6
  // when w is 1. Captains of the winner and loser and all goalies ignore n. The result is not
  // range-checked, so callers test it.
  switch (target) {
    case NIS_TARGET_HOME_CAPTAIN: return n;
    case NIS_TARGET_AWAY_CAPTAIN: return n + 4;
    case NIS_TARGET_HOME_SIDEKICK: return n + 1;
    case NIS_TARGET_AWAY_SIDEKICK: return n + 5;
    case NIS_TARGET_HOME_GOALIE: return 8;
    case NIS_TARGET_AWAY_GOALIE: return 9;
    case NIS_TARGET_WINNER_CAPTAIN: return w == 0 ? 0 : 4;
    case NIS_TARGET_LOSER_CAPTAIN: return w == 0 ? 4 : 0;
    case NIS_TARGET_WINNER_SIDEKICK: return w == 0 ? n + 1 : n + 5;
    case NIS_TARGET_LOSER_SIDEKICK: return w == 0 ? n + 5 : n + 1;
    case NIS_TARGET_WINNER_GOALIE: return w == 0 ? 8 : 9;
    case NIS_TARGET_LOSER_GOALIE: return w == 0 ? 9 : 8;
    case NIS_TARGET_NONE: return n;
    default: return 0;
  }
}

// Decides whether the scene is played with x reversed. For winner and loser targets the side that
// won decides; for the others the scene's name and target do.
bool nis::IsMirrored(const char* name, NisTarget target, int w) {
  if (name == nullptr) return false;
  // The range test relies on the winner and loser targets being consecutive in the enumeration.
  // Goal scenes are mirrored when side 0 won, other scenes when it did not: with w = 0 a name
  // containing "_goal_" gives true and one without it gives false.
  if (target >= NIS_TARGET_LOSER_CAPTAIN && target <= NIS_TARGET_WINNER_GOALIE) {
    const bool goal = std::strstr(name, "_goal_") != nullptr;
    return goal ? w == 0 : w != 0;
  }
  if (std::strstr(name, "home") != nullptr || std::strstr(name, "run_to_center") != nullptr)
    return target == NIS_TARGET_AWAY_CAPTAIN || target == NIS_TARGET_AWAY_SIDEKICK || target == NIS_TARGET_NONE;
  return false;
}

// Chooses a slot for the k-th animation: the target's own slot, then the k-th home slot, then the
// k-th away slot, then the lowest free one, or -1 when all are taken. For a home goalie target, k
// = 0 gets slot 8; k = 1 finds 8 taken and gets slot 1.
int nis::FindSlot(const bool taken[NIS_NUM_CHARACTER_SLOTS], NisTarget target, int k, int w) {
  auto isFree = [&](int s) { return s >= 0 && s < NIS_NUM_CHARACTER_SLOTS && !taken[s]; };
  const int candidates[3] = {TargetToIndex(target, k, w), TargetToIndex(NIS_TARGET_HOME_CAPTAIN, k, w),
                             TargetToIndex(NIS_TARGET_AWAY_CAPTAIN, k, w)};
  for (int s : candidates)
    if (isFree(s)) return s;
  for (int s = 0; s < NIS_NUM_CHARACTER_SLOTS; ++s)
    if (!taken[s]) return s;
  return -1;
}

// ---- construction ---------------------------------------------------------------------------

#if TZ_RELEASE
Nis::Nis(const NisHeader& header, char* data, int size, NisWinnerType winnerType)
#else
Nis::Nis(const NisHeader& header, char* data, int size)
#endif
    : mHeaderStore(header), mHeader(mHeaderStore), mData(data), mSize(size) {
#if TZ_RELEASE
  mTarget = header.target;
  mWinnerType = winnerType;
#endif
  // WinnerSide reads mWinnerType in the release program, so the winner type has to be stored
  // before this line.
  mMirrored = nis::IsMirrored(mHeader.name, mHeader.target, WinnerSide());
  mCamera = nullptr;
  mNumCameras = 0;
  mNumTriggers = 0;
  mMainCharacterIndex = -1;
  mNisAudioDataList = nullptr;
  mNumAnimationChunks = 0;
  for (int i = 0; i < NIS_NUM_CHARACTER_SLOTS; ++i) {
    mCharacterControllers[i] = nullptr;
    // -1 marks a slot without an animation; Render tests for it before considering the ball.
    mBallId[i] = -1;
    mAnimations[i] = nullptr;
  }
  char path[NIS_NAME_SIZE + 16];
  std::snprintf(path, sizeof path, "%s%s", NIS_DATA_FOLDER, mHeader.name);
  // Without data the scene stays valid but empty: no characters and no cameras, so drawing and
  // camera selection do nothing.
  if (data == nullptr || size <= 0) return;
  u8* p = reinterpret_cast<u8*>(data);
  u8* const end = p + size;
  while (p < end) {
    // The header must fit before the chunk's size can be read from it. It also keeps the
    // subtraction in the next size check from wrapping below zero.
    if (end - p < static_cast<std::ptrdiff_t>(TZ_CHUNK_HEADER_BYTES)) {
      OSReport("Nis: \"%s\": %d bytes after the last chunk are not a chunk\n", path, static_cast<int>(end - p));
      break;
    }
    tzChunk* chunk = reinterpret_cast<tzChunk*>(p);
    const u32 chunkSize = chunk->GetSize();
    // Compared against what remains after the header, rather than by adding to the pointer, so a
    // huge size cannot overflow the test. Chunks loaded before a bad one are kept.
    if (chunkSize > static_cast<u32>(end - p) - TZ_CHUNK_HEADER_BYTES) {
      OSReport("Nis: \"%s\": the chunk at offset %d runs past the data's %d bytes\n", path,
               static_cast<int>(p - reinterpret_cast<u8*>(data)), size);
      break;
    }
    const u32 type = chunk->GetID() & TZ_CHUNK_TYPE_MASK;
    if (type == NIS_CHUNK_ANIMATION) {
      // Counted even when the animation fails to load or finds no slot, so k remains the chunk's
      // position among the scene's animations.
      const int k = mNumAnimationChunks++;
      cSAnim* anim = cSAnim::Initialize(chunk, path);
      bool taken[NIS_NUM_CHARACTER_SLOTS];
      for (int i = 0; i < NIS_NUM_CHARACTER_SLOTS; ++i) taken[i] = mCharacterControllers[i] != nullptr;
      const int s = anim != nullptr ? nis::FindSlot(taken, mHeader.target, k, WinnerSide()) : -1;
      if (s >= 0) {
        // Despite its name this holds the animation's number in the file, not a ball's; Render
        // lets only number 0 place the ball.
        mBallId[s] = k;
        mAnimations[s] = anim;
        mCharacterControllers[s] = new cPN_SAnimController(anim, nullptr, PM_HOLD, nullptr, 0, false);
        // The first animation that gets a slot makes the main character, whose position the
        // character sounds and dialogue use.
        if (mMainCharacterIndex == -1) mMainCharacterIndex = s;
      } else {
        // No slot took the animation, so nothing else would free it; the pointer may be null here,
        // which delete accepts.
        delete anim;
      }
    } else if (type == NIS_CHUNK_CAMERA) {
      char name[NIS_NAME_SIZE + 16];
      // The name uses the count of cameras loaded so far, and the count rises only on success. The
      // names therefore run from _0 without gaps, which SelectCamera and the destructor rely on
      // when they rebuild them.
      CameraName(mNumCameras, name, sizeof name);
      if (cAnimCamera::LoadCameraAnimation(chunk->GetFirstChild(), reinterpret_cast<tzChunk*>(chunk->GetEnd()), name))
        ++mNumCameras;
    }
    // The stored size excludes the header, so both are added to reach the next chunk. Chunks of
    // other types are passed over here too.
    p += TZ_CHUNK_HEADER_BYTES + chunkSize;
  }
}

int Nis::WinnerSide() const {
#if TZ_RELEASE
  return NisPlayer::Instance()->SideOf(mWinnerType);
#else
  return NisPlayer::Instance()->mWinnerSide;
#endif
}

// One character within the tolerance of time 1 is enough; the others may still be playing. A scene
// without controllers is not at its end.
bool Nis::IsAtEnd() const {
  for (const cPN_SAnimController* c : mCharacterControllers)
    if (c != nullptr && 1.0f - c->m_fTime < NIS_END_TOLERANCE) return true;
  return false;
}

void Nis::CameraName(int k, char* out, int size) const { std::snprintf(out, size, "%s_%d", mHeader.name, k); }

// ---- drawing --------------------------------------------------------------------------------

void Nis::Render() {
  RenderSnapshot* s = SnapshotForWriting();
  if (s == nullptr) return;
  const NisPlayer* player = NisPlayer::Instance();
  int b = 0;
  for (int i = 0; i < NIS_NUM_CHARACTER_SLOTS; ++i) {
    cPN_SAnimController* controller = mCharacterControllers[i];
    // Empty slots are skipped without touching their characters in the snapshot.
    if (controller == nullptr) continue;
    DrawableCharacter& d = s->mCharacters[i];
    d.mVisible = true;
    tzVector3 t;
    u16 r = 0;
    controller->m_pSAnim->GetRootTrans(controller->m_fTime, t);
    controller->m_pSAnim->GetRootRot(controller->m_fTime, r);
    // Reversing x turns an angle a into half a turn minus a: 0x2000 becomes 0x6000, and 0xC000
    // stays 0xC000 after wrapping to 16 bits. The controller's own mirror flag must be set as
    // well, or the pose would not match the reversed path.
    if (mMirrored) {
      controller->m_bMirror = true;
      t.x = -t.x;
      r = static_cast<u16>(0x8000 - r);
    }
    // The stadium offset is added after mirroring, so it is not itself reversed.
    d.mPosition = tzVector3{{{t.x + mHeader.stadiumOffset.x, t.y + mHeader.stadiumOffset.y,
                              t.z + mHeader.stadiumOffset.z}}};
    d.mVelocity = kZero;
    d.mFacingDirection = r;
    d.mHeadSpin = 0;
    d.mHeadTilt = 0;
    d.mHeight = 0.0f;
    d.mEffectsTexturing = &fxTexturing[eFXTex_Nothing];
    cPoseAccumulator* acc = d.mPoseAccumulator;
    cCharacter* ch = d.mCharacter;
    // Without an accumulator the character still gets its position and facing, but no pose and no
    // joint positions.
    if (acc == nullptr) continue;
    acc->InitAccumulators();
    controller->Evaluate(1.0f, *acc);
    tzMatrix4 world;
    tzMakeRotationMatrixZ(world, static_cast<f32>(r) * kAngleToRadians);
    world.SetTranslation(d.mPosition);
    const int nodes = acc->GetNumNodes();
    const int head = ch != nullptr && ch->m_nHeadJointIndex < nodes ? ch->m_nHeadJointIndex : -1;
    // The head-tracking callback is given the address of this snapshot's character, so it is
    // attached just for the matrix build and removed right after; left in place it would keep
    // pointing into this snapshot.
    if (head >= 0)
      acc->SetBuildNodeMatrixCallback(head, DrawableCharacterHeadTrackCallback, reinterpret_cast<std::uintptr_t>(&d), 0);
    acc->BuildNodeMatrices(world);
    if (head >= 0) acc->SetBuildNodeMatrixCallback(head, nullptr, 0, 0);
    if (ch == nullptr) continue;
    const int pelvis = ch->m_nBip01JointIndex;
    // Joint positions can be read only after BuildNodeMatrices. The trigger code places character
    // sounds at this one.
    if (pelvis >= 0 && pelvis < nodes) d.mBip01Position = acc->GetNodeMatrix(pelvis).GetTranslation();
#if TZ_RELEASE
    if (head >= 0) d.mHeadPosition = acc->GetNodeMatrix(head).GetTranslation();
#endif
    // Two limits apply: the balls the scene has and the number the player allows to be visible. b
    // counts across the slots in ascending order.
    if (mBallId[i] >= 0 && b < mHeader.numBalls && b < player->mMaxNumBallsVisible) {
      // The class type is tested first because the ball joint belongs to cPlayer, and the cast
      // below would be wrong for a plain character.
      if (mBallId[i] == 0 && ch->GetClassType() >= PLAYER) {
        const int joint = static_cast<const cPlayer*>(ch)->m_nBallJointIndex;
        if (joint >= 0 && joint < nodes) {
          const tzMatrix4& m = acc->GetNodeMatrix(joint);
          s->mBall.mVisible = true;
          s->mBall.mPosition = m.GetTranslation();
          tzMatrix4 rotation = m;
          // The translation is cleared so that only the joint's rotation goes into the quaternion;
          // the position was already taken above.
          rotation.SetTranslation(kZero);
          tzMatrixToQuat(s->mBall.mOrientation, rotation);
        }
      }
      ++b;
    }
  }
}

// ---- cameras ----------------------------------------------------------------------------------

void Nis::SelectCamera(cAnimCamera& camera, int index) {
  if (mNumCameras <= 0) return;
  // Any index is wrapped into range. The remainder of a negative number is negative in C++, hence
  // the correction: with 3 cameras, 4 gives 1 and -1 gives 2.
  int k = index % mNumCameras;
  if (k < 0) k += mNumCameras;
  char name[NIS_NAME_SIZE + 16];
  CameraName(k, name, sizeof name);
  camera.SelectCameraAnimation(name);
  // The camera is mirrored in x together with the characters, so a mirrored scene keeps its
  // framing.
  const f32 mx = mMirrored ? -1.0f : 1.0f;
  camera.m_Mirror = tzVector3{{{mx, 1.0f, 1.0f}}};
  camera.m_fAnimationTime = 0.0f;
  camera.ManualUpdate(0.0f);
  // Scenes with "cup" in their name repeat their camera animation.
  camera.m_bCyclic = std::strstr(mHeader.name, "cup") != nullptr;
  // Remembered so that the destructor can unselect the animation it frees.
  mCamera = &camera;
}

// False tells the caller that the scene has no camera of its own; the camera is then left
// unchanged.
bool Nis::SelectRandomCamera(cAnimCamera& camera) {
  if (mNumCameras <= 0) return false;
  SelectCamera(camera, static_cast<int>(tzRandom(static_cast<u32>(mNumCameras), &tzDefaultSeed)));
  return true;
}

// ---- triggers ----------------------------------------------------------------------------------

bool Nis::AddTrigger(NisTriggerType type, f32 frame, const char* name, const char* target,
                     const TriggerParams* params) {
  // The trigger table has a fixed size. A trigger too many is reported and dropped, and those
  // already added stay.
  if (mNumTriggers >= NIS_MAX_TRIGGERS) {
    OSReport("Nis: \"%s\" has more than %d triggers: the trigger at frame %g is dropped\n", mHeader.name,
             NIS_MAX_TRIGGERS, static_cast<double>(frame));
    return false;
  }
  Trigger& t = mTriggers[mNumTriggers++];
  t.type = type;
  t.frameNumber = frame;
  // Null names and targets become empty strings, because firing searches and indexes them without
  // a null test.
  t.name = name != nullptr ? name : "";
  t.target = target != nullptr ? target : "";
  t.params = params != nullptr ? *params : TriggerParams();
  return true;
}

void Nis::Trigger::FireEffect(Nis& nis) {
  NisPlayer* player = NisPlayer::Instance();
  EffectsGroup* group = fxGetGroup(name);
  if (group == nullptr) return;
  // Effects marked to stop at the scene's end carry the player's user data, others carry 0, which
  // keeps the two kinds apart once they are running.
  const u32 userData = params.param1 == static_cast<u32>(NIS_EFFECT_STOP_AT_END) ? player->EffectUserData() : 0u;
  // The target text is tried as the ball, then as a character, then as a helper object in the
  // world. A target containing "ball" therefore never reaches the later tests.
  if (std::strstr(target, "ball") != nullptr) {
    EmissionController* e = EmissionManager::Create(group, 0);
    if (e == nullptr) return;
    e->m_uUserData = userData;
    e->SetUpdateCallback(&UpdateEmitterFromBall);
    return;
  }
  if (std::strstr(target, "bip0") != nullptr) {
    // The digit is read at a fixed place, so the target is expected to begin with "bip0": "bip03"
    // gives 3. It is the n of TargetToIndex, not the slot itself: for an away captain target 3
    // becomes slot 7.
    const char digit = std::strlen(target) >= 5 ? target[4] : '\0';
    // Without a digit the slot is none.
    if (digit < '0' || digit > '9') return;
#if TZ_RELEASE
    const int slot = player->TargetToIndex(nis.mTarget, digit - '0', nis.mWinnerType);
#else
    const int slot = player->TargetToIndex(nis.mHeader.target, digit - '0');
#endif
    // Both slot tables and the controllers are indexed with this value below, and TargetToIndex
    // may return one outside them, for example 9 + 4 = 13 for an away captain.
    if (slot < 0 || slot >= NIS_NUM_CHARACTER_SLOTS) return;
    EmissionController* e = EmissionManager::Create(group, 0);
    if (e == nullptr) return;
    e->m_uUserData = userData;
#if TZ_RELEASE
    e->SetAnimController(nis.mCharacterControllers[slot]);
#endif
    e->SetUpdateCallback(GroupHasLocalOffset(group) ? kFollowSlotFacing[slot] : kFollowSlot[slot]);
    return;
  }
  World* world = WorldManager::s_World;
  // The helper is looked up by the hash of its lower-cased name, before the emitter is created, so
  // an unknown target leaves no emitter behind.
  const HelperObject* helper = world != nullptr ? world->FindHelperObject(tzStringLowerHash(target)) : nullptr;
  if (helper == nullptr) return;
  EmissionController* e = EmissionManager::Create(group, 0);
  if (e == nullptr) return;
  e->m_uUserData = userData;
  e->SetPosition(helper->m_Matrix.GetTranslation());
  e->SetVelocity(kZero);
  e->m_fGround = kHelperEffectGround;
}

void Nis::Trigger::Fire(Nis& nis) {
  NisPlayer* player = NisPlayer::Instance();
  // Read only, without choosing a snapshot: until one has been chosen there is no main character,
  // and the triggers that need one do nothing.
  RenderSnapshot* s = ReplayManager::Instance() != nullptr ? ReplayManager::Instance()->mRender : nullptr;
  const DrawableCharacter* main =
      s != nullptr && nis.mMainCharacterIndex >= 0 ? &s->mCharacters[nis.mMainCharacterIndex] : nullptr;
  // Cases that start a sound set these two and break out to the bookkeeping at the end; the other
  // cases return directly.
  Audio::SFXHandle handle = Audio::SFX_NO_HANDLE;
  bool emitter = false;
  switch (type) {
    case NIS_TRIGGER_TYPE_EFFECT: FireEffect(nis); return;
    case NIS_TRIGGER_TYPE_TIME_DILATION: tzTaskManager::SetTimeDilation(params.float1); return;
    case NIS_TRIGGER_TYPE_PLAY_SOUND: {
      // A volume of -1 stands for the default of 100.
      const f32 volume = params.float1 == -1.0f ? kDefaultVolume : params.float1;
      // All bits set, or -1, means a world sound; any other value is the character class whose
      // sound is played.
      if (params.param1 == 0xFFFFFFFFu) {
        if (target[0] != '\0') {
          World* world = WorldManager::s_World;
          const HelperObject* helper = world != nullptr ? world->FindHelperObject(tzStringLowerHash(target)) : nullptr;
          // A sound with a named place that cannot be found is not played at all, rather than
          // played without a position.
          if (helper == nullptr) return;
#if TZ_RELEASE
          handle = Audio::PlayWorldSFXbyStr(name, volume, kNoDelay, true, false, &helper->m_Matrix.GetTranslation(),
                                            &kZero);
#else
          handle = Audio::PlayWorldSFXbyStr(name, volume, kNoDelay, true, &helper->m_Matrix.GetTranslation(), &kZero);
#endif
          emitter = true;
        } else {
#if TZ_RELEASE
          handle = Audio::PlayWorldSFXbyStr(name, kDefaultVolume, kNoDelay, false, true, nullptr, nullptr);
#else
          handle = Audio::PlayWorldSFXbyStr(name, kDefaultVolume, kNoDelay, false, nullptr, nullptr);
#endif
        }
      } else {
        // A character sound is placed at the main character: none, no sound.
        if (main == nullptr) return;
        const NisCharacterClass cc = static_cast<NisCharacterClass>(static_cast<s32>(params.param1));
#if TZ_RELEASE
        handle = Audio::PlayCharSFXbyStr(name, cc, volume, kNoDelay, true, false, &main->mBip01Position,
                                         &main->mVelocity);
#else
        handle = Audio::PlayCharSFXbyStr(name, cc, volume, kNoDelay, true, &main->mBip01Position, &main->mVelocity);
#endif
        emitter = true;
      }
      break;
    }
    case NIS_TRIGGER_TYPE_PLAY_RANDOM_DIALOGUE: {
      if (main == nullptr) return;
      handle = Audio::cCharacterSFX::PlayNISRandomCharDialogue(
          static_cast<Audio::CharDialogueType>(static_cast<s32>(params.param2)),
          static_cast<NisCharacterClass>(static_cast<s32>(params.param1)), kDefaultVolume, kNoDelay, true,
          &main->mBip01Position, &main->mVelocity);
      emitter = true;
      break;
    }
    case NIS_TRIGGER_TYPE_STOP_SOUND: {
#if TZ_RELEASE
      // Walks the links rather than the entries, so a match can be unlinked without a previous
      // pointer. After a removal the link already leads to the next entry and must not be
      // advanced. All entries with the name are stopped, ignoring case.
      for (NisAudioData** link = &nis.mNisAudioDataList; *link != nullptr;) {
        NisAudioData* entry = *link;
        if (tzStrICmp(entry->str, name) != 0) {
          link = &entry->next;
          continue;
        }
        StopTracked(entry->identifier, entry->isEmitter);
        *link = entry->next;
        delete entry;
      }
#else
      if (params.param1 == 0xFFFFFFFFu)
        Audio::StopWorldSFXbyStr(name);
      else
        Audio::StopCharSFXbyStr(name, static_cast<NisCharacterClass>(static_cast<s32>(params.param1)));
#endif
      return;
    }
    case NIS_TRIGGER_TYPE_STOP_ALL_STREAMS: Audio::StopStreaming(); return;
    case NIS_TRIGGER_TYPE_REGISTER_GOAL_AUDIO:
#if TZ_RELEASE
      if (g_pGame != nullptr) g_pGame->m_nLastTeamToScore = player->mWinnerSide[NIS_GOAL_WINNER];
#else
      if (g_pGame != nullptr) g_pGame->m_nLastTeamToScore = player->mWinnerSide;
#endif
      return;
    case NIS_TRIGGER_TYPE_RAISE_EVENT:
      if (NISData* data = GameEvents::Raise<NISData>(GE_NIS)) {
        data->Type = name;
        data->Param = target;
      }
      return;
    default: return;
  }
  // A sound that did not start has nothing to stop later, so no entry is made.
  if (handle == Audio::SFX_NO_HANDLE) return;
  NisAudioData* entry = new NisAudioData();
  entry->audioType = NIS_AUDIO_TYPE_SFX;
  entry->isEmitter = emitter;
#if TZ_RELEASE
  entry->identifier = handle;
  if (type == NIS_TRIGGER_TYPE_PLAY_SOUND) std::snprintf(entry->str, sizeof entry->str, "%s", name);
  // The lasting flag sits in a different parameter for dialogue, because dialogue already uses the
  // second one for its type. All bits set means the sound stops with the scene.
  const u32 flag = type == NIS_TRIGGER_TYPE_PLAY_RANDOM_DIALOGUE ? params.param3 : params.param2;
  entry->stopAtNisEnd = flag == 0xFFFFFFFFu;
#else
  entry->index = handle;
#endif
  entry->next = nis.mNisAudioDataList;
  nis.mNisAudioDataList = entry;
}

// ---- destruction -------------------------------------------------------------------------------

void Nis::ReleaseSounds() {
#if TZ_RELEASE
  // Taken once before the loop; it reads the controllers' times, so the controllers must still be
  // there when the sounds are released.
  const bool atEnd = IsAtEnd();
#endif
  while (mNisAudioDataList != nullptr) {
    NisAudioData* entry = mNisAudioDataList;
    // The head moves on before the entry is deleted, since its next pointer is gone afterwards.
    mNisAudioDataList = entry->next;
    if (entry->audioType == NIS_AUDIO_TYPE_SFX) {
#if TZ_RELEASE
      // A scene that played to its end leaves its lasting sounds playing.
      if (!atEnd || entry->stopAtNisEnd) StopTracked(entry->identifier, entry->isEmitter);
#else
      StopTracked(entry->index, entry->isEmitter);
#endif
    }
    // The entry is freed even when its sound is left playing; from then on the scene no longer
    // tracks that sound.
    delete entry;
  }
}

Nis::~Nis() {
  // Rebuilds the names given at loading, so the header's name must not change during the scene's
  // life.
  for (int k = 0; k < mNumCameras; ++k) {
    char name[NIS_NAME_SIZE + 16];
    CameraName(k, name, sizeof name);
    cAnimCamera::FreeCameraAnimation(name);
  }
  if (mCamera != nullptr) mCamera->UnselectCameraAnimation();
  ReleaseSounds();
  NisPlayer::Instance()->ResetEffects();
  // A time dilation trigger may have slowed or sped up the game, and nothing else in the scene
  // restores it.
  tzTaskManager::SetTimeDilation(1.0f);
  // The controllers go back with the match's pool; the animations are ours.
  for (int i = 0; i < NIS_NUM_CHARACTER_SLOTS; ++i) {
    // The controller outlives the animation, so its pointer is cleared before the animation is
    // deleted and cannot dangle.
    if (mCharacterControllers[i] != nullptr) mCharacterControllers[i]->m_pSAnim = nullptr;
    delete mAnimations[i];
    mAnimations[i] = nullptr;
  }
}
