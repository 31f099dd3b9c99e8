// The developer tools' frame tasks that the start-up registers: the host
// link, the test task and the statistics gatherer (the tweaker's task is in
// tweakertask.h).
//
// Interim: the tasks run and do nothing; no host command arrives, no test or
// statistics run is made.
#pragma once

#include "engine/global/src/core/taskman.h"
#include "global/src/main/tweakertask.h"

class ComUpdateTask : public tzTask {
public:
  void Run(float dt) override;
  const char* GetName() override { return "Com Update"; }
};

class TestTask : public tzTask {
public:
  // Once at start-up, whether or not the task is registered.
  static void Initialize();
  void Run(float dt) override {}
  const char* GetName() override { return "Test"; }
};

class StatsGatherer : public tzTask {
public:
  void Run(float dt) override {}
  const char* GetName() override { return "StatsGathererTask"; }
};
