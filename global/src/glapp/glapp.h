// The game's answer to the GL layer's two packet hooks, and what every
// drawable shares with them: the application's user-data blocks made once at
// start-up, and the views' development names.
//
// A packet that goes to a texture-sorted view is split here into passes on
// successive layers when its material uses gloss, a baked shadow map or
// environment lighting; translucent world packets move to a later view; and a
// packet textured with the movie picture becomes a three-plane YUV packet in
// the unsorted views.  The incoming packet is never changed: every pass is a
// frame-memory copy.  Main thread only.
#pragma once

#include "engine/global/src/core/types.h"
#include "engine/global/src/gl/glmodel.h"
#include "engine/global/src/gl/glview.h"

// ---- constants ------------------------------------------------------------------------

// The highest layer of a texture-sorted view: every attach keeps below it.
constexpr u32 GLAPP_MAX_LAYER = 6;

// Tex config words the policy recognises as a whole (diffuse 0x01, detail
// 0x02, shadow 0x04, self-illumination 0x08, gloss 0x10, bump 0x20).
constexpr u8 GLAPP_GLOSS_BUMP = 0x33;
constexpr u8 GLAPP_GLOSS_SHADOW = 0x17;
constexpr u8 GLAPP_GLOSS_SHADOW_BUMP = 0x37;
constexpr u8 GLAPP_SHADOW = 0x07;
constexpr u8 GLAPP_SHADOW_BUMP = 0x27;
// The stages of the passes the policy makes.
constexpr u8 GLAPP_GLOSS_PASS_STAGES = 0x11;
constexpr u8 GLAPP_SHADOW_PASS_STAGES = 0x01;
constexpr u8 GLAPP_MOVIE_STAGES = 0x07;

// The names of the handles below.
constexpr const char* GLAPP_MOVIE_Y = "movie";
constexpr const char* GLAPP_MOVIE_U = "movie_u";
constexpr const char* GLAPP_MOVIE_V = "movie_v";
constexpr const char* GLAPP_MOVIE_PROGRAM = "2d movie";

// ---- statics ----------------------------------------------------------------------------

// The movie's three planes and the program that combines them (name hashes,
// so valid before anything is loaded).
extern const u32 MovieTexture_Y;
extern const u32 MovieTexture_U;
extern const u32 MovieTexture_V;
extern const u32 MovieProgram;

// The blocks glAppStartup makes, without payload, kept for the whole run;
// null before it.
extern void* glapp_CoPlanarUserData;
extern void* glapp_NoFogUserData;
extern void* glapp_NoRasterizedAlphaUserData;
#if TZ_RELEASE
extern void* glapp_OnePassFresnelUserData;
#endif

// ---- start-up ------------------------------------------------------------------------------

// Called once at start-up after the graphics layer has started: allocates the
// blocks in its permanent resource memory.
void glAppStartup();

// The no-fog block, which the drawable-model code attaches to some packets.
void* glAppGetNoFogUserData();
// The co-planar block, which the shadow renderer attaches to its decals.
void* glAppGetCoPlanarUserData();
#if TZ_RELEASE
// The one-pass Fresnel block, which the drawable-model code attaches to the
// packets of objects with creation flag 0x100000.
void* glAppGetOnePassFresnelUserData();
#endif

// ---- development -----------------------------------------------------------------------------

// The name of a view for the platform's performance display; "[bad view]"
// for a number outside 0 to 32.
const char* gld_ViewName(int view);

// The hooks themselves, glplatAttachPacket and glplatModifyPacket, are
// declared with the views (engine/global/src/gl/glview.h).
