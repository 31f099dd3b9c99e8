// Effect templates: the shared, read-only recipes of particle systems read
// from "art/effects/templates.fx", their table, and the effects random source.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"

// ---- constants ---------------------------------------------------------------------

// Entries of a template's colour curve over the particle's life.
constexpr int FX_NUM_COLOUR_KEYS = 50;
// Characters of each half (index, value) of a colour key.
constexpr int FX_COLOUR_KEY_HALF_LENGTH = 7;
// Characters of a resource name after its "effects/" prefix is added.
constexpr int FX_RESOURCE_NAME_LENGTH = 255;
// Characters of a template name kept for messages.
constexpr int FX_TEMPLATE_NAME_LENGTH = 127;
// Handles and model ids meaning none.
constexpr u32 FX_NO_TEXTURE = 0xFFFFFFFFu;
constexpr u32 FX_NO_MODEL = 0xFFFFFFFFu;
// The emission time that stands for a fountain that never stops.
constexpr f32 FX_FOUNTAIN_FOREVER_LIFE = 1e10f;
// The effects seed word's value at program start.
constexpr u32 FX_INITIAL_SEED = 0x9184EB0Cu;
// Where the match loads the templates from.
constexpr const char* FX_TEMPLATES_PATH = "art/effects/templates.fx";

// ---- enums -------------------------------------------------------------------------

enum eEffectsEmitter : s32 {
  Emitter_Circle = 0,
  Emitter_Sphere = 1,
  Emitter_Spindle = 2,
  Emitter_Hemisphere = 3,
  Emitter_Num = 4
};

enum eEffectsBlend : s32 {
  EfBlend_Normal = 0,
  EfBlend_Additive = 1,
  EfBlend_Subtractive = 2,  // no keyword produces it
  EfBlend_Num = 3
};

enum eEffectsBillboard : s32 {
  EfBill_Billboard = 0,
  EfBill_Groundboard = 1,
  EfBill_SoftwareControlled = 2,
  EfBill_Num = 3
};

// ---- structs -----------------------------------------------------------------------

// A randomised quantity: a draw lies in [base - range/2, base + range/2).
struct fxRange {
  f32 base;
  f32 range;
};

// The recipe of one particle system.  Units: seconds, world units, degrees.
struct EffectsTemplate {
  u32 m_uHashID;             // tzStringHash of the lower-case name
  f32 m_fFountainLife;       // emission time; 0 or less: one burst
  fxRange m_rNumber;         // burst: particles per burst; fountain: per second
  fxRange m_rSizeBegin;
  fxRange m_rSizeEnd;
  fxRange m_rMass;           // gravity factor
  fxRange m_rParticleLife;
  fxRange m_rRotation;       // degrees per second
  fxRange m_rRadius;
  fxRange m_rInheritVelocity;  // a fraction (written in percent)
  fxRange m_rVelocity;
  fxRange m_rAcceleration;
  fxRange m_rAngle;          // spindle elevation
  fxRange m_rTilt;           // spindle rotation about y
  u8 m_bBounce;
  u8 m_bInFront;
  u8 m_bLocalSpace;
  u8 m_bLit;
  eEffectsEmitter m_eEmitter;
  eEffectsBlend m_eBlend;
  eEffectsBillboard m_eBillboard;
  u32 m_hTexture;            // FX_NO_TEXTURE = none
  s32 m_nFrames;             // 1, 4, 9, 16, 25 or 36
  fxRange m_rFPS;
  tzColour m_cColour[FX_NUM_COLOUR_KEYS];
  u32 m_uModelID;            // FX_NO_MODEL = quads
  u8 m_bMatchLifespan;
};

// One key of a colour curve while its line is read.
struct ColourKey {
  s32 index;  // entry of m_cColour, 0 to 49
  s32 value;  // channel value
};

// ---- random draws ------------------------------------------------------------------

// The one seed word of all effects randomness; never reset.
extern u32 uSeed;

// base plus or minus a uniform draw in [0, range/2); advances uSeed twice.
f32 RandomizedValue(f32 base, f32 range);
// A uniform draw in [0, limit); advances uSeed once.
f32 RandomizedValue(f32 limit);

// ---- files -------------------------------------------------------------------------

// Reads a whole file into a 32-byte aligned block from the top of the main
// heap; its size goes through `size` when given.  Null (and size 0) when the
// file cannot be opened.  The caller frees the block with tzFree.
void* fxLoadEntireFileHigh(const char* path, u32* size);

// ---- the template table ------------------------------------------------------------

// Loads the templates file into a new table (after the effects models and
// textures, before the scripts file).  False, with no table made, when the
// file cannot be read.  Parse problems are reported and parsing goes on.
bool fxLoadTemplateBundle(const char* path);
// The same on a tzMalloc'd buffer the caller hands over; the buffer is freed.
// `source` names the buffer in reports.
bool fxLoadTemplateBundle(void* data, u32 size, const char* source = FX_TEMPLATES_PATH);

// Reads a one-template file without header ("quickeffect", "end" optional).
// The caller owns the result (free with fxFreeTemplate); null when unreadable.
EffectsTemplate* fxLoadSingleTemplate(const char* path);
// The same on a tzMalloc'd buffer the caller hands over; the buffer is freed.
EffectsTemplate* fxLoadSingleTemplate(void* data, u32 size, const char* source = "quickeffect");
// Gives back a template from fxLoadSingleTemplate; null is ignored.
void fxFreeTemplate(EffectsTemplate* effectsTemplate);

// The template under the name hash, or null when absent or nothing is loaded.
EffectsTemplate* fxGetTemplate(u32 hash);

// Deletes every template and the table (after the groups); always true,
// harmless when nothing is loaded.
bool fxUnloadTemplates();
