// The test task (testtask.h).
#include "global/src/main/testtask.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debugfile.h"
#include "engine/global/src/core/format.h"
#include "engine/global/src/core/taskman.h"
#include "sdk/os/os.h"

// Judges an unattended run over its time-out and writes the verdict to a log and to marker files.
// Initialize reads the settings and opens the log; from then on Run measures the real time since
// its last call and hands it to RunFrame with the task's dt. The open log is the on switch:
// RunFrame returns at once while mTestLog is null, so closing the log after the time-out ends the
// tests.
TestTask testTask;

namespace {

// Writes a marker file holding its own name, no line end; skipped when the
// host refuses the file.
void WriteMarker(const char* name) {
  void* file = tzOpenFileDebug(name, false, false);
  if (file == nullptr) return;
  tzWriteLineDebug(file, name, true);
  tzCloseFileDebug(file);
}

}  // namespace

TestTask::TestTask()
    : mTestLog(nullptr),
      mTestTimeOut(0.0f),
      mRunSmokeTest(false),
      mRunUnitTests(false),
      mFrameRateTestFailure(false),
      mRunFrameRateTest(false),
      mMinimumFrameRate(TEST_INITIAL_FRAME_RATE_MIN),
      mPrevTicker(0),
      mHasPrevTicker(false) {}

void TestTask::Initialize() {
  Config& config = Config::Global();
  const bool enable = config.Get<bool>(TEST_KEY_ENABLE, false);
  mRunSmokeTest = config.Get<bool>(TEST_KEY_SMOKE, false);
  mRunFrameRateTest = config.Get<bool>(TEST_KEY_FRAME_RATE, false);
  mMinimumFrameRate = config.Get<float>(TEST_KEY_FRAME_RATE_MIN, TEST_DEFAULT_FRAME_RATE_MIN);
  mTestTimeOut = config.Get<float>(TEST_KEY_TIME_OUT, TEST_DEFAULT_TIME_OUT_SEC);
  mRunUnitTests = config.Get<bool>(TEST_KEY_UNIT_TESTS, false);
  // If the file cannot be opened the pointer stays null and no test runs, whatever the other keys
  // say.
  if (enable) mTestLog = tzOpenFileDebug(TEST_LOG_FILE, false, false);
}

void TestTask::Run(float dt) {
  // The unsigned difference stays right when the counter wraps once: from 0xFFFFFFF0 to 0x10 is
  // 0x20 ticks.
  const u32 now = tzGetTicker();
  // 64-bit seconds from the ticker, so that a long stall does not wrap.
  const f32 wall = mHasPrevTicker ? static_cast<f32>(static_cast<double>(static_cast<u32>(now - mPrevTicker)) /
                                                     static_cast<double>(OS_TIMER_CLOCK))
                                  : dt;
  mPrevTicker = now;
  mHasPrevTicker = true;
  RunFrame(dt, wall);
}

void TestTask::RunFrame(float dt, float wallSeconds) {
  if (mTestLog == nullptr) return;
  mTestTimeOut -= dt;

  if (mRunSmokeTest && mTestTimeOut <= 0.0f) {
    WriteMarker(TEST_SMOKE_SUCCESS_FILE);
    const f32 seconds = Config::Global().Get<float>(TEST_KEY_TIME_OUT, TEST_DEFAULT_TIME_OUT_SEC);
    const BasicString<char> line =
        Format("SUCCES: smoke test successful, didn't crash for {0} seconds\n", seconds);
    tzWriteLineDebug(mTestLog, line.c_str(), true);
  }

  if (mRunFrameRateTest) {
    // With the default of 20 frames a second the limit is 0.05 s; a frame of 0.0625 s exceeds it
    // and is logged as 16.
    if (wallSeconds > 1.0f / mMinimumFrameRate) {
      // Never cleared again, so a single slow frame rules out the success marker for the whole
      // run.
      mFrameRateTestFailure = true;
      const BasicString<char> line =
          Format("FAILURE: frame rate dropped below {0}, namely {1}\n", mMinimumFrameRate, 1.0f / wallSeconds);
      tzWriteLineDebug(mTestLog, line.c_str(), true);
    }
    if (mTestTimeOut <= 0.0f && !mFrameRateTestFailure) {
      WriteMarker(TEST_FRAME_RATE_SUCCESS_FILE);
      const BasicString<char> line =
          Format("SUCCES: frame rate test successful, never dropped below {0}\n", mMinimumFrameRate);
      tzWriteLineDebug(mTestLog, line.c_str(), true);
    }
  }

  if (mTestTimeOut < 0.0f) {
    tzCloseFileDebug(mTestLog);
    mTestLog = nullptr;
  }
}
