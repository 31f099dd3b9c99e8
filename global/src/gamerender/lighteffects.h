// The floodlights' flares and the photo flash.
//
// Flares: halo and glow sprites on the stadium's floodlights that always face
// the camera and turn slowly as it pans; the world loader adds them from the
// stadium's helpers and the match render task draws them every frame.  The
// photo flash: a white screen that fades out over a few frames.  Main thread
// only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/effects/particlelist.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class GLMeshWriter;

// ---- flares ---------------------------------------------------------------------------

enum eFlareType : s32 {
  Flare_Halo = 0,
  Flare_Glow = 1,
};

// One sprite.
struct FlareStruct : efNode {
  eFlareType type = Flare_Halo;
  f32 size = 0.0f;
  tzColour colour = {};
  tzVector3 worldPosition = {};
};

// How fast the sprites turn with the camera ("rotation spd").
extern f32 g_fFlareRotateScale;

class FlareHandler {
public:
  // Start-up: nothing to do.
  static void Initialize();
  // Match teardown: every sprite deleted.
  static void Cleanup();
  // A sprite at the matrix's translation, as wide as its x scale, white, at
  // the head of its list.
  void AddHalo(const tzMatrix4& matrix);
  void AddGlow(const tzMatrix4& matrix);
  // The sprites facing the camera of the unshadowed view, additively into the
  // particle view; nothing during a captain's super shot.
  static void Render();
  // One sprite's quad through the writer, turned by its place in view.
  void AddFace(GLMeshWriter& writer, const FlareStruct& flare) const;

  static FlareHandler instance;

  tzMatrix4 viewMatrix = {};
  tzVector3 viewRight = {};
  tzVector3 viewUp = {};
  efList<FlareStruct> halos;
  efList<FlareStruct> glows;

private:
  void Add(eFlareType type, const tzMatrix4& matrix);
  // One list's sprites as one mesh with the texture.
  void RenderList(const efList<FlareStruct>& list, u32 texture) const;
};

// ---- the photo flash ---------------------------------------------------------------------

// Starts a flash.
void PhotoFlash();

class PhotoFlash {
public:
  // Once per rendered frame: the flash's screen while it fades (the time is
  // not used), then one more frame counted.
  static void Render(float dt);

  // Frames drawn since the last flash (999 before any).
  static int sNumFramesSinceFlash;
  // Frames a flash fades over ("Flash fade frames").
  static int sNumFlashFadeFrames;
};
