// The demonstration match's banner along the top of the screen.
#pragma once

#include "global/src/fe/overlay/baseoverlayhandler.h"

class DemoOverlay : public BaseOverlayHandler {
public:
  DemoOverlay() : BaseOverlayHandler(POSITION_TOP, OVERLAY_VISIBLE_ALWAYS) {}
  ~DemoOverlay() override = default;

  void Update(float dt) override { BaseOverlayHandler::Update(dt); }
#if TZ_RELEASE
  // The front end shows the banner a few seconds into the match.
  void SceneCreated() override { SetVisible(false); }
#endif
};
