// The match core (interim: a match that only reads its tuning).
#include "global/src/ai/game.h"

#include "engine/global/src/core/config.h"
#include "global/src/ai/charactertemplates.h"
#include "global/src/ai/formation.h"
#include "global/src/gevent/eventdata.h"
#include "global/src/gevent/gameevents.h"

cCharacter* g_pCharacters[GAME_NUM_CHARACTERS] = {};
// The match ball (ball.h) is made and destroyed above the physics; its
// pointer stays here, where every library of the match can read it.
cBall* g_pBall = nullptr;
cGame* g_pGame = nullptr;
PowerupBase* g_pPowerups[POWERUP_NUM_SLOTS] = {};

cGame::cGame() : m_pGameTweaks(new GameTweaks()), m_fGameDuration(m_pGameTweaks->fGameDuration) {
  mIsPure = Config::Global().Get<bool>("pure_game", false);
}

void cGame::Update(float tick) {
  ++m_nUpdates;
  // An item's update may end it, which empties its own slot.
  for (PowerupBase* item : g_pPowerups) {
    if (item != nullptr) item->Update(tick);
  }
}

cGame::~cGame() { delete m_pGameTweaks; }

void cGame::SetPotentialScorer(cPlayer* c) {
  cPlayer* previous = m_pScorer;
  m_pAssister = previous != nullptr && c != nullptr && previous != c && previous->IsOnSameTeam(c) ? previous : nullptr;
  m_pScorer = c;
  if (c != nullptr && c->IsFielderType()) m_pTeamTouch[c->m_pTeam != nullptr ? c->m_pTeam->m_nSide & 1 : 0] = c;
}

#if !TZ_RELEASE
void ReLoadGameTweaks() {
  if (g_pGame != nullptr) g_pGame->m_pGameTweaks->Init();
}
#endif

void CreateGame() {
  if (g_pGame == nullptr) g_pGame = new cGame();
  // The two teams with their nets, placed on the goal lines.
  for (int side = 0; side < 2; ++side) {
    if (g_pTeams[side] == nullptr) g_pTeams[side] = new cTeam(side);
  }
  cField::Init(g_pTeams[0]->m_pNet, g_pTeams[1]->m_pNet);
  // The formation sets, and both teams' first choice of formations.
  FormationManager::LoadFormationSets();
}

void DestroyGame() {
  delete g_pGame;
  g_pGame = nullptr;
  cField::mpNet[0] = cField::mpNet[1] = nullptr;
  for (cTeam*& team : g_pTeams) {
    if (team == nullptr) continue;
    delete team->m_pNet;
    delete team->m_pFormationManager;
    delete team;
    team = nullptr;
  }
}

void AIEventHandler(Event* event, void*) {
  // Interim: only the items' hits reach the field players, and an explosion
  // blows up the items near it.
  if (event == nullptr) return;
  switch (event->m_uEventID) {
    case GE_SHELL_HIT:
      if (const CollisionPlayerShellData* d = event->GetData<CollisionPlayerShellData>()) {
        // A small or medium shell ended in the update that hit: by now the
        // payload's item may be gone, so it is read only while it is still in
        // its slot (a shell that went on is large).
        const PowerupBase* shell = nullptr;
        for (const PowerupBase* item : g_pPowerups) shell = item == d->pPowerup && item != nullptr ? item : shell;
        if (d->pPlayer != nullptr)
          d->pPlayer->CollideWithShellCallback(shell != nullptr ? shell->meSize : POWERUPSIZE_SMALL,
                                               d->v3CollisionLocation, d->v3CollisionVelocity);
      }
      break;
    case GE_FREEZE_HIT:
      if (const CollisionPlayerFreezeData* d = event->GetData<CollisionPlayerFreezeData>()) {
        if (d->pPlayer != nullptr) d->pPlayer->CollideWithFreezeCallback();
      }
      break;
    case GE_BANANA_HIT:
      if (const CollisionPlayerBananaData* d = event->GetData<CollisionPlayerBananaData>()) {
        if (d->pPlayer != nullptr) d->pPlayer->CollideWithBananaCallback(d->v3CollisionLocation);
      }
      break;
    case GE_BLASTIK_EXPLOSION: {
      const CollisionBlastikData* d = event->GetData<CollisionBlastikData>();
      if (d == nullptr || g_pGame == nullptr) break;
      const f32 r = d->fExplosionRadius;
      const f32 unit = g_pGame->m_pGameTweaks->fPowerupExplosionRadius;
      if (g_pGame->m_eGameState == GS_GAMEPLAY || g_pGame->m_eGameState == GS_OVERTIME) {
        for (cTeam* team : g_pTeams) {
          for (int i = 0; team != nullptr && i < g_nNumFieldersPerTeam; ++i) {
            cFielder* f = team->GetFielder(i);
            if (f == nullptr || f == d->pThrower) continue;
            const tzVector3 p = f->m_v3Position;
            const tzVector3& c = d->v3ExplosionLocation;
            const f32 dx = p.x - c.x, dy = p.y - c.y, dz = p.z - c.z;
            if (!(dx * dx + dy * dy + dz * dz < r * r)) continue;
            if (d->bIsFreezeBomb)
              f->CollideWithFreezeCallback();
            else
              f->SetBombImpactTime(c, unit > 0.0f ? r / unit : 0.0f);
          }
        }
      }
      g_pGame->BlowUpPowerups(d->v3ExplosionLocation, r);
      break;
    }
    default: break;
  }
}
