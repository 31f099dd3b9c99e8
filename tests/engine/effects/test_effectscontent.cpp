// The default disc's effects: every group the game plays by name is defined,
// both files read without a single complaint, and every template can be drawn
// with the shipped textures.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectstemplate.h"
#include "tests/engine/effects/effectstesthelpers.h"

namespace {

using fxtest::ErrorCapture;
using fxtest::HeapCopy;

const std::string kEffectsDir = std::string(MD_CONTENT_DIR) + "/effects/";

// A file that cannot be opened gives an empty string rather than an error, so callers have to
// check that they got something.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first word of every line that is neither blank nor a comment.
std::vector<std::string> FirstWords(const std::string& path) {
  std::vector<std::string> words;
  std::istringstream lines(ReadText(path));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string word;
    // Extraction fails on a blank line, so word[0] is read only when there is a word. It also
    // skips leading blanks, so an indented '#' line counts as a comment here.
    if (fields >> word && word[0] != '#') words.push_back(word);
  }
  return words;
}

// Both shipped files, read once for all cases with the messages they caused.
class ShippedEffects : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ErrorCapture errors;
    // Templates are loaded before scripts because a group's play lines look their templates up by
    // name while they are being read.
    const std::string templates = ReadText(kEffectsDir + "templates.fx");
    const std::string scripts = ReadText(kEffectsDir + "scripts.fx");
    ASSERT_FALSE(templates.empty());
    ASSERT_FALSE(scripts.empty());
    fxLoadTemplateBundle(HeapCopy(templates), u32(templates.size()), "templates.fx");
    fxLoadGroupBundle(HeapCopy(scripts), u32(scripts.size()), "scripts.fx");
    // The messages are copied out as text because the capture's list is shared and the next
    // ErrorCapture clears it.
    s_Messages = errors.All();
  }
  static void TearDownTestSuite() {
    // Groups go first, since their entries point at the templates.
    fxUnloadGroups();
    fxUnloadTemplates();
  }

  static std::string s_Messages;
};

std::string ShippedEffects::s_Messages;

TEST_F(ShippedEffects, ReadWithoutAnyMessage) { EXPECT_EQ(s_Messages, ""); }

TEST_F(ShippedEffects, EveryGroupTheGamePlaysIsDefinedAndPlaysSomething) {
  const std::vector<std::string> names = FirstWords(kEffectsDir + "groups.txt");
  // A missing groups.txt reads as no names at all, and the loop below would then pass without
  // checking anything.
  ASSERT_GT(names.size(), 100u);
  for (const std::string& name : names) {
    const EffectsGroup* group = fxGetGroup(name.c_str());
    ASSERT_NE(group, nullptr) << "no group " << name;
    EXPECT_GT(group->m_nNumSpecs, 0) << name;
    for (s32 i = 0; i < group->m_nNumSpecs; ++i) EXPECT_NE(group->m_pSpecs[i].m_pTemplate, nullptr) << name;
  }
  // The few groups the engine's own documents name.
  for (const char* name : {"ball_impact", "tackle_impact", "slide_tackle_trail", "dazed", "freeze", "unfreeze",
                           "electrocution", "electric_fence", "camera_flashes", "star", "mushroom", "grass"})
    EXPECT_NE(fxGetGroup(name), nullptr) << name;
}

TEST_F(ShippedEffects, EveryTemplateLivesAndDrawsWithAShippedTexture) {
  // Templates hold their texture as a name hash, so the listed names are hashed the same way for
  // the lookups below.
  std::set<u32> textures;
  for (const std::string& name : FirstWords(kEffectsDir + "effects.txt")) textures.insert(tzStringHash(name.c_str()));
  for (const char* name : {"effects/fx_env_ice", "effects/fx_env_fire", "effects/fx_yellow_glow",
                           "effects/fx_electrocution"})
    EXPECT_TRUE(textures.count(tzStringHash(name))) << name;

  // The file is scanned a second time for its "begin <name>" lines to learn which templates to ask
  // for. Lines with fewer than two words are skipped.
  std::istringstream lines(ReadText(kEffectsDir + "templates.fx"));
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string word, name;
    if (!(fields >> word >> name) || word != "begin") continue;
    ++count;
    const EffectsTemplate* t = fxGetTemplate(tzStringHash(name.c_str()));
    ASSERT_NE(t, nullptr) << name;
    // The range is taken as a full width centred on the base, so the lowest value must stay above
    // zero: base 2 with range 1 gives 1.5 and passes, base 1 with range 2 gives 0 and fails.
    EXPECT_GT(t->m_rParticleLife.base - 0.5f * t->m_rParticleLife.range, 0.0f) << name;
    EXPECT_GT(t->m_rNumber.base - 0.5f * t->m_rNumber.range, 0.0f) << name;
    EXPECT_TRUE(textures.count(t->m_hTexture)) << name << " names a texture the bundle lacks";
    // The frame rate is checked only for animated templates; a single frame may have a rate of
    // zero.
    if (t->m_nFrames > 1) {
      EXPECT_GT(t->m_rFPS.base - 0.5f * t->m_rFPS.range, 0.0f) << name;
    }
  }
  EXPECT_GT(count, 30);
}

}  // namespace
