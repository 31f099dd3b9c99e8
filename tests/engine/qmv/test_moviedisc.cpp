// The default disc's movies in the program itself: started headless in
// fixed-frame time with its sound written to a WAV file, the program plays
// each movie of its disc with sound, a MoviePlay before each of its frames as
// the movie scene will, until the movie ends.  Every movie must show all of
// its frames in order, and the WAV must hold its track from the frame its
// sound started on to the stop.
//
// The program runs in a process of its own (its start-up fills process-wide
// state that a second start-up in one process would not begin from).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/lunabox/src/qmv/movie.h"
#include "engine/lunabox/src/qmv/qmvsimple.h"
#include "global/src/main/gameframe.h"
#include "sdk/ai/ai.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// The movies of the program's disc.
std::vector<std::string> MoviePaths() {
  std::vector<std::string> paths = {"intromovie.qmv"};
  for (int i = 1; i <= 12; ++i) paths.push_back("movies/lesson" + std::to_string(i) + ".qmv");
#if TZ_RELEASE
  paths.push_back("movies/tzglogo.qmv");
#endif
  return paths;
}

// A movie can take this many program frames at most: two a movie frame at
// 30 frames a second, and some more.
constexpr int kFramesPerMovie = 400;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

u32 Be32(const std::string& s, std::size_t at) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<u8>(s[at + i]);
  return v;
}

// The movie's track: every frame's sound block, frame after frame.
std::vector<s16> Track(const std::string& file) {
  std::vector<s16> track;
  const u32 count = Be32(file, 20);
  u32 at = Be32(file, 40), size = Be32(file, 24);
  for (u32 f = 0; f < count; ++f) {
    const u32 picture = Be32(file, at + 8);
    const std::size_t block = at + 16 + picture;
    const u32 frames = Be32(file, block);
    for (u32 i = 0; i < 2 * frames; ++i)
      track.push_back(static_cast<s16>(Be32(file, block + 2 + 2 * i) & 0xFFFF));
    const u32 next = Be32(file, at);
    at += size;
    size = next;
  }
  return track;
}

// The child's side: the program started, every movie played, what was seen
// written to the result file.  Never returns.
[[noreturn]] void PlayInChild(const ScratchFolder& scratch, const std::string& result) {
  const std::string host = (scratch / "host").string();
  CopyHostFolder(MD_HOST_DIR, host);
  int exitCode = 0;
  // The front end moves on to its title while the movies play: its music
  // streams stay off, and the memory card too (the power-on's question would
  // open with its sound), so that the output is the movies' sound alone.
  if (!headlessmatch::Start({"matchday", "--disc", MD_DISC_DIR, "--host", host, "--headless", "--fixed-frame",
                             "--audio-out", (scratch / "movies.wav").string(), "no_stream=true",
                             "DisableMemCard=true"},
                            0x5EED0001u, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  // The front end's first frames: the program settles before the movies.
  // In the development program the legal screens end near frame 380, where
  // the front end's own movie scene tries the intro: that falls in the middle
  // of the first lesson, so its start is refused and it ends at once.  The
  // release program's legal screens speak the publisher's and the studio's
  // lines: the movies wait until they are over and the title is up.
#if TZ_RELEASE
  constexpr int kSettleFrames = 720;
#else
  constexpr int kSettleFrames = 90;
#endif
  for (int i = 0; i < kSettleFrames; ++i) RunOneFrame();
  std::ofstream out(result);
  for (const std::string& path : MoviePaths()) {
    const bool started = MovieStart(path.c_str(), true, false);
    out << "movie " << path << " started " << started;
    std::vector<s32> shown;
    u64 firstBlock = 0;
    int frames = 0;
    for (; started && frames < kFramesPerMovie; ++frames) {
      const bool playing = MoviePlay();
      if (frames == 0) firstBlock = AIHostBlocksPlayed();
      if (!playing) break;
      const s32 now = g_QMVSimple.textureSet.frameNumber;
      if (shown.empty() || shown.back() != now) shown.push_back(now);
      RunOneFrame();
    }
    const u64 lastBlock = AIHostBlocksPlayed();
    bool inOrder = true;
    for (std::size_t i = 0; i < shown.size(); ++i) inOrder = inOrder && shown[i] == s32(i);
    out << " shown " << shown.size() << " inorder " << inOrder << " calls " << frames << " blocks " << firstBlock
        << " " << lastBlock << " stopped " << MovieStop() << "\n";
    for (int i = 0; i < 36; ++i) RunOneFrame();
  }
  AIHostFlush();
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

struct MovieRun {
  std::string path;
  bool started = false, inOrder = false, stopped = false;
  u32 shown = 0;
  int calls = 0;
  u64 firstBlock = 0, lastBlock = 0;
};

TEST(DiscMovies, EveryMoviePlaysAllItsFramesWithItsTrackInTheOutput) {
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) PlayInChild(scratch, result);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);

  std::vector<MovieRun> runs;
  std::ifstream in(result);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    MovieRun run;
    std::string key;
    words >> key >> run.path >> key >> run.started >> key >> run.shown >> key >> run.inOrder >> key >> run.calls >>
        key >> run.firstBlock >> run.lastBlock >> key >> run.stopped;
    runs.push_back(run);
  }
  const std::vector<std::string> paths = MoviePaths();
  ASSERT_EQ(runs.size(), paths.size());

  const std::string wav = ReadFile((scratch / "movies.wav").string());
  ASSERT_GT(wav.size(), 44u);
  const std::size_t wavFrames = (wav.size() - 44) / 4;
  for (const MovieRun& run : runs) {
    SCOPED_TRACE(run.path);
    const std::string file = ReadFile(std::string(MD_DISC_DIR) + "/" + run.path);
    ASSERT_GT(file.size(), 64u);
    const u32 frames = Be32(file, 20);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.stopped);
    EXPECT_EQ(run.shown, frames) << "every frame shown";
    EXPECT_TRUE(run.inOrder);
    if (run.path == "intromovie.qmv") {
      EXPECT_EQ(Be32(file, 84), 640u);
      EXPECT_EQ(Be32(file, 88), 448u);
      EXPECT_EQ(frames, 120u) << "4 s at 30 frames a second";
    } else if (run.path.rfind("movies/lesson", 0) == 0) {
      EXPECT_EQ(frames, 60u) << "2 s";
    }
    // The movie's sound mixed over the program's output: where the program
    // is silent the WAV holds the track exactly; all through it the track
    // must account for the sound (the output less the track is far quieter
    // than the output).
    const std::vector<s16> track = Track(file);
    const std::size_t from = std::size_t(run.firstBlock) * AI_DMA_BLOCK_FRAMES;
    const std::size_t to = std::min<std::size_t>(std::size_t(run.lastBlock) * AI_DMA_BLOCK_FRAMES, wavFrames);
    ASSERT_LT(from, to);
    ASSERT_GE(track.size() / 2, to - from - AI_DMA_BLOCK_FRAMES * 8) << "the track lasts as long as the movie";
    double energy = 0, rest = 0;
    for (std::size_t k = from; k < to && k - from < track.size() / 2; ++k)
      for (int c = 0; c < 2; ++c) {
        s16 got;
        std::memcpy(&got, wav.data() + 44 + 4 * k + 2 * c, 2);
        const double t = track[2 * (k - from) + c];
        energy += t * t;
        rest += (got - t) * (got - t);
      }
    std::printf("%s: %u frames shown in %d calls, output %zu frames, rest of the output %.6f of the track\n",
                run.path.c_str(), run.shown, run.calls, to - from, energy > 0 ? rest / energy : -1.0);
    EXPECT_GT(energy, 0.0) << "the track is not silent";
    EXPECT_LT(rest, energy * 0.01) << "the output holds the track";
  }
}

}  // namespace
