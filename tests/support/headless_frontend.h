// Driving the front end of a program started in this process (see
// headless_match.h): the scene on top of the game scene manager's stack,
// whole frames, and pad 0 pressing buttons for one read.
#pragma once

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

}  // namespace headlessfe
