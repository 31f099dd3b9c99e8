// The developer tools' frame tasks that the start-up registers: the tweaker,
// the host link, the test task and the statistics gatherer.
//
// Interim: the tasks run and do nothing; the tweaker is never opened, no host
// command arrives, no test or statistics run is made.
#pragma once

#include "engine/global/src/core/taskman.h"

class TweakerTask : public tzTask {
public:
  void Run(float dt) override {}
  const char* GetName() override { return "Tweaker"; }
};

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
