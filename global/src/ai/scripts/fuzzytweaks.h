// The AI scripts' tuning table, on "FuzzyTweaks.ini".  The match object makes
// and reads it with the game table on every transition into match play.
//
// Interim: the play scripts and the tuning of their questions are not built
// yet, so the table holds no values and Init reads nothing (the default disc
// has no such file).
#pragma once

#include "global/src/ai/tweaksbase.h"

constexpr const char* FUZZYTWEAKS_FILE_NAME = "FuzzyTweaks.ini";

class FuzzyTweaks final : public TweaksBase {
public:
  FuzzyTweaks() : TweaksBase(FUZZYTWEAKS_FILE_NAME) {}
  ~FuzzyTweaks() override = default;

  void Init() override {}
};
