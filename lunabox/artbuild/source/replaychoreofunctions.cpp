// The generated function table of the replay choreography's script
// (replaychoreo.natives): the natives that seek the recording, set its speed,
// steer the replay camera, fade the sound filter and play sounds.
//
// Arguments come off the stack last first.  A wait stops the machine with the
// call undone, so the same call comes again on the next frame's Run.
#include "engine/global/src/replay/replay.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/audio/audio.h"
#include "global/src/audio/audiofilter.h"
#include "global/src/camera/replaycamera.h"
#include "global/src/render/replaychoreo.h"
#include "global/src/render/replaymanager.h"

#if TZ_RELEASE
#define MD_REPLAYCHOREO_KEEP_TRACK false,
#else
#define MD_REPLAYCHOREO_KEEP_TRACK
#endif

namespace {

const GameTweaks* MatchTuning() { return g_pGame != nullptr ? g_pGame->m_pGameTweaks : nullptr; }

f32 Clamp(f32 t, f32 lo, f32 hi) { return t < lo ? lo : (t > hi ? hi : t); }

}  // namespace

void ReplayChoreo::DoFunctionCall(u32 func) {
  if (func >= REPLAY_CHOREO_NUM_FUNCTIONS) {
    FailUnknownFunction(func);
    return;
  }
  s32 bits = 0;
  s32 place = 0;
  f32 value = 0.0f;
  const char* name = nullptr;
  // A failed take has stopped the script with its reason; nothing is done.
  switch (func) {
    case REPLAY_CHOREO_ADD_CAMERA_FOCUS:
      if (!PopInt(&bits)) return;
      mCamera->mFocus |= static_cast<u32>(bits);
      break;
    case REPLAY_CHOREO_FADE_FILTER_DOWN:
    case REPLAY_CHOREO_FADE_FILTER_UP: {
      if (!PopFloat(&value)) return;
      const GameTweaks* tuning = MatchTuning();
      if (tuning == nullptr) break;
      if (func == REPLAY_CHOREO_FADE_FILTER_DOWN)
        Audio::FadeFilter(tuning->fFadeFilterFreqMax, tuning->fFadeFilterFreqMin, value, 0.0f);
      else
        Audio::FadeFilter(tuning->fFadeFilterFreqMin, tuning->fFadeFilterFreqMax, value, 0.0f);
      break;
    }
    case REPLAY_CHOREO_FREEZE_CAMERA: mCamera->mFrozen = true; break;
    case REPLAY_CHOREO_PLAY_SOUND:
      if (!PopString(&name)) return;
      Audio::PlayWorldSFXbyStr(name, REPLAY_CHOREO_SOUND_VOLUME, REPLAY_CHOREO_SOUND_NO_DELAY, false,
                               MD_REPLAYCHOREO_KEEP_TRACK nullptr, nullptr);
      break;
    case REPLAY_CHOREO_PLAY_SOUND_AT_VOLUME:
      if (!PopFloat(&value) || !PopString(&name)) return;
      Audio::PlayWorldSFXbyStr(name, value, REPLAY_CHOREO_SOUND_NO_DELAY, false, MD_REPLAYCHOREO_KEEP_TRACK nullptr,
                               nullptr);
      break;
    case REPLAY_CHOREO_SEEK_TO_EVENT: {
      if (!PopFloat(&value) || !PopInt(&bits)) return;
      if (mReplay == nullptr || mReplayManager == nullptr) break;
      const f32 begin = mReplay->BeginTime();
      const f32 end = mReplay->EndTime();
      f32 t = Clamp(mReplay->TimeOfLastOccurence(static_cast<u32>(bits)) + value, begin, end);
      // A replay starts at most so long before the end of the recording.
      if (end - t > REPLAY_CHOREO_MAX_SEEK_BEFORE_END) t = Clamp(end - REPLAY_CHOREO_MAX_SEEK_BEFORE_END, begin, end);
      mReplayManager->mTime = t;
      break;
    }
    case REPLAY_CHOREO_RUN_FOR:
      if (!PopFloat(&value)) return;
      if (!mRunningFor) {
        mRunForTimeLeft = value;
        mRunningFor = true;
        StopWithUndo();
      } else if (mRunForTimeLeft > 0.0f) {
        StopWithUndo();
      } else {
        mRunForTimeLeft = 0.0f;
        mRunningFor = false;
      }
      break;
    case REPLAY_CHOREO_WAIT_FOR_EVENT:
      if (!PopFloat(&value) || !PopInt(&bits)) return;
      if (mReplay == nullptr || mReplayManager == nullptr) break;
      if (mReplayManager->mTime < mReplay->TimeOfLastOccurence(static_cast<u32>(bits)) + value) StopWithUndo();
      break;
    case REPLAY_CHOREO_CUT_TO:
      if (!PopInt(&place)) return;
      // The place comes from the disc: one the camera does not have ends the script.
      if (place < 0 || place >= REPLAY_CAMERA_POSITION_NUM_POSITIONS) {
        Fail("CutTo: camera place %d is not one of the replay camera's", static_cast<int>(place));
        return;
      }
      mCamera->CutTo(static_cast<ReplayCameraPosition>(place));
      break;
    case REPLAY_CHOREO_SET_CAMERA_FOCUS:
      if (!PopInt(&bits)) return;
      mCamera->mFocus = static_cast<u32>(bits);
      break;
    case REPLAY_CHOREO_SET_FOV:
      if (!PopFloat(&value)) return;
      mCamera->mFov = value;
      mCamera->mDeltaFov = 0.0f;
      break;
    case REPLAY_CHOREO_SET_REPLAY_SPEED:
      if (!PopFloat(&value)) return;
      if (mReplayManager == nullptr) break;
      mReplayManager->mSpeed = value;
      mReplayManager->mSpeedUp = 0.0f;
      break;
    case REPLAY_CHOREO_SET_FOV_CHANGE:
      if (!PopFloat(&value)) return;
      mCamera->mDeltaFov = value;
      break;
    case REPLAY_CHOREO_SET_REPLAY_SPEED_UP:
      if (!PopFloat(&value)) return;
      if (mReplayManager != nullptr) mReplayManager->mSpeedUp = value;
      break;
    case REPLAY_CHOREO_STOP_SOUND:
      if (!PopString(&name)) return;
      Audio::StopWorldSFXbyStr(name);
      break;
  }
}
