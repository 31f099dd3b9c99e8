// The disc streams' tool half: the stream list's checks, the files a family
// expands to, the stream list and the file layouts it writes, and the
// program run on a small list.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/global/src/core/endian.h"
#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "tools/soundtool/streamfiles.h"

namespace {

using toolstest::Joined;
using namespace soundtool;

// A values line gives a family's words, and a stream line that ends in a family's name stands for
// one file per word. The placeholder is the whole "%sx": with fennet, chants/%sx.dsp becomes
// chants/fennet.dsp. Words are lower-cased in file names (Snouta gives snouta), anc_home and
// anc_away name the same files on purpose, and "-" marks a stream without a name.
const char* kList =
    "values team fennet vantor\n"
    "values scorer Snouta Cln\n"
    "stream FE_Title fe/title.dsp stereo music 0.5 loop\n"
    "stream stad_captain_chant chants/%sx.dsp stereo chant 0.3 once team\n"
    "stream anc_goal_scorer announcer/goal_%sx.dsp stereo voice 0.2 once scorer\n"
    "stream anc_home announcer/team_%sx.dsp stereo voice 0.2 once team\n"
    "stream anc_away announcer/team_%sx.dsp stereo voice 0.2 once team\n"
    "stream - crowd/heckle.dsp mono voice 0.2 once\n";

// Reads four bytes as a big-endian number, the byte order of the stream headers. There is no
// bounds check, so the string must hold at least four bytes from the given offset.
u32 BE32(const std::string& s, std::size_t at) { return tzReadBigU32(s.data() + at); }

TEST(StreamList, FamiliesExpandToAFilePerWordAndTheListKeepsThePlaceholder) {
  StreamList list;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseStreamList(kList, &list, &errors)) << Joined(errors);
  ASSERT_EQ(list.streams.size(), 6u);
  EXPECT_EQ(ExpandStreamFile(list, list.streams[1]), (std::vector<std::string>{"chants/fennet.dsp", "chants/vantor.dsp"}));
  EXPECT_EQ(ExpandStreamFile(list, list.streams[2]),
            (std::vector<std::string>{"announcer/goal_snouta.dsp", "announcer/goal_cln.dsp"}));
  std::string names;
  // The six streams give 1 + 2 + 2 + 2 + 0 + 1 = 8 files, in list order and, within a family, in
  // the order of its words. The 0 is anc_away, whose files anc_home has already added.
  const std::vector<StreamFile> files = BuildStreamFiles(list, &names);
  std::vector<std::string> paths;
  for (const StreamFile& f : files) paths.push_back(f.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"fe/title.dsp", "chants/fennet.dsp", "chants/vantor.dsp",
                                             "announcer/goal_snouta.dsp", "announcer/goal_cln.dsp",
                                             "announcer/team_fennet.dsp", "announcer/team_vantor.dsp",
                                             "crowd/heckle.dsp"}))
      << "a file two names share is written once";
  // The newline in front ties each match to the start of a line. Names are written in lower case,
  // and a family stays one line with its placeholder instead of a line per file.
  EXPECT_NE(names.find("\nfe_title = fe/title.dsp\n"), std::string::npos) << names;
  EXPECT_NE(names.find("\nstad_captain_chant = chants/%sx.dsp\n"), std::string::npos);
  EXPECT_NE(names.find("\nanc_away = announcer/team_%sx.dsp\n"), std::string::npos);
  EXPECT_EQ(names.find("heckle"), std::string::npos) << "a file without a name is not listed";
}

// The expected sizes are worked out from the sample counts, and the header fields are read at
// fixed offsets, so a shift of any part of the layout shows up here.
TEST(StreamList, TheLayoutsHoldWholeUnitsWithTheInterleaveAndPaddedLastBlocks) {
  const std::vector<s16> left = SynthesizeStream(STREAM_MUSIC, 3, 1.1, 0);
  const std::vector<s16> right = SynthesizeStream(STREAM_MUSIC, 3, 1.1, 1);
  ASSERT_EQ(left.size() % kStreamSampleUnit, 0u);
  ASSERT_NE(left, right) << "the channels differ";
  const std::string stereo = StereoStreamFile(left, right, true);
  // Each channel's bytes, at 14 samples to 8 bytes. The division loses nothing only because the
  // samples fill whole units.
  const u32 bytes = static_cast<u32>(left.size() / 14 * 8);
  EXPECT_EQ(BE32(stereo, 4), kStreamInterleave);
  EXPECT_EQ(BE32(stereo, 8), bytes);
  EXPECT_EQ(BE32(stereo, 12), left.size()) << "the left header's samples";
  EXPECT_EQ(BE32(stereo, 12 + 8), kStreamRate);
  // The stereo file opens with 12 bytes, then a header of 96 bytes per channel: the left one at
  // 12, the right one at 108, and the data from 204.
  EXPECT_EQ(BE32(stereo, 108), right.size());
  // What each channel has left after its whole interleaved blocks. It must not be zero here, or
  // the padding of the last blocks would go untested.
  const u32 last = bytes % kStreamInterleave;
  ASSERT_NE(last, 0u);
  // Each channel's last block is rounded up to 32 bytes by itself: a rest of 40 bytes would take
  // (40 + 31) & ~31 = 64.
  EXPECT_EQ(stereo.size(), 204 + 2 * (bytes - last) + 2 * ((last + 31) & ~31u));
  const std::string mono = MonoStreamFile(left, false);
  // A mono file is one 96-byte header and the data, with no interleave and no padding.
  EXPECT_EQ(mono.size(), 96 + bytes);
  EXPECT_EQ(BE32(mono, 0), left.size());
}

TEST(StreamList, MalformedLinesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Some cases mark where a rule ends. A length of 0 or 61 seconds is refused, and so is "1s",
  // whose number is followed by more text. The name a=b would be unreadable in a list of "name =
  // file" lines. Two streams may share a file, as anc_home and anc_away do, but not when one wants
  // it stereo and the other mono.
  const Case cases[] = {
      {"stream a x.dsp stereo music 1\n", "expected"},
      {"strem a x.dsp stereo music 1 loop\n", "expected"},
      {"stream a x.dsp quad music 1 loop\n", "\"mono\" or \"stereo\""},
      {"stream a x.dsp stereo noise 1 loop\n", "\"music\", \"voice\" or \"chant\""},
      {"stream a x.dsp stereo music 0 loop\n", "number of seconds"},
      {"stream a x.dsp stereo music 61 loop\n", "number of seconds"},
      {"stream a x.dsp stereo music 1s loop\n", "number of seconds"},
      {"stream a x.dsp stereo music 1 twice\n", "\"loop\" or \"once\""},
      {"stream a X.dsp stereo music 1 loop\n", "lower-case relative name"},
      {"stream a ../x.dsp stereo music 1 loop\n", "lower-case relative name"},
      {"stream a x.wav stereo music 1 loop\n", "lower-case relative name"},
      {"stream a x%sx.dsp stereo music 1 loop\n", "exactly when the line names a family"},
      {"values t a b\nstream a x.dsp stereo music 1 loop t\n", "exactly when the line names a family"},
      {"stream a x%sx.dsp stereo music 1 loop t\n", "no \"values\" line"},
      {"values t a\nvalues t b\n", "new family"},
      {"stream A x.dsp stereo music 1 loop\nstream a y.dsp stereo music 1 loop\n", "listed twice"},
      {"stream a=b x.dsp stereo music 1 loop\n", "cannot keep"},
      {"stream a x.dsp stereo music 1 loop\nstream b x.dsp mono music 1 loop\n", "as another stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StreamList list;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseStreamList(c.text, &list, &errors));
    EXPECT_NE(Joined(errors).find(c.message), std::string::npos) << Joined(errors);
    EXPECT_NE(Joined(errors).find("line "), std::string::npos);
  }
}

TEST(StreamListProgram, WritesTheStreamsTheirListAndTheirManifestLines) {
  ScratchFolder dir;
  dir.Write("streams.txt", kList);
  const std::string run = std::string(MD_SOUNDTOOL_PROGRAM) + " --streams " + (dir / "streams.txt").string() +
                          " --streams-out " + (dir / "out").string() + " 2>" + (dir / "log").string();
  ASSERT_EQ(std::system(run.c_str()), 0) << dir.Read("log");
  // Only the size is compared, which follows from the kind, the length and the layout, so the
  // samples made here need not be the ones the program made for this stream.
  EXPECT_EQ(dir.Read("out/chants/vantor.dsp").size(), StereoStreamFile(SynthesizeStream(STREAM_CHANT, 0, 0.3, 0),
                                                                       SynthesizeStream(STREAM_CHANT, 0, 0.3, 1), false)
                                                          .size());
  const std::string manifest = dir.Read("out/streams.manifest");
  EXPECT_NE(manifest.find("build:audio/streams/chants/vantor.dsp audio/data/streams/chants/vantor.dsp both\n"),
            std::string::npos)
      << manifest;
  // The list of names is itself a line of the manifest, with the extra word "host" that the stream
  // files' lines do not have.
  EXPECT_NE(manifest.find("build:audio/streams/StreamNames.txt audio/data/streams/StreamNames.txt both host\n"),
            std::string::npos);
  EXPECT_NE(dir.Read("out/StreamNames.txt").find("anc_goal_scorer = announcer/goal_%sx.dsp"), std::string::npos);
  // --streams without --streams-out, and with an option of the CSV mode beside it. The program
  // must refuse this instead of running the half it could.
  const std::string half = std::string(MD_SOUNDTOOL_PROGRAM) + " --streams " + (dir / "streams.txt").string() +
                           " --cpp " + (dir / "cpp").string() + " 2>" + (dir / "log").string();
  EXPECT_NE(std::system(half.c_str()), 0) << "one mode at a time, each whole";
  EXPECT_NE(dir.Read("log").find("--streams and --streams-out"), std::string::npos) << dir.Read("log");
  // FE_TITLE and FE_Title differ only in case. Names are lower-cased in the written list, where
  // the two would become the same entry.
  dir.Write("streams.txt", std::string(kList) + "stream FE_TITLE other.dsp stereo music 1 loop\n");
  EXPECT_NE(std::system(run.c_str()), 0);
  EXPECT_NE(dir.Read("log").find("listed twice"), std::string::npos) << dir.Read("log");
}

}  // namespace
