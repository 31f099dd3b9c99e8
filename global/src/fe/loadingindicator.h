// The release program's loading indicator.
//
// Interim: it records that it is on; nothing is drawn.
#pragma once

class LoadingIndicator {
public:
  // Shown by the post-retrace callback while a load runs.
  static void TurnOn();
  static bool s_bOn;
};
