// md_fontbake's disc messages: the four 400 x 200 one-bit pictures the game
// draws straight into the frame while the drive has trouble (the cover is
// open, no disc, a read to retry, a fatal error), baked into a source the
// front end compiles in.
//
// ---- the list (content/fe/discmessages.txt) --------------------------------------
//
//   <language> <message> <text ...>
//
// language is a string-table language ("English", "French", ...), message
// one of lidopen, nodisc, retry, fatal.  English needs all four; a language
// without a message shows the English one.  '#' starts a comment.
//
// ---- the pictures --------------------------------------------------------------------
//
// Each text is drawn in DejaVuSans-Bold, wrapped and centred, as large as
// fits inside a margin; a pixel whose coverage reaches half is set.  Rows of
// 50 bytes top to bottom; pixel x of a row is bit (x mod 8) of byte x / 8,
// counted from the least significant bit.
//
// ---- the source ------------------------------------------------------------------------
//
// The development program takes the English pictures as they are
// (kDiscMessageBits[message][10000]); the release program takes every
// language's, packed (kDiscMessagePacked, with kDiscMessageStart and
// kDiscMessageLength per language and message).  A packed picture is a run
// of blocks: a byte n below 128 and n + 1 bytes to copy, or a byte n of 128
// or more and one byte to repeat n - 126 times.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::fontbake {

inline constexpr std::uint32_t DISC_MESSAGE_WIDTH = 400;
inline constexpr std::uint32_t DISC_MESSAGE_HEIGHT = 200;
inline constexpr std::uint32_t DISC_MESSAGE_BYTES = DISC_MESSAGE_WIDTH / 8 * DISC_MESSAGE_HEIGHT;
inline constexpr std::uint32_t DISC_MESSAGE_COUNT = 4;
// The string-table languages, in the game's order.
inline constexpr std::uint32_t DISC_MESSAGE_LANGUAGES = 9;

// "lidopen", "nodisc", "retry", "fatal".
const char* DiscMessageName(std::uint32_t message);
// "English" ... "Yemp", in the game's order.
const char* DiscMessageLanguage(std::uint32_t language);

// One message's picture.
bool BakeDiscMessage(const std::string& facePath, const std::string& text, std::vector<std::uint8_t>* bits,
                     std::string* why);
// The packed form, and back (false for a packing that does not give exactly size bytes).
std::vector<std::uint8_t> PackDiscMessage(const std::vector<std::uint8_t>& bits);
bool UnpackDiscMessage(const std::vector<std::uint8_t>& packed, std::uint32_t size, std::vector<std::uint8_t>* bits);

// texts[language][message], empty where the list gives none.  Faults become errors.
bool ParseDiscMessages(const std::string& text, const std::string& listName,
                       std::vector<std::vector<std::string>>* texts, std::vector<std::string>* errors);

// md_fontbake --messages FILE --faces DIR --out FILE.  Returns the exit code.
int DiscMessagesMain(int argc, char** argv);

}  // namespace tools::fontbake
