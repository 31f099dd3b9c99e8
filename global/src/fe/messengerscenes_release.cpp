// The release program's additions to the lesson ticker: a message given by
// its string id, and the opening without the slide in.
#include "engine/global/src/core/strings.h"
#include "engine/global/src/font/localization.h"
#include "global/src/fe/messenger.h"

namespace {

constexpr const char* kMessengerNormal = "Normal";

}  // namespace

void KSBMessengerScene::SetDisplayMessage(const char* id) {
  const unsigned short* text =
      g_pLocalization != nullptr ? g_pLocalization->GetString(tzStringLowerHash(id)) : LOC_TABLE_NOT_FOUND;
  SetDisplayMessage(BasicString<unsigned short>(text));
}

void KSBMessengerScene::ForceMessengerVisibleNow() {
  SetVisible(true);
  if (m_pFEPresentation != nullptr) m_pFEPresentation->SetActiveSlide(kMessengerNormal);
  m_curState = MS_OPEN;
}
