// Fuzz target: any "credits.txt" through the release program's credits
// scene.  The scene's ten lines are the target's own text instances, placed
// as the scene places them; the input is the file, read by the scene's
// parser, and the scene runs until its credits are over (or for a bounded
// number of updates).  Every line must hold a terminated text of at most its
// 64 characters, and every line must stay within the band and below it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/global/src/fe/fepackage.h"
#include "global/src/fe/creditscene.h"

namespace {

constexpr std::size_t kMaxBytes = 8192;
constexpr float kDt = 1.0f / 10.0f;   // ten units a step: the whole band in 52 updates
constexpr int kMaxUpdates = 20000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxBytes) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  auto scene = std::make_unique<CreditScene>();
  TLTextInstance lines[CREDIT_NUM_LINES];
  CreditScene::CreditParser& parser = scene->mCreditParser;
  parser.mFileSize = static_cast<u32>(text.size());
  parser.mHasData = parser.mParser.StartParsing(text.c_str(), static_cast<int>(text.size()), false);
  for (int i = 0; i < CREDIT_NUM_LINES; ++i) {
    lines[i].type = TLAT_TEXT;
    lines[i].SetAssetPosition(0.0f, CREDIT_BAND_BOTTOM - CREDIT_LINE_SPACING * static_cast<float>(i), 0.0f);
    scene->m_pTextLines[i] = &lines[i];
  }
  const float lowest = CREDIT_BAND_BOTTOM - CREDIT_LINE_SPACING * CREDIT_NUM_LINES;
  const float highest = CREDIT_BAND_TOP + static_cast<float>(CreditScrollStep(kDt));
  for (int update = 0; update < kMaxUpdates && !scene->mLeaving; ++update) {
    scene->Update(kDt);
    for (int i = 0; i < CREDIT_NUM_LINES; ++i) {
      const unsigned short* shown = scene->mStrings[i];
      int length = 0;
      while (length <= CREDIT_LINE_LENGTH && shown[length] != 0) ++length;
      if (length > CREDIT_LINE_LENGTH) std::abort();
      const float y = lines[i].GetPosition().y;
      if (!(y >= lowest && y <= highest)) std::abort();
    }
  }
  // The scene's parser points into the text: it goes before the text does.
  scene.reset();
  return 0;
}
