// The disc builder's generated sources: manifest lines "build:<file>" take
// their file from the folder the build generates into.
#include "tools/discbuild/discbuild.h"

#include <gtest/gtest.h>

#include "tests/tools/tools_test_util.h"

#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"

namespace {

using namespace tools::discbuild;
using toolstest::Joined;

// Content, generated files and output each have a folder of their own. global.glt exists only in
// the generated folder, so finding it on a disc shows where the builder looked.
class GeneratedSourceTest : public testing::Test {
protected:
  void SetUp() override {
    m_Content.Write("ini/glx.ini", "[glx]\n");
    m_Generated.Write("art/global.glt", "GLTB");
    // No stamp is set; the tests here look at the discs and the depfile only.
    m_Options.contentDir = m_Content.Path().string();
    m_Options.generatedDir = m_Generated.Path().string();
    m_Options.manifest = (m_Content / "disc.manifest").string();
    m_Options.outDir = m_Out.Path().string();
    m_Options.depfile = (m_Out / "disc.d").string();
  }

  ScratchFolder m_Content;
  ScratchFolder m_Generated;
  ScratchFolder m_Out;
  DiscBuildOptions m_Options;
};

TEST_F(GeneratedSourceTest, AGeneratedFileGoesOnTheDiscAndIntoTheDepfile) {
  m_Content.Write("disc.manifest",
                  "ini/glx.ini           glx.ini          both host\n"
                  "build:art/global.glt  art/Global.glt   both\n");
  std::vector<std::string> errors;
  ASSERT_TRUE(BuildDiscs(m_Options, &errors)) << Joined(errors);
  EXPECT_EQ(m_Out.Read("disc/art/global.glt"), "GLTB");
  EXPECT_EQ(m_Out.Read("disc-release/art/global.glt"), "GLTB");
  // The depfile must name the generated file by its full path, so that generating it anew causes a
  // new build.
  EXPECT_NE(m_Out.Read("disc.d").find((m_Generated / "art/global.glt").string()), std::string::npos);
}

TEST_F(GeneratedSourceTest, GeneratedSourcesNeedTheirFolderAndStayInside) {
  struct Case {
    const char* manifest;
    bool withFolder;
    const char* error;
  };
  // The first case names a file that does exist, so only the missing folder option can make it
  // fail. The second leaves the folder, and the third is well formed but names a file that is not
  // there.
  const Case cases[] = {
      {"build:art/global.glt art/global.glt both\n", false, "no --generated folder"},
      {"build:../escape.glt art/global.glt both\n", true, "must be a relative path"},
      {"build:art/absent.glt art/global.glt both\n", true, "is not a file in"},
  };
  for (const Case& c : cases) {
    m_Content.Write("disc.manifest", c.manifest);
    // Works on a copy, so clearing the folder for one case does not carry over into the next.
    DiscBuildOptions options = m_Options;
    if (!c.withFolder) options.generatedDir.clear();
    std::vector<std::string> errors;
    EXPECT_FALSE(BuildDiscs(options, &errors)) << c.manifest;
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << c.manifest << Joined(errors);
  }
}

}  // namespace
