// The developer tools' frame tasks that the start-up registers: the host
// link and the statistics gatherer (the tweaker's task is in tweakertask.h,
// the test task in testtask.h).
//
// The host-link task polls the host command listener.  Interim: the
// statistics gatherer runs and does nothing; no statistics run is made.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "global/src/main/tweakertask.h"

class ComUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Com Update"; }
};

class StatsGatherer : public tzTask {
public:
  void Run(float dt) override {}
  const char* GetName() override { return "StatsGathererTask"; }
};
