// A host folder holding a small stand-in package (one empty slide) under the
// file name of every scene of the scene table, so that the game scene
// managers' pushes can be processed without the built disc.  Selected, the
// stand-ins are all there is: the disc under the host folder is an empty
// folder, whatever disc a case before chose.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "global/src/fe/scenelist.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"
#include "tools/fen/fenwriter.h"

namespace standin {

inline const char kPackage[] =
    "presentation standin\n"
    "\n"
    "slide main duration=1\n";

class Packages {
public:
  // Writes every package; a package the writer refuses fails the test.
  void Write() {
    std::set<std::string> written;
    for (int s = 0; s < NUM_SCENES; ++s) {
      const char* file = ScenePackageFile(SceneList(s));
      if (file == nullptr || !written.insert(file).second) continue;
      std::vector<std::uint8_t> bytes;
      std::vector<std::string> errors;
      ASSERT_TRUE(tools::fen::BuildPackage(kPackage, "standin.txt", "standin", file, {}, &bytes, &errors))
          << (errors.empty() ? "" : errors[0]);
      const std::string relative = file[0] == '/' ? file + 1 : file;
      m_Folder.Write(relative, std::string(bytes.begin(), bytes.end()));
    }
  }
  // The host file system over the folder, over no disc.
  ::testing::AssertionResult Select() const {
    if (!DVDSetRoot(m_NoDisc.Path().c_str())) return ::testing::AssertionFailure() << "no empty disc";
    if (!HostIOSetRoot(m_Folder.Path().c_str())) return ::testing::AssertionFailure() << "no host folder";
    if (!tzSelectFileSystem(eLB_HDEV)) return ::testing::AssertionFailure() << "the host file system is refused";
    return ::testing::AssertionSuccess();
  }

private:
  ScratchFolder m_Folder;
  ScratchFolder m_NoDisc;
};

}  // namespace standin
