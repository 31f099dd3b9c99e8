// The developer's AI sandbox as the field player meets it: a test staged from
// the developer menu may drive a field player instead of its own AI.  The
// release program has none.
#pragma once

#include "engine/global/src/core/types.h"

class cFielder;

#if !TZ_RELEASE
class AISandbox {
public:
  // Runs the active test on the field player; true when the test drives it
  // in this step (it then calculates no desire and runs no desire,
  // avoidance or action update).
  static bool UpdateFielder(float dt, cFielder* pFielder);
};
#endif
