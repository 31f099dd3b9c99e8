// The button legend.
#include "global/src/fe/buttoncomponent.h"

#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/font/localization.h"
#include "engine/global/src/font/tzfont.h"
#include "engine/global/src/gl/gltexture.h"

namespace {

// One prompt: its picture's and its label's names on the state's slide.
struct ButtonNames {
  const char* picture;
  const char* label;
};

struct StateRow {
  const char* slide;
  // Only the first count entries are searched for; the rest hold null names.
  int count;
  ButtonNames buttons[BUTTON_COMPONENT_MAX_BUTTONS];
};

// Indexed by the numeric value of ButtonState, so the rows must keep the order of that
// enumeration.
const StateRow kStates[] = {
    {"a and b", 2, {{"A_button", "accept"}, {"B_button", "back"}, {nullptr, nullptr}}},
    {"a", 1, {{"A_button", "accept"}, {nullptr, nullptr}, {nullptr, nullptr}}},
    {"b", 1, {{"B_button", "back"}, {nullptr, nullptr}, {nullptr, nullptr}}},
    {"a b y", 3, {{"A_button", "accept"}, {"B_button", "back"}, {"y_button", "OPTIONS"}}},
};
constexpr int kNumStates = static_cast<int>(sizeof kStates / sizeof kStates[0]);

// The label's buffer: 127 characters and the terminator.
constexpr int kLabelBuffer = BUTTON_COMPONENT_MAX_LABEL + 1;

const StateRow* RowOf(ButtonComponent::ButtonState state) {
  return state >= 0 && state < kNumStates ? &kStates[state] : nullptr;
}

// The text a label shows: the string table's when it carries a string id,
// else the scene's own string.
const unsigned short* LabelText(const TLTextInstance* label) {
  // The flag decides alone: with it set and no string table loaded the result is null, and the
  // scene's own string is not tried.
  if ((label->m_OverloadFlags & TL_TEXT_OVERLOAD_LOC_STRING) != 0)
    return g_pLocalization != nullptr ? g_pLocalization->GetString(label->m_LocStrId) : nullptr;
  return label->m_wcUserString;
}

// The width of the picture's current texture; 0 without one.
f32 PictureWidth(const TLImageInstance* picture) {
  const FETextureResource* resource = picture->m_pTextureResource;
  // The width query takes no handle and so depends on the load just before it, which must have
  // succeeded.
  if (resource == nullptr || !glTextureLoad(resource->m_glTextureHandle)) return 0.0f;
  return static_cast<f32>(glTextureGetWidth());
}

void SetX(TLInstance* instance, f32 x) {
  const feVector3& at = instance->GetPosition();
  instance->SetAssetPosition(x, at.y, at.z);
}

}  // namespace

const char* ButtonComponent::SlideName(ButtonState state) {
  const StateRow* row = RowOf(state);
  return row != nullptr ? row->slide : nullptr;
}

void ButtonComponent::SetState(ButtonState state) {
  if (mButtonInstance == nullptr) return;
  // Reset even for an unknown state, which otherwise keeps the earlier slide, instances and count.
  // CentreButtons then lays the legend out again.
  mAlreadyCentred = false;
  const StateRow* row = RowOf(state);
  if (row == nullptr) return;
  mButtonInstance->SetActiveSlide(row->slide);
  TLSlide* slide = mButtonInstance->GetComponent() != nullptr ? mButtonInstance->GetActiveSlide() : nullptr;
  // Runs over all slots, not just the used ones, so going from three prompts to one leaves no
  // pointers from the earlier slide.
  for (int i = 0; i < BUTTON_COMPONENT_MAX_BUTTONS; ++i) {
    const bool shown = i < row->count && slide != nullptr;
    mButtonImages[i] = shown ? FEFinder<TLImageInstance, TLAT_IMAGE>::Find(slide, row->buttons[i].picture) : nullptr;
    mButtonLabels[i] = shown ? FEFinder<TLTextInstance, TLAT_TEXT>::Find(slide, row->buttons[i].label) : nullptr;
  }
  mNumButtons = row->count;
}

// Gives the width before the label's scale is applied, and 0 when the label, its font or its text
// is missing. Text beyond the buffer's limit is not measured.
int ButtonComponent::LabelWidth(const TLTextInstance* label) {
  if (label == nullptr) return 0;
  const auto* lib = static_cast<const FEText*>(label->GetLibRefObject());
  const FEFontResource* resource = lib != nullptr ? lib->m_pFeFontResource : nullptr;
  const tzFont* font = resource != nullptr && resource->m_bValid ? resource->m_pFontReference : nullptr;
  const unsigned short* text = LabelText(label);
  if (font == nullptr || text == nullptr) return 0;

  unsigned short copy[kLabelBuffer];
  int length = 0;
  while (length < BUTTON_COMPONENT_MAX_LABEL && text[length] != 0) {
    copy[length] = text[length];
    ++length;
  }
  copy[length] = 0;
  unsigned short codes[kLabelBuffer];
  const FontCharString converted(copy, font, codes, kLabelBuffer);
  u32 width = 0;
  u16 previous = 0;
  for (const unsigned short* c = converted.m_pString; *c != 0; ++c) {
    // The width of a character can depend on the one before it, so that is passed along; the first
    // gets 0.
    width += font->GetCharWidth(*c, previous);
    previous = *c;
  }
  return static_cast<int>(width);
}

// Lays the prompts out from 0 to the right, then shifts the whole component left by half the
// total. It works once per SetState; later calls return at once.
void ButtonComponent::CentreButtons() {
  if (mAlreadyCentred || mButtonInstance == nullptr) return;
  f32 x = 0.0f;
  for (int i = 0; i < mNumButtons; ++i) {
    if (TLImageInstance* picture = mButtonImages[i]) {
      const f32 w = PictureWidth(picture);
      // A picture is placed by its middle, a label by its left edge: a picture 32 wide at x 0 goes
      // to 16 and its label to 32.
      SetX(picture, x + w * 0.5f);
      x += w;
    }
    if (TLTextInstance* label = mButtonLabels[i]) {
      SetX(label, x);
      // The scaled width is cut to a whole number: 61 at scale 0.75 is 45.75 and adds 45.
      x += static_cast<f32>(static_cast<int>(static_cast<f32>(LabelWidth(label)) * label->GetScale().x));
    }
    x += static_cast<f32>(BUTTON_COMPONENT_GAP);
  }
  // Takes off the gap after the last prompt, which would push the legend off centre. A total of
  // 200 then puts the component at -100.
  if (mNumButtons > 0) x -= static_cast<f32>(BUTTON_COMPONENT_GAP);
  SetX(mButtonInstance, -x * 0.5f);
  mButtonInstance->m_bVisible = 1;
  mAlreadyCentred = true;
}
