// md_discbuild: builds the two discs and the default host folder from content/
// and its manifest.
//
// A manifest line is "<source> <path> <dev|release|both> [host]": the source is
// relative to the content folder, the path is the one the game opens; '#' starts
// a comment; fields are separated by blanks, so paths hold no blanks.  Every file
// is stored at the normalised path (sdk/dvd/dvd_path.h) in "disc/" (dev, both)
// and "disc-release/" (release, both); "host" also writes it into "host/", where
// the development program reads its ini files.  Two lines that put a file at one
// path of one folder stop the build.
#pragma once

#include <string>
#include <vector>

// ---- constants -----------------------------------------------------------------

inline constexpr const char* DISCBUILD_DEV_FOLDER = "disc";
inline constexpr const char* DISCBUILD_RELEASE_FOLDER = "disc-release";
inline constexpr const char* DISCBUILD_HOST_FOLDER = "host";

// ---- structs ---------------------------------------------------------------------

// One manifest line, checked.
struct DiscEntry {
  int line = 0;
  std::string source;       // relative to the content folder
  std::string gamePath;     // as the game opens it
  std::string normalised;   // where it is stored
  bool dev = false;
  bool release = false;
  bool host = false;
};

struct DiscBuildOptions {
  std::string contentDir;   // the content folder
  std::string manifest;     // the manifest file
  std::string outDir;       // where disc/, disc-release/ and host/ are written
  std::string depfile;      // empty: none
  std::string stamp;        // empty: none
};

// ---- steps -----------------------------------------------------------------------

// Parses manifest text; every fault becomes a line of errors ("<name>:<line>: ...").
// Returns the entries of the well-formed lines.
std::vector<DiscEntry> ParseDiscManifest(const std::string& text, const std::string& name,
                                         std::vector<std::string>* errors);

// Checks that no two entries put a file at one path of one folder, and that no
// path is both a file and a folder there.  Adds a line of errors per clash.
void CheckDiscCollisions(const std::vector<DiscEntry>& entries, const std::string& name,
                         std::vector<std::string>* errors);

// The whole build: reads and checks the manifest and the sources, and only when
// all is well writes the folders (the discs exactly as listed, the host folder
// adding to what is there), the depfile and the stamp.  False with errors filled
// when the build stopped; nothing is written then.
bool BuildDiscs(const DiscBuildOptions& options, std::vector<std::string>* errors);

// The command line: --content DIR --manifest FILE --out DIR [--depfile FILE]
// [--stamp FILE].  Returns the process exit code.
int DiscBuildMain(int argc, char** argv);
