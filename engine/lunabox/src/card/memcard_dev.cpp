// The development program's mount completion.
#include "engine/lunabox/src/card/memcard.h"

// Turns a mount result into the card's next state. A ready card goes on to an asynchronous check;
// each other outcome, including a check that does not start, is reported through the CS_MOUNTING
// callback.
void MemCard::MountDoneCB(s32 chan, s32 result) {
  MemCard& card = g_MemCards[chan];
  if (result == CARD_RESULT_READY) {
    card.QueryFreeSpace();
    card.m_State = IS_CARDCHECK;
    const s32 r = CARDCheckAsync(chan, &CheckDoneCB);
    if (r == CARD_RESULT_READY) return;
    card.SetState(IS_IDLE, CS_IDLE);
    card.m_CB[CS_MOUNTING](u32(chan), r);
    return;
  }
  if (result == CARD_RESULT_BROKEN || result == CARD_RESULT_ENCODING) card.SetState(IS_MOUNTED_ERROR, CS_MOUNTED_ERROR);
  else card.SetState(IS_IDLE, CS_IDLE);
  card.m_CB[CS_MOUNTING](u32(chan), result);
}
