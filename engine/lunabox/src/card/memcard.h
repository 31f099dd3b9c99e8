// The console's memory cards.
//
// Interim: the platform's card library is not started yet; only the flag the
// game checks is kept.
#pragma once

class MemCard {
public:
  // Once at start-up: starts the platform's card library.
  static void InitPlatformLibrary();
  // Set once the card library has started.
  static bool s_InitDone;
};
