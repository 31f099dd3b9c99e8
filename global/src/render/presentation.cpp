// The match's presentation (interim: nothing runs or draws).
#include "global/src/render/presentation.h"

bool DrawableCharacter::sSTSLighting = false;

namespace {
ReplayManager s_ReplayManager;
ReplayChoreo s_ReplayChoreo;
NisPlayer s_NisPlayer;
Presentation s_Presentation;
CrowdManager s_CrowdManager;
Jumbotron s_Jumbotron;
}  // namespace

ReplayManager* ReplayManager::Instance() { return &s_ReplayManager; }
void ReplayManager::EventHandler(Event*, void*) {}
ReplayChoreo* ReplayChoreo::Instance() { return &s_ReplayChoreo; }
void ReplayChoreo::EventHandler(Event*, void*) {}
NisPlayer* NisPlayer::Instance() { return &s_NisPlayer; }
void NisPlayer::EventHandler(Event*, void*) {}
Presentation* Presentation::Instance() { return &s_Presentation; }
void Presentation::EventHandler(Event*, void*) {}
CrowdManager* CrowdManager::Instance() { return &s_CrowdManager; }
void CrowdManager::EventHandler(Event*, void*) {}
Jumbotron* Jumbotron::Instance() { return &s_Jumbotron; }
