// The teams: slots, orderings and getters.
#include "global/src/ai/team.h"

#include "engine/global/src/core/config.h"
#include "engine/global/src/core/debug.h"
#include "global/src/ai/player.h"

cTeam* g_pTeams[2] = {};
bool gbEndlessPowerups = false;
f32 gfNetWidth = NET_DEFAULT_WIDTH;
f32 gfNetHeight = NET_DEFAULT_HEIGHT;
f32 gfNetPostRadius = NET_DEFAULT_POST_RADIUS;
f32 gfNetPostOffsetFromGoalLine = NET_DEFAULT_POST_OFFSET;

cTeam::cTeam(int side) : m_nSide(side), m_pNet(new cNet(side)) {
  gfNetWidth = cNet::m_fNetWidth;
  gfNetHeight = cNet::m_fNetHeight;
  gfNetPostRadius = cNet::m_fNetPostRadius;
  gfNetPostOffsetFromGoalLine = cNet::m_fNetPostOffsetFromGoalLine;
  Config& config = Config::Global();
  gbNoGoals = config.Get<bool>("no_goals", false);
  gbEndlessPowerups = config.Get<bool>("infinite_powerups", false);
}

cPlayer* cTeam::GetPlayer(int nIndex) const {
  TZ_ASSERT(nIndex < g_nNumPlayersPerTeam);
  return nIndex >= 0 && nIndex < g_nNumPlayersPerTeam ? m_pPlayers[nIndex] : nullptr;
}

cFielder* cTeam::GetFielder(int nIndex) const {
  TZ_ASSERT(nIndex < g_nNumFieldersPerTeam);
  return nIndex >= 0 && nIndex < g_nNumFieldersPerTeam ? static_cast<cFielder*>(m_pPlayers[nIndex]) : nullptr;
}

cPlayer* cTeam::GetCaptain() const {
  cPlayer* pCaptain = m_pPlayers[0];
  TZ_ASSERT(pCaptain);
  return pCaptain;
}

void cTeam::SetPlayer(cPlayer* pPlayer, int nIndex) {
  TZ_ASSERT(nIndex < g_nNumPlayersPerTeam);
  if (nIndex < 0 || nIndex >= g_nNumPlayersPerTeam) return;
  m_pPlayers[nIndex] = pPlayer;
  if (nIndex < g_nNumFieldersPerTeam) {
    m_pAIOrderedFielders[nIndex] = static_cast<cFielder*>(pPlayer);
    m_pBallInterceptOrderedFielders[nIndex] = static_cast<cFielder*>(pPlayer);
  }
}

cFielder* cTeam::GetStriker() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_STRIKER]);
  return m_pAIOrderedFielders[ROLE_STRIKER];
}

cFielder* cTeam::GetMidfield() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_MIDFIELD]);
  return m_pAIOrderedFielders[ROLE_MIDFIELD];
}

cFielder* cTeam::GetDefence() const {
  TZ_ASSERT(m_pAIOrderedFielders[ROLE_DEFENCE]);
  return m_pAIOrderedFielders[ROLE_DEFENCE];
}

cFielder* cTeam::GetRearMostFielder() const {
  cFielder* best = nullptr;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f != nullptr && (best == nullptr || f->m_v3AIPosition.x < best->m_v3AIPosition.x)) best = f;
  }
  return best;
}

cFielder* cTeam::GetFrontMostFielder() const {
  cFielder* best = nullptr;
  for (int i = 0; i < g_nNumFieldersPerTeam; ++i) {
    cFielder* f = GetFielder(i);
    if (f != nullptr && (best == nullptr || f->m_v3AIPosition.x > best->m_v3AIPosition.x)) best = f;
  }
  return best;
}

cTeam* cTeam::GetOtherTeam() const { return g_pTeams[m_nSide == 0 ? 1 : 0]; }

cNet* cTeam::GetOtherNet() const {
  const cTeam* other = GetOtherTeam();
  return other != nullptr ? other->m_pNet : nullptr;
}

tPowerupSlot cTeam::GetPowerUpByIndex(int i) const {
  if (i < 0 || i >= TEAM_POWERUP_SLOTS) return tPowerupSlot{};
  return m_ePowerupList[i];
}
