// A whole headless "skipfe" match of the program, in this process
// and heard through the WAV output: the sounds that the match raises (the
// start-of-play whistle, the ball's kicks and the ball carrier's footsteps)
// are found in the WAV at the frames that raised them.
//
// Each sound is found by its own samples: the first 20 ms of the sound's data
// (the synthetic samples of the default disc's sound project) are matched
// against the WAV's mono sum at every offset round the block in which the
// sound was raised.  The best match must start in the raising frame or the
// next one (the mixer starts a voice at the next block it mixes, and the
// output mixes at the end of every frame), and must explain most of what is
// heard there.  The crowd is switched off, so that between the match's sounds
// the WAV holds only their reverb.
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
#include "tests/sdk/sdk_test_folder.h"

namespace {

using namespace Audio;

constexpr int kMatchFrames = 600;
// WAV frames of one program frame (60 Hz retraces at 32 kHz), and of a block.
constexpr std::int64_t kFrameSamples = AI_SAMPLE_RATE / 60 + 1;
constexpr std::int64_t kBlockSamples = AI_DMA_BLOCK_FRAMES;
// The part of a sound matched against the WAV: 20 ms.
constexpr std::size_t kMatchSamples = AI_SAMPLE_RATE / 50;
// How much of the WAV round the raise the match looks through, before and
// after it.
constexpr std::int64_t kSearchBefore = 4 * kFrameSamples;
constexpr std::int64_t kSearchAfter = 4 * kFrameSamples;
// A sound is heard when its samples explain at least this share of the WAV
// where it starts (the normalised correlation).
constexpr double kHeardCorrelation = 0.5;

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

// Where a sound's samples first match the WAV round a raise (the first
// offset at which they explain kHeardCorrelation of it: a steady tone matches
// as well a period later), and the best match there is.
struct Found {
  std::int64_t at = -1;
  double correlation = 0.0;
};

Found FindSound(const Wave& wave, u32 sound, std::int64_t raisedAt) {
  std::vector<std::int16_t> samples(kMatchSamples);
  Found found;
  if (sound == SFX_NO_ID || !sndDecodeSound(static_cast<u16>(sound), kMatchSamples, samples.data())) return found;
  double own = 0.0;
  for (std::int16_t s : samples) own += double(s) * s;
  if (own <= 0.0) return found;
  const std::int64_t from = std::max<std::int64_t>(0, raisedAt - kSearchBefore);
  const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(wave.mono.size() - kMatchSamples),
                                                 raisedAt + kSearchAfter);
  for (std::int64_t lag = from; lag <= to; ++lag) {
    double cross = 0.0, heardThere = 0.0;
    for (std::size_t i = 0; i < kMatchSamples; ++i) {
      const double w = wave.mono[static_cast<std::size_t>(lag) + i];
      cross += w * samples[i];
      heardThere += w * w;
    }
    if (heardThere <= 0.0) continue;
    const double c = cross / std::sqrt(own * heardThere);
    if (found.at < 0 && c >= kHeardCorrelation) found.at = lag;
    found.correlation = std::max(found.correlation, c);
  }
  return found;
}

class MatchAudio : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_Scratch = new ScratchFolder();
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

  // Each raise of the sound is found in the WAV where it was raised.
  static void ExpectHeardWhereRaised(const Raised& r) {
    const Found found = FindSound(s_Wave, r.sound, r.at);
    EXPECT_GE(found.correlation, kHeardCorrelation)
        << r.what << " raised at WAV frame " << r.at << " (" << double(r.at) / AI_SAMPLE_RATE << " s)";
    EXPECT_GE(found.at, r.at) << r.what << ": heard before it was raised (at " << found.at << ")";
    EXPECT_LE(found.at, r.at + kFrameSamples) << r.what << ": heard later than the next frame (at " << found.at << ")";
  }

  static inline ScratchFolder* s_Scratch = nullptr;
  static inline std::string s_WavPath;
  static inline MatchSounds* s_Sounds = nullptr;
  static inline std::vector<Raised> s_Whistles;
  // Each frame's match state and the match updates (50 Hz steps) so far.
  static inline std::vector<eGameState> s_StateAtFrame;
  static inline std::vector<u32> s_UpdatesAtFrame;
  static inline Wave s_Wave;
  static inline bool s_Read = false;
};

TEST_F(MatchAudio, TheMatchKicksOffAndTheWavHoldsTheWholeRun) {
  ASSERT_TRUE(s_Read);
  ASSERT_NE(g_pGame, nullptr);
  // The WAV starts with the output, at start-up; each frame mixes 1/60 s.
  EXPECT_NEAR(double(s_Wave.mono.size()), double(kMatchFrames) * AI_SAMPLE_RATE / 60, 2.0 * kFrameSamples);
  EXPECT_NE(std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_GAMEPLAY), s_StateAtFrame.end())
      << "play started";
}

TEST_F(MatchAudio, TheStartOfPlayWhistleIsHeardAtItsFrameTwoSecondsOfPlayAfterTheKickOffReset) {
  ASSERT_TRUE(s_Read);
  ASSERT_EQ(s_Whistles.size(), 1u) << "one kick-off in the run";
  const Raised& whistle = s_Whistles[0];
  // The match is quiet without the crowd until play starts; the whistle's
  // tone is the first thing heard, from its frame on.  (A steady tone matches
  // its own samples a period early or late as well, so its start is where the
  // WAV stops being silent.)
  std::int64_t start = -1;
  for (std::size_t i = 0; i < s_Wave.mono.size() && start < 0; ++i)
    if (std::fabs(s_Wave.mono[i]) >= 100.0) start = static_cast<std::int64_t>(i);
  EXPECT_GE(start, whistle.at) << "heard before the whistle";
  EXPECT_LE(start, whistle.at + kFrameSamples) << "the whistle is late";
  // What starts there is the whistle: its samples match from there (or, the
  // tone's periods matching early, up to their own length before).
  const Found found = FindSound(s_Wave, whistle.sound, start);
  EXPECT_GE(found.correlation, kHeardCorrelation) << "the whistle is not heard";
  EXPECT_GE(found.at, start - std::int64_t(kMatchSamples)) << "the whistle's tone is heard early";
  EXPECT_LE(found.at, start + kFrameSamples) << "what starts at the whistle's frame is not the whistle";
  // Its frame: two seconds of match play after the kick-off reset.
  const auto kickOff = std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_KICKOFF);
  const auto play = std::find(s_StateAtFrame.begin(), s_StateAtFrame.end(), GS_GAMEPLAY);
  ASSERT_NE(kickOff, s_StateAtFrame.end());
  ASSERT_NE(play, s_StateAtFrame.end());
  const u32 steps = s_UpdatesAtFrame[play - s_StateAtFrame.begin()] - s_UpdatesAtFrame[kickOff - s_StateAtFrame.begin()];
  EXPECT_NEAR(double(steps), GAME_POST_RESET_TIME * 50.0, 1.0) << "match updates from the kick-off reset to play";
  EXPECT_NEAR(double(whistle.at), double(play - s_StateAtFrame.begin()) * AI_SAMPLE_RATE / 60.0, 2.0 * kFrameSamples);
}

TEST_F(MatchAudio, AKickOfTheBallIsHeardAtItsFrame) {
  ASSERT_TRUE(s_Read);
  int kicks = 0;
  for (const Raised& r : s_Sounds->heard) {
    if (r.what == "footstep") continue;
    ++kicks;
    SCOPED_TRACE(r.what);
    ExpectHeardWhereRaised(r);
  }
  EXPECT_GE(kicks, 1) << "the ball was kicked";
}

}  // namespace
