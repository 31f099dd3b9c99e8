// What a component driven by a scene reports each frame: stay, go back or go
// forward.  The component plays its own sounds; the scene does the push.
#pragma once

enum UpdateResult : int {
  UPDATE_OK = 0,
  UPDATE_GO_BACK = 1,
  UPDATE_GO_FORWARD = 2
};
