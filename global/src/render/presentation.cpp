// The match's presentation (interim: no script or cut-scene runs; a game's start
// and each goal go straight to the kick-off, and the end of a game ends the presentation at
// once: the end-of-match event and the paused state).
#include "global/src/render/presentation.h"

#include <cstring>

#include "engine/global/src/core/taskman.h"
#include "engine/global/src/eventman/eventman.h"
#include "global/src/gevent/gameevents.h"
#include "global/src/main/gameclock.h"

namespace {
Presentation s_Presentation;
}  // namespace

Presentation* Presentation::Instance() { return &s_Presentation; }
void Presentation::EventHandler(Event* event, void*) {
  if (event != nullptr && event->m_uEventID == GE_GOAL_SCORED) s_Presentation.mbKickOffPending = true;
}

void Presentation::Update(float dt) {
  m_fTimeUpdated += dt;
  if (!mbKickOffPending) return;
  mbKickOffPending = false;
  PresentationStartKickOff();
}

void Presentation::CallScriptFunction(const char* name, const char* argument) {
  (void)argument;
  if (name == nullptr) return;
  if (std::strcmp(name, "GameBegin") == 0) {
    ++m_nGameBeginCalls;
    mbKickOffPending = true;
  } else if (std::strcmp(name, "EndOfGame") == 0) {
    ++m_nEndOfGameCalls;
    if (g_pEventManager != nullptr) g_pEventManager->CreateValidEvent(GE_PRESENTATION_FINISHED, EVENT_PAYLOAD_OFFSET);
    tzTaskManager::SetNextState(GAMESTATE_PAUSED);
  }
}
