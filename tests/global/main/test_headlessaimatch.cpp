// A whole match of the computer against itself on the default disc, headless
// in fixed-frame time straight from boot ("skipfe"), with every controller
// unplugged: every field player and both keepers are the computer's.  It must
// reach the final whistle and the end of the game once, with goals, saves,
// passes, tackles and (in the development program) items thrown, and nothing
// but finite numbers; the same seed must repeat it exactly (the same game
// events, the same hash of every body every 50 match updates) and another
// seed must give another match.
//
// The match's tuning is the disc's, but for the worth of a power shot: the
// meter empties at every kick-off and a shot and a perfect pass are the only
// awards the field players earn, so at the disc's 0.3 a 30-second match
// hardly ever gives a side an item to throw.  Here one shot fills the meter
// (both programs read the tuning file of their own copy of the disc or host
// folder).
//
// The defending sides are watched through their plays: the decision function
// of the twelve defensive plays is run through a probe that notes, for each
// field player, the desire the play's selection gave him.  While a side
// defends its field players must hold defensive plays, and only then; marks,
// blocks, slides and hits must start from what these plays chose, the plays
// must queue power-ups' use and, in the development program, a defending
// side must throw an item its play chose (in the release program's matches
// the use stays queued below the mark and is hardly ever chosen).
//
// The three matches (the seed twice, the other seed briefly) run side by side,
// each in a process of its own forked before anything starts, so that the
// whole program stays short in a sanitizer build.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "global/src/ai/aiplay.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/game.h"
#include "global/src/ai/powerup.h"
#include "global/src/ai/scripts/defensiveplays.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/ai/team.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tuned_disc.h"

namespace headlessaimatch {

// Regulation time of the matches, seconds.
constexpr const char* kGameDuration = "Game Duration=30";
// Frames a match may take: regulation time, the kick-offs and some overtime.
constexpr int kMaxFrames = 60 * 120;
// Frames run after "EndOfGame".
constexpr int kFramesAfterEnd = 30;
// The other seed's match is compared over its first frames only.
constexpr int kOtherSeedFrames = 60 * 10;
// A throw counts as a play's when the play chose its desire at most this
// many match updates before (two seconds).
constexpr u32 kRecentUpdates = 100;

constexpr int kFirstDefencePlay = AIPLAY_DEFENSE_STRIKER_AGGRESSIVE;
constexpr int kLastDefencePlay = AIPLAY_DEFENSE_DEFENDER_PASSIVE;

// The worth of a power shot in the test's tuning: a full meter.
constexpr const char* kPowerShotWorth = "1.0";

// The test's disc and host folder (the built ones' files, the tuning file
// their own), with one shot's worth a full meter in the tuning of both.
bool PrepareDiscAndHost(const ScratchFolder& scratch, std::string& disc, std::string& host) {
  return PrepareTunedDiscAndHost(scratch, MD_DISC_DIR, MD_HOST_DIR, kPowerShotWorth, disc, host);
}

bool IsDefencePlay(int play) { return play >= kFirstDefencePlay && play <= kLastDefencePlay; }

u32 Updates() { return g_pGame != nullptr ? g_pGame->m_nUpdates : 0u; }

// What the defensive plays chose.  The probe runs the play's own decision
// function; the entity's selection comes after it, so the run's pick is read
// from the entity at its next run or after the frame, whichever is first.
struct DefenceWatch {
  struct Pick {
    int desire = -1;
    u32 update = 0;
    // Not yet looked at after the frame.
    bool fresh = false;
  };

  static inline DefenceWatch* s_pWatch = nullptr;

  // By character index: the last pick of a defensive play for him.
  Pick m_Picks[GAME_NUM_CHARACTERS];
  // By character index: 1 + the match update of his last power-up pick, 0
  // for none.
  u32 m_nLastPowerupPick[GAME_NUM_CHARACTERS] = {};
  // By entity number: the character whose run the entity's selection holds.
  int m_nPending[NUM_DECISION_ENTITY_ENTRIES];
  u32 m_nRuns = 0;
  // Runs of the probe on an entity other than the twelve plays', or
  // without a current field player.
  u32 m_nRunsAstray = 0;
  // Runs whose queue held a power-up desire.
  u32 m_nPowerupQueued = 0;
  // Picks by desire, and picks whose desire the field player then held.
  u32 m_nPicks[NUM_FIELDER_DESIRES] = {};
  u32 m_nStarts[NUM_FIELDER_DESIRES] = {};

  DefenceWatch() {
    for (int& p : m_nPending) p = -1;
  }
  void Attach() {
    s_pWatch = this;
    for (int play = kFirstDefencePlay; play <= kLastDefencePlay; ++play)
      GetDecisionEntity(DECISION_ENTITY_PLAY, static_cast<u32>(play))->m_pDTF = &DefenceWatch::Play;
  }

  static FuzzyVariant Play(cDecisionEntity* pDecision) {
    DefenceWatch& watch = *s_pWatch;
    watch.Resolve(pDecision);
    const FuzzyVariant answer = Fuzzy::DefaultDefencePlay(pDecision);
    ++watch.m_nRuns;
    const int index = headlessmatch::CharacterIndex(g_pScriptCurrentFielder);
    if (index < 0 || !IsDefencePlay(static_cast<int>(pDecision->m_id))) ++watch.m_nRunsAstray;
    bool queued = false;
    for (const ScriptAction* a = pDecision->m_lQueuedActions.m_pStart; a != nullptr; a = a->next) {
      queued = true;
      if (a->m_sDesireParams.eDesireType == FIELDERDESIRE_USE_POWERUP) ++watch.m_nPowerupQueued;
    }
    // The caller starts the pick only when the play answers above 0.
    if (index >= 0 && queued && answer.mType == FT_FLOAT && answer.mData.f > 0.0f)
      watch.m_nPending[pDecision->m_id] = index;
    return answer;
  }

  void Resolve(const cDecisionEntity* entity) {
    int& pending = m_nPending[entity->m_id];
    if (pending < 0) return;
    const ScriptAction& picked = entity->m_LastSelectedAction;
    if (picked.m_eType == SAT_SET_DESIRE) {
      const int desire = picked.m_sDesireParams.eDesireType;
      m_Picks[pending] = {desire, Updates(), true};
      if (desire == FIELDERDESIRE_USE_POWERUP) m_nLastPowerupPick[pending] = Updates() + 1;
      if (desire >= 0 && desire < NUM_FIELDER_DESIRES) ++m_nPicks[desire];
    }
    pending = -1;
  }
  void ResolveAll() {
    for (int play = kFirstDefencePlay; play <= kLastDefencePlay; ++play)
      Resolve(GetDecisionEntity(DECISION_ENTITY_PLAY, static_cast<u32>(play)));
  }

  // The desire the player's defensive play last chose, while he still holds
  // a defensive play (whose picks are the only ones he is given then); -1
  // for none.
  int CurrentPick(const cPlayer* player) const {
    const int index = headlessmatch::CharacterIndex(player);
    if (index < 0 || player == nullptr || !player->IsFielderType()) return -1;
    const AIPlay* play = static_cast<const cFielder*>(player)->m_pCurrentPlay;
    if (play == nullptr || !IsDefencePlay(play->meCurrentPlay)) return -1;
    return m_Picks[index].desire;
  }

  // Whether a defensive play chose the thrower a power-up's use within the
  // last two seconds.  The desire ends as the throw begins, so by the time
  // the item leaves his hand his play may have chosen him another desire, or
  // he may hold another play.
  bool RecentThrowPick(const cFielder* thrower) const {
    const int index = headlessmatch::CharacterIndex(thrower);
    if (index < 0 || m_nLastPowerupPick[index] == 0) return false;
    return Updates() + 1 - m_nLastPowerupPick[index] <= kRecentUpdates;
  }

  // After the frame: the picks the field players took up.
  void Look() {
    ResolveAll();
    for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
      Pick& pick = m_Picks[i];
      if (!pick.fresh) continue;
      pick.fresh = false;
      const cCharacter* c = g_pCharacters[i];
      if (c == nullptr || c->GetClassType() != FIELDER) continue;
      if (static_cast<const cFielder*>(c)->m_eFielderDesireState == pick.desire && pick.desire >= 0 &&
          pick.desire < NUM_FIELDER_DESIRES)
        ++m_nStarts[pick.desire];
    }
  }
};

// The tackles of the match, by kind (0 slide, 1 hit): all of them, and by the
// desire the attacker's defensive play had chosen him (a slide or a hit of
// its own, a block or a mark that slides or hits on its way).
struct TackleWatch {
  u32 m_nAll[2] = {};
  u32 m_nByPick[2][NUM_FIELDER_DESIRES] = {};
  DefenceWatch* m_pDefence = nullptr;

  void Attach(DefenceWatch* defence) {
    m_pDefence = defence;
    g_pEventManager->AddEventHandler(&TackleWatch::Hear, this, EVENT_ALL_GROUPS);
  }
  static void Hear(Event* event, void* param) {
    TackleWatch* watch = static_cast<TackleWatch*>(param);
    const bool slide = event->m_uEventID == GE_SLIDE_START;
    if (!slide && event->m_uEventID != GE_HIT_START) return;
    const PlayerAttackData* d = event->GetData<PlayerAttackData>();
    if (d == nullptr) return;
    const int kind = slide ? 0 : 1;
    ++watch->m_nAll[kind];
    // A hit starts as its desire does, right after the play's selection.
    watch->m_pDefence->ResolveAll();
    const int pick = watch->m_pDefence->CurrentPick(d->pAttacker);
    if (pick >= 0 && pick < NUM_FIELDER_DESIRES) ++watch->m_nByPick[kind][pick];
  }
};

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, u32 seed, int frameLimit, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) {
    std::fprintf(stderr, "the tuning file of the test's disc or host folder holds no power shot worth\n");
    _exit(5);
  }
  // No channel is ever named: all four read as unplugged, on every machine.
  scratch.Write("pads.txt", "# no controller at all\n");
  int exitCode = 0;
  const std::vector<std::string> arguments = {
      "matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
      (scratch / "pads.txt").string(), "--audio-out", (scratch / "match.wav").string(), "skipfe=true", kGameDuration};
  if (!headlessmatch::Start(arguments, seed, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  headlessmatch::EventLog log;
  log.Attach();
  DefenceWatch defence;
  defence.Attach();
  TackleWatch tackles;
  tackles.Attach(&defence);
  headlessmatch::ItemWatch items;
  const PowerupBase* itemsSeen[POWERUP_NUM_SLOTS] = {};
  u32 thrownFromDefence = 0;
  // "<thrower> <his last defensive pick> <its age> <his play> <kind>" of each item thrown.
  std::vector<std::string> throws;
  // Looks at the field players, once per match update: of the defending
  // sides those in a defensive play and the others, of the other sides those
  // in a defensive play; looks at a controlled player.
  u32 held = 0, notHeld = 0, heldOutOfDefence = 0, controlled = 0;
  bool endGame = false;
  u32 lastSampled = 0, lastLooked = 0;
  int afterEnd = -1;
  const char* nonFinite = nullptr;
  std::vector<std::string> hashes;
  u64 frame = 0;
  for (; frame < static_cast<u64>(frameLimit) && afterEnd != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    if (g_pGame == nullptr) continue;
    defence.Look();
    items.Look();
    for (int slot = 0; slot < POWERUP_NUM_SLOTS; ++slot) {
      const PowerupBase* item = g_pPowerups[slot];
      if (item != nullptr && item != itemsSeen[slot]) {
        if (defence.RecentThrowPick(item->m_pThrower)) ++thrownFromDefence;
        const int index = headlessmatch::CharacterIndex(item->m_pThrower);
        const AIPlay* play = item->m_pThrower != nullptr ? item->m_pThrower->m_pCurrentPlay : nullptr;
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %u %d %d", index, index >= 0 ? defence.m_Picks[index].desire : -2,
                      index >= 0 ? Updates() - defence.m_Picks[index].update : 0u,
                      play != nullptr ? static_cast<int>(play->meCurrentPlay) : -1, static_cast<int>(item->m_eType));
        throws.push_back(line);
      }
      itemsSeen[slot] = item;
    }
    const u32 updates = g_pGame->m_nUpdates;
    const bool inPlay = g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME;
    if (inPlay && updates != lastLooked) {
      lastLooked = updates;
      for (const cTeam* team : g_pTeams) {
        if (team == nullptr) continue;
        for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
          const cPlayer* p = team->m_pPlayers[i];
          if (p == nullptr) continue;
          if (p->m_pController != nullptr) ++controlled;
          if (!p->IsFielderType()) continue;
          const AIPlay* play = static_cast<const cFielder*>(p)->m_pCurrentPlay;
          const bool defensive = play != nullptr && IsDefencePlay(play->meCurrentPlay);
          if (team->mpCurrentSituation == SITUATION_DEFENSE)
            ++(defensive ? held : notHeld);
          else if (defensive)
            ++heldOutOfDefence;
        }
      }
    }
    if (g_pGame->m_eGameState == GS_END_GAME) endGame = true;
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    headlessmatch::SampleBodies(updates, lastSampled, hashes);
    if (afterEnd > 0) --afterEnd;
    if (afterEnd < 0 && Presentation::Instance()->m_nEndOfGameCalls > 0) afterEnd = kFramesAfterEnd;
  }
  std::ofstream out(result);
  out << "frames " << frame << "\n";
  out << "endgame " << endGame << "\n";
  out << "endofgame " << Presentation::Instance()->m_nEndOfGameCalls << "\n";
  out << "goals " << log.m_Goals << "\n";
  out << "score " << (g_pTeams[0] ? g_pTeams[0]->m_nScore : -1) << " " << (g_pTeams[1] ? g_pTeams[1]->m_nScore : -1)
      << "\n";
  out << "thrown " << items.m_Thrown << " " << thrownFromDefence << "\n";
  out << "held " << held << " " << notHeld << " " << heldOutOfDefence << " " << controlled << "\n";
  out << "runs " << defence.m_nRuns << " " << defence.m_nRunsAstray << " " << defence.m_nPowerupQueued << "\n";
  out << "picks";
  for (u32 n : defence.m_nPicks) out << " " << n;
  out << "\nstarts";
  for (u32 n : defence.m_nStarts) out << " " << n;
  for (int kind = 0; kind < 2; ++kind) {
    out << "\ntackles " << kind << " " << tackles.m_nAll[kind];
    for (u32 n : tackles.m_nByPick[kind]) out << " " << n;
  }
  out << "\n";
  out << "nonfinite " << (nonFinite != nullptr ? nonFinite : "-") << "\n";
  for (const std::string& t : throws) out << "throw " << t << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

struct MatchRun {
  std::string failure;
  u64 frames = 0;
  bool endGame = false;
  u32 endOfGameCalls = 0;
  u32 goalEvents = 0;
  s32 score[2] = {-1, -1};
  u32 thrown = 0, thrownFromDefence = 0;
  u32 held = 0, notHeld = 0, heldOutOfDefence = 0, controlled = 0;
  u32 runs = 0, runsAstray = 0, powerupQueued = 0;
  u32 picks[NUM_FIELDER_DESIRES] = {};
  u32 starts[NUM_FIELDER_DESIRES] = {};
  // Slides and hits: all, and by the attacker's defensive pick.
  u32 tackles[2] = {};
  u32 tacklesByPick[2][NUM_FIELDER_DESIRES] = {};
  std::string nonFinite;
  std::vector<std::string> throws;
  std::vector<std::string> hashes;
  std::vector<std::string> events;
};

MatchRun ReadRun(const std::string& path) {
  MatchRun run;
  headlessmatch::ReadResults(path, [&](const std::string& key, const std::string& rest) {
    std::istringstream values(rest);
    if (key == "frames") values >> run.frames;
    else if (key == "endgame") values >> run.endGame;
    else if (key == "endofgame") values >> run.endOfGameCalls;
    else if (key == "goals") values >> run.goalEvents;
    else if (key == "score") values >> run.score[0] >> run.score[1];
    else if (key == "thrown") values >> run.thrown >> run.thrownFromDefence;
    else if (key == "held") values >> run.held >> run.notHeld >> run.heldOutOfDefence >> run.controlled;
    else if (key == "runs") values >> run.runs >> run.runsAstray >> run.powerupQueued;
    else if (key == "picks") for (u32& n : run.picks) values >> n;
    else if (key == "starts") for (u32& n : run.starts) values >> n;
    else if (key == "tackles") {
      int kind = 0;
      values >> kind;
      kind &= 1;
      values >> run.tackles[kind];
      for (u32& n : run.tacklesByPick[kind]) values >> n;
    }
    else if (key == "nonfinite") run.nonFinite = rest;
    else if (key == "throw") run.throws.push_back(rest);
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
  });
  return run;
}

// The matches' seed, the program's own: chosen by a small search (seeds
// 0xA1A10001 to 0xA1A10008) so that its 30-second match has saves, tackles
// from the defensive plays' choices and, in the development program, items
// thrown from them.
// MATCHDAY_AIMATCH_SEED (hexadecimal) plays another: the way to look for a
// new one when a change to the match loses one of those.
u32 Seed() {
  const char* seed = std::getenv("MATCHDAY_AIMATCH_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0xA1A10006u : 0xA1A10003u);
}
constexpr u32 kOtherSeed = 0x0BADA1A1u;

bool LookingForSeed() { return std::getenv("MATCHDAY_AIMATCH_SEED") != nullptr; }

// The seed's match twice and the other seed's first frames, side by side
// (the seed's match once while looking for a seed).
struct Matches {
  MatchRun first, again, other;
};
const Matches& PlayedMatches() {
  static const Matches matches = [] {
    struct Child {
      u32 seed;
      int frames;
      ScratchFolder scratch;
      pid_t pid = -1;
    };
    Child children[3] = {{Seed(), kMaxFrames, {}}, {Seed(), kMaxFrames, {}}, {kOtherSeed, kOtherSeedFrames, {}}};
    std::fflush(nullptr);
    const int count = LookingForSeed() ? 1 : 3;
    for (int i = 0; i < count; ++i) {
      Child& c = children[i];
      c.pid = fork();
      if (c.pid == 0) PlayInChild(c.scratch, c.seed, c.frames, (c.scratch / "result.txt").string());
    }
    MatchRun runs[3];
    for (int i = 0; i < count; ++i) {
      Child& c = children[i];
      int status = 0;
      if (c.pid < 0) {
        runs[i].failure = "fork failed";
      } else if (waitpid(c.pid, &status, 0) != c.pid) {
        runs[i].failure = "waitpid failed";
      } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        runs[i].failure = "the match's process failed";
      } else {
        runs[i] = ReadRun((c.scratch / "result.txt").string());
      }
    }
    return Matches{runs[0], runs[1], runs[2]};
  }();
  return matches;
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

TEST(HeadlessAIMatch, TheComputerPlaysItselfToTheFinalWhistleWithGoalsSavesPassesTacklesAndItems) {
  const MatchRun& run = PlayedMatches().first;
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  std::map<u32, u32> counts = EventCounts(run.events);
  std::printf("AI match 0x%08X: %llu frames, score %d-%d, saves %u, passes %u, slides %u, hits %u, thrown %u\n",
              Seed(), static_cast<unsigned long long>(run.frames), run.score[0], run.score[1], counts[GE_GOALIE_SAVE],
              counts[GE_PASS], counts[GE_SLIDE_START], counts[GE_HIT_START], run.thrown);
  EXPECT_EQ(run.controlled, 0u) << "a player was driven by a controller";
  EXPECT_TRUE(run.endGame) << "no final whistle";
  EXPECT_EQ(run.endOfGameCalls, 1u);
  EXPECT_GT(run.goalEvents, 0u) << "no goal";
  EXPECT_EQ(static_cast<s32>(run.goalEvents), run.score[0] + run.score[1]);
  EXPECT_GT(counts[GE_GOALIE_SAVE], 0u) << "no save";
  EXPECT_GT(counts[GE_PASS], 0u) << "no pass";
  EXPECT_GT(counts[GE_SLIDE_START] + counts[GE_HIT_START], 0u) << "no tackle";
#if !TZ_RELEASE
  EXPECT_GT(run.thrown, 0u) << "no item thrown";
#endif
  EXPECT_EQ(run.nonFinite, "-");
}

// "desire:count" of the picks given.
std::string PickText(const u32 (&byPick)[NUM_FIELDER_DESIRES], u32& sum) {
  std::string text;
  sum = 0;
  for (int d = 0; d < NUM_FIELDER_DESIRES; ++d) {
    if (byPick[d] == 0) continue;
    text += " " + std::to_string(d) + ":" + std::to_string(byPick[d]);
    sum += byPick[d];
  }
  return text;
}

TEST(HeadlessAIMatch, DefendingSidesHoldTheDefensivePlaysWhoseChoicesStartTheirMarksBlocksTacklesAndThrows) {
  const MatchRun& run = PlayedMatches().first;
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  u32 picks = 0, slides = 0, hits = 0;
  const std::string pickText = PickText(run.picks, picks);
  const std::string slideText = PickText(run.tacklesByPick[0], slides);
  const std::string hitText = PickText(run.tacklesByPick[1], hits);
  std::printf("defence: %u runs (%u astray), held %u of %u looks; picks%s; starts mark %u block %u; "
              "slides %u (%u from the plays:%s), hits %u (%u from the plays:%s); thrown %u (%u the plays'), "
              "item desires queued %u\n",
              run.runs, run.runsAstray, run.held, run.held + run.notHeld, pickText.c_str(),
              run.starts[FIELDERDESIRE_MARK], run.starts[FIELDERDESIRE_INTERCEPT_BALL], run.tackles[0], slides,
              slideText.c_str(), run.tackles[1], hits, hitText.c_str(), run.thrown, run.thrownFromDefence,
              run.powerupQueued);
  for (const std::string& t : run.throws) std::printf("thrown by %s\n", t.c_str());
  EXPECT_GT(run.runs, 0u) << "no defensive play ran";
  EXPECT_EQ(run.runsAstray, 0u);
  ASSERT_GT(run.held + run.notHeld, 0u) << "no side defended";
  EXPECT_EQ(run.notHeld, 0u) << "a defending side's field player held another play";
  EXPECT_EQ(run.heldOutOfDefence, 0u) << "a field player held a defensive play while his side did not defend";
  EXPECT_GT(run.starts[FIELDERDESIRE_MARK], 0u) << "no mark started from a defensive play";
  EXPECT_GT(run.starts[FIELDERDESIRE_INTERCEPT_BALL], 0u) << "no block started from a defensive play";
  EXPECT_GT(slides, 0u) << "no slide started from what a defensive play chose";
  EXPECT_GT(hits, 0u) << "no hit started from what a defensive play chose";
  EXPECT_GT(run.powerupQueued, 0u) << "no defensive play queued a power-up's use";
  // The release rules queue a defending side's item no higher than its
  // target's rating and the dice, and marking gets the rest: in the release
  // program's matches the item stays below the mark it leaves and is hardly
  // ever chosen.
#if !TZ_RELEASE
  EXPECT_GT(run.thrownFromDefence, 0u) << "no item thrown from a defensive play's power-up desire";
#endif
}

TEST(HeadlessAIMatch, TheSameSeedRepeatsTheMatchExactlyAndAnotherSeedPlaysAnother) {
  if (LookingForSeed()) GTEST_SKIP() << "the seed's match is played once while looking for a seed";
  const Matches& m = PlayedMatches();
  ASSERT_TRUE(m.first.failure.empty()) << m.first.failure;
  ASSERT_TRUE(m.again.failure.empty()) << m.again.failure;
  ASSERT_TRUE(m.other.failure.empty()) << m.other.failure;
  ASSERT_FALSE(m.first.hashes.empty());
  EXPECT_EQ(m.first.events, m.again.events);
  EXPECT_EQ(m.first.hashes, m.again.hashes);
  // Over the other seed's frames.
  std::vector<std::string> head;
  for (const std::string& h : m.first.hashes)
    if (head.size() < m.other.hashes.size()) head.push_back(h);
  ASSERT_FALSE(m.other.hashes.empty());
  EXPECT_NE(head, m.other.hashes);
  // One hash of the whole match, every body sample and every event line:
  // the same from every compiler's build of the program.
  headlessmatch::Hash digest;
  for (const std::string& h : m.first.hashes) digest.Add(h.data(), h.size());
  for (const std::string& e : m.first.events) digest.Add(e.data(), e.size());
  std::printf("AI match 0x%08X digest %016llx\n", Seed(), static_cast<unsigned long long>(digest.Value()));
}

}  // namespace headlessaimatch
