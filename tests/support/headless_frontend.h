// Driving the front end of a program started in this process (see
// headless_match.h): the scene on top of the game scene manager's stack,
// whole frames, and pad 0 pressing buttons for one read.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "global/src/fe/gamescenemanager.h"
#include "global/src/main/gameframe.h"
#include "sdk/pad/pad.h"

namespace headlessfe {

// The scene on top of the game scene manager's stack, SCENE_INVALID before
// the manager exists or with an empty stack.
inline SceneList FrontTop() {
  const GameSceneManager* m = GameSceneManager::s_pInstance;
  return m != nullptr && m->mCurrentStackDepth > 0 ? m->m_sceneStack[m->mCurrentStackDepth - 1] : SCENE_INVALID;
}

inline void Frames(int n) {
  for (int f = 0; f < n; ++f) RunOneFrame();
}

// Runs frames until scene is on top, at most limit; whether it is.
inline bool RunUntilFront(SceneList scene, int limit) {
  for (int f = 0; f < limit && FrontTop() != scene; ++f) RunOneFrame();
  return FrontTop() == scene;
}

// Pad 0 presses the buttons (the pad script's names, "a", "start", "up b")
// for one read, then lets go; four frames run.
inline void Press(const char* buttons) {
  const std::string script = std::string("0 0 -\n1 0 ") + buttons + "\n2 0 -\n";
  PADLoadScriptText(script.c_str(), "press");
  Frames(4);
}

// The steps of a run in a child process, each a line "step NAME 1" of the
// result file; a step that fails writes "step NAME 0" and ends the child, so
// the parent reads how far the run came.
class StepLog {
public:
  explicit StepLog(std::ofstream& out) : m_out(out) {}
  void operator()(const char* what, bool ok) {
    m_out << "step " << what << " " << (ok ? 1 : 0) << "\n";
    m_out.flush();
    if (!ok) {
      m_out.close();
      std::fflush(nullptr);
      _exit(0);
    }
  }

private:
  std::ofstream& m_out;
};

// From the boot to the main menu as a player goes: the title, START, the
// menu's slide played in.
inline void BootToMainMenu(StepLog& step) {
  step("title", RunUntilFront(SCENE_TITLE, 3000));
  Frames(60);
  Press("start");
  step("menu", RunUntilFront(SCENE_MAIN_MENU, 300));
  Frames(120);
}

}  // namespace headlessfe
