// A whole match of the program, headless in fixed-frame time, straight from
// boot ("skipfe") with a short "Game Duration" and scripted pads: it must reach
// the final whistle and the end of the game with goals, power-ups awarded and
// thrown, and nothing but finite numbers; the same seed and pads must repeat it
// exactly (the same game events, the same hash of every body every 50 match
// updates), and another seed must give another match.
//
// The match's tuning is the disc's, but for the worth of a power shot: the
// meter empties at every kick-off and a shot is the only award the field
// players earn yet, so at the disc's 0.3 a side would need four shots between
// two kick-offs, which a short match hardly ever gives.  Here one shot fills
// the meter (both programs read the tuning file of their own copy of the disc
// or host folder).
//
// Every match runs in a process of its own, forked before anything starts, as
// the program would run again: the start-up fills process-wide state that a
// second start-up in one process would not begin from.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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

#include "engine/global/src/gl/glstate.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/game.h"
#include "global/src/ai/team.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"

namespace {

// Regulation time of the test's matches, seconds.
constexpr const char* kGameDuration = "Game Duration=20";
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
  u64 frames = 0;
  std::string nonFinite;
  // "update hash" every 50 match updates.
  std::vector<std::string> hashes;
  std::vector<std::string> events;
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
  CrowdWatch crowd(disc);
  std::string crowdStrip;
  std::vector<std::string> crowdLines;
  bool endGame = false;
  u32 lastSampled = 0;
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
  out << "frames " << frame << "\n";
  out << "nonfinite " << (nonFinite != nullptr ? nonFinite : "-") << "\n";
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
    else if (key == "frames") values >> run.frames;
    else if (key == "nonfinite") run.nonFinite = rest;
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
              "awarded, %u items thrown, digest %016llx\n",
              static_cast<unsigned long long>(run.frames), run.hashes.size(), run.events.size(), run.score[0],
              run.score[1], goals.c_str(), run.awards, run.thrown, static_cast<unsigned long long>(MatchDigest(run)));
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

}  // namespace
