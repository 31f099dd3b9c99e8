// Time lines: clocks of presentations, slides and component instances,
// validity, and the attributes an instance shows.
#include <cstring>

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fefinder.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/soundkeyframetrigger.h"

// ---- clocks ----------------------------------------------------------------------------

f32 FEAdvanceSlideTime(const TLSlide& slide, f32 time, f32 dt) {
  time = time + dt;
  // The end is measured from time zero, not from the slide's start: a start of 2 and a duration of
  // 3 give 5.
  const f32 end = slide.m_fStartTime + slide.m_fDuration;
  if (time > end) {
    // A looping slide takes the whole end off, its start included.
    if (slide.m_uPlayMode == TLPM_LOOPING) {
      // With that end of 5, a time of 5.5 becomes 0.5, not 2.5. The end is taken off once a call,
      // and a time exactly at the end is left alone. In play modes other than these two the time
      // runs on past the end.
      time = time - end;
    } else if (slide.m_uPlayMode == TLPM_STOP_AT_END) {
      time = end;
    }
  }
  return time;
}

void FEPackage::Update(f32 dt) { m_pFEPresentation->Update(dt); }

void FEPresentation::Update(f32 dt) {
  TLSlide* slide = m_pActiveSlide;
  // Without an active slide the clock stands still.
  if (slide == nullptr) return;
  const f32 previous = m_fCurrentTime;
  m_fCurrentTime = FEAdvanceSlideTime(*slide, m_fCurrentTime, dt);
#if TZ_RELEASE
  // After a loop the current time is smaller than the previous one: with an end of 5, 4.9 plus 0.2
  // gives about 0.1. Code that compares the two must allow for that.
  SoundKeyframeTrigger(slide).Update(previous, m_fCurrentTime);
#else
  (void)previous;
#endif
  // The slide evaluates its tracks at its own m_fCurrentTime, so the presentation's clock has to
  // be copied in before the slide is updated.
  slide->m_fCurrentTime = m_fCurrentTime;
  slide->Update(dt);
}

void FEPresentation::SetActiveSlide(u32 hash) {
  m_pActiveSlide = FindItemByHashID(pChildren, hash);
  // The clock restarts even when the slide asked for is already the active one.
  m_fCurrentTime = 0.0f;
}

void FEPresentation::SetActiveSlide(const char* name) { SetActiveSlide(tzStringLowerHash(name)); }

void TLComponentInstance::Update(f32 dt) {
  TLSlide* slide = GetActiveSlide();
  if (slide == nullptr) return;
  const f32 previous = m_fCurrentTime;
  m_fCurrentTime = FEAdvanceSlideTime(*slide, m_fCurrentTime, dt);
#if TZ_RELEASE
  // Visibility matters only for sound keys. A hidden instance still advances its clock and its
  // slide.
  if (IsVisible()) SoundKeyframeTrigger(slide).Update(previous, m_fCurrentTime);
#else
  (void)previous;
#endif
  // The clock belongs to the instance. Writing it into the slide right before the update lets
  // instances that show the same slide each evaluate it at their own time.
  slide->m_fCurrentTime = m_fCurrentTime;
  slide->Update(dt);
}

void TLComponentInstance::SetActiveSlide(TLSlide* slide) {
  m_fCurrentTime = 0.0f;
  // The choice of slide is stored in the component, while only this instance's clock restarts.
  // Other instances of the same component see the new slide but keep their time.
  GetComponent()->m_pActiveSlide = slide;
}

void TLComponentInstance::SetActiveSlide(u32 hash) {
  m_fCurrentTime = 0.0f;
  GetComponent()->SetActiveSlide(hash);
}

void TLComponentInstance::SetActiveSlide(const char* name) { SetActiveSlide(tzStringLowerHash(name)); }

// Unlike the instance's version, this one resets no clock, so instances carry on at the time they
// had reached.
void TLComponent::SetActiveSlide(u32 hash) { m_pActiveSlide = FindItemByHashID(pChildren, hash); }

void TLComponent::SetActiveSlide(const char* name) { SetActiveSlide(tzStringLowerHash(name)); }

// ---- slides --------------------------------------------------------------------------------

namespace {

// Advances the component instances of a ring of instances and of everything
// below them: depth first, a parent before its children, siblings in order.
void UpdateInstances(TLSlide* slide, TLInstance* last, f32 dt) {
  if (last == nullptr) return;
  // A ring is held by its last element, whose next is the first, so starting here gives the order
  // in which elements were appended.
  TLInstance* inst = last->next;
  for (;;) {
    if (inst->type == TLAT_COMPONENT) static_cast<TLComponentInstance*>(inst)->Update(dt);
    // UpdateAsset calls back into this function with the instance's children, which is how the
    // walk descends. The same slide is passed down through all levels.
    slide->UpdateAsset(inst, dt);
    // The end test comes after the work, so the last element is updated too and a ring of one is
    // handled exactly once.
    if (inst == last) break;
    inst = inst->next;
  }
}

}  // namespace

void TLSlide::Update(f32 dt) {
  // Every track is evaluated, whatever the validity of its target.
  if (FEAnimation* last = m_pAnimationListHead) {
    FEAnimation* anim = last->next;
    for (;;) {
      // All tracks run before any instance is advanced, so nested components are updated after
      // this slide's animation has reached the new time.
      anim->Update(m_fCurrentTime);
      if (anim == last) break;
      anim = anim->next;
    }
  }
  UpdateInstances(this, pChildren, dt);
}

void TLSlide::UpdateAsset(TLInstance* inst, f32 dt) { UpdateInstances(this, inst->pChildren, dt); }

// ---- instances -----------------------------------------------------------------------------

const feVector3& TLInstance::GetPosition() const {
  // The flag decides, not the value, so an overload of zero still hides the library object's
  // position. Without the flag m_pLibRefObject is dereferenced and must not be null. The other
  // three getters work the same way.
  return (m_overloadFlags & TL_OVERLOAD_POSITION) != 0 ? m_overloadedAttributes.v3Position
                                                        : m_pLibRefObject->GetPosition();
}

const feVector3& TLInstance::GetRotation() const {
  return (m_overloadFlags & TL_OVERLOAD_ROTATION) != 0 ? m_overloadedAttributes.v3Rotation
                                                        : m_pLibRefObject->GetRotation();
}

const feVector3& TLInstance::GetScale() const {
  return (m_overloadFlags & TL_OVERLOAD_SCALE) != 0 ? m_overloadedAttributes.v3Scale : m_pLibRefObject->GetScale();
}

const tzColour& TLInstance::GetColour() const {
  return (m_overloadFlags & TL_OVERLOAD_COLOUR) != 0 ? m_overloadedAttributes.colour : m_pLibRefObject->GetColour();
}

void TLInstance::SetAssetPosition(f32 x, f32 y, f32 z) {
  // Only the instance's copy changes, so other instances of the same library object keep their
  // position. The flag must be raised with it, or GetPosition would go on returning the library's
  // value.
  m_overloadedAttributes.v3Position.Set(x, y, z);
  m_overloadFlags |= TL_OVERLOAD_POSITION;
}

void TLInstance::SetAssetRotation(f32 x, f32 y, f32 z) {
  m_overloadedAttributes.v3Rotation.Set(x, y, z);
  m_overloadFlags |= TL_OVERLOAD_ROTATION;
}

void TLInstance::SetAssetScale(f32 x, f32 y, f32 z) {
  m_overloadedAttributes.v3Scale.Set(x, y, z);
  m_overloadFlags |= TL_OVERLOAD_SCALE;
}

void TLInstance::SetAssetColour(const tzColour& colour) {
  m_overloadedAttributes.colour = colour;
  m_overloadFlags |= TL_OVERLOAD_COLOUR;
}

bool TLInstance::IsValidAtTime(f32 t) const {
  const f32 d = t - m_fStartTime;
  // Both ends count as valid, and the tolerance widens each of them to absorb rounding. With a
  // start of 1 and a duration of 2, times 1 and 3 both pass.
  return d >= -FE_VALIDITY_TOLERANCE && d - m_fDuration <= FE_VALIDITY_TOLERANCE;
}

bool TLInstance::IsSoundCue() const {
  // Only the leading characters are compared, and case matters here, unlike in the slide lookups
  // by name, which hash in lower case.
  return std::strncmp(m_szName, FE_SOUND_CUE_PREFIX, FE_SOUND_CUE_PREFIX_LENGTH) == 0;
}
