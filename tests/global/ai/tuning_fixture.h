// A scratch folder that serves as both the disc and the host folder, so that a
// tuning table finds the files a case writes in either program (the
// development program reads its ini files from the host folder, the release
// program from the disc).  Names are stored lower-cased, as the disc build
// stores them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "global/src/ai/tweaksbase.h"
#include "sdk/dvd/dvd.h"
#include "sdk/hostio/hostio.h"
#include "tests/support/scratch_folder.h"

class TuningFolder : public ::testing::Test {
protected:
  void SetUp() override {
    tzInitMemory();
    tzInitFileSystem();
    ASSERT_TRUE(DVDSetRoot(m_Folder.Path().c_str()));
    ASSERT_TRUE(HostIOSetRoot(m_Folder.Path().c_str()));
  }

  // Writes an ini file under the name a table asks for.
  void WriteIni(const std::string& name, const std::string& text) const {
    std::string lower = name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    m_Folder.Write(lower, text);
  }
  std::string ReadIni(const std::string& name) const {
    std::string lower = name;
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return m_Folder.Read(lower);
  }

  ScratchFolder m_Folder;
};

// Every key a table reads, in order, and the ones its store lacked.
class KeyRecorder : public TweakKeyListener {
public:
  void KeyRead(const char* key, bool inFile) override {
    keys.push_back(key);
    if (!inFile) missing.push_back(key);
  }
  bool Read(const std::string& key) const {
    for (const std::string& k : keys) {
      if (k == key) return true;
    }
    return false;
  }

  std::vector<std::string> keys;
  std::vector<std::string> missing;
};
