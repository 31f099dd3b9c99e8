// md_qmv's movies: the recipe of content/movies/ and the pictures and sound
// made from it.
//
// The recipe, one line each ('#' starts a comment):
//
//   movie <file> <dev|release|both> <width> <height> <frames> <frames per second>
//   field <r> <g> <b> <r> <g> <b>          the background, blended from the first
//                                          colour at the top to the second at the
//                                          bottom, with a band of light sweeping down
//   shape <disc|box> <r> <g> <b> <size> <x0> <y0> <x1> <y1>
//                                          a shape size pixels across, moving from
//                                          (x0, y0) to (x1, y1) (fractions of the
//                                          picture) over the movie, turning if a box
//   caption <r> <g> <b> <text ...>         words across the lower third, faded in
//   tone <hertz> <level> <pan>             a sine in the sound track (level 0 to 1,
//                                          pan -1 left to 1 right), pulsing twice a
//                                          second
//
// The lines after a movie line describe it; a movie takes at least one field
// line and one tone.  Sizes are multiples of 16; the track runs at 32000 Hz,
// frame i taking the samples from floor(i x 32000 / fps) up to floor((i + 1) x
// 32000 / fps).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/qmv/qmvwriter.h"

namespace qmvtool {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
};

struct Shape {
  bool box = false;
  Rgb colour;
  double size = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct Tone {
  double hertz = 0, level = 0, pan = 0;
};

struct MovieRecipe {
  std::string file;
  std::string disc;   // "dev", "release" or "both"
  std::uint32_t width = 0, height = 0, frames = 0;
  double fps = 30.0;
  Rgb top, bottom;
  bool haveField = false;
  std::vector<Shape> shapes;
  Rgb captionColour;
  std::string caption;
  std::vector<Tone> tones;
  int line = 0;
};

// Reads the recipe; false with a line per fault.
bool ParseRecipe(const std::string& text, std::vector<MovieRecipe>* out, std::vector<std::string>* errors);

// A picture of the movie: width x height x 3 bytes, rows top down.  caption
// is the coverage of the caption's text (width x height, or empty).
std::vector<std::uint8_t> DrawFrame(const MovieRecipe& recipe, std::uint32_t frame,
                                    const std::vector<std::uint8_t>& caption);

// The whole track, interleaved stereo, and the first sample of frame i
// (i from 0 to frames, the last giving the track's length).
std::vector<std::int16_t> MakeTrack(const MovieRecipe& recipe);
std::uint32_t FirstSampleOfFrame(const MovieRecipe& recipe, std::uint32_t frame);

// The movie made from the recipe, with the captions drawn in face; false
// with why when the caption does not fit or a picture cannot be encoded.
bool BuildMovie(const MovieRecipe& recipe, const std::string& face, QmvMovie* out, std::string* why);

}  // namespace qmvtool
