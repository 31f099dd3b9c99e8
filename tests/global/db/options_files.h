// The option files a test writes where each program reads them: the host
// folder for the development program, the disc for the release program (both
// hold their names in lower case).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

class OptionsFiles {
public:
  OptionsFiles() {
    tzInitMemory();
    tzInitFileSystem();
#if TZ_RELEASE
    EXPECT_TRUE(DVDSetRoot(m_Folder.Path().c_str()));
    EXPECT_TRUE(tzSelectFileSystem(eLB_DVDOPEN));
#else
    EXPECT_TRUE(HostIOSetRoot(m_Folder.Path().c_str()));
#endif
  }

  void Write(const std::string& name, const std::string& text) const { m_Folder.Write(Lower(name), text); }
  void Remove(const std::string& name) const {
    std::error_code ec;
    std::filesystem::remove(m_Folder / Lower(name), ec);
  }

private:
  static std::string Lower(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name;
  }

  ScratchFolder m_Folder;
};
