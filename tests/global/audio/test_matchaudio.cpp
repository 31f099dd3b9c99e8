// A whole headless "skipfe" match of the program (1200 frames, 20 s), in this
// process and heard through the WAV output: the sounds that the match raises
// (the start-of-play whistle, the ball's kicks and the ball carrier's
// footsteps) are found in the WAV at the frames that raised them.
//
// Each sound is found by its own samples: the first 20 ms of the sound's data
// (the synthetic samples of the default disc's sound project) are matched
// against the WAV's mono sum at every offset round the block in which the
// sound was raised.  The best match must start in the raising frame or the
// next one (the mixer starts a voice at the next block it mixes, and the
// output mixes at the end of every frame) and stand out of the matches at the
// other offsets; the whistle's tone must start the WAV there.  The crowd is
// switched off, so that between the match's sounds the WAV holds only their
// reverb.  The match's play differs from run to run for now, so the cases
// check every sound raised rather than a fixed list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/global/src/core/config.h"
#include "engine/global/src/eventman/eventman.h"
#include "global/src/ai/ball.h"
#include "global/src/ai/character.h"
#include "global/src/ai/game.h"
#include "global/src/audio/CharacterAudio.h"
#include "global/src/audio/GameAudio.h"
#include "global/src/audio/WorldAudio.h"
#include "global/src/audio/soundtypes.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/commandline.h"
#include "global/src/main/gameframe.h"
#include "global/src/triggers/charactertriggers.h"
#include "sdk/ai/ai.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/sonora/sonora.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"

namespace {

using namespace Audio;

constexpr int kMatchFrames = 1200;
// WAV frames of one program frame (60 Hz retraces at 32 kHz), and of a block.
constexpr std::int64_t kFrameSamples = AI_SAMPLE_RATE / 60 + 1;
constexpr std::int64_t kBlockSamples = AI_DMA_BLOCK_FRAMES;
// The part of a sound matched against the WAV: 20 ms.
constexpr std::size_t kMatchSamples = AI_SAMPLE_RATE / 50;
// How much of the WAV round the raise the match looks through, before and
// after it.
constexpr std::int64_t kSearchBefore = 4 * kFrameSamples;
constexpr std::int64_t kSearchAfter = 4 * kFrameSamples;
// A sound is heard where its samples explain at least this share of the WAV
// (the normalised correlation; a tone's start)...
constexpr double kHeardCorrelation = 0.5;
// ...and a noise (a kick, a footstep) where its match stands out of the
// matches at the other offsets: clearly when this many times above them, and
// still (as the best match, at its block) when at least kUnderProminence
// times.  Under a louder sound (a ball's bounce, a kick of the same frame) a
// footstep may stand out less; at most a quarter of the raises may be so
// covered.
constexpr double kHeardProminence = 6.0;
constexpr double kUnderProminence = 4.0;
// Under louder sounds the best match may lie this many WAV frames off (the
// noises' matches are a few frames wide).
constexpr std::int64_t kPeakWidth = 16;

// A sound the match raised: what, where in the WAV (the WAV frame of the
// block count when it was raised) and the kit's sound played.
struct Raised {
  std::string what;
  std::int64_t at = 0;
  u32 sound = SFX_NO_ID;
};

std::int64_t WavPosition() { return static_cast<std::int64_t>(AIHostBlocksPlayed()) * kBlockSamples; }

bool IsKick(eWorldSFX sound) {
  switch (sound) {
    case BALLSFX_KICK:
    case BALLSFX_KICK_ONETIMER:
    case BALLSFX_KICK_HARD:
    case BALLSFX_KICK_S2S_REG:
    case BALLSFX_PASS:
    case BALLSFX_HEADER: return true;
    default: return false;
  }
}

// Stands in front of the character triggers' sound front, passes every call
// on and notes the kicks and the footsteps.
class MatchSounds : public CharacterTriggerAudio {
public:
  void PlayWorldAt(cWorldSFX& player, eWorldSFX sound, const tzVector3* at, PhysicsObject* follow) override {
    CharacterTriggerAudio::PlayWorldAt(player, sound, at, follow);
    const SoundStrToIDNode* entry = player.GetEntry(sound);
    if (IsKick(sound) && entry != nullptr) heard.push_back({gWorldSoundTable[sound], WavPosition(), entry->sonoraID});
  }
  void WalkFootstep(cCharacter* character) override {
    gLastFootstep = -1;
    CharacterTriggerAudio::WalkFootstep(character);
    // The footstep drawn is the walk row after the memory's index.
    if (gLastFootstep < 0 || character->m_pCharacterSFX == nullptr) return;
    const eCharSFX type = charFootstepSFX[5 + gLastFootstep];
    const SoundStrToIDNode* entry = character->m_pCharacterSFX->GetEntry(type);
    if (entry != nullptr) heard.push_back({"footstep", WavPosition(), entry->sonoraID});
  }
  std::vector<Raised> heard;
};

struct Wave {
  std::vector<double> mono;   // left plus right
};

bool ReadWave(const std::string& path, Wave& wave) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kHeader = 44;
  if (bytes.size() < kHeader || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(36, 4, "data") != 0) return false;
  const std::size_t frames = (bytes.size() - kHeader) / 4;
  wave.mono.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + kHeader + 4 * f);
    const auto l = static_cast<std::int16_t>(p[0] | p[1] << 8);
    const auto r = static_cast<std::int16_t>(p[2] | p[3] << 8);
    wave.mono[f] = double(l) + double(r);
  }
  return true;
}

// How a sound's samples match the WAV round a raise: where they first explain
// kHeardCorrelation of it (a steady tone matches as well a period later, so
// its start is the first such offset), where they match best, how well, and
// how far that best match stands out of the matches at the other offsets
// (their RMS, away from the best one by more than kApart).
struct Found {
  std::int64_t first = -1;
  std::int64_t best = -1;
  double correlation = 0.0;
  double prominence = 0.0;
};

constexpr std::int64_t kApart = 64;

// Sounds raised in one block are matched together, by the sum of their
// samples (they start in one block at one level: a character's two blended
// running clips step at once).
Found FindSounds(const Wave& wave, const std::vector<u32>& sounds, std::int64_t raisedAt) {
  std::vector<double> samples(kMatchSamples, 0.0);
  Found found;
  for (u32 sound : sounds) {
    std::vector<std::int16_t> decoded(kMatchSamples);
    if (sound == SFX_NO_ID || !sndDecodeSound(static_cast<u16>(sound), kMatchSamples, decoded.data())) return found;
    for (std::size_t i = 0; i < kMatchSamples; ++i) samples[i] += decoded[i];
  }
  double own = 0.0;
  for (double s : samples) own += s * s;
  if (own <= 0.0) return found;
  const std::int64_t from = std::max<std::int64_t>(0, raisedAt - kSearchBefore);
  const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(wave.mono.size() - kMatchSamples),
                                                 raisedAt + kSearchAfter);
  std::vector<double> matches;
  for (std::int64_t lag = from; lag <= to; ++lag) {
    double cross = 0.0, heardThere = 0.0;
    for (std::size_t i = 0; i < kMatchSamples; ++i) {
      const double w = wave.mono[static_cast<std::size_t>(lag) + i];
      cross += w * samples[i];
      heardThere += w * w;
    }
    const double c = heardThere > 0.0 ? cross / std::sqrt(own * heardThere) : 0.0;
    matches.push_back(c);
    if (found.first < 0 && c >= kHeardCorrelation) found.first = lag;
    if (c > found.correlation) {
      found.correlation = c;
      found.best = lag;
    }
  }
  double others = 0.0;
  std::size_t count = 0;
  for (std::size_t k = 0; k < matches.size(); ++k) {
    if (std::llabs(from + static_cast<std::int64_t>(k) - found.best) <= kApart) continue;
    others += matches[k] * matches[k];
    ++count;
  }
  const double rms = count > 0 ? std::sqrt(others / double(count)) : 0.0;
  found.prominence = rms > 0.0 ? found.correlation / rms : 0.0;
  return found;
}

Found FindSound(const Wave& wave, u32 sound, std::int64_t raisedAt) {
  return FindSounds(wave, std::vector<u32>{sound}, raisedAt);
}

class MatchAudio : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_Scratch = ScratchFolder::UntilExit();
    s_WavPath = (s_Scratch->Path() / "match.wav").string();
    // As the program starts from its command line: the built disc and host
    // folder, headless, fixed frames, the sound into a WAV.
    ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
    ASSERT_TRUE(HostIOSetRoot(MD_HOST_DIR));
    ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
    OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
    ASSERT_TRUE(AIHostSetOutput(AI_HOST_OUTPUT_WAV, s_WavPath.c_str()));
    // The switches as the command line's settings, which outrank the ini files.
    static char program[] = "matchday_test";
    static char skip[] = "skipfe=true";
    static char quiet[] = "no_crowd=true";
    static char* argv[] = {program, skip, quiet, nullptr};
    CommandLine line;
    std::string error;
    ASSERT_TRUE(ParseCommandLine(3, argv, line, error)) << error;
    SetCommandLine(line);
    Initialize();
    ChooseFirstStateAndTraps();
    s_Sounds = new MatchSounds();
    CharacterTriggerAudio* front = g_pCharacterTriggerAudio;
    g_pCharacterTriggerAudio = s_Sounds;
    bool listening = false;
    for (int frame = 0; frame < kMatchFrames; ++frame) {
      RunOneFrame();
      // The match's events are heard from the frame the event manager exists.
      if (!listening && g_pEventManager != nullptr) {
        g_pEventManager->AddEventHandler(&MatchAudio::OnEvent, nullptr, EVENT_ALL_GROUPS);
        listening = true;
      }
      s_StateAtFrame.push_back(g_pGame != nullptr ? g_pGame->m_eGameState : GS_NONE);
      s_UpdatesAtFrame.push_back(g_pGame != nullptr ? g_pGame->m_nUpdates : 0);
      s_RetracesAtFrame.push_back(VIGetRetraceCount());
    }
    g_pCharacterTriggerAudio = front;
    AIHostFlush();
    s_Read = ReadWave(s_WavPath, s_Wave);
  }

  static void OnEvent(Event* event, void*) {
    if (event->m_uEventID != GE_POST_RESET) return;
    const SoundStrToIDNode* whistle = gWorldSFX.GetEntry(WORLDSFX_HUD_WHISTLE_PLAY_START);
    s_Whistles.push_back({"whistle", WavPosition(), whistle != nullptr ? whistle->sonoraID : SFX_NO_ID});
  }

  // The raises of that kind found in the WAV where they were raised: the
  // samples of those of one block match best from the raising frame or the
  // next and stand out there (but for a quarter at most, covered by louder
  // sounds), and at least one of them clearly.  Returns how many were raised.
  static int ExpectHeardWhereRaised(const std::vector<Raised>& raised, bool footsteps) {
    int count = 0, blocks = 0, covered = 0;
    std::int64_t lastAt = -1;
    double clearest = 0.0;
    for (std::size_t k = 0; k < raised.size();) {
      std::vector<u32> together;
      std::size_t next = k;
      for (; next < raised.size() && raised[next].at == raised[k].at; ++next)
        if ((raised[next].what == "footstep") == footsteps) together.push_back(raised[next].sound);
      const Raised& r = raised[k];
      k = next;
      if (together.empty()) continue;
      count += static_cast<int>(together.size());
      // A block raised within the search's reach of the one before it of its
      // kind may be matched on that one's samples (the same footstep two
      // runners apart): where it starts cannot be told apart.
      const bool overlaps = lastAt >= 0 && r.at - lastAt <= kSearchBefore;
      lastAt = r.at;
      if (overlaps) continue;
      ++blocks;
      const Found found = FindSounds(s_Wave, together, r.at);
      clearest = std::max(clearest, found.prominence);
      if (found.prominence < kUnderProminence) {
        ++covered;
        continue;
      }
      // The same sample may start up to two frames earlier from a ball sound
      // that is not an animation's kick (not noted here): such a block counts
      // with the covered ones.
      if (!footsteps && found.best < r.at - kPeakWidth && found.best >= r.at - 2 * kFrameSamples) {
        ++covered;
        continue;
      }
      const std::string where = (footsteps ? std::string("footsteps") : std::string("kicks")) + " raised at WAV frame " +
                                std::to_string(r.at) + " (" + std::to_string(together.size()) + ")";
      EXPECT_GE(found.best, r.at - kPeakWidth) << where << ": heard before they were raised (at " << found.best << ")";
      EXPECT_LE(found.best, r.at + kFrameSamples) << where << ": heard later than the next frame (at " << found.best << ")";
    }
    EXPECT_LE(covered * 4, blocks) << covered << " of " << blocks << " are not heard where they were raised";
    if (count > 0) {
      EXPECT_GE(clearest, kHeardProminence) << "none is heard clearly";
    }
    return count;
  }

  static inline ScratchFolder* s_Scratch = nullptr;
  static inline std::string s_WavPath;
  static inline MatchSounds* s_Sounds = nullptr;
  static inline std::vector<Raised> s_Whistles;
  // Each frame's match state and the match updates (50 Hz steps) so far.
  static inline std::vector<eGameState> s_StateAtFrame;
  static inline std::vector<u32> s_UpdatesAtFrame;
  // A frame whose picture is thrown away waits for no retrace, and the sound
  // is mixed a retrace at a time: the WAV's clock is the retraces'.
  static inline std::vector<u32> s_RetracesAtFrame;
  // Where the frame's end lies in the WAV (in 1/60 s).
  static double RetraceTime(std::size_t frame) {
    return double(s_RetracesAtFrame[frame] - s_RetracesAtFrame.front());
  }
  static inline Wave s_Wave;
  static inline bool s_Read = false;
};

TEST_F(MatchAudio, TheMatchKicksOffAndTheWavHoldsTheWholeRun) {
  ASSERT_TRUE(s_Read);
  ASSERT_NE(g_pGame, nullptr);
  // The WAV starts with the output, at start-up; each retrace mixes 1/60 s.
  EXPECT_NEAR(double(s_Wave.mono.size()), (RetraceTime(kMatchFrames - 1) + 1.0) * AI_SAMPLE_RATE / 60,
              2.0 * kFrameSamples);
  EXPECT_GE(RetraceTime(kMatchFrames - 1) + 1.0, kMatchFrames - 10.0) << "a few frames at most are thrown away";
  EXPECT_NE(std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_GAMEPLAY), s_StateAtFrame.end())
      << "play started";
}

TEST_F(MatchAudio, TheStartOfPlayWhistleIsHeardAtItsFrameTwoSecondsOfPlayAfterTheKickOffReset) {
  ASSERT_TRUE(s_Read);
  ASSERT_GE(s_Whistles.size(), 1u) << "the match kicked off";
  const Raised& whistle = s_Whistles[0];
  // The match is quiet without the crowd until play starts; after the
  // presentation's opening (its cut's swipe sound is heard before the kick-off
  // reset) the whistle's tone is the first thing heard in the kick-off's wait's
  // second half, from its frame on.  (A steady tone matches its own samples a
  // period early or late as well, so its start is where the WAV stops being
  // silent.)
  const auto reset = std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_KICKOFF);
  ASSERT_NE(reset, s_StateAtFrame.end());
  const std::size_t quietFrom =
      static_cast<std::size_t>(RetraceTime(reset - s_StateAtFrame.begin()) * AI_SAMPLE_RATE / 60.0 +
                               0.5 * GAME_POST_RESET_TIME * AI_SAMPLE_RATE);
  std::int64_t start = -1;
  for (std::size_t i = quietFrom; i < s_Wave.mono.size() && start < 0; ++i)
    if (std::fabs(s_Wave.mono[i]) >= 100.0) start = static_cast<std::int64_t>(i);
  EXPECT_GE(start, whistle.at) << "heard before the whistle";
  EXPECT_LE(start, whistle.at + kFrameSamples) << "the whistle is late";
  // What starts there is the whistle: its samples match from there (or, the
  // tone's periods matching early, up to their own length before); so does
  // the whistle of every kick-off after a goal.
  for (const Raised& w : s_Whistles) {
    const std::int64_t from = &w == &whistle ? start : w.at;
    const Found found = FindSound(s_Wave, w.sound, from);
    EXPECT_GE(found.correlation, kHeardCorrelation) << "the whistle at " << w.at << " is not heard";
    EXPECT_GE(found.first, from - std::int64_t(kMatchSamples)) << "the whistle's tone is heard early";
    EXPECT_LE(found.first, from + kFrameSamples) << "what starts at the whistle's frame " << w.at << " is not the whistle";
  }
  // Its frame: two seconds of match play after the kick-off reset.
  const auto kickOff = std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_KICKOFF);
  const auto play = std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_GAMEPLAY);
  ASSERT_NE(kickOff, s_StateAtFrame.end());
  ASSERT_NE(play, s_StateAtFrame.end());
  const u32 steps = s_UpdatesAtFrame[play - s_StateAtFrame.begin()] - s_UpdatesAtFrame[kickOff - s_StateAtFrame.begin()];
  EXPECT_NEAR(double(steps), GAME_POST_RESET_TIME * 50.0, 1.0) << "match updates from the kick-off reset to play";
  EXPECT_NEAR(double(whistle.at), RetraceTime(play - s_StateAtFrame.begin()) * AI_SAMPLE_RATE / 60.0,
              2.0 * kFrameSamples);
}

TEST_F(MatchAudio, TheBallsKicksAreHeardAtTheirFrames) {
  ASSERT_TRUE(s_Read);
  EXPECT_GE(ExpectHeardWhereRaised(s_Sounds->heard, false), 1) << "the ball was kicked";
}

TEST_F(MatchAudio, TheBallCarriersFootstepsAreHeardAtTheirFrames) {
  ASSERT_TRUE(s_Read);
  EXPECT_GE(ExpectHeardWhereRaised(s_Sounds->heard, true), 1) << "the ball carrier ran";
}

}  // namespace
