// The front end's animated models.
//
// Interim: no model is loaded or drawn yet.
#pragma once

#include "engine/global/src/core/singleton.h"

class FEAnimModelManager : public tzSingleton<FEAnimModelManager> {
public:
  void Initialize() {}
  void Update(float dt) {}
};
