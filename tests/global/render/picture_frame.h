// What the render picture tests share: the program booted headless over the
// built disc and a scratch copy of the default host folder (where the
// screenshots go), and the start of a frame seen from a fixed camera through
// every view the game's camera draws through.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/global/src/gl/glconstant.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glview.h"
#include "global/src/main/gameframe.h"
#include "global/src/world/world.h"
#include "global/src/world/worldmanager.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "sdk/os/os.h"
#include "sdk/vi/vi.h"
#include "sdk/zk/zk.h"
#include "tests/support/scratch_folder.h"

namespace picturetest {

constexpr f32 kFieldOfView = 50.0f;
constexpr f32 kAspect = 4.0f / 3.0f;
constexpr f32 kNear = 0.25f;
constexpr f32 kFar = 1024.0f;

// The views the game's camera draws through.
inline const eGLView kGameViews[] = {GLV_Skybox,      GLV_Shadowed,   GLV_Shadow0,   GLV_Shadow1,
                                     GLV_WorldShadowed, GLV_Characters, GLV_Unshadowed, GLV_LingeringParticles,
                                     GLV_Particles,   GLV_Warble,     GLV_UnsortedPerspective, GLV_InvisiblePlane,
                                     GLV_ElectricFence, GLV_CoPlanar};

// Boots the program once over the built disc and a scratch copy of the
// default host folder, and loads the Vantor stadium.
inline void BootInTheVantorStadium(ScratchFolder*& host) {
  host = ScratchFolder::UntilExit();
  CopyHostFolder(MD_HOST_DIR, host->Path());
  ASSERT_TRUE(DVDSetRoot(MD_DISC_DIR));
  ASSERT_TRUE(HostIOSetRoot(host->Path().c_str()));
  ZKSetDisplayMode(ZK_DISPLAY_HEADLESS);
  OSSetFixedFrameMode(true, VI_RETRACE_HZ_60);
  Initialize();
  ASSERT_TRUE(WorldManager::LoadWorld("Vantor_Stadium", false));
}

// Begins a frame seen from the eye towards the target through every game
// view, without ambient light, with the lights' range doubled and the
// world's shadow light.
inline void BeginFrameFrom(const tzVector3& eye, const tzVector3& target) {
  World* world = WorldManager::s_World;
  glBeginFrame();
  tzMatrix4 projection, view;
  glMatrixPerspective(projection, kFieldOfView * TZ_DEGREES_TO_RADIANS, kAspect, kNear, kFar);
  glMatrixLookAt(view, eye, target, tzVector3{0.0f, 0.0f, 1.0f});
  const u32 p = glAllocMatrix(), v = glAllocMatrix();
  glSetMatrix(p, projection);
  glSetMatrix(v, view);
  for (eGLView game : kGameViews) {
    glViewSetProjectionMatrix(game, p);
    glViewSetViewMatrix(game, v);
  }
  glConstantSet("lighting/ambient_colour", tzVector4{{{0.0f, 0.0f, 0.0f, 0.0f}}});
  glConstantSet("lighting/range", tzVector4{{{2.0f, 0.0f, 0.0f, 0.0f}}});
  world->m_pShadowLight = world->GetShadowLight(tzVector3{0.0f, 0.0f, 0.0f}, 1e10f);
}

}  // namespace picturetest
