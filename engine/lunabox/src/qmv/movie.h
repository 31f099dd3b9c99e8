// Full-screen movies: the front end's movie scenes start one, play it a frame
// per call while they draw an image textured with "movie", and stop it.  Only
// one movie plays at a time.
//
// While a movie plays, its picture lies in three 8-bit textures of graphics
// resource memory: "movie" (Y, the movie's size), "movie_u" and "movie_v" (U
// and V, half its width and height); the graphics application layer draws a
// packet textured with "movie" through the program "2d movie", which turns
// the three planes into colour.  They start black (Y 0x10, U and V 0x80).
#pragma once

// ---- constants ---------------------------------------------------------------------

constexpr const char* MOVIE_TEXTURE_Y = "movie";
constexpr const char* MOVIE_TEXTURE_U = "movie_u";
constexpr const char* MOVIE_TEXTURE_V = "movie_v";
constexpr unsigned char MOVIE_BLACK_Y = 0x10;
constexpr unsigned char MOVIE_BLACK_UV = 0x80;

// ---- the movie ----------------------------------------------------------------------

// Starts the movie name (a disc path), with its sound mixed into the sound
// system's output when withSound, from its first frame again after its last
// when loop.  True with the textures made and the first frames read; false
// when a movie is active, the file cannot be played or its first frames
// cannot be read (then nothing stays allocated and the audio interface has
// its previous routine again).
bool MovieStart(const char* name, bool withSound, bool loop);
// Decodes the next frame into the textures.  False when no movie is active,
// or it has ended or failed (the caller then calls MovieStop); true
// otherwise, also when this call could not decode a frame yet.
bool MoviePlay();
// Stops the movie and frees it all; false when none is active.
bool MovieStop();
// Whether a movie is active.
bool MovieIsActive();
