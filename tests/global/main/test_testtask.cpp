// The test task: its log and marker files in the host folder over scripted
// frames, for each set of keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debugfile.h"
#include "global/src/main/testtask.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

namespace {

// One scripted frame: the task's (clamped) dt and the frame's wall time.
struct TestTaskFrame {
  // Counts down the time-out.
  float dt;
  // Gives the measured frame rate as 1 / wall. A stall of 0.2 s clamped to a dt of 0.1 is judged
  // as 5 frames a second, where the dt alone would say 10 and pass.
  float wall;
};

// One row: the keys stored before Initialize, the frames to run, and the state expected of the
// files afterwards.
struct TestTaskCase {
  const char* name;
  bool enable, smoke, frameRate;
  float minimumFps, timeOut;
  std::vector<TestTaskFrame> frames;
  // After the frames: the log's text (null: no log written), whether it is
  // still open, and which markers exist.
  const char* log;
  // Whether mTestLog is still set after the last frame; rows that stop at or before a time left of
  // 0 end with an open log.
  bool stillOpen;
  bool smokeMarker, frameRateMarker;
};

// Points the host folder at a scratch folder for each test, so the log and marker files the task
// writes there can be read back and leave the real host folder alone.
class TestTaskRun : public ::testing::Test {
protected:
  void SetUp() override {
    // The root may be null when none was set; it is kept as an empty string, and TearDown then
    // restores nothing.
    saved = HostIOGetRoot() != nullptr ? HostIOGetRoot() : "";
    ASSERT_TRUE(HostIOSetRoot(folder.Path().c_str()));
  }
  void TearDown() override {
    if (!saved.empty() && std::filesystem::is_directory(saved)) HostIOSetRoot(saved.c_str());
    Config& config = Config::Global();
    // The Config is shared by the whole program, so the three switches are turned off to keep a
    // test task run later from starting a log.
    config.Set(TEST_KEY_ENABLE, false);
    config.Set(TEST_KEY_SMOKE, false);
    config.Set(TEST_KEY_FRAME_RATE, false);
  }
  bool Exists(const char* name) const { return std::filesystem::exists(folder.Path() / name); }

  // A member, so the folder exists before SetUp hands its path to the host I/O and until TearDown
  // has put the old root back.
  ScratchFolder folder;
  std::string saved;
};

// Missing keys are stored with their defaults (this case runs first), and the
// instance starts idle with a minimum of 10 frames a second.
TEST_F(TestTaskRun, StoresTheDefaultsOfMissingKeys) {
  TestTask fresh;
  EXPECT_EQ(fresh.mTestLog, nullptr);
  EXPECT_EQ(fresh.mMinimumFrameRate, 10.0f);
  EXPECT_STREQ(fresh.GetName(), "Test");
  Config& config = Config::Global();
  // The defaults are stored only for missing keys. The other test sets this key, so this one has
  // to come first, and a changed order stops here instead of giving puzzling values below.
  ASSERT_FALSE(config.Exists("test/frame_rate_min"));
  fresh.Initialize();
  EXPECT_EQ(fresh.mTestLog, nullptr);
  // Initialize replaces the constructor's 10 with the configuration's default of 20.
  EXPECT_EQ(fresh.mMinimumFrameRate, 20.0f);
  EXPECT_EQ(fresh.mTestTimeOut, 10.0f);
  EXPECT_EQ(config.Get<float>("test/frame_rate_min", -1.0f), 20.0f);
  // The blank at the end belongs to the key. The fallback of -1 would show up if the key had not
  // been stored under exactly this name.
  EXPECT_EQ(config.Get<float>("test/time_out_sec ", -1.0f), 10.0f);
  EXPECT_TRUE(config.Exists("test/unit_tests"));
  EXPECT_TRUE(config.Exists("test/enable"));
}

TEST_F(TestTaskRun, WritesTheResultsOfEachSetOfKeys) {
  // Each frame takes its dt off the time-out; successes are written once the time left is 0 or
  // less, and the log closes once it is below 0. With 0.25 and steps of 0.1 the time left runs
  // 0.15, 0.05, -0.05, so the third frame writes once and closes. With 0.5 and steps of 0.25 it
  // hits exactly 0, so the second frame writes and the third writes again and closes. These steps
  // are exact in binary, which the rows landing on 0 depend on.
  const TestTaskCase cases[] = {
      {"both tests off: an empty log, closed after the time-out", true, false, false, 20.0f, 0.25f,
       {{0.1f, 0.1f}, {0.1f, 0.1f}, {0.1f, 0.1f}}, "", false, false, false},
      {"still open before the time-out", true, true, true, 20.0f, 1.0f, {{0.02f, 0.02f}}, "", true, false, false},
      {"time left exactly 0 writes the successes, the next frame again, then closes", true, true, true, 20.0f, 0.5f,
       {{0.25f, 0.025f}, {0.25f, 0.025f}},
       "SUCCES: smoke test successful, didn't crash for 0.500000 seconds\n"
       "SUCCES: frame rate test successful, never dropped below 20.000000\n",
       true, true, true},
      {"... and the frame after that closes the log", true, true, true, 20.0f, 0.5f,
       {{0.25f, 0.025f}, {0.25f, 0.025f}, {0.25f, 0.025f}},
       "SUCCES: smoke test successful, didn't crash for 0.500000 seconds\n"
       "SUCCES: frame rate test successful, never dropped below 20.000000\n"
       "SUCCES: smoke test successful, didn't crash for 0.500000 seconds\n"
       "SUCCES: frame rate test successful, never dropped below 20.000000\n",
       false, true, true},
      {"a slow frame suppresses the frame-rate success, not the smoke success", true, true, true, 20.0f, 0.25f,
       {{0.1f, 0.1f}, {0.1f, 0.01f}, {0.1f, 0.01f}},
       "FAILURE: frame rate dropped below 20.000000, namely 10.000000\n"
       "SUCCES: smoke test successful, didn't crash for 0.250000 seconds\n",
       false, true, false},
      {"a frame exactly at the minimum passes", true, false, true, 10.0f, 0.1f, {{0.1f, 0.1f}, {0.1f, 0.1f}},
       "SUCCES: frame rate test successful, never dropped below 10.000000\n"
       "SUCCES: frame rate test successful, never dropped below 10.000000\n",
       false, false, true},
      {"a minimum of 10 fps fails a 0.2 s stall that reaches the task clamped", true, false, true, 10.0f, 0.3f,
       {{0.1f, 0.2f}, {0.1f, 0.05f}, {0.1f, 0.05f}, {0.1f, 0.05f}},
       "FAILURE: frame rate dropped below 10.000000, namely 5.000000\n", false, false, false},
      {"without test/enable nothing is written", false, true, true, 20.0f, 0.1f, {{0.2f, 0.2f}, {0.2f, 0.2f}},
       nullptr, false, false, false},
  };
  for (const TestTaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one folder, so a log or marker left by the row before would be taken for this
    // row's. Removing a file that does not exist does nothing.
    std::filesystem::remove(folder.Path() / TEST_LOG_FILE);
    std::filesystem::remove(folder.Path() / TEST_SMOKE_SUCCESS_FILE);
    std::filesystem::remove(folder.Path() / TEST_FRAME_RATE_SUCCESS_FILE);
    Config& config = Config::Global();
    // The keys must be stored before Initialize, which reads them into the task.
    config.Set(TEST_KEY_ENABLE, c.enable);
    config.Set(TEST_KEY_SMOKE, c.smoke);
    config.Set(TEST_KEY_FRAME_RATE, c.frameRate);
    config.Set(TEST_KEY_FRAME_RATE_MIN, c.minimumFps);
    config.Set(TEST_KEY_TIME_OUT, c.timeOut);

    TestTask task;
    task.Initialize();
    // The log opens in Initialize, before any frame, which is why a row with both tests off still
    // leaves an empty file.
    EXPECT_EQ(task.mTestLog != nullptr, c.enable);
    for (const TestTaskFrame& f : c.frames) task.RunFrame(f.dt, f.wall);

    EXPECT_EQ(task.mTestLog != nullptr, c.stillOpen);
    // Every line is flushed as it is written, so an open log shows them too.
    ASSERT_EQ(Exists(TEST_LOG_FILE), c.log != nullptr);
    // Null and "" differ: null expects no file at all, "" expects a file with nothing in it.
    if (c.log != nullptr) {
      EXPECT_EQ(folder.Read(TEST_LOG_FILE), c.log);
    }
    // Rows that end before the time-out leave the file open, so it is closed here before the next
    // row removes it.
    if (task.mTestLog != nullptr) tzCloseFileDebug(task.mTestLog);
    EXPECT_EQ(Exists(TEST_SMOKE_SUCCESS_FILE), c.smokeMarker);
    EXPECT_EQ(Exists(TEST_FRAME_RATE_SUCCESS_FILE), c.frameRateMarker);
    if (c.smokeMarker) {
      EXPECT_EQ(folder.Read(TEST_SMOKE_SUCCESS_FILE), "smoke_test.success");
    }
    if (c.frameRateMarker) {
      EXPECT_EQ(folder.Read(TEST_FRAME_RATE_SUCCESS_FILE), "frame_rate.success");
    }
  }
}

}  // namespace
