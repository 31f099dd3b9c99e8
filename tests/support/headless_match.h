// A program started in this process exactly as the programs start (its command
// line, the platform set up from it, the start-up), with the shared seed word
// replaced once the start-up has seeded it from the tick counter, so that a run
// repeats; and what a match run is judged by: the hash of every body's
// position and velocity, whether the match's numbers are all finite, and the
// game events as they are delivered.
//
// Used by the headless match test and the match benchmark.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <ode/ode.h>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/eventman/eventman.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "global/src/ai/game.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/entry.h"
#include "global/src/physics/physicsworld.h"
#include "tests/support/scratch_folder.h"

namespace headlessmatch {

// Starts the program with these arguments (the program's name first), then
// puts seed into the shared seed word.  False, with the exit code, when the
// program stops before its first frame.
inline bool Start(const std::vector<std::string>& arguments, u32 seed, int& exitCode) {
  // The program keeps its argument vector for its whole life.
  static std::vector<std::string> s_Arguments;
  static std::vector<char*> s_Pointers;
  s_Arguments = arguments;
  s_Pointers.clear();
  for (std::string& argument : s_Arguments) s_Pointers.push_back(argument.data());
  s_Pointers.push_back(nullptr);
  exitCode = StartProgram(static_cast<int>(s_Arguments.size()), s_Pointers.data());
  if (exitCode != ENTRY_STARTED) return false;
  tzSetRandomSeed(seed, &tzDefaultSeed);
  return true;
}

// ---- the match's state ----------------------------------------------------------------

// FNV-1a over bytes.
class Hash {
public:
  void Add(const void* data, size_t size) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) m_Value = (m_Value ^ bytes[i]) * 0x100000001B3ull;
  }
  template <typename T>
  void Add(const T& value) {
    Add(&value, sizeof value);
  }
  u64 Value() const { return m_Value; }

private:
  u64 m_Value = 0xCBF29CE484222325ull;
};

// Every body of the match's physics world, in the world's order: position,
// linear and angular velocity; 0 without a world.
inline u64 BodiesHash() {
  if (g_PhysicsWorld == nullptr || g_PhysicsWorld->m_World == nullptr) return 0;
  Hash hash;
  for (dBodyID body = dWorldGetFirstBody(g_PhysicsWorld->m_World); body != nullptr; body = dBodyGetNextBody(body)) {
    hash.Add(dBodyGetPosition(body), 3 * sizeof(dReal));
    hash.Add(dBodyGetLinearVel(body), 3 * sizeof(dReal));
    hash.Add(dBodyGetAngularVel(body), 3 * sizeof(dReal));
  }
  return hash.Value();
}

// Every 50 updates of the match, once each: "<updates> <the bodies' hash>"
// onto the list two runs of one seed compare.
inline void SampleBodies(u32 updates, u32& lastSampled, std::vector<std::string>& hashes) {
  if (updates == lastSampled || updates % 50 != 0) return;
  lastSampled = updates;
  char line[64];
  std::snprintf(line, sizeof line, "%u %016llx", updates, static_cast<unsigned long long>(BodiesHash()));
  hashes.push_back(line);
}

// Starts the program on scratch copies of the built disc and host folder as
// a "skipfe" match lasting `gameDuration` ("Game Duration=..."), the pads
// playing `padScript` and the sound going to a scratch WAV; a program that
// stops before its first frame ends the child with 3.
inline void StartScriptedMatch(const ScratchFolder& scratch, const char* builtDisc, const char* builtHost,
                               const std::string& padScript, const char* gameDuration, u32 seed) {
  const std::string disc = (scratch / "disc").string(), host = (scratch / "host").string();
  CopyDiscFolder(builtDisc, disc);
  CopyHostFolder(builtHost, host);
  scratch.Write("pads.txt", padScript);
  int exitCode = 0;
  const std::vector<std::string> arguments = {
      TZ_RELEASE ? "matchday_release" : "matchday", "--disc", disc, "--host", host, "--headless", "--fixed-frame",
      "--pads", (scratch / "pads.txt").string(), "--audio-out", (scratch / "match.wav").string(), "skipfe=true",
      gameDuration};
  if (!Start(arguments, seed, exitCode)) {
    std::fprintf(stderr, "the program stopped before its first frame (%d)\n", exitCode);
    _exit(3);
  }
}

inline bool Finite(const dReal* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
inline bool Finite(const tzVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Null when every body's position and velocities, every character's and the
// ball's position and velocity and the match clock are finite; else what is not.
inline const char* FirstNonFinite() {
  if (g_PhysicsWorld != nullptr && g_PhysicsWorld->m_World != nullptr) {
    for (dBodyID body = dWorldGetFirstBody(g_PhysicsWorld->m_World); body != nullptr; body = dBodyGetNextBody(body)) {
      if (!Finite(dBodyGetPosition(body)) || !Finite(dBodyGetLinearVel(body)) || !Finite(dBodyGetAngularVel(body)))
        return "a body";
    }
  }
  for (const cCharacter* character : g_pCharacters) {
    if (character != nullptr && (!Finite(character->m_v3Position) || !Finite(character->m_v3Velocity)))
      return "a character";
  }
  if (g_pBall != nullptr && (!Finite(g_pBall->m_v3Position) || !Finite(g_pBall->m_v3Velocity))) return "the ball";
  if (g_pGame != nullptr && !std::isfinite(g_pGame->GetGameTime())) return "the match clock";
  return nullptr;
}

// ---- the game events ----------------------------------------------------------------------

// The character index of a player (its entry in g_pCharacters), -1 for none.
inline int CharacterIndex(const void* player) {
  for (int i = 0; i < GAME_NUM_CHARACTERS; ++i) {
    if (player != nullptr && g_pCharacters[i] == player) return i;
  }
  return -1;
}

// Every event delivered, one line each: the frame, the match update and the
// event number; a goal adds its side, count, type, shot position and the
// scorer's and assister's character indices.  No pointer goes into a line, so
// two processes' logs compare.
class EventLog {
public:
  // Hears every group, after the game's handlers.
  void Attach() { g_pEventManager->AddEventHandler(&EventLog::Hear, this, EVENT_ALL_GROUPS); }
  void SetFrame(u64 frame) { m_Frame = frame; }

  static void Hear(Event* event, void* param) {
    EventLog* log = static_cast<EventLog*>(param);
    char line[192];
    const unsigned update = g_pGame != nullptr ? g_pGame->m_nUpdates : 0u;
    int n = std::snprintf(line, sizeof line, "%llu %u %u", static_cast<unsigned long long>(log->m_Frame), update,
                          event->m_uEventID);
    if (event->m_uEventID == GE_GOAL_SCORED) {
      ++log->m_Goals;
      if (const GoalScoredData* goal = event->GetData<GoalScoredData>()) {
        u32 x, y, z;
        std::memcpy(&x, &goal->v3ShotPosition.x, 4);
        std::memcpy(&y, &goal->v3ShotPosition.y, 4);
        std::memcpy(&z, &goal->v3ShotPosition.z, 4);
        std::snprintf(line + n, sizeof line - n, " goal side %u count %u type %u from %08x %08x %08x by %d assist %d",
                      goal->uTeamIndex, goal->uNumGoalsScored, goal->uGoalType, x, y, z,
                      CharacterIndex(goal->pScorer), CharacterIndex(goal->pAssister));
      }
    }
    if (event->m_uEventID == GE_POWERUP_AWARDED) ++log->m_Awards;
    log->m_Lines.push_back(line);
  }

  std::vector<std::string> m_Lines;
  u32 m_Goals = 0;
  u32 m_Awards = 0;

private:
  u64 m_Frame = 0;
};

// ---- the items on the pitch ----------------------------------------------------------------------

// Counts the items thrown: each item that appears in a slot of g_pPowerups.
class ItemWatch {
public:
  void Look() {
    for (int slot = 0; slot < POWERUP_NUM_SLOTS; ++slot) {
      if (g_pPowerups[slot] != nullptr && g_pPowerups[slot] != m_Seen[slot]) ++m_Thrown;
      m_Seen[slot] = g_pPowerups[slot];
    }
  }
  u32 m_Thrown = 0;

private:
  const PowerupBase* m_Seen[POWERUP_NUM_SLOTS] = {};
};

// ---- the frame's tasks ----------------------------------------------------------------------

// The task of that name in the task manager's ring, or null.
inline tzTask* FindTask(const char* name) {
  tzTask* last = tzTaskManager::m_pInstance != nullptr ? tzTaskManager::m_pInstance->m_lTaskList : nullptr;
  if (last == nullptr) return nullptr;
  for (tzTask* task = last->next;; task = task->next) {
    if (std::strcmp(task->GetName(), name) == 0) return task;
    if (task == last) return nullptr;
  }
}

// Runs play in a child process (play ends that process: it never returns)
// and waits for it: "" when the child exited with 0, else what went wrong.
// A match run this way leaves the test's process as it was.
template <typename Play>
std::string RunInChild(Play&& play) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return "fork failed";
  if (child == 0) play();
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "waitpid failed";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the match's process failed";
  return "";
}

// Hands each line "key rest" of a child's result file to take(key, rest).
template <typename Take>
void ReadResults(const std::string& path, Take&& take) {
  std::ifstream in(path);
  std::string key;
  while (in >> key) {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    take(key, rest);
  }
}

}  // namespace headlessmatch
