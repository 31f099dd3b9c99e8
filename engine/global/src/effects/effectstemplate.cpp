// Effect templates: the templates file, its table, the quick-effect file and
// the effects random source.
#include "engine/global/src/effects/effectstemplate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/global/src/core/avltree.h"
#include "engine/global/src/core/file.h"
#include "engine/global/src/core/memory.h"
#include "engine/global/src/core/strings.h"
#include "engine/global/src/effects/effectsgroup.h"
#include "engine/global/src/effects/effectsreader.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/glu/glinventory.h"
#include "engine/global/src/math/random.h"
#include "sdk/os/os.h"

// ---- random draws ------------------------------------------------------------------

u32 uSeed = FX_INITIAL_SEED;

// Draws an offset limited by half the range, then uses the low bit of a second draw for its sign.
// Base 10 with range 4 asks for r with a limit of 2 and returns 10 + r or 10 - r. Each call
// advances the shared seed twice, so adding or removing a call changes all later draws.
f32 RandomizedValue(f32 base, f32 range) {
  const f32 r = tzRandomf(0.5f * range, &uSeed);
  const u32 s = tzRandom(0x7FFFFFFFu, &uSeed);
  return (s & 1u) ? base + r : base - r;
}

f32 RandomizedValue(f32 limit) { return tzRandomf(limit, &uSeed); }

// ---- files -------------------------------------------------------------------------

namespace {
// The byte alignment requested for file buffers; it is also subtracted from the heap's largest
// request in the size check.
constexpr u32 FX_FILE_ALIGNMENT = 32;
constexpr const char* FX_TEMPLATE_LABEL = "Rendering/ParticleSystem/Effects Template";
constexpr const char* FX_FILE_LABEL = "Rendering/ParticleSystem/Effects File";
}  // namespace

void* fxLoadEntireFileHigh(const char* path, u32* size) {
  // Cleared first so that every failure path leaves a size of 0. An empty file also gives 0 but
  // returns a block, so callers must test the pointer, not the size.
  if (size != nullptr) *size = 0;
  tzFile* file = tzOpen(path);
  if (file == nullptr) return nullptr;
  const unsigned bytes = tzFileSize(file, nullptr);
  // Written as a subtraction from the limit because adding the alignment to a huge file size could
  // wrap around and pass.
  if (bytes > TZ_HEAP_MAX_REQUEST - FX_FILE_ALIGNMENT) {
    OSReport("fxLoadEntireFileHigh: '%s' is too large (%u bytes); not read\n", path, bytes);
    tzClose(file);
    return nullptr;
  }
  // Never a zero-byte request: an empty file still gives a block to free.
  void* buffer = TZ_MALLOC(bytes > 0 ? bytes : 1, FX_FILE_ALIGNMENT, true, FX_FILE_LABEL);
  if (bytes > 0) tzRead(file, buffer, bytes);
  tzClose(file);
  if (size != nullptr) *size = bytes;
  return buffer;
}

// ---- the table ---------------------------------------------------------------------

namespace {

// The table's storage lives for the program; pTemplateMap points at it while
// a templates file is loaded.
tzAVLTree<u32, EffectsTemplate*> s_TemplateMapStorage;
// Null means no templates are loaded; lookups and unloading both test it.
tzAVLTree<u32, EffectsTemplate*>* pTemplateMap = nullptr;

// Every field zero but the none handles: the state before the first keyword.
void ResetTemplate(EffectsTemplate& t) {
  std::memset(&t, 0, sizeof(t));
  t.m_hTexture = FX_NO_TEXTURE;
  t.m_uModelID = FX_NO_MODEL;
}

// Templates are built in a local variable and copied here once complete, since the table and the
// callers keep a pointer. The block comes from TZ_MALLOC with the object constructed in place, so
// it has to be released through fxFreeTemplate, not delete.
EffectsTemplate* CopyToHeap(const EffectsTemplate& t) {
  void* block = TZ_MALLOC(sizeof(EffectsTemplate), alignof(EffectsTemplate), false, FX_TEMPLATE_LABEL);
  EffectsTemplate* copy = new (block) EffectsTemplate;
  std::memcpy(copy, &t, sizeof(t));
  return copy;
}

// ---- colour curves -------------------------------------------------------------------

// Reads one "index:value" key; false (reported) for a malformed or out-of-range key.
bool ReadColourKey(EffectsFileReader& reader, const char* token, ColourKey& key) {
  const char* colon = std::strchr(token, ':');
  if (colon == nullptr) {
    fxAddError("%s:%d: colour key '%s' has no ':'; key ignored\n", reader.Source(), reader.Line(), token);
    return false;
  }
  // For "12:255" the index part is 2 characters and the value part 3; each side is checked on its
  // own.
  const size_t indexLength = size_t(colon - token);
  const size_t valueLength = std::strlen(colon + 1);
  if (indexLength > size_t(FX_COLOUR_KEY_HALF_LENGTH) || valueLength > size_t(FX_COLOUR_KEY_HALF_LENGTH)) {
    fxAddError("%s:%d: colour key '%s' is longer than %d characters a side; key ignored\n", reader.Source(),
               reader.Line(), token, FX_COLOUR_KEY_HALF_LENGTH);
    return false;
  }
  char index[FX_COLOUR_KEY_HALF_LENGTH + 1];
  std::memcpy(index, token, indexLength);
  index[indexLength] = '\0';
  // Text that is not a number reads as 0, so "x:40" is taken as a key at index 0.
  key.index = fxParseInt(index);
  key.value = fxParseInt(colon + 1);
  // GetColourComponent uses the index directly on the colour array, so this check is what keeps
  // its writes inside the array.
  if (key.index < 0 || key.index >= FX_NUM_COLOUR_KEYS) {
    fxAddError("%s:%d: colour key index %d is outside 0 to %d; key ignored\n", reader.Source(), reader.Line(),
               key.index, FX_NUM_COLOUR_KEYS - 1);
    return false;
  }
  return true;
}

// GetColourComponent: the keys of the rest of the line, interpolated in turn
// into one channel of the curve.  Entries outside the keys keep their values.
void GetColourComponent(EffectsFileReader& reader, EffectsTemplate& t, int channel) {
  ColourKey keys[FX_NUM_COLOUR_KEYS * 2];
  int numKeys = 0;
  while (const char* token = reader.NextTokenOnLine()) {
    ColourKey key;
    // A bad key is dropped alone; the keys after it on the line still count, and the curve runs
    // between its neighbours.
    if (!ReadColourKey(reader, token, key)) continue;
    if (numKeys == int(sizeof(keys) / sizeof(keys[0]))) {
      fxAddError("%s:%d: more than %d colour keys on a line; '%s' ignored\n", reader.Source(), reader.Line(),
                 int(sizeof(keys) / sizeof(keys[0])), token);
      continue;
    }
    keys[numKeys++] = key;
  }
  if (numKeys == 0) return;
  // The first key only starts the first segment. Its own entry is written by the loop below, once
  // a later key has a higher index.
  ColourKey previous = keys[0];
  for (int k = 1; k < numKeys; ++k) {
    const ColourKey& key = keys[k];
    // The segment loop stops short of its end key, so the end entry is written here. A key that
    // does not move forward sets just this entry.
    t.m_cColour[key.index].c[channel] = u8(key.value);
    // Also keeps the division below away from zero when two keys share an index.
    if (key.index > previous.index) {
      // Keys "0:0 4:100" give a step of 25: entries 0 to 3 become 0, 25, 50 and 75, and entry 4
      // was already set to 100.
      const f32 step = f32(key.value - previous.value) / f32(key.index - previous.index);
      f32 value = f32(previous.value);
      for (int i = previous.index; i < key.index; ++i) {
        // The conversion cuts off the fraction, so the small addition helps a sum that rounding
        // left just under a whole number to avoid coming out one too low.
        t.m_cColour[i].c[channel] = u8(s32(value + 0.00001f));
        value += step;
      }
    }
    previous = key;
  }
}

// ---- keyword values --------------------------------------------------------------------

// "two numbers, same line"; a line that ends early leaves the range and is reported.
void ReadRange(EffectsFileReader& reader, const char* keyword, fxRange& range) {
  const char* base = reader.NextTokenOnLine();
  // The second read is skipped once the line has ended. Neither field is assigned until both
  // numbers are present, so a range is never half updated.
  const char* spread = base != nullptr ? reader.NextTokenOnLine() : nullptr;
  if (spread == nullptr) {
    fxAddError("%s:%d: '%s' needs two numbers on its line; ignored\n", reader.Source(), reader.Line(), keyword);
    return;
  }
  range.base = fxParseFloat(base);
  range.range = fxParseFloat(spread);
}

// A "next token" boolean; a missing value (end of input) reads as false.
u8 ReadBool(EffectsFileReader& reader) {
  const char* token = reader.NextToken();
  // The reader lower-cases tokens, so "TRUE" matches too; any other word, "1" included, gives 0.
  return token != nullptr && std::strcmp(token, "true") == 0;
}

// The value may stand on a later line, since NextToken crosses line ends. A missing value and text
// that is not a number both give 0.
f32 ReadNumber(EffectsFileReader& reader) {
  const char* token = reader.NextToken();
  return token != nullptr ? fxParseFloat(token) : 0.0f;
}

// "effects/" + name, or false (reported) when it would not fit its field.
bool MakeResourceName(EffectsFileReader& reader, const char* name, char (&out)[FX_RESOURCE_NAME_LENGTH + 1]) {
  const int written = std::snprintf(out, sizeof(out), "effects/%s", name);
  // snprintf returns the uncut length, so a name that did not fit is caught here. "effects/" uses
  // up 8 of the allowed characters.
  if (written < 0 || written > FX_RESOURCE_NAME_LENGTH) {
    fxAddError("%s:%d: resource name 'effects/%.32s...' is longer than %d characters; none used\n", reader.Source(),
               reader.Line(), name, FX_RESOURCE_NAME_LENGTH);
    return false;
  }
  return true;
}

// Looks a word up in a table of names; -1 when it is none of them.
template <int N>
int FindWord(const char* word, const char* const (&names)[N]) {
  for (int i = 0; i < N; ++i)
    if (std::strcmp(word, names[i]) == 0) return i;
  return -1;
}

// Positions in these three tables are cast straight to the matching enums, so the order of the
// words must follow the enumerators. Position 0 is also what a template gets when the keyword is
// absent, because ResetTemplate zeroes the fields.
const char* const kEmitterNames[] = {"circle", "sphere", "spindle", "hemisphere"};
const char* const kBlendNames[] = {"normal", "additive"};
const char* const kBillboardNames[] = {"billboard", "groundboard", "softwarecontrolled"};
// The position is the index into a colour's c[] array: red 0, green 1, blue 2, alpha 3.
const char* const kChannelNames[] = {"red", "green", "blue", "alpha"};

// Accepts the squares of 1 to 6 and nothing else; ParseTemplateBody turns other counts into 1.
bool IsFrameCountWithTable(s32 frames) {
  return frames == 1 || frames == 4 || frames == 9 || frames == 16 || frames == 25 || frames == 36;
}

// Pairs a keyword with a pointer to the member it fills, so one loop in ParseTemplateBody serves
// every two-number keyword.
struct RangeKeyword {
  const char* keyword;
  fxRange EffectsTemplate::*field;
};

// Keywords must be in lower case, as the reader delivers tokens that way. Whole words are
// compared, so "velocity" and "inheritvelocity" do not clash and the order is free.
const RangeKeyword kRangeKeywords[] = {
    {"number", &EffectsTemplate::m_rNumber},
    {"sizebegin", &EffectsTemplate::m_rSizeBegin},
    {"sizeend", &EffectsTemplate::m_rSizeEnd},
    {"mass", &EffectsTemplate::m_rMass},
    {"particlelife", &EffectsTemplate::m_rParticleLife},
    {"rotation", &EffectsTemplate::m_rRotation},
    {"radius", &EffectsTemplate::m_rRadius},
    {"inheritvelocity", &EffectsTemplate::m_rInheritVelocity},
    {"velocity", &EffectsTemplate::m_rVelocity},
    {"acceleration", &EffectsTemplate::m_rAcceleration},
    {"particlefps", &EffectsTemplate::m_rFPS},
    {"angle", &EffectsTemplate::m_rAngle},
    {"tilt", &EffectsTemplate::m_rTilt},
};

struct BoolKeyword {
  const char* keyword;
  u8 EffectsTemplate::*field;
};

// The value of each of these may follow on a later line, unlike the ranges above, whose two
// numbers must share the keyword's line.
const BoolKeyword kBoolKeywords[] = {
    {"bounce", &EffectsTemplate::m_bBounce},
    {"meshlighting", &EffectsTemplate::m_bLit},
    {"infront", &EffectsTemplate::m_bInFront},
    {"matchmodelfpstoparticlelife", &EffectsTemplate::m_bMatchLifespan},
    {"follow", &EffectsTemplate::m_bLocalSpace},
};

// ---- the template body ---------------------------------------------------------------

// Reads keyword lines into t until "end" (true) or the end of the input
// (false), then applies the finishing steps when the template is kept.
// `name` is the template's name for messages; the quick form keeps its
// template at the end of the input as well.
bool ParseTemplateBody(EffectsFileReader& reader, EffectsTemplate& t, const char* name, bool quick) {
  char shortName[FX_TEMPLATE_NAME_LENGTH + 1];
  // The cut name is used in messages only; callers take the hash themselves, from the uncut name.
  std::snprintf(shortName, sizeof(shortName), "%s", name);
  // These two are held back and applied after the loop, so the fountain keywords can come in any
  // order.
  bool fountainMode = true;
  bool fountainForever = false;
  bool ended = false;
  while (const char* token = reader.NextToken()) {
    if (std::strcmp(token, "end") == 0) {
      ended = true;
      break;
    }
    bool handled = false;
    for (const RangeKeyword& k : kRangeKeywords) {
      if (std::strcmp(token, k.keyword) == 0) {
        ReadRange(reader, k.keyword, t.*(k.field));
        handled = true;
        break;
      }
    }
    if (handled) continue;
    for (const BoolKeyword& k : kBoolKeywords) {
      if (std::strcmp(token, k.keyword) == 0) {
        t.*(k.field) = ReadBool(reader);
        handled = true;
        break;
      }
    }
    if (handled) continue;
    const int channel = FindWord(token, kChannelNames);
    if (channel >= 0) {
      GetColourComponent(reader, t, channel);
    } else if (std::strcmp(token, "fountainlife") == 0) {
      t.m_fFountainLife = ReadNumber(reader);
    } else if (std::strcmp(token, "fountainmode") == 0) {
      fountainMode = ReadBool(reader) != 0;
    } else if (std::strcmp(token, "fountainforever") == 0) {
      fountainForever = ReadBool(reader) != 0;
    } else if (std::strcmp(token, "texturenumframes") == 0) {
      // The number is read as a float and cut toward zero, so "4.7" gives 4.
      t.m_nFrames = fxTruncateToInt(ReadNumber(reader));
    } else if (std::strcmp(token, "emitter") == 0) {
      const char* word = reader.NextToken();
      const int e = word != nullptr ? FindWord(word, kEmitterNames) : -1;
      // An unknown word is reported and the earlier value stays. At the end of the input there is
      // no word, and nothing is reported.
      if (e >= 0) {
        t.m_eEmitter = eEffectsEmitter(e);
      } else if (word != nullptr) {
        fxAddError("%s : unknown emitter type '%s'\n", shortName, word);
      }
    } else if (std::strcmp(token, "blendmode") == 0) {
      const char* word = reader.NextToken();
      const int b = word != nullptr ? FindWord(word, kBlendNames) : -1;
      if (b >= 0) {
        t.m_eBlend = eEffectsBlend(b);
      } else if (word != nullptr) {
        fxAddError("%s : unknown blend type '%s'\n", shortName, word);
      }
    } else if (std::strcmp(token, "billboardmode") == 0) {
      const char* word = reader.NextToken();
      const int b = word != nullptr ? FindWord(word, kBillboardNames) : -1;
      if (b >= 0) {
        t.m_eBillboard = eEffectsBillboard(b);
      } else if (word != nullptr) {
        fxAddError("%s : unknown billboard type '%s'\n", shortName, word);
      }
    } else if (std::strcmp(token, "texture") == 0) {
      const char* texture = reader.NextToken();
      char resource[FX_RESOURCE_NAME_LENGTH + 1];
      if (texture != nullptr) {
        // A name that is too long clears the texture, including one set by an earlier line.
        t.m_hTexture = MakeResourceName(reader, texture, resource) ? glGetTexture(resource) : FX_NO_TEXTURE;
      }
    } else if (std::strcmp(token, "model") == 0) {
      // Read from this line only, so a bare "model" clears the model instead of taking the next
      // line's keyword as a name.
      const char* model = reader.NextTokenOnLine();
      char resource[FX_RESOURCE_NAME_LENGTH + 1];
      t.m_uModelID = (model != nullptr && MakeResourceName(reader, model, resource)) ? tzStringHash(resource)
                                                                                     : FX_NO_MODEL;
    } else if (std::strcmp(token, "link") == 0) {
      // The keyword is accepted but has no effect; skipping its values keeps them from being
      // reported as unknown tokens.
      reader.SkipRestOfLine();
    } else {
      // Only this one token is dropped. Its values are read as keywords next, so "foo 1 2" is
      // reported three times.
      fxAddError("%s : unknown token in a template '%s'\n", shortName, token);
    }
  }
  // Leaves before the finishing steps, so after a false result `t` holds raw values that must not
  // be used.
  if (!ended && !quick) return false;

  // "fountainmode false" wins over both "fountainforever" and any "fountainlife".
  if (!fountainMode) {
    t.m_fFountainLife = 0.0f;
  } else if (fountainForever) {
    t.m_fFountainLife = FX_FOUNTAIN_FOREVER_LIFE;
  }
  // The file gives percentages: "inheritvelocity 50 20" ends as 0.5 and 0.2. Dividing here and not
  // in the loop means a repeated keyword is not scaled twice.
  t.m_rInheritVelocity.base /= 100.0f;
  t.m_rInheritVelocity.range /= 100.0f;
  // Zero is what a template without the keyword has, so it becomes 1 silently; it must be handled
  // before the check below, which would report it.
  if (t.m_nFrames == 0) t.m_nFrames = 1;
  // A sheet the particles have no frame table for would read past it: one frame.
  if (!IsFrameCountWithTable(t.m_nFrames)) {
    fxAddError("%s:%d: %s : %d texture frames is not 1, 4, 9, 16, 25 or 36; 1 used\n", reader.Source(),
               reader.Line(), shortName, t.m_nFrames);
    t.m_nFrames = 1;
  }
  // The name hash is tested against the models in the inventory now, so a model has to be there
  // before its template is parsed or the template loses it.
  if (glInventory.GetModel(t.m_uModelID) == nullptr) t.m_uModelID = FX_NO_MODEL;
  return true;
}

// The top level of the templates file: "begin" name body, repeated.
void ParseTemplateFile(EffectsFileReader& reader) {
  while (const char* token = reader.NextToken()) {
    if (std::strcmp(token, "begin") != 0) {
      fxAddError("EffectsTemplate: unrecognized token '%s'\n", token);
      // Skips token by token to the next "begin", reporting each stray word.
      continue;
    }
    const char* nameToken = reader.NextToken();
    if (nameToken == nullptr) return;
    char name[SIMPLE_PARSER_TOKEN_BUFFER_SIZE];
    std::snprintf(name, sizeof(name), "%s", nameToken);
    EffectsTemplate t;
    ResetTemplate(t);
    // Has to follow ResetTemplate, which would wipe the hash.
    t.m_uHashID = tzStringHash(name);
    if (!ParseTemplateBody(reader, t, name, /*quick=*/false)) {
      fxAddError("%s: template '%s' ends without 'end'; discarded\n", reader.Source(), name);
      return;
    }
    // Tested before the heap copy, so a duplicate allocates nothing. Its body has been read
    // already, which leaves the reader after its "end". Only hashes are compared.
    if (pTemplateMap->Find(t.m_uHashID)) {
      fxAddError("%s:%d: template '%s' is already defined; the first one stays\n", reader.Source(), reader.Line(),
                 name);
      continue;
    }
    pTemplateMap->Add(t.m_uHashID, CopyToHeap(t));
  }
}

}  // namespace

// ---- loading and lookup ------------------------------------------------------------

bool fxLoadTemplateBundle(const char* path) {
  u32 size = 0;
  void* data = fxLoadEntireFileHigh(path, &size);
  if (data == nullptr) {
    fxAddError("fxLoadTemplateBundle: cannot read '%s'\n", path);
    return false;
  }
  return fxLoadTemplateBundle(data, size, path);
}

// Takes over the buffer and frees it whether or not anything was parsed. True means the buffer was
// accepted, even if it was too large or held no template.
bool fxLoadTemplateBundle(void* data, u32 size, const char* source) {
  if (data == nullptr) return false;
  // Has to be set before parsing, as the parser adds through it. Loading again without unloading
  // adds to the same table, where earlier definitions stay.
  if (pTemplateMap == nullptr) pTemplateMap = &s_TemplateMapStorage;
  EffectsFileReader reader;
  if (size > u32(INT32_MAX)) {
    fxAddError("fxLoadTemplateBundle: '%s' is too large to read (%u bytes)\n", source, size);
  } else if (reader.Start(static_cast<const char*>(data), int(size), source)) {
    ParseTemplateFile(reader);
  }
  // The reader works on the buffer in place, so it can be freed only when parsing is over.
  tzFree(data);
  return true;
}

EffectsTemplate* fxLoadSingleTemplate(const char* path) {
  u32 size = 0;
  void* data = fxLoadEntireFileHigh(path, &size);
  if (data == nullptr) {
    fxAddError("fxLoadSingleTemplate: cannot read '%s'\n", path);
    return nullptr;
  }
  return fxLoadSingleTemplate(data, size, path);
}

// Builds one template that never enters the table: fxGetTemplate will not find it,
// fxUnloadTemplates will not free it, and the caller must pass it to fxFreeTemplate.
EffectsTemplate* fxLoadSingleTemplate(void* data, u32 size, const char* source) {
  if (data == nullptr) return nullptr;
  EffectsTemplate t;
  ResetTemplate(t);
  t.m_uHashID = tzStringHash("quickeffect");
  EffectsFileReader reader;
  // An empty buffer still makes a template: the body has simply no lines.
  if (size <= u32(INT32_MAX)) reader.Start(static_cast<const char*>(data), int(size), source);
  // The result can be ignored, because the quick form returns true even without an "end".
  ParseTemplateBody(reader, t, "quickeffect", /*quick=*/true);
  tzFree(data);
  return CopyToHeap(t);
}

// The counterpart of CopyToHeap: an explicit destructor call, then the block goes back to the heap
// it came from. Null is accepted.
void fxFreeTemplate(EffectsTemplate* effectsTemplate) {
  if (effectsTemplate == nullptr) return;
  effectsTemplate->~EffectsTemplate();
  tzFree(effectsTemplate);
}

EffectsTemplate* fxGetTemplate(u32 hash) {
  if (pTemplateMap == nullptr) return nullptr;
  EffectsTemplate** found = nullptr;
  return pTemplateMap->Find(hash, &found) ? *found : nullptr;
}

bool fxUnloadTemplates() {
  if (pTemplateMap == nullptr) return true;
  // The groups' entries point at these templates: the teardown unloads the groups first.
  if (fxGroupsLoaded())
    OSReport("fxUnloadTemplates: effect groups are still loaded; their entries now point at freed templates\n");
  tzAVLTreeIterator<u32, EffectsTemplate*>* it = pTemplateMap->AllocateIterator();
  // Frees the values only. The tree's nodes hold stale pointers until Clear, so no lookup may
  // happen in between.
  for (; !it->Done(); it->Next()) fxFreeTemplate(it->Value());
  delete it;
  pTemplateMap->Clear();
  // Makes later lookups return null and lets the next load start again on the same storage.
  pTemplateMap = nullptr;
  return true;
}
