// The release program's mount completion: a card that mounts broken is
// checked (repaired) by the platform before it is used.
#include "engine/lunabox/src/card/memcard.h"

namespace {

void CheckBrokenDone(s32 chan, s32 result) { MemCard::CardCheckBrokenDoneCB(long(chan), long(result)); }

}  // namespace

void MemCard::MountDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  if (result == CARD_RESULT_BROKEN) {
    card.m_State = IS_CARDCHECK;
    const s32 r = CARDCheckAsync(chan, &CheckBrokenDone);
    if (r == CARD_RESULT_READY) return;
    card.SetState(IS_MOUNTED_ERROR, CS_MOUNTED_ERROR);
    card.m_CB[CS_MOUNTING](u32(chan), r);
    return;
  }
  if (result == CARD_RESULT_READY) {
    card.m_State = IS_CARDCHECK;
    card.QueryFreeSpace();
    const s32 r = CARDCheckAsync(chan, &CheckDoneCB);
    if (r == CARD_RESULT_READY) return;
    card.SetState(IS_MOUNTED_ERROR, CS_MOUNTED_ERROR);
    card.m_CB[CS_MOUNTING](u32(chan), r);
    return;
  }
  if (result == CARD_RESULT_ENCODING) card.SetState(IS_MOUNTED_ERROR, CS_MOUNTED_ERROR);
  else card.SetState(IS_IDLE, CS_IDLE);
  card.m_CB[CS_MOUNTING](u32(chan), result);
}

void MemCard::CardCheckBrokenDoneCB(long slot, long result) {
  MemCard& card = g_MemCards[slot];
  if (result == CARD_RESULT_READY) {
    card.QueryFreeSpace();
    card.SetState(IS_MOUNTED, CS_MOUNTED);
  } else if (result == CARD_RESULT_BROKEN || result == CARD_RESULT_ENCODING) {
    // Still mounted and not usable: a format can still repair it.
    card.SetState(IS_MOUNTED_ERROR, CS_MOUNTED_ERROR);
  } else {
    card.SetState(IS_IDLE, CS_IDLE);
  }
  card.m_CB[CS_MOUNTING](u32(slot), s32(result));
}
