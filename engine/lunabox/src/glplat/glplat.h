// The graphics platform layer: the operations the portable GL layer calls.
#pragma once

// Called by the engine's start-up before the configuration files are read.
bool glplatPreStartup();
