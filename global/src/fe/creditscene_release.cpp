// The credits scene.
#include "global/src/fe/creditscene.h"

#include "engine/global/src/core/debug.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/feinput.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/pad/padmanager.h"
#include "global/src/audio/audioloader.h"
#include "global/src/fe/gamescenemanager.h"
#include "sdk/os/os.h"

namespace {

// A or B, newly pressed, leaves early (Start through its pad action).
constexpr int kRawLeaveButtons = 0x300;
// The band is 520 units high, from -260 to 260, which is exactly the pool's ten lines at 52 units
// apiece. That is why a line leaving the top can go straight back to the bottom and keep its place
// in the spacing.
constexpr f32 kBandHeight = CREDIT_BAND_TOP - CREDIT_BAND_BOTTOM;
constexpr f32 kScrollSeconds = 5.0f;
constexpr f32 kLineScale = 0.75f;
constexpr f32 kLineBoxWidth = 1280.0f;
constexpr f32 kLineBoxHeight = 480.0f;

const char* const kLineNames[CREDIT_NUM_LINES] = {"Line1", "Line2", "Line3", "Line4", "Line5",
                                                  "Line6", "Line7", "Line8", "Line9", "Line10"};

bool CreditJustPressed(int button, bool remap) {
  return g_pFEInput != nullptr && g_pFEInput->JustPressed(FE_ALL_PADS, button, remap);
}

void MoveLine(TLTextInstance* line, f32 y) {
  const feVector3& at = line->GetPosition();
  line->SetAssetPosition(at.x, y, at.z);
}

}  // namespace

// The cast drops the fraction in each frame, so the real speed depends on the frame time: 1/60 s
// gives 1.73 and moves 1 unit, 1/30 s gives 3.47 and moves 3.
s32 CreditScrollStep(f32 dt) { return static_cast<s32>(kBandHeight * dt / kScrollSeconds); }

CreditScene::~CreditScene() { tzFree(mCreditParser.mFileData); }

void CreditScene::SceneCreated() {
  TLTextInstance* final = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, "Slide1", "Layer", "Final Message");
  if (final != nullptr) final->m_bVisible = 0;

  unsigned long size = 0;
  mCreditParser.mFileData = tzLoadEntireFile(CREDITS_FILE, &size, 32, AllocateStart);
  mCreditParser.mFileSize = mCreditParser.mFileData != nullptr ? static_cast<u32>(size) : 0;
  // The null test comes first, so the parser is started only on a buffer that was really loaded.
  mCreditParser.mHasData =
      mCreditParser.mFileData != nullptr &&
      mCreditParser.mParser.StartParsing(static_cast<const char*>(mCreditParser.mFileData),
                                         static_cast<int>(mCreditParser.mFileSize), false);
  if (mCreditParser.mFileData == nullptr) OSReport("credits: \"%s\" could not be read: no credits\n", CREDITS_FILE);

  for (int i = 0; i < CREDIT_NUM_LINES; ++i) {
    TLTextInstance* line = FEFinder<TLTextInstance, TLAT_TEXT>::Find(m_pFEPresentation, "Slide1", "Layer", kLineNames[i]);
    m_pTextLines[i] = line;
    if (line == nullptr) continue;
    line->SetAssetScale(kLineScale, kLineScale, 1.0f);
    line->m_OverloadedAttributes.BoxSize.x = kLineBoxWidth;
    line->m_OverloadedAttributes.BoxSize.y = kLineBoxHeight;
    line->m_overloadFlags |= TL_OVERLOAD_SCALE | TL_OVERLOAD_COLOUR;
    line->m_DrawOptions |= VAlignCenter;
    // Line1 starts on the band's bottom edge at -260 and takes its text in the first update. Line2
    // waits at -312 and so on down to Line10 at -728, so the credits enter in file order.
    MoveLine(line, CREDIT_BAND_BOTTOM - CREDIT_LINE_SPACING * static_cast<f32>(i));
  }
  AudioLoader::StartFEStream("FE_Credits", true, "FE");
}

void CreditScene::Update(float dt) {
  const f32 step = static_cast<f32>(CreditScrollStep(dt));
  BaseSceneHandler::Update(dt);
  if (mLeaving) return;

  bool anyOnScreen = false;
  for (int i = 0; i < CREDIT_NUM_LINES; ++i) {
    TLTextInstance* line = m_pTextLines[i];
    if (line == nullptr) continue;
    const f32 y = line->GetPosition().y;
    // A line inside the band without text takes the next credit. With none left it is not moved
    // and stays unmarked, so it no longer counts as on screen.
    if (y >= CREDIT_BAND_BOTTOM && !mLineOnScreen[i]) {
      const char* token = mCreditParser.mHasData ? mCreditParser.mParser.NextToken(false) : nullptr;
      if (token != nullptr) {
        // A credit starting with '+' becomes a blank line: a single space is shown, and the line
        // still takes up its slot in the scroll.
        if (token[0] == '+') {
          mStrings[i][0] = ' ';
          mStrings[i][1] = 0;
        } else {
          tzStrToWcs(token, mStrings[i], CREDIT_LINE_LENGTH + 1);
        }
        mCreditParser.mHasData = mCreditParser.mParser.AdvanceLine();
        line->SetString(mStrings[i]);
        mLineOnScreen[i] = true;
        MoveLine(line, y + step);
      }
    } else if (y >= CREDIT_BAND_TOP && mLineOnScreen[i]) {
      // The line is only put back here; it takes its next credit in the following frame, through
      // the first branch.
      mLineOnScreen[i] = false;
      MoveLine(line, CREDIT_BAND_BOTTOM);
    } else {
      MoveLine(line, y + step);
    }
    anyOnScreen = anyOnScreen || mLineOnScreen[i];
  }
  // This holds once no line carries a credit. With an unreadable file it already holds in the
  // first frame, so the scene leaves at once.
  if (!anyOnScreen) mAreCreditsOver = true;

  if (mAreCreditsOver || CreditJustPressed(PAD_START, true) || CreditJustPressed(kRawLeaveButtons, false)) {
    // Set before the push, so later updates return early and the main menu is not pushed a second
    // time.
    mLeaving = true;
    if (GameSceneManager::s_pInstance != nullptr)
      GameSceneManager::s_pInstance->Push(SCENE_MAIN_MENU, SCREEN_NOTHING, true);
  }
}
