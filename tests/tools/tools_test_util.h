// Helpers shared by the content tools' tests.
#pragma once

#include <string>
#include <vector>

namespace toolstest {

// The tools' error lists as one text, a line each, so a failure shows them all.
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

}  // namespace toolstest
