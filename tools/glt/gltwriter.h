// md_gltwriter: writes texture bundles ".glt", the files that carry the
// game's textures, from pictures given as rows of RGBA bytes.
//
// The format, written here on its own terms (every word big-endian):
// - bundle header, 16 bytes: tag, texture count n, two zero words;
// - directory, n entries of 16 bytes: handle (the name hash of the texture's
//   name), offset of the texture record from the end of the directory, the
//   record's size, a zero word;
// - texture records, each starting on a 32-byte boundary of the data: a
//   24-byte header (levels u32, format u32, depths of red, green, blue, alpha
//   u8 each with 0xFF for the format's own, missing flag u8, pad u8, width u16,
//   height u16, pad u16, palette entries u32), the image and the palette.
// Images are in the graphics processor's tiled layout, level after level,
// each level half the size of the one before (box-filtered): 4 x 4 tiles of
// 32 bytes for RGB565, RGB5A3 and IA8 (alpha byte, intensity byte), 4 x 4
// tiles of 64 bytes for RGBA8 (the sixteen alpha-red pairs, then the sixteen
// green-blue pairs), 8 x 4 tiles for I8, A8 and CI8, 8 x 8 tiles for I4 (the
// first texel in the high nibble) and CMPR (four 4 x 4 blocks: two RGB565
// colours and sixteen 2-bit indices, top-left, top-right, bottom-left,
// bottom-right).  CI8 palettes hold RGB5A3 entries.
//
// Rules the writer enforces, so that every reader sizes what it reads alike:
// every level a whole number of tiles, one texture record at most 264192
// bytes (the game's staging buffer), names in lower case (the handle is the
// hash of the text as written), one handle per bundle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools::glt {

// ---- constants ------------------------------------------------------------------

inline constexpr std::uint32_t GLTWRITER_HEADER_BYTES = 16;
inline constexpr std::uint32_t GLTWRITER_ENTRY_BYTES = 16;
inline constexpr std::uint32_t GLTWRITER_TEXTURE_HEADER_BYTES = 24;
inline constexpr std::uint32_t GLTWRITER_RECORD_ALIGNMENT = 32;
inline constexpr std::uint32_t GLTWRITER_MAX_RECORD_BYTES = 264192;
inline constexpr std::uint32_t GLTWRITER_MAX_PALETTE = 256;
inline constexpr std::uint32_t GLTWRITER_TAG = 0x474C5442;   // "GLTB"
inline constexpr std::uint8_t GLTWRITER_BITS_DEFAULT = 0xFF;

// ---- enums ------------------------------------------------------------------------

// The formats, numbered as the header stores them.
enum class GltFormat : std::uint32_t {
  RGB565 = 0,
  RGB5A3 = 1,
  CMPR = 2,
  RGBA8 = 3,
  I8 = 4,
  I4 = 5,
  A8 = 6,
  IA8 = 7,
  CI8 = 8,
};
inline constexpr std::uint32_t GLTWRITER_NUM_FORMATS = 9;

// ---- structs ------------------------------------------------------------------------

// A picture: width x height texels, rows top to bottom, 4 bytes each (R, G, B, A).
struct GltImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;
};

// One texture to write.  Intensity formats take the texels' luminance, A8
// their alpha, IA8 both.
struct GltTexture {
  std::string name;
  GltFormat format = GltFormat::RGB565;
  GltImage image;              // the first level
  std::uint32_t levels = 1;
  std::uint8_t bits[4] = {GLTWRITER_BITS_DEFAULT, GLTWRITER_BITS_DEFAULT, GLTWRITER_BITS_DEFAULT,
                          GLTWRITER_BITS_DEFAULT};
  bool missing = false;
};

// Where a texture landed, as its directory entry says.
struct GltEntry {
  std::uint32_t handle;
  std::uint32_t offset;
  std::uint32_t size;
};

// ---- formats ------------------------------------------------------------------------

// "RGB565", "RGB5A3", "CMPR", "RGBA8", "I8", "I4", "A8", "IA8", "CI8".
const char* GltFormatName(GltFormat format);
// The format of a name (upper or lower case); false for any other.
bool GltParseFormat(const std::string& name, GltFormat* format);
// Texels of one tile, across and down.
void GltTileSize(GltFormat format, std::uint32_t* width, std::uint32_t* height);

// ---- encoding -----------------------------------------------------------------------

// The picture halved: each texel the rounded mean of a 2 x 2 block (a side of
// 1 stays 1).
GltImage GltHalve(const GltImage& image);

// One level of a picture in the format's tiled layout, and for CI8 the
// palette (big-endian RGB5A3 entries, in order of first use).  False with an
// error for a size that is not whole tiles or a CI8 picture of more than 256
// colours.
bool GltEncodeLevel(const GltImage& image, GltFormat format, std::vector<std::uint8_t>* tiled,
                    std::vector<std::uint8_t>* palette, std::string* error);

// The texture's record: header, every level, palette.  CI8 levels share the
// palette of the first level's colours; smaller levels take the nearest of
// them.  False with an error when a rule above is broken.
bool GltEncodeTexture(const GltTexture& texture, std::vector<std::uint8_t>* record, std::string* error);

// ---- bundles ----------------------------------------------------------------------------

// Lays the textures out into bundle bytes, in the order given.  Every fault
// becomes a line of errors (naming the texture) and nothing is made.
// entries (when given) receives the directory.
bool BuildGlt(const std::vector<GltTexture>& textures, std::vector<std::uint8_t>* out,
              std::vector<GltEntry>* entries, std::vector<std::string>* errors);

// Writes the bundle to outFile (as every tool writes, through a temporary file
// and a rename).
bool WriteGlt(const std::vector<GltTexture>& textures, const std::string& outFile,
              std::vector<std::string>* errors);

// ---- recipes ----------------------------------------------------------------------------

// Parses a recipe: one texture a line,
//   <name> <format> <width>x<height> [levels=N] [bits=R,G,B,A] [missing] <shape> <arguments>
// where colours are written R,G,B,A (0 to 255) and the shapes are
//   solid C                 every texel C
//   ramp A B                A at the left edge to B at the right
//   checker N A B           N x N cells, A in the top-left one
//   grid N W A B            lines W texels wide every N texels in A, B between
//   blob A B                A at the centre fading to B at the edge of the circle
//   ring A B                A on a ring at 0.7 of the radius, B away from it
//   streak A B              A at the head (right) and along the middle line,
//                           fading to B at the tail and the edges
//   halfring R T A B        A on the lower half of a ring at R thousandths of
//                           the side from the centre, T thousandths thick;
//                           B elsewhere
//   pointer S A B           A inside a triangle pointing down, fading over S
//                           texels at its edge to B
//   label WORD A B          WORD in A, as large as fits, in DejaVuSans-Bold, on a
//                           panel of B inside a border of A (a sixteenth of
//                           the shorter side, at least one texel)
// '#' starts a comment.  Every fault is a line of errors ("<name>:<line>: ...").
std::vector<GltTexture> ParseGltRecipe(const std::string& text, const std::string& name,
                                       std::vector<std::string>* errors);

// The folder of the label shape's face (TEXTRASTER_DEFAULT_FACES until set).
void SetGltFacesDir(const std::string& dir);

// The command line: --recipe FILE --out FILE [--faces DIR].  Returns the exit code.
int GltMain(int argc, char** argv);

}  // namespace tools::glt
