/*
 * Turns string ids, teams and numbers into wide strings, copies them into fixed buffers and hands
 * them to text instances. The readers at the end give score, overtime, game state and mode, each
 * with a fallback value when the object holding it does not exist.
 */
#include "global/src/fe/overlay/overlaytext.h"

#include <cstdio>

#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/font/localization.h"
#include "global/src/ai/team.h"
#include "global/src/fe/fehelpers.h"
#include "global/src/main/gameclock.h"

OverlayString OverlayLocString(u32 hash) {
  if (g_pLocalization == nullptr) return OverlayString(LOC_TABLE_NOT_FOUND);
  return OverlayString(g_pLocalization->GetString(hash));
}

OverlayString OverlayTeamName(eTeamID team) { return OverlayLocString(GetLOCTeamName(team)); }

// Sixteen characters are enough: the longest s32, -2147483648, takes 11 and the terminator. Digits
// and the sign are ASCII, so widening byte by byte keeps them.
OverlayString OverlayNumber(s32 value) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(value));
  unsigned short wide[16];
  int n = 0;
  for (; digits[n] != 0; ++n) wide[n] = static_cast<unsigned char>(digits[n]);
  wide[n] = 0;
  return OverlayString(wide);
}

// A size of 4 and the text "12345" give "123" and the terminator. A null source string gives an
// empty buffer.
unsigned short* OverlayCopyText(unsigned short* buffer, int size, const OverlayString& text) {
  if (buffer == nullptr || size <= 0) return buffer;
  const unsigned short* from = text.c_str();
  int n = 0;
  for (; from != nullptr && n < size - 1 && from[n] != 0; ++n) buffer[n] = from[n];
  buffer[n] = 0;
  return buffer;
}

void OverlayShowText(TLTextInstance* text, const unsigned short* buffer) {
  if (text != nullptr) text->SetString(buffer);
}

void OverlayShowStringId(TLTextInstance* text, u32 hash) {
  if (text == nullptr) return;
  text->m_LocStrId = hash;
  text->m_OverloadFlags |= TL_TEXT_OVERLOAD_LOC_STRING;
}

TLTextInstance* OverlayFindText(FEPresentation* presentation, const char* slide, const char* layer, const char* name) {
  return FEFinder<TLTextInstance, TLAT_TEXT>::Find(presentation, slide, layer, name);
}

// The lowest bit picks the side, so the index stays within 0 and 1.
s32 OverlayScore(int side) {
  const cTeam* team = g_pTeams[side & 1];
  return team != nullptr ? team->m_nScore : 0;
}

bool OverlayMatchInOvertime() { return StatsTracker::s_pInstance != nullptr && StatsTracker::s_pInstance->mIsOvertime; }

u32 OverlayGameState() { return tzTaskManager::m_pInstance != nullptr ? CurrentGameState() : 0u; }

eGameModes OverlayGameMode() {
  return GameInfoManager::s_pInstance != nullptr ? GameInfoManager::s_pInstance->mCurrentMode : GM_INVALID;
}
