// A whole match of the program, headless in fixed-frame time, straight from
// boot ("skipfe") with a short "Game Duration" and scripted pads: it must reach
// the final whistle and the end of the game with goals, power-ups awarded and
// thrown, passes played by the pass clip, and nothing but finite numbers; the
// same seed and pads must repeat it exactly (the same game events, the same
// hash of every body every 50 match updates), and another seed must give
// another match.  The keepers must keep near the places their positioning
// rule gives them.
//
// The match's tuning is the disc's, but for the worth of a power shot: the
// meter empties at every kick-off and a shot and a perfect pass are the only
// awards the field players earn yet, so at the disc's 0.3 a side would need
// four shots between two kick-offs, which a short match hardly ever gives.  Here one shot fills
// the meter (both programs read the tuning file of their own copy of the disc
// or host folder).
//
// Every match runs in a process of its own, forked before anything starts, as
// the program would run again: the start-up fills process-wide state that a
// second start-up in one process would not begin from.
//
// A "skipfe" start is also set up from its mode: a friendly of Vantor against
// Belmo in the Querra and Nibbet stadium, whose tuning takes the item kinds a
// "DefaultPowerupOptions.ini" switches off away (dev: the host folder's file;
// release: the disc's).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "global/src/ai/field.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/game.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/team.h"
#include "global/src/db/gameinfo.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// Regulation time of the test's matches, seconds.
constexpr const char* kGameDuration = "Game Duration=30";
// Frames a match may take: regulation time, the kick-offs and some overtime.
constexpr int kMaxFrames = 60 * 120;
// Frames run after "EndOfGame".
constexpr int kFramesAfterEnd = 30;
// The other seed's match is compared over its first frames only.
constexpr int kOtherSeedFrames = 60 * 10;
// The worth of a power shot in the test's tuning: a full meter.
constexpr const char* kPowerShotWorth = "1.0";

// Sets the key's value in the ini file, on the line that names it; false
// when no line does.
bool SetIniValue(const std::filesystem::path& file, const std::string& key, const std::string& value) {
  std::ifstream in(file);
  std::string text, line;
  bool found = false;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    std::string name = equals == std::string::npos ? std::string() : line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == key) {
      line = key + " = " + value;
      found = true;
    }
    text += line + "\n";
  }
  in.close();
  // A linked copy of the disc shares the file: the new one replaces it.
  std::filesystem::remove(file);
  std::ofstream(file) << text;
  return found;
}

// The test's disc (the built one's files, the tuning file its own)
// and host folder, with one shot's worth a full meter in the tuning of both.
bool PrepareDiscAndHost(const ScratchFolder& scratch, std::string& disc, std::string& host) {
  disc = (scratch / "disc").string();
  host = (scratch / "host").string();
  // Linked where the scratch folder shares the built disc's file system,
  // else copied.
  std::error_code linked;
  std::filesystem::copy(MD_DISC_DIR, disc,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links,
                        linked);
  if (linked) {
    std::filesystem::remove_all(disc);
    std::filesystem::copy(MD_DISC_DIR, disc, std::filesystem::copy_options::recursive);
  }
  std::filesystem::copy(MD_HOST_DIR, host, std::filesystem::copy_options::recursive);
  bool ok = true;
  for (const std::string& folder : {disc, host}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != "gametweaks.ini") continue;
      ok = SetIniValue(entry.path(), "Powerup Power Shot Min", kPowerShotWorth) && ok;
      ok = SetIniValue(entry.path(), "Powerup Power Shot Max", kPowerShotWorth) && ok;
    }
  }
  return ok;
}

// The home pad (channel 0) plays the whole match: it runs at the away goal,
// weaving, and each second shoots, passes (every third) or uses the side's
// power-up (every fourth); the other channels stay unplugged, so the rest of
// both sides is the computer's.  Each press lasts a few reads, so that a
// fixed step samples it.
std::string HomePadScript(int frames) {
  std::string script = "# the home side's pad\n0 0 -\n";
  char line[128];
  for (int f = 60; f < frames; f += 60) {
    const int second = f / 60;
    const char* y = second % 2 == 0 ? "0.3" : "-0.3";
    const char* press = second % 4 == 3 ? "x" : second % 3 == 0 ? "a" : "b";
    std::snprintf(line, sizeof line, "%d 0 - 1 %s\n%d 0 %s 1 %s\n%d 0 - 1 %s\n", f, y, f + 30, press, y, f + 34, y);
    script += line;
  }
  return script;
}

// How the keepers stood while they positioned in match play, every 25 match
// updates: how far each was from the target its rule gives for the ball
// then, how far out from its goal line and how far behind it it stood.
class KeeperWatch {
public:
  void Look() {
    if (g_pGame == nullptr || (g_pGame->m_eGameState != GS_GAMEPLAY && g_pGame->m_eGameState != GS_OVERTIME)) return;
    const u32 updates = g_pGame->m_nUpdates;
    if (updates == m_nLast || updates % 25 != 0) return;
    m_nLast = updates;
    const f32 L = cField::mv3FieldPosition.x;
    for (int side = 0; side < 2; ++side) {
      cCharacter* c = g_pCharacters[GAME_NUM_CHARACTERS - 2 + side];
      if (c == nullptr || c->GetClassType() != GOALIE) continue;
      Goalie* g = static_cast<Goalie*>(c);
      if (g->mGoalieActionState != GOALIEACTION_MOVE) continue;
      // The rule for the ball where it is now (the call changes only what the
      // debug display reads).
      tzVector3 target, facing, ball;
      u16 angle = 0;
      g->FindDesiredGoaliePosition(target, facing, ball, angle, nullptr);
      const f32 off = std::hypot(target.x - g->m_v3Position.x, target.y - g->m_v3Position.y);
      m_Off.push_back(off);
      const f32 out = L - std::fabs(g->m_v3Position.x);
      if (out > m_fFarthestOut) m_fFarthestOut = out;
      if (-out > m_fFarthestBehind) m_fFarthestBehind = -out;
    }
  }
  // The median distance from the target, and the share of looks within 2 m.
  f32 MedianOff() const {
    if (m_Off.empty()) return -1.0f;
    std::vector<f32> sorted = m_Off;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
  f32 ShareWithin(f32 d) const {
    size_t n = 0;
    for (f32 x : m_Off) n += x <= d ? 1 : 0;
    return m_Off.empty() ? 0.0f : static_cast<f32>(n) / static_cast<f32>(m_Off.size());
  }

  std::vector<f32> m_Off;
  f32 m_fFarthestOut = -1000.0f;
  f32 m_fFarthestBehind = -1000.0f;
  u32 m_nLast = 0;
};

// Which of the disc's crowd strips the crowd texture holds, read as the
// frames go: the strips' images from the disc the match reads, compared
// with the texture's texels.
class CrowdWatch {
public:
  explicit CrowdWatch(std::string disc) : m_Disc(std::move(disc)) {}

  // "happy", "idle", or "" for neither (no match, or the zeroed texture).
  std::string Look() {
    const PlatTexture* texture = glx_GetTex(glGetTexture(CROWD_TEXTURE_NAME), false, false);
    if (texture == nullptr || texture->m_pTiled == nullptr) return "";
    const u32 size = LBTextureSize(texture->m_Format, texture->m_Width, texture->m_Height, texture->m_Levels);
    for (const char* strip : {"happy", "idle"}) {
      const std::string& image = Image(strip);
      if (image.size() == size && std::memcmp(image.data(), texture->m_pTiled, size) == 0) return strip;
    }
    return "";
  }

private:
  // The strip's image bytes on the disc (its bundle's one record, after the
  // record's header); empty when the bundle is missing.
  const std::string& Image(const std::string& strip) {
    std::string& image = m_Images[strip];
    if (!image.empty()) return image;
#if TZ_RELEASE
    std::string stadium = CrowdManager::instance.m_szStadium;
    for (char& c : stadium) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string path = m_Disc + "/art/crowd/" + stadium + "_" + strip + ".glt";
#else
    const std::string path = m_Disc + "/art/crowd/" + strip + ".glt";
#endif
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t kFirstRecord = 16 + 16;   // the bundle's header and one directory entry
    if (bytes.size() > kFirstRecord + ZK_TEXTURE_HEADER_SIZE)
      image = bytes.substr(kFirstRecord + ZK_TEXTURE_HEADER_SIZE);
    return image;
  }

  std::string m_Disc;
  std::map<std::string, std::string> m_Images;
};

struct MatchRun {
  int exitCode = -1;
  std::string failure;
  bool endGame = false;
  u32 endOfGameCalls = 0;
  u32 goalEvents = 0;
  s32 score[2] = {0, 0};
  u32 awards = 0;
  u32 thrown = 0;
  // Balls a field player let go in its pass action.
  u32 passes = 0;
  u64 frames = 0;
  std::string nonFinite;
  // "update hash" every 50 match updates.
  std::vector<std::string> hashes;
  std::vector<std::string> events;
  // The keepers' positioning (KeeperWatch).
  u32 keeperLooks = 0;
  f32 keeperMedianOff = -1.0f;
  f32 keeperShareWithin2 = 0.0f;
  f32 keeperFarthestOut = 0.0f;
  f32 keeperFarthestBehind = 0.0f;
  // "<frame> <strip>" each time the crowd texture came to hold a strip.
  std::vector<std::string> crowd;
};

// The child's side: the program started, the match run, what was seen written
// to the result file.  Never returns.
[[noreturn]] void PlayInChild(const ScratchFolder& scratch, u32 seed, int frameLimit, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) {
    std::fprintf(stderr, "the tuning file of the test's disc or host folder holds no power shot worth\n");
    _exit(5);
  }
  scratch.Write("pads.txt", HomePadScript(frameLimit));
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame",
                             "--pads", (scratch / "pads.txt").string(), "--audio-out",
                             (scratch / "match.wav").string(), "skipfe=true", kGameDuration},
                            seed, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  headlessmatch::EventLog log;
  log.Attach();
  headlessmatch::ItemWatch items;
  KeeperWatch keepers;
  CrowdWatch crowd(disc);
  std::string crowdStrip;
  std::vector<std::string> crowdLines;
  bool endGame = false;
  u32 lastSampled = 0;
  u32 passes = 0;
  const cPlayer* lastOwner = nullptr;
  int afterEnd = -1;
  const char* nonFinite = nullptr;
  std::vector<std::string> hashes;
  u64 frame = 0;
  for (; frame < static_cast<u64>(frameLimit) && afterEnd != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (const std::string strip = crowd.Look(); strip != crowdStrip) {
      crowdStrip = strip;
      if (!strip.empty()) crowdLines.push_back(std::to_string(frame) + " " + strip);
    }
    if (g_pGame == nullptr) continue;
    items.Look();
    keepers.Look();
    // The carrier of the frame before let go of the ball in its pass clip.
    if (lastOwner != nullptr && lastOwner->IsFielderType() && lastOwner->m_pBall == nullptr &&
        static_cast<const cFielder*>(lastOwner)->m_eActionState == ACTION_PASS)
      ++passes;
    lastOwner = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
    if (g_pGame->m_eGameState == GS_END_GAME) endGame = true;
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    const u32 updates = g_pGame->m_nUpdates;
    if (updates != lastSampled && updates % 50 == 0) {
      lastSampled = updates;
      char line[64];
      std::snprintf(line, sizeof line, "%u %016llx", updates,
                    static_cast<unsigned long long>(headlessmatch::BodiesHash()));
      hashes.push_back(line);
    }
    if (afterEnd > 0) --afterEnd;
    if (afterEnd < 0 && Presentation::Instance()->m_nEndOfGameCalls > 0) afterEnd = kFramesAfterEnd;
  }
  std::ofstream out(result);
  out << "exit 0\n";
  out << "endgame " << endGame << "\n";
  out << "endofgame " << Presentation::Instance()->m_nEndOfGameCalls << "\n";
  out << "goals " << log.m_Goals << "\n";
  out << "score " << (g_pTeams[0] ? g_pTeams[0]->m_nScore : -1) << " " << (g_pTeams[1] ? g_pTeams[1]->m_nScore : -1)
      << "\n";
  out << "awards " << log.m_Awards << "\n";
  out << "thrown " << items.m_Thrown << "\n";
  out << "passes " << passes << "\n";
  out << "frames " << frame << "\n";
  out << "nonfinite " << (nonFinite != nullptr ? nonFinite : "-") << "\n";
  out << "keepers " << keepers.m_Off.size() << " " << keepers.MedianOff() << " " << keepers.ShareWithin(2.0f) << " "
      << keepers.m_fFarthestOut << " " << keepers.m_fFarthestBehind << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  for (const std::string& c : crowdLines) out << "crowd " << c << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

// Plays one match in a child process and reads back what it saw.
MatchRun Play(u32 seed, int frameLimit) {
  MatchRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    run.failure = "fork failed";
    return run;
  }
  if (child == 0) PlayInChild(scratch, seed, frameLimit, result);
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    run.failure = "waitpid failed";
    return run;
  }
  if (!WIFEXITED(status)) {
    run.failure = "the match's process ended by signal " + std::to_string(WTERMSIG(status));
    return run;
  }
  run.exitCode = WEXITSTATUS(status);
  if (run.exitCode != 0) {
    run.failure = "the match's process exited with " + std::to_string(run.exitCode);
    return run;
  }
  std::ifstream in(result);
  std::string key;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    std::istringstream values(rest);
    if (key == "endgame") values >> run.endGame;
    else if (key == "endofgame") values >> run.endOfGameCalls;
    else if (key == "goals") values >> run.goalEvents;
    else if (key == "score") values >> run.score[0] >> run.score[1];
    else if (key == "awards") values >> run.awards;
    else if (key == "thrown") values >> run.thrown;
    else if (key == "passes") values >> run.passes;
    else if (key == "frames") values >> run.frames;
    else if (key == "nonfinite") run.nonFinite = rest;
    else if (key == "keepers")
      values >> run.keeperLooks >> run.keeperMedianOff >> run.keeperShareWithin2 >> run.keeperFarthestOut >>
          run.keeperFarthestBehind;
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
    else if (key == "crowd") run.crowd.push_back(rest);
  }
  return run;
}

// The first seed's match, played once for the executable.
const MatchRun& FirstMatch() {
  static const MatchRun run = Play(0x5EED0001u, kMaxFrames);
  return run;
}

// The number of each event in the log.
std::map<u32, u32> EventCounts(const std::vector<std::string>& lines) {
  std::map<u32, u32> counts;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    unsigned long long frame = 0;
    u32 update = 0, id = 0;
    if (in >> frame >> update >> id) ++counts[id];
  }
  return counts;
}

// One hash of the whole match: every body sample and every event line.
u64 MatchDigest(const MatchRun& run) {
  headlessmatch::Hash hash;
  for (const std::string& h : run.hashes) hash.Add(h.data(), h.size());
  for (const std::string& e : run.events) hash.Add(e.data(), e.size());
  return hash.Value();
}

TEST(HeadlessMatch, PlaysFromKickOffToTheFinalWhistleWithGoalsAndAwards) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  // Printed so that a change meant to keep the simulation as it is can be
  // checked against the digest from before it.
  std::string goals;
  for (const std::string& e : run.events) {
    if (e.find(" goal ") != std::string::npos) goals += " " + e.substr(0, e.find(' '));
  }
  std::printf("match: %llu frames, %zu body samples, %zu events, score %d-%d, goals at frames%s, %u power-ups "
              "awarded, %u items thrown, %u passes, digest %016llx\n",
              static_cast<unsigned long long>(run.frames), run.hashes.size(), run.events.size(), run.score[0],
              run.score[1], goals.c_str(), run.awards, run.thrown, run.passes,
              static_cast<unsigned long long>(MatchDigest(run)));
  EXPECT_TRUE(run.endGame) << "the match never reached GS_END_GAME in " << run.frames << " frames";
  EXPECT_EQ(run.endOfGameCalls, 1u) << "\"EndOfGame\" comes once, 1.4 s into GS_END_GAME";
  EXPECT_EQ(run.nonFinite, "-") << "a number went non-finite";
  const std::map<u32, u32> counts = EventCounts(run.events);
  EXPECT_GE(counts.count(GE_KICKOFF) ? counts.at(GE_KICKOFF) : 0u, 1u);
  EXPECT_GE(counts.count(GE_POST_RESET) ? counts.at(GE_POST_RESET) : 0u, 1u);
  EXPECT_GT(run.goalEvents, 0u) << "no goal was scored";
  EXPECT_NE(run.score[0], run.score[1]) << "a match ends only with different scores";
  // A goal counts one or two; every kick-off after the first follows a goal
  // (the goal that ends overtime has none).
  EXPECT_GE(run.score[0] + run.score[1], static_cast<s32>(run.goalEvents));
  EXPECT_LE(run.score[0] + run.score[1], static_cast<s32>(2 * run.goalEvents));
  EXPECT_GT(run.awards, 0u) << "no power-up was awarded";
  // The home pad's use control throws its side's power-ups.
  EXPECT_GT(run.thrown, 0u) << "no power-up item was thrown";
  // The keepers keep near the place their rule gives them (a keeper standing
  // is asked for a share of its way, and stands idle within its step
  // threshold of the place), between 0.5 and 8 m out from their line, and
  // never far behind it.
  std::printf("keepers: %u looks, median %.2f m from the target, %.0f%% within 2 m, at most %.2f m out, %.2f m "
              "behind the line\n",
              run.keeperLooks, run.keeperMedianOff, 100.0f * run.keeperShareWithin2, run.keeperFarthestOut,
              run.keeperFarthestBehind);
  EXPECT_GT(run.keeperLooks, 20u);
  EXPECT_LT(run.keeperMedianOff, 1.5f);
  EXPECT_GT(run.keeperShareWithin2, 0.6f);
  EXPECT_LT(run.keeperFarthestOut, 8.5f);
  EXPECT_LT(run.keeperFarthestBehind, 0.6f);
  // Passes leave the foot in the pass clip, each raising the pass event.
  EXPECT_GT(run.passes, 0u) << "no pass left a pass clip";
  EXPECT_GE(counts.count(GE_PASS) ? counts.at(GE_PASS) : 0u, run.passes);
}

// The frame of each event of the kind in the log.
std::vector<u64> FramesOf(const std::vector<std::string>& lines, u32 kind) {
  std::vector<u64> frames;
  for (const std::string& line : lines) {
    std::istringstream in(line);
    unsigned long long frame = 0;
    u32 update = 0, id = 0;
    if (in >> frame >> update >> id && id == kind) frames.push_back(frame);
  }
  return frames;
}

TEST(HeadlessMatch, TheCrowdCheersEachGoalWithTheDiscsStripAndCalmsAtTheKickOff) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  const std::vector<u64> goals = FramesOf(run.events, GE_GOAL_SCORED);
  const std::vector<u64> kickOffs = FramesOf(run.events, GE_KICKOFF);
  ASSERT_FALSE(goals.empty());
  // The crowd texture holds no strip until the first goal (a match starts
  // idle and loads none); then each goal brings the happy strip's texels and
  // the kick-off after it the idle strip's.
  std::vector<std::pair<u64, std::string>> strips;
  for (const std::string& line : run.crowd) {
    std::istringstream in(line);
    unsigned long long frame = 0;
    std::string strip;
    in >> frame >> strip;
    strips.push_back({frame, strip});
  }
  size_t next = 0;
  for (size_t g = 0; g < goals.size(); ++g) {
    const u64 end = g + 1 < goals.size() ? goals[g + 1] : ~0ull;
    ASSERT_LT(next, strips.size()) << "no strip after the goal at frame " << goals[g];
    EXPECT_EQ(strips[next].second, "happy") << "after the goal at frame " << goals[g];
    EXPECT_GE(strips[next].first, goals[g]);
    EXPECT_LT(strips[next].first, end);
    ++next;
    // The kick-off that follows the goal, if the match had one.
    u64 kickOff = ~0ull;
    for (u64 k : kickOffs)
      if (k > goals[g] && k < end) kickOff = std::min(kickOff, k);
    if (kickOff == ~0ull) continue;
    ASSERT_LT(next, strips.size()) << "no strip after the kick-off at frame " << kickOff;
    EXPECT_EQ(strips[next].second, "idle") << "after the kick-off at frame " << kickOff;
    EXPECT_GE(strips[next].first, kickOff);
    EXPECT_LT(strips[next].first, end);
    ++next;
  }
  EXPECT_EQ(next, strips.size()) << "no strip came but for a goal or a kick-off";
}

TEST(HeadlessMatch, TheSameSeedAndPadsRepeatTheMatchAndAnotherSeedChangesIt) {
  const MatchRun& first = FirstMatch();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  ASSERT_FALSE(first.hashes.empty()) << "no match update ran";
  const MatchRun again = Play(0x5EED0001u, kMaxFrames);
  ASSERT_TRUE(again.failure.empty()) << again.failure;
  EXPECT_EQ(again.frames, first.frames);
  ASSERT_EQ(again.hashes.size(), first.hashes.size());
  for (size_t i = 0; i < first.hashes.size(); ++i)
    ASSERT_EQ(again.hashes[i], first.hashes[i]) << "the bodies part at sample " << i;
  ASSERT_EQ(again.events.size(), first.events.size());
  for (size_t i = 0; i < first.events.size(); ++i)
    ASSERT_EQ(again.events[i], first.events[i]) << "the events part at line " << i;

  const MatchRun other = Play(0x5EED0002u, kOtherSeedFrames);
  ASSERT_TRUE(other.failure.empty()) << other.failure;
  ASSERT_FALSE(other.hashes.empty());
  size_t same = 0;
  const size_t compared = std::min(other.hashes.size(), first.hashes.size());
  for (size_t i = 0; i < compared; ++i) same += other.hashes[i] == first.hashes[i] ? 1 : 0;
  EXPECT_LT(same, compared) << "another seed gave the same bodies at every sample";
}

// ---- the set-up of a "skipfe" match --------------------------------------------------------

// The power-up options file with green shells and bananas off, in the test's
// disc and host folder (each holds its names in lower case).
void SwitchItemsOff(const ScratchFolder& scratch) {
  const std::string text =
      "Red Shells = true\nGreen Shells = false\nBlue Shells = true\nQuillo Shells = true\nGlowkin = true\n"
      "Twister = true\nBlastiks = true\nBananas = false\n";
  for (const char* folder : {"disc", "host"}) {
    const std::filesystem::path file = scratch / folder / "defaultpowerupoptions.ini";
    // A linked copy of the disc shares the file: the new one replaces it.
    std::filesystem::remove(file);
    std::ofstream(file) << text;
  }
}

// The integer value of a key in an ini file, or -1.
int IniInt(const std::filesystem::path& file, const std::string& key) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string name = line.substr(0, equals);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name == key) return std::stoi(line.substr(equals + 1));
  }
  return -1;
}

// The weights of the nine kinds, as the match's tuning holds them and as the
// tuning file names them.
struct Weight {
  const char* key;
  s32 GameTweaks::*field;
};
const Weight kWeights[] = {
    {"Red Shell Chance", &GameTweaks::nChanceForRedShell},     {"Green Shell Chance", &GameTweaks::nChanceForGreenShell},
    {"Quillo Shell Chance", &GameTweaks::nChanceForQuilloShell}, {"Freeze Shell Chance", &GameTweaks::nChanceForFreezeShell},
    {"Mushroom Chance", &GameTweaks::nChanceForMushroom},      {"Banana Chance", &GameTweaks::nChanceForBanana},
    {"Star Chance", &GameTweaks::nChanceForStar},              {"Blastik Chance", &GameTweaks::nChanceForBlastik},
    {"Grindel Chance", &GameTweaks::nChanceForGrindel},
};

// The child's side: the program started with "skipfe" over the test's
// folders, run until the match has its tuning; what it was set up with goes
// to the result file.  Never returns.
[[noreturn]] void SetUpInChild(const ScratchFolder& scratch, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) _exit(5);
  SwitchItemsOff(scratch);
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "skipfe=true"},
                            0x5EED0003u, exitCode))
    _exit(3);
  for (int frame = 0; frame < 60 * 60 && (g_pGame == nullptr || g_pGame->m_pGameTweaks == nullptr); ++frame)
    RunOneFrame();
  if (g_pGame == nullptr || g_pGame->m_pGameTweaks == nullptr) _exit(6);
  const GameInfoManager& info = *GameInfoManager::s_pInstance;
  std::ofstream out(result);
  out << "mode " << info.mCurrentMode << "\n";
  out << "teams " << info.GetTeam(0) << " " << info.GetTeam(1) << "\n";
  out << "stadium " << info.GetStadium() << "\n";
  for (const Weight& w : kWeights) out << "weight " << g_pGame->m_pGameTweaks->*w.field << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TEST(HeadlessMatch, ASkipFrontEndStartIsAFriendlyWhoseTuningLeavesOutTheItemsSwitchedOff) {
  ScratchFolder scratch;
  const std::string result = (scratch / "setup.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) SetUpInChild(scratch, result);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the set-up's process ended with " << status;
  std::ifstream in(result);
  std::string key;
  int mode = -9, home = -9, away = -9, stadium = -9;
  std::vector<int> weights;
  while (in >> key) {
    if (key == "mode") in >> mode;
    else if (key == "teams") in >> home >> away;
    else if (key == "stadium") in >> stadium;
    else if (key == "weight") {
      int weight = -1;
      in >> weight;
      weights.push_back(weight);
    }
  }
  EXPECT_EQ(mode, GM_FRIENDLY);
  EXPECT_EQ(home, TEAM_VANTOR);
  EXPECT_EQ(away, TEAM_BELMO);
  EXPECT_EQ(stadium, STAD_QUERRA_NIBBET_STADIUM);
  ASSERT_EQ(weights.size(), std::size(kWeights));
  const std::filesystem::path tuning = std::filesystem::path(MD_DISC_DIR) / "gametweaks.ini";
  for (size_t i = 0; i < weights.size(); ++i) {
    const std::string name = kWeights[i].key;
    const int expected = name == "Green Shell Chance" || name == "Banana Chance" ? 0 : IniInt(tuning, name);
    EXPECT_GT(IniInt(tuning, name), 0) << name << " is in the tuning file";
    EXPECT_EQ(weights[i], expected) << name;
  }
}

}  // namespace
