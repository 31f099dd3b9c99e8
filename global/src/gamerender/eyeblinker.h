// A character's eye blinker: the packets of the eye material of the
// character's two models take the diffuse texture of the present state (open,
// half closed, closed, half open), with an open period of about a second
// between blinks and now and then a quick double blink.  The character makes
// it, advances it every update and applies it whenever its model is drawn.
#pragma once

#include "engine/global/src/core/types.h"

class GLMaterialList;
struct GLMaterialEntry;
struct glModel;

enum eBlinkState : s32 {
  Blink_Open = 0,
  Blink_HalfClosed = 1,
  Blink_Closed = 2,
  Blink_HalfOpen = 3,
  NUM_BLINK_STATES = 4,
};

// Seconds each state lasts at the start.
extern const f32 BlinkTimes[NUM_BLINK_STATES];

class Blinker {
public:
  // The character's name, its first model's id and the material lists of its
  // two models (the second may be null), and the hash of the eye material's
  // name.  Valid once the eyes and their three textures are found; otherwise
  // the reason is printed and the eyes keep the model's own textures.
  Blinker(const char* szBaseName, u32 model0Hash, const GLMaterialList* pMaterials0,
          const GLMaterialList* pMaterials1, u32 eyesHash);

  // Advances the state by the seconds.
  void Update(f32 dt);
  // The eye packets of the drawn model take the state's texture.
  void Blink(glModel* model);

  u32 m_uModel0Hash = 0;
  const GLMaterialList* m_pMats[2] = {};
  // Whether each list is the graphics inventory's: such a list goes when its
  // level is dropped and may come back anew, so it is found again by its hash
  // at each blink.
  bool m_bInventoryMats[2] = {};
  u32 m_uMatsHash[2] = {};
  const GLMaterialEntry* m_pEyes[2] = {};
  u32 m_uEyesHash = 0;
  u32 m_Textures[NUM_BLINK_STATES] = {};
  f32 m_fTime = 0.0f;
  eBlinkState m_State = Blink_Open;
  f32 m_fBlinkTimes[NUM_BLINK_STATES] = {};
  bool m_bJustDoubleBlinked = false;
  bool m_bValid = false;
  // An eye material naming packets past the drawn model's end was reported.
  bool m_bReportedBadPackets = false;
};
