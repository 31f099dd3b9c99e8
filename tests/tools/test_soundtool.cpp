// The sound project builder: the CSV's checks, hash collisions, the stacks'
// room, the encoder against the kit's own decoding, and the program run on a
// small CSV.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/scratch_folder.h"
#include "tests/tools/tools_test_util.h"
#include "sdk/sonora/adpcm.h"
#include "tools/soundtool/adpcmencode.h"
#include "tools/soundtool/soundcsv.h"
#include "tools/soundtool/synth.h"
#include "tools/soundtool/tablewriter.h"

namespace {

using toolstest::Joined;
using namespace soundtool;

// The project the tests below share. GRPB, SFX_Two and the row CHARSFX_B are marked dev and the
// rest both, so the development program gets two groups, three sounds and two rows, and the
// release program one group, two sounds and one row. A change here shifts the counts and IDs the
// tests spell out.
const char* kSmall =
    "group,GRPA,3,permanent,GRPA,both\n"
    "group,GRPB,4,captain,grpb,dev\n"
    "sound,SFX_One,GRPA,tone,440,440,0.05,0.5,0,2,both\n"
    "sound,SFX_Two,GRPB,noise,2000,0,0.05,0.3,1,2,dev\n"
    "sound,SFX_Three,GRPA,sweep,200,400,0.05,0.4,0,12,both\n"
    "table,TAB,tabsoundproperties.htm,both\n"
    "row,TAB,CHARSFX_A,SFX_Three,0.5,0,0.5,1,0,both\n"
    "row,TAB,CHARSFX_B,SFX_Two,1,0,0,4,0,dev\n";

// One parsed CSV is built twice, once for each program, so that what differs between the two sets
// comes from the last field of the lines alone.
TEST(SoundCsv, EachProgramGetsItsOwnGroupsSoundsIDsAndRows) {
  SoundCsv csv;
  std::vector<std::string> errors, warnings;
  ASSERT_TRUE(ParseSoundCsv(kSmall, &csv, &errors)) << Joined(errors);
  SoundSet dev, release;
  ASSERT_TRUE(BuildSoundSet(csv, CONFIG_DEV, &dev, &errors, &warnings)) << Joined(errors);
  ASSERT_TRUE(BuildSoundSet(csv, CONFIG_RELEASE, &release, &errors, &warnings)) << Joined(errors);
  // Groups come first, then sounds, each in CSV order: GRPA 3, GRPB 4, SFX_One 0, SFX_Two 1,
  // SFX_Three 2. Groups keep the ID written on their line, while sounds are numbered from 0 as
  // they are taken.
  ASSERT_EQ(dev.defines.size(), 5u);
  EXPECT_EQ(dev.defines[1], (std::pair<std::string, std::uint32_t>("GRPB", 4)));
  EXPECT_EQ(dev.defines[4], (std::pair<std::string, std::uint32_t>("SFX_Three", 2)));
  // The fifth field of a group line is kept as written, so this is "grpb" and not the group's name
  // "GRPB".
  EXPECT_EQ(dev.rowNames[1], "grpb");
  // Without GRPB and SFX_Two the list is GRPA, SFX_One 0, SFX_Three 1. SFX_Three is 2 in the
  // development program, so an ID means nothing without knowing which program it belongs to.
  ASSERT_EQ(release.defines.size(), 3u);
  EXPECT_EQ(release.defines[2], (std::pair<std::string, std::uint32_t>("SFX_Three", 1))) << "IDs count per program";
  EXPECT_EQ(dev.rows["TAB"].size(), 2u);
  EXPECT_EQ(release.rows["TAB"].size(), 1u);
  EXPECT_TRUE(warnings.empty()) << Joined(warnings);
  // The written C++ is checked by fragments: the accessor class takes its prefix from the table's
  // name, the row's fractions become float literals even when whole (0 gives 0.0f), and its last
  // two fields stay integers.
  const TableSources sources = WriteTableSources(release, "t.h");
  EXPECT_NE(sources.header.find("class TABSoundPropAccessor final"), std::string::npos);
  EXPECT_NE(sources.source.find("{\"CHARSFX_A\", \"SFX_Three\", 0.5f, 0.0f, 0.5f, 1, 0}"), std::string::npos)
      << sources.source;
  EXPECT_NE(sources.source.find("{0u, \"SFX_One\", 0u}"), std::string::npos) << sources.source;
}

// These faults can be seen from one line by itself, so the parser reports them. Faults between
// lines, such as a row naming an absent table, pass the parser and are left to BuildSoundSet, as
// the next test shows.
TEST(SoundCsv, MalformedLinesAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"bogus,A,1,both\n", "line 1: unknown line kind 'bogus'"},
      {"group,A,1,permanent,both\n", "a group line has 6 fields"},
      {"group,A,1,permanent,A,never\n", "dev, release or both"},
      {"group,A,70000,permanent,A,both\n", "group ID '70000'"},
      {"group,A,1,bench,A,both\n", "unknown group role"},
      {"group,A,1,permanent,B,both\n", "other letter case"},
      {"# note\n\ngroup,A,1,permanent,A,both\nsound,S,A,buzz,1,1,1,1,0,2,both\n", "line 4: unknown sample kind"},
      {"sound,S,A,tone,1,1,99,1,0,2,both\n", "out of range"},
      {"sound,S!,A,tone,1,1,1,1,0,2,both\n", "is not a name"},
      {"row,T,X,Y,2,0,0,1,0,both\n", "out of range"},
  };
  for (const Case& c : cases) {
    SoundCsv csv;
    // A fresh list for each case, so a message left by an earlier case cannot satisfy a later one.
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSoundCsv(c.text, &csv, &errors)) << c.text;
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << c.text << "\n" << Joined(errors);
  }
}

// Each text parses, hence the ASSERT_TRUE on the parser. The refusal has to come from
// BuildSoundSet, which sees a program's groups, sounds, tables and rows together.
TEST(SoundCsv, NamesThatShareALowerCaseHashOrDanglingReferencesAreRefused) {
  struct Case {
    const char* text;
    const char* error;
  };
  // SFX and sfx differ as written but are the same once lower-cased, so their hashes meet. The
  // fourth and fifth cases mirror each other: a row whose table is absent, and a table that no row
  // fills.
  const Case cases[] = {
      {"group,A,1,other,A,both\nsound,SFX,A,tone,1,1,1,1,0,2,both\nsound,sfx,A,tone,1,1,1,1,0,2,both\n",
       "shares its lower-case hash"},
      {"group,A,1,other,A,both\ngroup,B,1,other,B,both\n", "group ID 1 is used twice"},
      {"group,A,1,other,A,both\nsound,S,Z,tone,1,1,1,1,0,2,both\n", "names group 'Z'"},
      {"group,A,1,other,A,both\nrow,T,X,Y,1,0,0,1,0,both\n", "table 'T', which this program does not have"},
      {"group,A,1,other,A,both\ntable,T,t.htm,both\n", "has no rows"},
  };
  for (const Case& c : cases) {
    SoundCsv csv;
    SoundSet set;
    std::vector<std::string> errors, warnings;
    ASSERT_TRUE(ParseSoundCsv(c.text, &csv, &errors)) << Joined(errors);
    EXPECT_FALSE(BuildSoundSet(csv, CONFIG_DEV, &set, &errors, &warnings)) << c.text;
    EXPECT_NE(Joined(errors).find(c.error), std::string::npos) << Joined(errors);
  }
}

// Two limits are tried in turn: what one match can need at most, and what the permanent groups
// take by themselves. Each refusal changes the size of a single group, so the message found can be
// tied to it.
TEST(SoundCsv, TheStacksMustHoldThePermanentGroupsAndTheLargestMatch) {
  SoundSet set;
  set.groups.resize(8);
  const char* roles[] = {"permanent", "hud", "surface", "stadium", "captain", "captain", "sidekick", "sidekick"};
  ProjectImages images;
  // The loop index serves as the group's place, its ID, its role's place and the key of its size,
  // which keeps the four in step.
  for (std::uint16_t g = 0; g < 8; ++g) {
    set.groups[g].id = g;
    set.roles.push_back(roles[g]);
    images.groupBytes[g] = 0x40000;
  }
  std::vector<std::string> errors;
  EXPECT_TRUE(CheckStackFit(set, images, &errors)) << Joined(errors);   // 7 x 0x40000 = 0x1C0000
  // Group 6 counts once in the largest match, so the sum goes from 0x1C0000 to 0x1C0000 + 0x4B001
  // = 0x20B001.
  images.groupBytes[6] = 0x40000 + 0x4B001;                             // one byte over 0x20B000
  EXPECT_FALSE(CheckStackFit(set, images, &errors));
  EXPECT_NE(Joined(errors).find("largest match set"), std::string::npos);
  // Group 6 goes back to its old size and the errors are cleared below, so that the next refusal
  // is due to the permanent group alone and not to the match set.
  images.groupBytes[6] = 0x40000;
  images.groupBytes[0] = kPrimaryStackBytes + 1;
  errors.clear();
  EXPECT_FALSE(CheckStackFit(set, images, &errors));
  EXPECT_NE(Joined(errors).find("permanent groups"), std::string::npos);
}

// For each kind of sound the samples are encoded, the info bytes are read back with the kit's
// reader, and the data is decoded both by the kit and by the tool's own decoder. Only the tone is
// made as a loop, so the loop checks at the end run for that kind alone.
TEST(SoundEncoder, TheKitDecodesWhatTheEncoderWroteAndLoopsLoopSeamlessly) {
  for (SynthKind kind : {SYNTH_TONE, SYNTH_NOISE, SYNTH_SWEEP}) {
    SynthSpec spec;
    spec.kind = kind;
    spec.f1 = 700;
    spec.f2 = 1400;
    spec.seconds = 0.2;
    spec.loop = kind == SYNTH_TONE;
    const std::vector<std::int16_t> pcm = Synthesize(spec);
    const EncodedSample e = EncodeAdpcm(pcm, spec.loop, 0);
    // ADPCM packs 14 samples into a frame of 8 bytes, and a last frame that is not full still
    // takes all 8. For 15 samples this is (15 + 13) / 14 = 2 frames, 16 bytes.
    ASSERT_EQ(e.data.size(), (pcm.size() + 13) / 14 * 8);
    const std::string info = AdpcmInfoBytes(e.info);
    ASSERT_EQ(info.size(), SND_ADPCM_INFO_SIZE);
    const SND_ADPCM_PARAMS p = sndADPCMReadInfo(reinterpret_cast<const std::uint8_t*>(info.data()));
    // Each sample is predicted from the two before it, so decoding has to start from the history
    // stored in the info and not from whatever was decoded last.
    SND_ADPCM_STATE state{p.yn1, p.yn2};
    std::vector<std::int16_t> kit(pcm.size());
    sndADPCMDecode(e.data.data(), static_cast<std::uint32_t>(pcm.size()), p.coefs, state, kit.data());
    const std::vector<std::int16_t> own = DecodeAdpcm(e, static_cast<std::uint32_t>(pcm.size()), false, 0);
    // The two decoders must agree on every sample, not just closely. A small difference would feed
    // into the following predictions and grow.
    EXPECT_EQ(kit, own) << kind;
    double error = 0, signal = 0;
    for (std::size_t i = 0; i < pcm.size(); ++i) {
      // The first factor is made a double before the product, because the square of a 16-bit
      // difference can pass the range of int: 65535 squared is about 4.29e9.
      error += double(pcm[i] - kit[i]) * (pcm[i] - kit[i]);
      signal += double(pcm[i]) * pcm[i];
    }
    // Both sums are energies, so a ratio of 1 to 100 is 10 * log10(100) = 20 dB.
    EXPECT_LT(error, signal * 0.01) << "better than 20 dB, kind " << kind;
    if (spec.loop) {
      // Asking for twice the length makes the decoder jump back once. The second half equals the
      // first only if the history restored at the jump is the one the sample started with, which
      // the loopYn1 check below states directly.
      const std::vector<std::int16_t> twice = DecodeAdpcm(e, static_cast<std::uint32_t>(2 * pcm.size()), true, 0);
      EXPECT_TRUE(std::equal(twice.begin(), twice.begin() + pcm.size(), twice.begin() + pcm.size()));
      EXPECT_EQ(p.loopYn1, p.yn1);
    }
  }
}

TEST(SoundToolProgram, WritesBothProgramsFilesAndRefusesABadCsv) {
  ScratchFolder dir;
  dir.Write("sounds.csv", kSmall);
  // The redirection is left off here and added at each run. Each run empties the log first, so the
  // log read afterwards holds that run's messages only.
  const std::string base = std::string(MD_SOUNDTOOL_PROGRAM) + " --csv " + (dir / "sounds.csv").string() +
                           " --project-dev " + (dir / "dev").string() + " --project-release " +
                           (dir / "release").string() + " --cpp " + (dir / "cpp").string();
  ASSERT_EQ(std::system((base + " 2>" + (dir / "log").string()).c_str()), 0) << dir.Read("log");
  for (const char* f : {"dev/brevanne.pool", "dev/brevanne.samp", "release/brevanne.proj", "release/brevanne.sdir",
                        "cpp/soundtables_dev.h", "cpp/soundtables_release.cpp"})
    EXPECT_FALSE(dir.Read(f).empty()) << f;
  EXPECT_EQ(dir.Read("dev/brevanne.pool").substr(0, 4), "SPOL");
  // The same files are asked for again, now with sfx_one, which shares its lower-case hash with
  // SFX_One. The exit code has to show the refusal, since a build goes by that and not by the log.
  dir.Write("sounds.csv", std::string(kSmall) + "sound,sfx_one,GRPA,tone,1,1,1,1,0,2,both\n");
  EXPECT_NE(std::system((base + " 2>" + (dir / "log").string()).c_str()), 0);
  EXPECT_NE(dir.Read("log").find("shares its lower-case hash"), std::string::npos) << dir.Read("log");
}

// The development project carries each of its property tables as the page
// the sound designer's reload reads (a header row its reader skips, then six
// cells a row: type, kit sound, volume, delay, reverb, volume group, in the
// development program's rows), with the disc manifest's line for it; a
// table of the release program alone gets none, and the release project
// none at all.  The numbers read back as the compiled table's floats.
TEST(SoundToolProgram, TheDevelopmentProjectHoldsEachOfItsTablesAsAPage) {
  ScratchFolder dir;
  // CHARSFX_D is there for its volume, which has more digits than the usual six of printed floats,
  // and for its last field, 5, which has no cell on the page. ALT exists for the release program
  // only.
  dir.Write("sounds.csv", std::string(kSmall) +
                              "row,TAB,CHARSFX_D,SFX_One,0.12345678,0.1,0.7,253,5,both\n"
                              "table,ALT,altsoundproperties.htm,release\n"
                              "row,ALT,CHARSFX_C,SFX_One,0.2,0,0,2,0,release\n");
  const std::string run = std::string(MD_SOUNDTOOL_PROGRAM) + " --csv " + (dir / "sounds.csv").string() +
                          " --project-dev " + (dir / "dev").string() + " --project-release " +
                          (dir / "release").string() + " --cpp " + (dir / "cpp").string() + " 2>" +
                          (dir / "log").string();
  ASSERT_EQ(std::system(run.c_str()), 0) << dir.Read("log");

  // The whole text is compared, not searched, so a line for ALT would fail here as well.
  EXPECT_EQ(dir.Read("dev/soundproperties.manifest"),
            "# The sound-property tables as HTML pages, written by md_soundtool.\n"
            "build:audio/dev/tabsoundproperties.htm audio/tabsoundproperties.htm dev\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "dev/altsoundproperties.htm"));
  for (const auto& entry : std::filesystem::directory_iterator(dir / "release"))
    EXPECT_NE(entry.path().extension(), ".htm") << entry.path();

  // The page's cells in order.
  const std::string page = dir.Read("dev/tabsoundproperties.htm");
  std::vector<std::string> cells;
  // Each pass takes the text between a cell's tags, where 4 is the length of the opening tag, and
  // goes on from the closing tag. The header's cells have to be td too, or the count below comes
  // out short.
  for (size_t at = page.find("<td>"); at != std::string::npos; at = page.find("<td>", at)) {
    const size_t end = page.find("</td>", at);
    ASSERT_NE(end, std::string::npos);
    cells.push_back(page.substr(at + 4, end - at - 4));
    at = end;
  }
  const std::vector<std::string> header = {"!Type", "Sound", "Volume", "Delay", "Reverb", "Group"};
  // One header row and three data rows of six cells. This has to stop the test when it fails,
  // because the loop below indexes the cells without checking.
  ASSERT_EQ(cells.size(), 6u * 4u) << page;
  EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.begin() + 6), header);
  const struct {
    const char* type;
    const char* sound;
    float volume, delay, reverb;
    int group;
  } rows[] = {{"CHARSFX_A", "SFX_Three", 0.5f, 0.0f, 0.5f, 1},
              {"CHARSFX_B", "SFX_Two", 1.0f, 0.0f, 0.0f, 4},
              {"CHARSFX_D", "SFX_One", 0.12345678f, 0.1f, 0.7f, 253}};
  for (size_t r = 0; r < 3; ++r) {
    // The header takes cells 0 to 5, so row 0 starts at cell 6 and row 2 at cell 18.
    const std::string* row = &cells[6 * (r + 1)];
    EXPECT_EQ(row[0], rows[r].type);
    EXPECT_EQ(row[1], rows[r].sound) << rows[r].type;
    // The cell is read as a float and compared exactly. The page may spell a number in any way
    // that reads back to the same float, but a rounded 0.123457 would fail.
    EXPECT_EQ(std::strtof(row[2].c_str(), nullptr), rows[r].volume) << rows[r].type << " " << row[2];
    EXPECT_EQ(std::strtof(row[3].c_str(), nullptr), rows[r].delay) << rows[r].type << " " << row[3];
    EXPECT_EQ(std::strtof(row[4].c_str(), nullptr), rows[r].reverb) << rows[r].type << " " << row[4];
    EXPECT_EQ(row[5], std::to_string(rows[r].group)) << rows[r].type;
  }
}

}  // namespace
