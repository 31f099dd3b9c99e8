// The game database (interim: a friendly match, default options).
#include "global/src/db/gameinfo.h"

GameInfoManager::GameInfoManager() { ResetPlayingSides(); }

s32 GameInfoManager::GetPlayingSide(unsigned short pad) const {
  return pad < GAMEINFO_MAX_PADS ? mPlayingSide[pad] : -1;
}

void GameInfoManager::SetPlayingSide(unsigned short pad, s32 side) {
  if (pad < GAMEINFO_MAX_PADS) mPlayingSide[pad] = side;
}

void GameInfoManager::ResetPlayingSides() {
  for (s32& side : mPlayingSide) side = -1;
}

bool SaveLoad::CardBusy() { return false; }
