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
// In a whole match the human player's marker is drawn in every frame of play
// and every trail of the shots is released again.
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
#include <cstdlib>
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
#include "engine/global/src/sanim/posenode.h"
#include "global/src/ai/fielder.h"
#include "global/src/ai/powerup.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/pad/padmanager.h"
#include "engine/lunabox/src/glplat/glxtexformat.h"
#include "engine/lunabox/src/glplat/glxtexture.h"
#include "global/src/ai/decisionentity.h"
#include "global/src/ai/formation.h"
#include "global/src/ai/game.h"
#include "global/src/ai/aiplay.h"
#include "global/src/ai/gametweaks.h"
#include "global/src/ai/goalie.h"
#include "global/src/ai/scripts/commonscript.h"
#include "global/src/ai/scripts/fuzzyquestions.h"
#include "global/src/ai/scripts/fuzzyramps.h"
#include "global/src/ai/scripts/scriptcontext.h"
#include "global/src/audio/AudioScriptEventMgr.h"
#include "global/src/ai/scripts/scriptquestioncache.h"
#include "global/src/ai/scripts/strategyscript.h"
#include "global/src/ai/team.h"
#include "global/src/ai/fielderdebug.h"
#include "global/src/ai/goalie.h"
#include "global/src/db/gameinfo.h"
#include "global/src/db/statstracker.h"
#include "global/src/fe/overlay/summaryoverlay.h"
#include "engine/global/src/effects/emissionmanager.h"
#include "global/src/gamerender/crowd.h"
#include "global/src/gamerender/electricfence.h"
#include "global/src/gamerender/eyeblinker.h"
#include "global/src/gamerender/indicators.h"
#include "global/src/gamerender/lighteffects.h"
#include "global/src/gamerender/npcmanager.h"
#include "global/src/gamerender/sidelineexplodable.h"
#include "global/src/gamerender/motionblur.h"
#include "engine/global/src/gl/glrenderlist.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/world/stadium.h"
#include "global/src/world/worldmanager.h"
#include "global/src/main/frametasks.h"
#include "global/src/main/gameclock.h"
#include "global/src/main/gameframe.h"
#include "global/src/render/presentation.h"
#include "tests/support/headless_match.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/tuned_disc.h"

namespace {

// Regulation time of the test's matches, seconds.
constexpr const char* kGameDuration = "Game Duration=30";
// Frames a match may take: regulation time, the kick-offs, the goals'
// celebrations and replays, and some overtime.
constexpr int kMaxFrames = 60 * 240;
// Frames run after "EndOfGame".
constexpr int kFramesAfterEnd = 30;
// The other seed's match is compared over its first frames only.
constexpr int kOtherSeedFrames = 60 * 10;
// The worth of a power shot in the test's tuning: a full meter.
constexpr const char* kPowerShotWorth = "1.0";

// The test's disc (the built one's files, the tuning file its own)
// and host folder, with one shot's worth a full meter in the tuning of both.
bool PrepareDiscAndHost(const ScratchFolder& scratch, std::string& disc, std::string& host) {
  return PrepareTunedDiscAndHost(scratch, MD_DISC_DIR, MD_HOST_DIR, kPowerShotWorth, disc, host);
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
    // Two seconds in five the stick is held with the turbo trigger in and
    // nothing pressed: a carrier runs through the turbo's clips.
    if (second % 5 == 2 || second % 5 == 3) {
      std::snprintf(line, sizeof line, "%d 0 - 1 %s 0 0 0 1\n", f, y);
      script += line;
      continue;
    }
    const char* press = second % 4 == 1 ? "x" : second % 3 == 0 ? "a" : "b";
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

// Each side's statistics counted from the game events as they are delivered:
// goals from the goal events, shots, passes, passes received and
// interceptions by the side of the player in the payload.
class StatsWatch {
public:
  enum Kind { GOALS, SHOTS, PASSES, RECEIVED, INTERCEPTED, NUM_KINDS };

  void Attach() { g_pEventManager->AddEventHandler(&StatsWatch::Hear, this, EVENT_ALL_GROUPS); }

  static void Hear(Event* event, void* param) {
    StatsWatch* watch = static_cast<StatsWatch*>(param);
    auto side = [](const cPlayer* p) { return p != nullptr && p->m_pTeam != nullptr ? p->m_pTeam->m_nSide & 1 : -1; };
    auto count = [watch](int s, Kind kind, u32 n) {
      if (s >= 0) watch->m_Counts[s][kind] += n;
    };
    switch (event->m_uEventID) {
      case GE_GOAL_SCORED:
        if (const GoalScoredData* d = event->GetData<GoalScoredData>()) count(d->uTeamIndex & 1, GOALS, d->uNumGoalsScored);
        break;
      case GE_SHOT:
        if (const ShotAtGoalData* d = event->GetData<ShotAtGoalData>()) count(side(d->pShooter), SHOTS, 1);
        break;
      case GE_PASS:
        if (const PassBallData* d = event->GetData<PassBallData>()) count(side(d->pPasser), PASSES, 1);
        break;
      case GE_BALL_RECEIVED:
        if (const ReceiveBallData* d = event->GetData<ReceiveBallData>()) {
          if (d->eResult == RECEIVEBALL_PASS_COMPLETE) count(side(d->pReceiver), RECEIVED, 1);
          if (d->eResult == RECEIVEBALL_PASS_INTERCEPT) count(side(d->pReceiver), INTERCEPTED, 1);
        }
        break;
      default: break;
    }
  }

  u32 m_Counts[2][NUM_KINDS] = {};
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
  // Items a field player threw while its throw clip was past its release
  // key, and those it threw at any other moment.
  u32 thrownAtRelease = 0;
  u32 thrownOffRelease = 0;
  // Balls a field player let go in its pass action.
  u32 passes = 0;
  // Balls taken in a reception clip; frames of the home pad's carrier in
  // the third turbo clip.
  u32 receptions = 0;
  u32 turbo3 = 0;
  // Balls a keeper came to hold, and balls a keeper let go.
  u32 keeperTakes = 0;
  u32 keeperReleases = 0;
  // Of the takes: free balls gathered in a loose-ball play, balls taken off
  // an opposing carrier.
  u32 keeperGathers = 0;
  u32 keeperRobs = 0;
  u64 frames = 0;
  // The strategy's runs, those without their fielder's context, the frames
  // after which a context was left and those whose question cache was wrong.
  u32 scripts[6] = {};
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
  // By side: the tracker's match totals (goals, shots, passes made, passes
  // received, interceptions, possession), the sum of its five players'
  // possession, the counts from the events (StatsWatch's kinds), and the
  // summary overlay's goals and shots.
  u32 trackerTotals[2][6] = {};
  u32 playersPossession[2] = {};
  u32 counted[2][StatsWatch::NUM_KINDS] = {};
  u32 summary[2][2] = {};
  // The profile's five milestone counters, summed.
  u32 milestones = 0;
  // At the first match frame: the side-line characters, the side-line
  // explodables, and whether the chained biter and the boss were made.
  s32 npcs = -1;
  s32 explodables = -1;
  u32 biter = 0;
  u32 boss = 0;
  // By side, at the first frame both formation managers hold all three
  // choices: the defensive and offensive formations and the ball set.
  s32 formations[2][3] = {{-1, -1, -1}, {-1, -1, -1}};
  // ShotPassWatch: good-position events, those whose carrier rated its shot
  // at the audio's threshold, those neither such a shot nor a breakaway, the
  // passes led the wrong way, and the passes by the direction their lead
  // searches (eFieldDirection).
  u32 shotPass[4 + 6] = {};
  // The best shot rating of a carrier in any frame.
  f32 bestShot = -1.0f;
};

// "<def> <off> <ball set>" of both sides once their formation managers hold
// all three choices; empty before.
std::string FormationsLine() {
  std::string line;
  for (int side = 0; side < 2; ++side) {
    const cTeam* team = g_pTeams[side];
    const FormationManager* manager = team != nullptr ? team->m_pFormationManager : nullptr;
    if (manager == nullptr) return "";
    const FormationEval* def = manager->GetFormationEval(FTYPE_DEFENSIVE);
    const FormationEval* off = manager->GetFormationEval(FTYPE_OFFENSIVE);
    const FormationEval* ball = manager->GetFormationEval(FTYPE_BALLPOSITION);
    if (def == nullptr || off == nullptr || ball == nullptr || def->m_pFormationSpec == nullptr ||
        off->m_pFormationSpec == nullptr)
      return "";
    const FormationSet* set = static_cast<const FormationBallPosition*>(ball)->m_pFormationSet;
    line += " " + std::to_string(def->m_pFormationSpec->m_ID) + " " + std::to_string(off->m_pFormationSpec->m_ID) +
            " " + std::to_string(set != nullptr ? set->m_ID : -1);
  }
  return line;
}

// The scripts' context as the match keeps it: the root strategy, run through
// a probe that notes the context its runs see and whether the play it queued
// is the one of the fielder's role and its team's style and situation; after
// every frame the context is empty, the question cache exists exactly while
// the match does and holds nothing, and from the first frame in which the
// strategy ran every field player holds the play of its role, style and
// situation as its team stood at its last strategy run.
struct ScriptWatch {
  static inline u32 s_nStrategyRuns = 0;
  static inline u32 s_nStrategyWithoutContext = 0;
  static inline u32 s_nStrategyWrongPlay = 0;
  // By team side and field player: the play its last strategy run gave.
  static inline int s_nExpectedPlay[2][g_nNumFieldersPerTeam] = {};
  u32 m_nFramesWithContext = 0;
  u32 m_nFramesWithCacheWrong = 0;
  u32 m_nFramesWithPlayWrong = 0;

  static FuzzyVariant Strategy(cDecisionEntity* pDecision) {
    ++s_nStrategyRuns;
    const cFielder* f = g_pScriptCurrentFielder;
    if (f == nullptr || g_pScriptCurrentTeam != f->GetTeam() || g_pScriptCurrentTeam == g_pScriptOtherTeam ||
        g_pScriptBall != g_pBall || g_pScriptCurrentMark != f->m_pMark)
      ++s_nStrategyWithoutContext;
    const FuzzyVariant answer = Fuzzy::StrategyChoosePlay(pDecision);
    if (f != nullptr && f->GetTeam() != nullptr) {
      const cTeam* team = f->GetTeam();
      const int play = 1 + 12 * team->mpCurrentSituation + 3 * f->m_eRole + team->meCurrentTeamStyle;
      // The selection comes after the script: the one play queued.
      const ScriptAction* queued = pDecision->m_pLastQueuedAction;
      if (answer.mData.f != 1.0f || queued == nullptr || queued->m_sPlayParams.ePlayType != play ||
          queued->m_fConfidence != 1.0f || queued->m_sPlayParams.fDuration != -1.0f)
        ++s_nStrategyWrongPlay;
      if (f->m_ID >= 0 && f->m_ID < g_nNumFieldersPerTeam) s_nExpectedPlay[team->m_nSide & 1][f->m_ID] = play;
    }
    return answer;
  }
  void Attach() { GetDecisionEntity(DECISION_ENTITY_STRATEGY, 0)->m_pDTF = &ScriptWatch::Strategy; }
  void Look() {
    if (g_pScriptCurrentFielder != nullptr || g_pScriptCurrentMark != nullptr || g_pScriptBallOwner != nullptr ||
        g_pScriptCurrentTeam != nullptr || g_pScriptOtherTeam != nullptr || g_pScriptBall != nullptr)
      ++m_nFramesWithContext;
    const ScriptQuestionCache* cache = ScriptQuestionCache::s_pInstance;
    const bool lives = cache != nullptr;
    const bool clean = cache == nullptr || (cache->mTotalLookups == 0 && cache->mCacheHits == 0 &&
                                            cache->mQuestionCacheMap.IsEmpty() && cache->mQuestionCacheMapSTD.empty());
    if (lives != (g_pGame != nullptr) || !clean) ++m_nFramesWithCacheWrong;
    if (s_nStrategyRuns == 0 || g_pGame == nullptr) return;
    bool wrong = false;
    for (int side = 0; side < 2; ++side) {
      const cTeam* team = g_pTeams[side];
      if (team == nullptr) continue;
      for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
        const cPlayer* p = team->m_pPlayers[i];
        if (p == nullptr || !p->IsFielderType()) continue;
        const AIPlay* play = static_cast<const cFielder*>(p)->m_pCurrentPlay;
        if (play == nullptr || play->meCurrentPlay != s_nExpectedPlay[team->m_nSide & 1][p->m_ID]) wrong = true;
      }
    }
    if (wrong) ++m_nFramesWithPlayWrong;
  }
};

// The audio's good-position events and the shot rating of their carrier, and
// the direction each pass's lead searches, asked after the frame (outside an
// update the shot rating is not kept, and neither asks a random number).
struct ShotPassWatch {
  u32 m_nGoodPositions = 0;
  u32 m_nGoodShots = 0;
  // Events whose carrier was neither rated at the threshold nor away.
  u32 m_nUnexplained = 0;
  u32 m_nDirections[6] = {};
  // Passes led downfield to a target not close to the net, or not to one
  // that is.
  u32 m_nWrongWay = 0;
  f32 m_fBestShot = 0.0f;
  f32 m_fNextPossible = 0.0f;
  const cTeam* m_pCarrierTeam = nullptr;
  const cPlayer* m_pPassTarget = nullptr;
  void Look() {
    const f32 next = g_ScriptPollState.NextPossibleGoodPositionTime;
    cPlayer* carrier = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
    if (carrier != nullptr && carrier->IsFielderType()) {
      cFielder* f = static_cast<cFielder*>(carrier);
      const f32 rating = Fuzzy::GoodToShoot(f).mData.f;
      if (rating > m_fBestShot) m_fBestShot = rating;
      if (next > m_fNextPossible && g_ScriptPollState.pLastBallOwnerTeam == m_pCarrierTeam) {
        ++m_nGoodPositions;
        if (rating >= g_ScriptSettings.GoodToShootThreshold)
          ++m_nGoodShots;
        else if (OnBreakaway(f) < g_ScriptSettings.OnBreakawayThreshold)
          ++m_nUnexplained;
      }
    }
    m_fNextPossible = next;
    m_pCarrierTeam = g_ScriptPollState.pLastBallOwnerTeam;
    cPlayer* target = g_pBall != nullptr ? g_pBall->m_pPassTarget : nullptr;
    if (target != nullptr && target != m_pPassTarget && g_pBall->m_pPrevOwner != nullptr) {
      const int d = Fuzzy::GetPassDirection(g_pBall->m_pPrevOwner, target).mData.i;
      if (d >= 0 && d < 6) ++m_nDirections[d];
      if ((d == DIR_DOWNFIELD) != (CloseToTheirNet(target) >= 0.5f)) ++m_nWrongWay;
    }
    m_pPassTarget = target;
  }
};

// The child's side: the program started, the match run, what was seen written
// to the result file.  Never returns.
// The debug displays that must not change play, switched on: the keepers'
// state (its configuration key in both programs), and in the development
// program the tweaker's keeper and field-player displays.
void SwitchOnDebugDisplays() {
#if !TZ_RELEASE
  gbShowGoalieMainAnim = gbShowTargets = gbShowFatigueInfo = gbShowLooseBallInfo = true;
  gbShowFielderAnim = gbShowFielderStates = gbShowCurrentDesires = gbShowID = true;
  gnFielderID = 0;
#endif
}

[[noreturn]] void PlayInChild(const ScratchFolder& scratch, u32 seed, int frameLimit, const std::string& result,
                              bool displays) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) {
    std::fprintf(stderr, "the tuning file of the test's disc or host folder holds no power shot worth\n");
    _exit(5);
  }
  scratch.Write("pads.txt", HomePadScript(frameLimit));
  int exitCode = 0;
  std::vector<std::string> arguments = {"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame",
                                        "--pads", (scratch / "pads.txt").string(), "--audio-out",
                                        (scratch / "match.wav").string(), "skipfe=true", kGameDuration};
  if (displays) arguments.push_back("show_goalie_state=true");
  if (!headlessmatch::Start(arguments, seed, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
  if (displays) SwitchOnDebugDisplays();
  headlessmatch::EventLog log;
  log.Attach();
  StatsWatch statsWatch;
  statsWatch.Attach();
  headlessmatch::ItemWatch items;
  const PowerupBase* itemsSeen[POWERUP_NUM_SLOTS] = {};
  u32 thrownAtRelease = 0, thrownOffRelease = 0;
  KeeperWatch keepers;
  ScriptWatch scripts;
  scripts.Attach();
  ShotPassWatch shotPass;
  CrowdWatch crowd(disc);
  std::string crowdStrip;
  std::vector<std::string> crowdLines;
  bool endGame = false;
  u32 lastSampled = 0;
  u32 passes = 0;
  // Balls a field player came to hold in his reception clip, and frames in
  // which the home pad's carrier ran in the third turbo clip.
  u32 receptions = 0, turbo3 = 0;
  u32 keeperTakes = 0, keeperReleases = 0, keeperGathers = 0, keeperRobs = 0;
  const cPlayer* lastOwner = nullptr;
  int afterEnd = -1;
  const char* nonFinite = nullptr;
  std::vector<std::string> hashes;
  std::string npcLine;
  std::string formationsLine;
  u64 frame = 0;
  for (; frame < static_cast<u64>(frameLimit) && afterEnd != 0; ++frame) {
    log.SetFrame(frame);
    RunOneFrame();
    scripts.Look();
    if (const std::string strip = crowd.Look(); strip != crowdStrip) {
      crowdStrip = strip;
      if (!strip.empty()) crowdLines.push_back(std::to_string(frame) + " " + strip);
    }
    if (g_pGame == nullptr) continue;
    if (npcLine.empty()) {
      const BasicStadium* stadium = BasicStadium::GetCurrentStadium();
      if (stadium != nullptr && stadium->mpNPCManager != nullptr) {
        const NPCManager& npcs = *stadium->mpNPCManager;
        npcLine = std::to_string(npcs.CountNPCs()) + " " +
                  std::to_string(SidelineExplodableManager::GetNumExplodables()) + " " +
                  std::to_string(npcs.mpGrindel != nullptr) + " " + std::to_string(npcs.mpGorath != nullptr);
      }
    }
    if (formationsLine.empty()) formationsLine = FormationsLine();
    items.Look();
    // A field player's item leaves the hand at its throw clip's release key
    // (halfway through the clip on the power-up layer).
    for (int slot = 0; slot < POWERUP_NUM_SLOTS; ++slot) {
      const PowerupBase* item = g_pPowerups[slot];
      if (item != nullptr && item != itemsSeen[slot] && item->m_pThrower != nullptr) {
        const cFielder* thrower = item->m_pThrower;
        const cPoseNode* layer = thrower->m_pPowerupLayer != nullptr ? thrower->m_pPowerupLayer->GetChild(1) : nullptr;
        const auto* clip = static_cast<const cPN_SAnimController*>(layer);
        if (thrower->m_nPowerupAnimID >= 0 && clip != nullptr && clip->m_fTime >= 0.5f - 1e-4f)
          ++thrownAtRelease;
        else
          ++thrownOffRelease;
      }
      itemsSeen[slot] = item;
    }
    keepers.Look();
    shotPass.Look();
    // The carrier of the frame before let go of the ball in its pass clip.
    if (lastOwner != nullptr && lastOwner->IsFielderType() && lastOwner->m_pBall == nullptr &&
        static_cast<const cFielder*>(lastOwner)->m_eActionState == ACTION_PASS)
      ++passes;
    {
      const cPlayer* owner = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
      const cFielder* fielder = owner != nullptr && owner->IsFielderType() ? static_cast<const cFielder*>(owner) : nullptr;
      if (owner != lastOwner && fielder != nullptr && fielder->m_eActionState == ACTION_RECEIVE_PASS) ++receptions;
      if (fielder != nullptr && fielder->m_pController != nullptr && fielder->m_eAnimID == ANIM_RUN_WB_TURBO_3) ++turbo3;
      if (owner != lastOwner && owner != nullptr && owner->IsGoalieType()) {
        ++keeperTakes;
        // Off an opposing carrier, or a free ball in a loose-ball play.
        const eGoalieActionState state = static_cast<const Goalie*>(owner)->mGoalieActionState;
        if (lastOwner != nullptr && lastOwner->IsFielderType() && !owner->IsOnSameTeam(lastOwner))
          ++keeperRobs;
        else if (lastOwner == nullptr &&
                 (state == GOALIEACTION_LOOSEBALL_PICKUP || state == GOALIEACTION_LOOSEBALL_CATCH ||
                  state == GOALIEACTION_SNAP_BALL || state == GOALIEACTION_PURSUE_BALL_POUNCE))
          ++keeperGathers;
      }
      if (owner != lastOwner && lastOwner != nullptr && lastOwner->IsGoalieType()) ++keeperReleases;
    }
    lastOwner = g_pBall != nullptr ? g_pBall->m_pOwner : nullptr;
    if (g_pGame->m_eGameState == GS_END_GAME) endGame = true;
    if (nonFinite == nullptr) nonFinite = headlessmatch::FirstNonFinite();
    const u32 updates = g_pGame->m_nUpdates;
    headlessmatch::SampleBodies(updates, lastSampled, hashes);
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
  out << "release " << thrownAtRelease << " " << thrownOffRelease << "\n";
  out << "passes " << passes << "\n";
  out << "receptions " << receptions << " " << turbo3 << "\n";
  out << "keeperball " << keeperTakes << " " << keeperReleases << " " << keeperGathers << " " << keeperRobs << "\n";
  out << "frames " << frame << "\n";
  out << "scripts " << ScriptWatch::s_nStrategyRuns << " " << ScriptWatch::s_nStrategyWithoutContext << " "
      << scripts.m_nFramesWithContext << " " << scripts.m_nFramesWithCacheWrong << " "
      << ScriptWatch::s_nStrategyWrongPlay << " " << scripts.m_nFramesWithPlayWrong << "\n";
  out << "shotpass " << shotPass.m_nGoodPositions << " " << shotPass.m_nGoodShots << " " << shotPass.m_nUnexplained
      << " " << shotPass.m_nWrongWay;
  for (u32 n : shotPass.m_nDirections) out << " " << n;
  out << " " << shotPass.m_fBestShot << "\n";
  if (!npcLine.empty()) out << "npcs " << npcLine << "\n";
  if (!formationsLine.empty()) out << "formations" << formationsLine << "\n";
  out << "nonfinite " << (nonFinite != nullptr ? nonFinite : "-") << "\n";
  out << "keepers " << keepers.m_Off.size() << " " << keepers.MedianOff() << " " << keepers.ShareWithin(2.0f) << " "
      << keepers.m_fFarthestOut << " " << keepers.m_fFarthestBehind << "\n";
  for (const std::string& h : hashes) out << "hash " << h << "\n";
  for (const std::string& e : log.m_Lines) out << "event " << e << "\n";
  for (const std::string& c : crowdLines) out << "crowd " << c << "\n";
  if (const StatsTracker* stats = StatsTracker::s_pInstance) {
    const SummaryOverlay summary(ENDGAME);
    for (int side = 0; side < 2; ++side) {
      const PlayerStats& t = stats->mCurrentTeamStats[side].mPlayerTotalStats;
      u32 players = 0;
      for (const PlayerStats& p : stats->mCurrentPlayerStats[side]) players += p.mBallPossessionTime;
      out << "stats " << side << " " << t.mNumGoalsFor << " " << t.mNumShotsOnGoal << " " << t.mNumPassesMade << " "
          << t.mNumPassesReceived << " " << t.mNumPassesIntercepted << " " << t.mBallPossessionTime << " " << players;
      for (u32 n : statsWatch.m_Counts[side]) out << " " << n;
      out << " " << summary.mCurrentPlayerStats[side].mNumGoalsFor << " "
          << summary.mCurrentPlayerStats[side].mNumShotsOnGoal << "\n";
    }
  }
  if (const GameInfoManager* info = GameInfoManager::s_pInstance) {
    const UserInfo& u = info->mUserInfo;
    out << "milestones " << (u.mNumGamesPlayed + u.mNumGoalsScored + u.mNumSTSAttempts + u.mNumPerfectPasses + u.mNumHits)
        << "\n";
  }
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

// Plays one match in a child process and reads back what it saw.
MatchRun Play(u32 seed, int frameLimit, bool displays = false) {
  MatchRun run;
  ScratchFolder scratch;
  const std::string result = (scratch / "result.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) {
    run.failure = "fork failed";
    return run;
  }
  if (child == 0) PlayInChild(scratch, seed, frameLimit, result, displays);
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
    else if (key == "release") values >> run.thrownAtRelease >> run.thrownOffRelease;
    else if (key == "passes") values >> run.passes;
    else if (key == "receptions") values >> run.receptions >> run.turbo3;
    else if (key == "keeperball") values >> run.keeperTakes >> run.keeperReleases >> run.keeperGathers >> run.keeperRobs;
    else if (key == "frames") values >> run.frames;
    else if (key == "scripts")
      values >> run.scripts[0] >> run.scripts[1] >> run.scripts[2] >> run.scripts[3] >> run.scripts[4] >>
          run.scripts[5];
    else if (key == "nonfinite") run.nonFinite = rest;
    else if (key == "keepers")
      values >> run.keeperLooks >> run.keeperMedianOff >> run.keeperShareWithin2 >> run.keeperFarthestOut >>
          run.keeperFarthestBehind;
    else if (key == "hash") run.hashes.push_back(rest);
    else if (key == "event") run.events.push_back(rest);
    else if (key == "crowd") run.crowd.push_back(rest);
    else if (key == "milestones") values >> run.milestones;
    else if (key == "shotpass")
    {
      for (u32& v : run.shotPass) values >> v;
      values >> run.bestShot;
    }
    else if (key == "npcs") values >> run.npcs >> run.explodables >> run.biter >> run.boss;
    else if (key == "formations")
      for (auto& side : run.formations) values >> side[0] >> side[1] >> side[2];
    else if (key == "stats") {
      int side = 0;
      values >> side;
      side &= 1;
      for (u32& v : run.trackerTotals[side]) values >> v;
      values >> run.playersPossession[side];
      for (u32& v : run.counted[side]) values >> v;
      values >> run.summary[side][0] >> run.summary[side][1];
    }
  }
  return run;
}

// The first seed's match, played once for the executable.  Its seed is the
// program's own: a 30-second match shows a keeper kicking the ball out only
// now and then, and the first seed of each program was chosen so that its
// match has shots the keepers save, balls they take and give back with a
// kick, passes and items thrown.
// MATCHDAY_HEADLESS_SEED (hexadecimal) plays another first seed: the way to
// look for a new one when a change to the match loses one of those.
u32 FirstSeed() {
  const char* seed = std::getenv("MATCHDAY_HEADLESS_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0x5EED0051u : 0x5EED0039u);
}
const u32 kFirstSeed = FirstSeed();
const MatchRun& FirstMatch() {
  static const MatchRun run = Play(kFirstSeed, kMaxFrames);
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
  EXPECT_GT(run.thrownAtRelease, 0u) << "no item left a thrower's hand at its throw clip's release";
  EXPECT_EQ(run.thrownOffRelease, 0u) << "an item left a field player's hand before its throw clip's release";
  // The keepers keep near the place their rule gives them (a keeper standing
  // is asked for a share of its way, and stands idle within its step
  // threshold of the place), never farther out from their line than a loose
  // ball or a carrier can take them (the box's front edge, 7.1 m out, and the
  // 4 m around it they chase in; back from there they position on the way),
  // and never far behind it.
  std::printf("keepers: %u looks, median %.2f m from the target, %.0f%% within 2 m, at most %.2f m out, %.2f m "
              "behind the line\n",
              run.keeperLooks, run.keeperMedianOff, 100.0f * run.keeperShareWithin2, run.keeperFarthestOut,
              run.keeperFarthestBehind);
  EXPECT_GT(run.keeperLooks, 20u);
  EXPECT_LT(run.keeperMedianOff, 1.5f);
  EXPECT_GT(run.keeperShareWithin2, 0.6f);
  EXPECT_LT(run.keeperFarthestOut, 11.5f);
  EXPECT_LT(run.keeperFarthestBehind, 0.6f);
  // Passes leave the foot in the pass clip, each raising the pass event.
  EXPECT_GT(run.passes, 0u) << "no pass left a pass clip";
  EXPECT_GE(counts.count(GE_PASS) ? counts.at(GE_PASS) : 0u, run.passes);
  // Passes are taken through the reception clips (the ball held after the
  // clip's contact), and the home pad's carrier holding the turbo runs into
  // its third clip.
  std::printf("receptions: %u balls taken in a reception clip, %u frames in the third turbo clip\n", run.receptions,
              run.turbo3);
  EXPECT_GT(run.receptions, 0u) << "no pass was taken in a reception clip";
  EXPECT_GT(run.turbo3, 0u) << "the home pad's carrier never reached the third turbo clip";
  // The keepers save shots (and still let goals in): some they catch and
  // then give back to play.
  const u32 saves = counts.count(GE_GOALIE_SAVE) ? counts.at(GE_GOALIE_SAVE) : 0u;
  const u32 touches = counts.count(GE_GOALIE_BALL_CONTACT) ? counts.at(GE_GOALIE_BALL_CONTACT) : 0u;
  const u32 releases = counts.count(GE_GOALIE_RELEASE) ? counts.at(GE_GOALIE_RELEASE) : 0u;
  std::printf("keepers: %u saves, %u touches without a catch, %u balls taken (%u gathered loose, %u off a carrier), "
              "%u given back, %u release events\n",
              saves, touches, run.keeperTakes, run.keeperGathers, run.keeperRobs, run.keeperReleases, releases);
  EXPECT_GT(saves, 0u) << "no save was made";
  EXPECT_GT(run.keeperTakes, 0u) << "no keeper came to hold the ball";
  EXPECT_GT(run.keeperReleases, 0u) << "no keeper gave the ball back to play";
  // They throw and kick it out at their clips' release (a kick or a
  // clearance raises the release event); how many loose balls they gather
  // and carriers they rob depends on the match (printed above).
  EXPECT_GT(releases, 0u) << "no keeper kicked the ball out";
}

// The AI field players' plays ask the strategy with their own context, and
// no script context nor cached answer outlives an update; the question cache
// lives while the match does.
TEST(HeadlessMatch, EveryPlaysStrategyRunHasItsContextAndNoneIsLeftBetweenUpdates) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  EXPECT_GT(run.scripts[0], 100u) << "the plays hardly asked the strategy";
  EXPECT_EQ(run.scripts[1], 0u) << "strategy runs without their fielder's context";
  EXPECT_EQ(run.scripts[2], 0u) << "frames that left a script context behind";
  EXPECT_EQ(run.scripts[3], 0u) << "frames whose question cache was wrong";
  EXPECT_EQ(run.scripts[4], 0u) << "strategy runs that queued another play than the fielder's";
  EXPECT_EQ(run.scripts[5], 0u) << "frames in which a field player held another play than its strategy's";
}

// At the kick-off both teams defend in the square, attack in the trapeze and
// take the moderate ball set (the score level, the clock far from over).
TEST(HeadlessMatch, BothTeamsKickOffInTheScriptsFormationsAndTheModerateBallSet) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(run.formations[side][0], FORMATION_OFF_DEF_22_SQUARE) << "side " << side;
    EXPECT_EQ(run.formations[side][1], FORMATION_OFF_DEF_22_TRAPEZE) << "side " << side;
    EXPECT_EQ(run.formations[side][2], FSET_BALL_MODERATE) << "side " << side;
  }
}

// The tracker heard the match: each side's totals are its events counted by
// kind, its possession is its players' reported sum, a friendly moves no
// milestone, and the summary overlay shows the tracker's numbers.
TEST(HeadlessMatch, TheStatisticsTrackerCountsEachSidesEvents) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  const char* const names[] = {"goals", "shots on goal", "passes made", "passes received", "interceptions"};
  u32 heard = 0;
  for (int side = 0; side < 2; ++side) {
    std::printf("side %d: goals %u, shots %u, passes %u, received %u, intercepted %u, possession %.2f s\n", side,
                run.trackerTotals[side][0], run.trackerTotals[side][1], run.trackerTotals[side][2],
                run.trackerTotals[side][3], run.trackerTotals[side][4], run.trackerTotals[side][5] / 100.0);
    for (int kind = 0; kind < StatsWatch::NUM_KINDS; ++kind) {
      EXPECT_EQ(run.trackerTotals[side][kind], run.counted[side][kind]) << "side " << side << " " << names[kind];
      heard += run.counted[side][kind];
    }
    EXPECT_EQ(run.trackerTotals[side][0], static_cast<u32>(run.score[side])) << "side " << side;
    EXPECT_EQ(run.trackerTotals[side][5], run.playersPossession[side]) << "side " << side;
    EXPECT_EQ(run.summary[side][0], run.trackerTotals[side][0]) << "side " << side;
    EXPECT_EQ(run.summary[side][1], run.trackerTotals[side][1]) << "side " << side;
  }
  EXPECT_GT(heard, run.goalEvents) << "more than goals were counted";
  EXPECT_GT(run.trackerTotals[0][5] + run.trackerTotals[1][5], 0u) << "no possession was reported";
  EXPECT_EQ(run.milestones, 0u) << "a friendly moves no milestone";
  // The stadium's helpers: two camera operators, a stand-up camera, a medic,
  // a guard, a TV truck (not in the release program) and a blimp; the
  // explodables are the three cameras, the truck and the two benches and the
  // helicopter (neither truck nor helicopter in the release program).
  EXPECT_EQ(run.npcs, TZ_RELEASE ? 6 : 7);
  EXPECT_EQ(run.explodables, TZ_RELEASE ? 5 : 7);
  EXPECT_EQ(run.biter, 1u);
  EXPECT_EQ(run.boss, 1u);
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

TEST(HeadlessMatch, TheCrowdCheersEachGoalWithTheDiscsStripAndCalmsByTheKickOff) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  const std::vector<u64> goals = FramesOf(run.events, GE_GOAL_SCORED);
  const std::vector<u64> kickOffs = FramesOf(run.events, GE_KICKOFF);
  ASSERT_FALSE(goals.empty());
  // The crowd texture holds no strip until the first goal (a match starts
  // idle and loads none); then each goal brings the happy strip's texels and
  // the celebration's end, or at the latest the kick-off after it, the idle
  // strip's.  A strip shows a few frames after it is asked for (its bundle
  // loads in the background); a second is ample.
  constexpr u64 kStripLoadFrames = 50;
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
    EXPECT_LT(strips[next].first, std::min(end, goals[g] + kStripLoadFrames));
    ++next;
    // The kick-off that follows the goal, if the match had one.
    u64 kickOff = ~0ull;
    for (u64 k : kickOffs)
      if (k > goals[g] && k < end) kickOff = std::min(kickOff, k);
    const bool calmed = next < strips.size() && strips[next].first < end;
    if (kickOff == ~0ull && !calmed) continue;  // the game ended on it
    ASSERT_TRUE(calmed) << "no idle strip by the kick-off at frame " << kickOff;
    EXPECT_EQ(strips[next].second, "idle") << "after the goal at frame " << goals[g];
    if (kickOff != ~0ull) {
      EXPECT_LT(strips[next].first, kickOff + kStripLoadFrames);
    }
    ++next;
  }
  std::ostringstream seen;
  for (u64 g : goals) seen << " goal@" << g;
  for (u64 k : kickOffs) seen << " kickoff@" << k;
  for (const auto& s : strips) seen << " " << s.second << "@" << s.first;
  EXPECT_EQ(next, strips.size()) << "no strip came but for a goal or a kick-off:" << seen.str();
}

// The crowd's good-position event comes from a carrier whose shot the
// scripts rate at the audio's threshold or who is away on a breakaway, and
// every pass's lead searches downfield exactly when its target is close to
// the net it attacks.
TEST(HeadlessMatch, GoodPositionsComeFromGoodShotsOrBreakawaysAndPassesLeadByTheTarget) {
  const MatchRun& run = FirstMatch();
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  const u32* sp = run.shotPass;
  u32 passes = 0;
  for (int d = 0; d < 6; ++d) passes += sp[4 + d];
  RecordProperty("GoodPositions", std::to_string(sp[0]) + " (" + std::to_string(sp[1]) + " good shots, best " +
                                      std::to_string(run.bestShot) + ")");
  RecordProperty("PassDirections", std::to_string(sp[4 + DIR_DOWNFIELD]) + " down " + std::to_string(sp[4 + DIR_UPFIELD]) +
                                       " up " + std::to_string(sp[4 + DIR_TOWARD_TARGET]) + " toward");
  EXPECT_GT(sp[0], 0u) << "no good-position event";
  EXPECT_EQ(sp[2], 0u) << "events from a carrier neither rated a good shot nor away";
  EXPECT_GT(passes, 0u) << "no pass's direction was seen";
  EXPECT_EQ(sp[3], 0u) << "passes led the wrong way";
  EXPECT_EQ(sp[4 + DIR_DOWNFIELD] + sp[4 + DIR_UPFIELD] + sp[4 + DIR_TOWARD_TARGET], passes);
#if !TZ_RELEASE
  EXPECT_EQ(sp[4 + DIR_TOWARD_TARGET], 0u) << "only the release program leads toward the target";
#endif
}

TEST(HeadlessMatch, TheSameSeedAndPadsRepeatTheMatchAndAnotherSeedChangesIt) {
  const MatchRun& first = FirstMatch();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  ASSERT_FALSE(first.hashes.empty()) << "no match update ran";
  const MatchRun again = Play(kFirstSeed, kMaxFrames);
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

// The keepers' and field players' debug displays draw over the match and
// change nothing in it: the same bodies and events as without them.
TEST(HeadlessMatch, TheDebugDisplaysLeaveTheMatchAsItIs) {
  const MatchRun& first = FirstMatch();
  ASSERT_TRUE(first.failure.empty()) << first.failure;
  const MatchRun shown = Play(kFirstSeed, kMaxFrames, /*displays=*/true);
  ASSERT_TRUE(shown.failure.empty()) << shown.failure;
  EXPECT_EQ(shown.frames, first.frames);
  EXPECT_EQ(shown.hashes, first.hashes);
  EXPECT_EQ(shown.events, first.events);
  EXPECT_EQ(MatchDigest(shown), MatchDigest(first));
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

// ---- the stadiums' flares and the characters' blinkers ----------------------------------------

// Packets the particle view holds.
u32 s_nParticlePackets = 0;
void CountParticlePacket(eGLView, u32 flags, const glModelPacket*) {
  if ((flags & glv_DrawPacket) != 0) ++s_nParticlePackets;
}

// Writes the flares of the world loaded now: counts and the sizes' range.
void WriteFlares(std::ofstream& out, const char* stadium) {
  const FlareHandler& flares = FlareHandler::instance;
  f32 smallest = 1e9f, largest = 0.0f;
  for (const efList<FlareStruct>* list : {&flares.halos, &flares.glows}) {
    for (const FlareStruct* f = list->Head(); f != nullptr; f = efList<FlareStruct>::Next(f)) {
      smallest = std::min(smallest, f->size);
      largest = std::max(largest, f->size);
    }
  }
  out << "flares " << stadium << " " << flares.halos.Count() << " " << flares.glows.Count() << " " << smallest << " "
      << largest << "\n";
}

// The child's side: a "skipfe" match run into play; the match stadium's
// flares, what a frame's flare drawing puts into the particle view, every
// character's blinker, then the flares of every stadium loaded in turn go to
// the result file.  Never returns.
[[noreturn]] void FlaresAndBlinkersInChild(const ScratchFolder& scratch, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) _exit(5);
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "skipfe=true"},
                            0x5EED0004u, exitCode))
    _exit(3);
  for (int frame = 0; frame < 60 * 60 && (g_pGame == nullptr || g_pGame->m_eGameState != GS_GAMEPLAY); ++frame)
    RunOneFrame();
  if (g_pGame == nullptr || g_pGame->m_eGameState != GS_GAMEPLAY) _exit(6);
  std::ofstream out(result);
  WriteFlares(out, "match");
  // Three frames: the flare drawing of each, between the frames' sends.
  for (int frame = 0; frame < 3; ++frame) {
    RunOneFrame();
    FlareHandler::Render();
    s_nParticlePackets = 0;
    gl_ViewIterate(GLV_Particles, CountParticlePacket);
    out << "particles " << s_nParticlePackets << "\n";
    gl_ViewReset();
  }
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < g_nNumPlayersPerTeam; ++i) {
      const cPlayer* player = g_pTeams[side] != nullptr ? g_pTeams[side]->m_pPlayers[i] : nullptr;
      const Blinker* blinker = player != nullptr ? player->m_pBlinker : nullptr;
      out << "blinker " << (blinker != nullptr && blinker->m_bValid ? 1 : 0) << "\n";
    }
  }
  for (const char* stadium : g_szStadiumName) {
    FlareHandler::Cleanup();
    WorldManager::DestroyWorld();
    if (!WorldManager::LoadWorld(stadium, false)) {
      out << "flares " << stadium << " -1 -1 0 0\n";
      continue;
    }
    WriteFlares(out, stadium);
  }
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TEST(HeadlessMatch, EveryStadiumRegistersItsFlaresTheMatchDrawsThemAndEveryCharacterBlinks) {
  ScratchFolder scratch;
  const std::string result = (scratch / "flares.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) FlaresAndBlinkersInChild(scratch, result);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the match's process ended with " << status;
  std::ifstream in(result);
  std::string key;
  int stadiums = 0, frames = 0, blinkers = 0, valid = 0;
  while (in >> key) {
    if (key == "flares") {
      std::string name;
      int halos = 0, glows = 0;
      f32 smallest = 0.0f, largest = 0.0f;
      in >> name >> halos >> glows >> smallest >> largest;
      SCOPED_TRACE(name);
      EXPECT_GT(halos, 0);
      EXPECT_GT(glows, 0);
      EXPECT_GE(smallest, 0.5f) << "a few metres wide";
      EXPECT_LE(largest, 10.0f);
      if (name != "match") ++stadiums;
    } else if (key == "particles") {
      int packets = 0;
      in >> packets;
      EXPECT_EQ(packets, 2) << "one mesh of halos and one of glows";
      ++frames;
    } else if (key == "blinker") {
      int ok = 0;
      in >> ok;
      ++blinkers;
      valid += ok;
    }
  }
  EXPECT_EQ(stadiums, static_cast<int>(std::size(g_szStadiumName)));
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(blinkers, 10);
  EXPECT_EQ(valid, 10) << "every character blinks";
}

// ---- the screen effects in a match ------------------------------------------------------------

// A whole match with the scripted home pad: the human player's marker is
// drawn in every frame of play, the shots draw trails, and after the match
// every trail has been released back to the pool.

// Packets of the front end's view with the marker texture being looked for.
u32 s_uMarkerTexture = 0;
int s_nMarkerPackets = 0;
void CountMarkerPacket(eGLView, u32 flags, const glModelPacket* packet) {
  if ((flags & glv_DrawPacket) != 0 && packet->state.texture[GLTT_Diffuse] == s_uMarkerTexture) ++s_nMarkerPackets;
}

// Runs after the match render task, before the frame is sent: in every frame
// of play (no captain's super shot on) whether each human player's marker is
// in the front end's view, and the most trails alive at once.
class EffectsWatch : public tzTask {
public:
  void Run(float) override {
    m_nMostTrails = std::max(m_nMostTrails, BlurManager::CountActive());
    if (tzTaskManager::m_pInstance->m_CurrState != GAMESTATE_MATCH_PLAY || g_pGame == nullptr ||
        (g_pGame->m_eGameState != GS_GAMEPLAY && g_pGame->m_eGameState != GS_OVERTIME) ||
        g_pGame->mbCaptainShotToScoreOn)
      return;
    for (cCharacter* c : g_pCharacters) {
      if (c == nullptr || (c->GetClassType() != FIELDER && c->GetClassType() != GOALIE)) continue;
      const cGlobalPad* pad = static_cast<const cPlayer*>(c)->GetGlobalPad();
      if (pad == nullptr || pad->m_nPadNum < 0 || pad->m_nPadNum >= INDICATOR_NUM_PADS) continue;
      ++m_nHumanFrames;
      s_uMarkerTexture = uIndicatorTexID[pad->m_nPadNum];
      s_nMarkerPackets = 0;
      gl_ViewIterate(GLV_FrontEnd, CountMarkerPacket);
      if (s_nMarkerPackets > 0) ++m_nMarkedFrames;
    }
  }
  const char* GetName() override { return "Effects Watch"; }

  int m_nHumanFrames = 0;
  int m_nMarkedFrames = 0;
  int m_nMostTrails = 0;
};

[[noreturn]] void EffectsInChild(const ScratchFolder& scratch, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) _exit(5);
  scratch.Write("pads.txt", HomePadScript(kMaxFrames));
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--pads",
                             (scratch / "pads.txt").string(), "skipfe=true", kGameDuration},
                            0x5EED0005u, exitCode))
    _exit(3);
  static EffectsWatch watch;
  tzTaskManager::AddTask(&watch, TASKPRI_GAME_RENDER + 1, GAMESTATE_MASK_ALL);
  int afterEnd = -1;
  int frame = 0;
  for (; frame < kMaxFrames && afterEnd != 0; ++frame) {
    RunOneFrame();
    if (afterEnd > 0) --afterEnd;
    if (afterEnd < 0 && Presentation::Instance()->m_nEndOfGameCalls > 0) afterEnd = kFramesAfterEnd;
  }
  // A trail started or let go just before the whistle still fades out: give
  // those their time (a trail nobody lets go stays).
  for (int extra = 0; extra < 600 && BlurManager::CountActive() > 0; ++extra, ++frame) RunOneFrame();
  std::ofstream out(result);
  out << "frames " << frame << "\n";
  out << "human " << watch.m_nHumanFrames << " " << watch.m_nMarkedFrames << "\n";
  out << "trails " << watch.m_nMostTrails << " " << BlurManager::CountActive() << "\n";
  const SlotPoolBase& pool = BlurHandler::m_BlurHandlerSlotPool;
  out << "pool " << pool.CountBlocks() << " " << pool.CountFreeSlots() << " " << tzTaskManager::m_pInstance->m_CurrState
      << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TEST(HeadlessMatch, TheHumansMarkerShowsInEveryFrameOfPlayAndTheShotsTrailsAreReleased) {
  ScratchFolder scratch;
  const std::string result = (scratch / "effects.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) EffectsInChild(scratch, result);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the match's process ended with " << status;
  std::ifstream in(result);
  std::string key;
  std::map<std::string, std::vector<long>> values;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    words >> key;
    long v = 0;
    while (words >> v) values[key].push_back(v);
  }
  ASSERT_EQ(values["human"].size(), 2u);
  ASSERT_EQ(values["trails"].size(), 2u);
  ASSERT_EQ(values["pool"].size(), 3u);
  EXPECT_GT(values["human"][0], 600) << "frames of play with a human player";
  EXPECT_EQ(values["human"][1], values["human"][0]) << "the marker in every one of them";
  EXPECT_GE(values["trails"][0], 1) << "the shots drew their trails";
  EXPECT_EQ(values["trails"][1], 0) << "every trail released after the match";
  EXPECT_EQ(values["pool"][1], values["pool"][0] * static_cast<long>(BLUR_POOL_BLOCK)) << "every slot back in the pool (state " << values["pool"][2] << ")";
}

// The fence in a match: after every frame each patch's effect still plays,
// no two patches share an owner and a group, and every so often the patches
// are drawn once more, each into the fence's view.  Written as
// "fence <frames with patches> <largest count> <patches seen> <drawn checks>
// <faults>".
// The fence match's seed; MATCHDAY_FENCE_SEED (hex) tries another when a
// change to the match keeps the ball off the walls.
u32 FenceSeed() {
  const char* seed = std::getenv("MATCHDAY_FENCE_SEED");
  return seed != nullptr ? static_cast<u32>(std::strtoul(seed, nullptr, 16)) : (TZ_RELEASE ? 0x5EED0009u : 0x5EED0005u);
}

[[noreturn]] void FenceInChild(const ScratchFolder& scratch, const std::string& result) {
  std::string disc, host;
  if (!PrepareDiscAndHost(scratch, disc, host)) _exit(5);
  int exitCode = 0;
  if (!headlessmatch::Start({"matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame", "--audio-out",
                             (scratch / "fence.wav").string(), "skipfe=true"},
                            FenceSeed(), exitCode))
    _exit(3);
  int withPatches = 0, largest = 0, drawnChecks = 0, faults = 0;
  int dead = 0, shared = 0, undrawn = 0;
  std::vector<const EmissionController*> seen;
  for (int frame = 0; frame < 60 * 90; ++frame) {
    RunOneFrame();
    if (g_pGame == nullptr) continue;
    int count = 0;
    for (const ElectricFenceData* r = ElectricFenceData::sActiveElectricFences.head; r != nullptr; r = r->next) {
      ++count;
      if (!EmissionManager::IsStillAlive(r->mpEmissionController)) ++faults, ++dead;
      for (const ElectricFenceData* o = r->next; o != nullptr; o = o->next)
        if (EmissionManager::IsStillAlive(o->mpEmissionController) &&
            EmissionManager::IsStillAlive(r->mpEmissionController) &&
            o->mpEmissionController->m_pGroup == r->mpEmissionController->m_pGroup &&
            o->mpEmissionController->m_uUserData == r->mpEmissionController->m_uUserData)
          ++faults, ++shared;
      if (std::find(seen.begin(), seen.end(), r->mpEmissionController) == seen.end())
        seen.push_back(r->mpEmissionController);
    }
    if (count == 0) continue;
    ++withPatches;
    largest = std::max(largest, count);
    if (withPatches % 25 == 1 && faults == 0) {
      // (A patch started by this frame's events already waits in the next
      // frame's view: counted apart from this drawing.)
      gl_ViewReset();
      for (const ElectricFenceData* r = ElectricFenceData::sActiveElectricFences.head; r != nullptr; r = r->next)
        RenderElectricFence(*r->mpEmissionController);
      s_nParticlePackets = 0;
      gl_ViewIterate(GLV_ElectricFence, CountParticlePacket);
      if (static_cast<int>(s_nParticlePackets) != count) {
        ++faults, ++undrawn;
        std::fprintf(stderr, "fence check at frame %d: %d patches, %u packets, flat %d\n", frame, count,
                     s_nParticlePackets, ElectricFenceData::sActiveElectricFences.head->mbIsFlat ? 1 : 0);
      }
      ++drawnChecks;
      gl_ViewReset();
    }
  }
  std::ofstream out(result);
  out << "fence " << withPatches << " " << largest << " " << seen.size() << " " << drawnChecks << " " << faults << " "
      << dead << " " << shared << " " << undrawn << "\n";
  out.close();
  std::fflush(nullptr);
  _exit(out ? 0 : 4);
}

TEST(HeadlessMatch, TheBallsWallHitsLightTheFenceOnePatchPerOwnerForAsLongAsItsEffect) {
  ScratchFolder scratch;
  const std::string result = (scratch / "fence.txt").string();
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) FenceInChild(scratch, result);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the match's process ended with " << status;
  std::ifstream in(result);
  std::string key;
  int withPatches = 0, largest = 0, seen = 0, drawnChecks = 0, faults = -1, dead = 0, shared = 0, undrawn = 0;
  in >> key >> withPatches >> largest >> seen >> drawnChecks >> faults >> dead >> shared >> undrawn;
  EXPECT_EQ(key, "fence");
  EXPECT_GT(seen, 0) << "the ball met the wall";
  EXPECT_GT(withPatches, seen) << "a patch lasts its effect's frames";
  EXPECT_GT(drawnChecks, 0);
  EXPECT_EQ(faults, 0);
  EXPECT_EQ(dead, 0) << "a record outlived its effect";
  EXPECT_EQ(shared, 0) << "two patches shared an owner";
  EXPECT_EQ(undrawn, 0) << "a patch was not drawn";
}

}  // namespace
