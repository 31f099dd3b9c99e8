// Driving the front end of a program started in this process (see
// headless_match.h): the scene on top of the game scene manager's stack,
// whole frames, and pad 0 pressing buttons for one read.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/global/src/fe/fepackage.h"
#include "global/src/fe/gamescenemanager.h"
#include "global/src/fe/popupmenu.h"
#include "global/src/fe/saveloadscene.h"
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

// With the release program's health warning on top: A once its prompt is
// up (after two seconds); whether it was on top.
inline bool PassHealthWarning() {
#if TZ_RELEASE
  if (FrontTop() != SCENE_HEALTH_WARNING) return false;
  Frames(150);
  Press("a");
  return true;
#else
  return false;
#endif
}

// The release program's save and load scene on top showing the slide that
// announces automatic saving (it waits for A).
inline bool AboutToSaveSlideUp() {
#if TZ_RELEASE
  const GameSceneManager* m = GameSceneManager::s_pInstance;
  if (m == nullptr) return false;
  const SceneList top = FrontTop();
  if (top != SCENE_SHOULD_LOAD_OR_SAVE && top != SCENE_SAVE && top != SCENE_LOAD && top != SCENE_ASK_SAVE &&
      top != SCENE_ASK_LOAD)
    return false;
  const auto* scene = static_cast<const SaveLoadScene*>(m->GetTopHandler());
  return scene != nullptr && scene->m_pFEPresentation != nullptr && scene->mAboutAutoSaveSlide != nullptr &&
         scene->m_pFEPresentation->m_pActiveSlide == scene->mAboutAutoSaveSlide;
#else
  return false;
#endif
}

// Runs frames until scene is on top, at most limit, passing the release
// program's health warning with A once its prompt is up and answering the
// memory card's questions on the way as a player who wants a save does: A on each
// pop-up (its first option) and on the about-to-save slide, each once it has
// been up for 30 frames.  The kind of each question asked goes to asked.
template <typename Asked>
bool RunUntilFrontAnswering(SceneList scene, int limit, Asked&& asked) {
  for (int f = 0; f < limit && FrontTop() != scene; ++f) {
    if (FrontTop() == SCENE_POPUP_MENU) {
      const auto* question = static_cast<const FEPopupMenu*>(GameSceneManager::s_pInstance->GetTopHandler());
      asked(question != nullptr ? int(question->mType) : -1);
      Frames(30);
      Press("a");
      continue;
    }
    if (PassHealthWarning()) continue;
    if (AboutToSaveSlideUp()) {
      Frames(30);
      Press("a");
      continue;
    }
    RunOneFrame();
  }
  return FrontTop() == scene;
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

// From the boot to the main menu as a player goes: the title (the power-on's
// card questions answered with A), START, the menu's slide played in.
inline void BootToMainMenu(StepLog& step) {
  step("title", RunUntilFrontAnswering(SCENE_TITLE, 3000, [](int) {}));
  Frames(60);
  Press("start");
  step("menu", RunUntilFront(SCENE_MAIN_MENU, 300));
  Frames(120);
}

}  // namespace headlessfe
