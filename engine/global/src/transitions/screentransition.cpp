// Screen transitions (interim).
#include "engine/global/src/transitions/screentransition.h"

eGLView ModeledScreenTransition::s_3DView = GLV_Transitions3D;
