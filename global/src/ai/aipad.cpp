// The AI pads: bound to the controller ports at start-up; the right stick
// read in the view's frame.
#include "global/src/ai/aipad.h"

#include "engine/global/src/pad/padmanager.h"
#include "global/src/ai/shotmeter.h"
#include "global/src/camera/cameramanager.h"

// Gives the AI's view of the controllers: stick directions, stick travel and the turbo action. The
// pads are one static array whose pointers are null until Startup binds them, and an unbound pad
// reads as a centred stick with turbo released. Directions are turned by the camera manager's
// shared remap at the moment of the call, so a held stick can change its result as the view turns.
cAIPad AIPadManager::mAIPads[AIPAD_NUM_PADS];

void AIPadManager::Startup() {
  for (int i = 0; i < AIPAD_NUM_PADS; ++i) mAIPads[i].m_pGlobalPad = cPadManager::GetPad(i);
}

u16 cAIPad::GetCStickMovementStickDirection() const {
  const u16 stick = m_pGlobalPad != nullptr ? m_pGlobalPad->polarAnalogRight.a : 0;
  return static_cast<u16>(stick + cCameraManager::m_aJoystickRemap - 0x4000);
}

f32 cAIPad::GetCStickMovementStickMagnitude() const {
  const f32 r = m_pGlobalPad != nullptr ? m_pGlobalPad->polarAnalogRight.r : 0.0f;
  // A stick at 0.75 gives (0.75 - 0.5) / 0.5 = 0.5, and full travel gives 1.
  return (r - g_fCStickDeadZone) / (1.0f - g_fCStickDeadZone);
}

#if TZ_RELEASE
bool cAIPad::IsTurboPressed() const {
  return m_pGlobalPad != nullptr && m_pGlobalPad->GetPressure(PAD_TURBO, true) > AIPAD_TURBO_PRESSURE;
}

u16 cAIPad::GetMovementStickDirection() const {
  const u16 stick = m_pGlobalPad != nullptr ? m_pGlobalPad->polarAnalogLeft.a : 0;
  return static_cast<u16>(stick + cCameraManager::m_aJoystickRemap - 0x4000);
}

f32 cAIPad::GetMovementStickMagnitude() const {
  const f32 r = m_pGlobalPad != nullptr ? m_pGlobalPad->polarAnalogLeft.r : 0.0f;
  return (r - g_fMovementDeadZone) / (1.0f - g_fMovementDeadZone);
}
#endif
