// md_trgwriter: trigger files ".trg" from a trigger list and one program.
//
// The format, on its own terms (every number big-endian): a 12-byte header
// (thumbprint "TZTG", version u16, clip count u16, program offset u16, zero
// u16), one 8-byte record per clip ascending by the clip's name hash (hash
// u32, trigger count u16, index of its first trigger u16), the 12-byte
// trigger records (frame f32, identifier u32, code offset of the function to
// run u32 or 0xFFFFFFFF for none), then the program, a ".byte_code" image, to
// the end of the file.  The three 16-bit fields and each clip's first index
// and count must fit 16 bits.
//
// A trigger list text ('#' starts a comment; blanks separate words):
//   program FILE            the program's source (for md_bcasm), relative to
//                           the list's folder; exactly once
//   clip NAME               starts a clip's triggers: NAME is the clip's name
//                           (its lower-case hash identifies the clip)
//   FRAME ID [LABEL]        one trigger of the clip: its frame (a number from
//                           0, fractions allowed), its identifier (0x and up
//                           to eight hex digits, or a word, whose lower-case
//                           hash it is), and the label of the program where its
//                           function starts
//
// A clip's triggers are stored latest frame first, so that the game, which
// puts each newly registered trigger at the head of the clip's callbacks, keeps
// them earliest first: the n-th occurrence of an identifier the game finds is
// the n-th in time, and triggers on one frame keep the list's order.
//
// This writes the format on its own, apart from the game's reader; the tests
// load what it writes with the game's interpreter.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bcasm/bcasm.h"
#include "tools/common/namehash.h"

namespace tools::trg {

// ---- constants --------------------------------------------------------------------------

inline constexpr std::uint32_t kThumbprint = 0x545A5447u;   // "TZTG"
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::uint32_t kHeaderBytes = 12;
inline constexpr std::uint32_t kClipRecordBytes = 8;
inline constexpr std::uint32_t kTriggerRecordBytes = 12;
inline constexpr std::uint32_t kNoFunction = 0xFFFFFFFFu;
inline constexpr std::uint32_t kMax16 = 0xFFFFu;

// ---- the trigger list ----------------------------------------------------------------------

struct Trigger {
  double frame = 0.0;
  std::uint32_t id = 0;
  std::string label;   // empty: no function
  int line = 0;        // where it was written (0: not from a text)
};

struct Clip {
  std::string name;
  std::uint32_t hash = 0;   // the lower-case hash of the name
  std::vector<Trigger> triggers;
  int line = 0;
};

struct TriggerList {
  std::string program;      // the program's source, as written
  int programLine = 0;
  std::vector<Clip> clips;  // in the order written
};

// Clips and trigger words are hashed lower-cased.
using tools::LowerNameHash;

// A trigger identifier as a list writes it: 0x and one to eight hex digits,
// or a word (a letter or '_' first, then letters, digits and '_'), hashed.
// False for anything else.
bool ParseTriggerId(const std::string& word, std::uint32_t* id);

// The list in a text; errors are "name:line: error: ..." lines.
TriggerList ParseTriggerList(const std::string& text, const std::string& name, std::vector<std::string>* errors);

// ---- writing -------------------------------------------------------------------------------

// The file's bytes from clips and the assembled program: records ascending by
// clip hash, each clip's triggers latest frame first.  Errors (named by where)
// for two clips of one hash, a frame that is negative or not a number, a label
// the program does not define (naming a function when the label is one), and
// counts or offsets over 16 bits.  Clips without triggers are left out.
std::vector<std::uint8_t> WriteTrg(const std::vector<Clip>& clips, const bcasm::Result& program,
                                   const std::string& where, std::vector<std::string>* errors);

// A list text (read from listPath, which names it in messages) to the file's
// bytes: reads and assembles its program against natives, then writes.  False
// with the errors when any step fails.
bool BuildTrg(const std::string& text, const std::filesystem::path& listPath, const bcasm::NativeTable& natives,
              std::vector<std::uint8_t>* out, std::vector<std::string>* errors);

}  // namespace tools::trg
