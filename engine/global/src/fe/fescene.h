// FEScene: one loaded package, the camera it is seen through and the
// graphics view it draws into.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/math/matrix.h"

class FEScene {
public:
  // No package; the camera looks from (0, 0, 600) at the origin, y up.
  FEScene();
  // Frees the package.
  ~FEScene();
  FEScene(const FEScene&) = delete;
  FEScene& operator=(const FEScene&) = delete;

  // Reads the package file, checks it and builds its objects, then queues
  // the scene's own resource handle and the package's resources with the
  // resource manager.  False when the file cannot be opened or read or the
  // package is damaged (reported, naming the file).
  bool LoadPackage(const char* fileName);
  // Gives the package's resources and the scene's own handle back to the
  // resource manager; the objects stay until the scene is destroyed.
  void UnloadPackage();
  // Advances the package's presentation.
  void Update(float dt);

  const tzMatrix4& GetCameraMatrix() const { return m_matView; }
  u32 GetRenderView() const { return m_uRenderView; }
  // Called by the resource manager when the next scene's loading starts
  // after this one's last resource; nothing to do.
  void AllResourcesLoadedCallback() {}

  FEPackage* m_pFEPackage = nullptr;   // owned
  // Lower-case hash of the package's file name, set by whoever loads it.
  u32 m_uHashID = 0;
  // All the package's resources are in.
  bool m_bValid = false;
  // The release program's scene manager keeps a scene whose package could
  // not be loaded: it is never updated or drawn.
  bool m_bLoadFailed = false;
  tzMatrix4 m_matView;
  u32 m_uRenderView = 0;
  FESceneResource m_feSceneResourceHandle;
};
