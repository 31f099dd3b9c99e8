// The profiler's named brackets around pieces of frame work.
//
// For now the brackets record nothing: the profiler that builds the per-frame
// tree from them comes later.  They are empty outside the development
// configuration, and stay so.
#pragma once

class CProfileManager {
public:
  // Call when a named piece of work begins; every call is matched by one
  // Stop_Profile.  No effect on results.
  static void Start_Profile(const char* name);
  // Call when the piece of work begun last ends.
  static void Stop_Profile();
};
