// Screen transitions drawn with models.
//
// Interim: no transition is drawn; the view they draw into is kept.
#pragma once

#include "engine/global/src/gl/glview.h"

class ModeledScreenTransition {
public:
  // The view model-driven transitions draw in.
  static eGLView s_3DView;
};
