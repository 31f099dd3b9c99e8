// Reading ".fen" packages: checking the image and building its objects.
//
// Four passes over the image, all before anything is built:
// 1. the relocation table: every entry a word of the image, none twice;
// 2. discovery from the root: each object's class comes from the field that
//    points to it (and, for instances, library objects and resources, from
//    its own type field); each object claims the words it covers; each of its
//    pointer fields is read, relocated or zero, and its target discovered;
// 3. lists: every list field names a closed ring, every object but the root
//    and the presentation lies on exactly one;
// 4. nesting: every instance on a slide, no component inside itself, no
//    chain of instances deeper than FE_MAX_NESTING.
// Then one block is taken for the native objects and they are filled in.
// The working tables of the passes live in one block from the top of the
// heap, sized from the image: no object is smaller than 24 bytes.
#include "engine/global/src/fe/fepackagereader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/global/src/core/memory.h"
#include "engine/global/src/gl/glchunk.h"
#include "sdk/os/os.h"

namespace {

// ---- classes and fields --------------------------------------------------------------------

enum ObjClass : u8 {
  // The order of these names is the order of the rows in kClasses, because Info indexes that table
  // by class. A new class needs its name and its row at the same position, and a case in
  // BuildObject.
  OC_PACKAGE,
  OC_PRESENTATION,
  OC_SLIDE,
  OC_INSTANCE,   // layers, groups and instances of types the game does not know
  OC_IMAGE_INSTANCE,
  OC_TEXT_INSTANCE,
  OC_COMPONENT_INSTANCE,
  OC_LIBOBJECT,   // layers, groups and library objects of types the game does not know
  OC_IMAGE,
  OC_TEXT,
  OC_COMPONENT,
  OC_ANIMATION,
  OC_FLOAT_KEY,
  OC_VECTOR_KEY,
  OC_TEXTURE,
  OC_FONT,
  OC_COUNT
};

// What a pointer field expects: a class, or a family of classes that the
// object's own type field picks from.
enum RefKind : u8 {
  // RK_INSTANCE, RK_LIBOBJECT and RK_RESOURCE accept every class of their family. The narrower
  // kinds, such as RK_IMAGE_LIB, have their class picked from the same type field but then accept
  // only one result.
  RK_PRESENTATION,
  RK_SLIDE,
  RK_INSTANCE,
  RK_LIBOBJECT,
  RK_IMAGE_LIB,
  RK_TEXT_LIB,
  // Required of a component instance's library field, because TLComponentInstance::GetComponent
  // casts that pointer to TLComponent without looking at its type.
  RK_COMPONENT,
  RK_ANIMATION,
  RK_KEYS,   // float or vector keys, as the animation's cast type says
  RK_FLOAT_KEY,
  RK_VECTOR_KEY,
  RK_RESOURCE,
  RK_TEXTURE,
  RK_FONT
};

constexpr u8 FIELD_REQUIRED = 0x1;   // never null
constexpr u8 FIELD_RING = 0x2;       // names a list (the ring's last element)

// One pointer field of an image record. The offset counts bytes from the start of the record in
// the image, not in the native object, and the name serves only the refusal reports.
struct FieldInfo {
  u16 offset;
  RefKind kind;
  u8 flags;
  const char* name;
};

// The image instance has the most pointer fields, five. The constant sizes the reference table and
// spaces the list numbers made in CheckLists, so a class with a sixth field must raise it.
constexpr int MAX_FIELDS = 5;
// Zero cannot mean "absent" here, since it is the real offset of the next field in most linked
// classes.
constexpr u16 NO_LINK = 0xFFFF;

// Describes one class of image record. The passes run from this table, while BuildObject repeats
// the same offsets by hand, so a change to a layout has to be made in both.
struct ClassInfo {
  const char* name;
  u32 imageSize;
  u32 nativeSize;
  u16 nextOffset;   // ring links, NO_LINK for the root and the presentation
  u16 prevOffset;
  u16 nameOffsets[2];   // 32-byte names, NO_LINK where there is none
  int numFields;
  // In every class with ring links, field 0 is next and field 1 is prev, since Next and Prev read
  // those positions. The nesting pass and BuildObject also address fields by position, so
  // reordering a row changes what they read.
  FieldInfo fields[MAX_FIELDS];
};

constexpr u8 REQ = FIELD_REQUIRED;
constexpr u8 RING = FIELD_RING;

// The image layouts.  Field order is the order of the working reference table.
const ClassInfo kClasses[OC_COUNT] = {
    {"package", 24, sizeof(FEPackage), NO_LINK, NO_LINK, {NO_LINK, NO_LINK}, 4,
     {{0, RK_COMPONENT, RING, "component list"},
      {4, RK_PRESENTATION, REQ, "presentation"},
      {8, RK_RESOURCE, RING, "resource list"},
      {12, RK_LIBOBJECT, RING, "object library"}}},
    {"presentation", 48, sizeof(FEPresentation), NO_LINK, NO_LINK, {12, NO_LINK}, 2,
     {{0, RK_SLIDE, RING, "slide list"}, {4, RK_SLIDE, 0, "active slide"}}},
    {"slide", 68, sizeof(TLSlide), 0, 4, {32, NO_LINK}, 4,
     {{0, RK_SLIDE, REQ, "next"},
      {4, RK_SLIDE, REQ, "prev"},
      {8, RK_INSTANCE, RING, "instance list"},
      {12, RK_ANIMATION, RING, "animation list"}}},
    {"instance", 128, sizeof(TLInstance), 0, 4, {24, NO_LINK}, 4,
     {{0, RK_INSTANCE, REQ, "next"},
      {4, RK_INSTANCE, REQ, "prev"},
      {8, RK_INSTANCE, RING, "children"},
      {12, RK_LIBOBJECT, REQ, "library object"}}},
    {"image instance", 132, sizeof(TLImageInstance), 0, 4, {24, NO_LINK}, 5,
     {{0, RK_INSTANCE, REQ, "next"},
      {4, RK_INSTANCE, REQ, "prev"},
      {8, RK_INSTANCE, RING, "children"},
      {12, RK_IMAGE_LIB, REQ, "library image"},
      {128, RK_TEXTURE, 0, "texture"}}},
    {"text instance", 260, sizeof(TLTextInstance), 0, 4, {24, NO_LINK}, 4,
     {{0, RK_INSTANCE, REQ, "next"},
      {4, RK_INSTANCE, REQ, "prev"},
      {8, RK_INSTANCE, RING, "children"},
      {12, RK_TEXT_LIB, REQ, "library text"}}},
    {"component instance", 132, sizeof(TLComponentInstance), 0, 4, {24, NO_LINK}, 4,
     {{0, RK_INSTANCE, REQ, "next"},
      {4, RK_INSTANCE, REQ, "prev"},
      {8, RK_INSTANCE, RING, "children"},
      {12, RK_COMPONENT, REQ, "component"}}},
    {"library object", 104, sizeof(FELibObject), 0, 4, {68, NO_LINK}, 2,
     {{0, RK_LIBOBJECT, REQ, "next"}, {4, RK_LIBOBJECT, REQ, "prev"}}},
    {"library image", 108, sizeof(FEImage), 0, 4, {68, NO_LINK}, 3,
     {{0, RK_LIBOBJECT, REQ, "next"}, {4, RK_LIBOBJECT, REQ, "prev"}, {104, RK_TEXTURE, REQ, "texture"}}},
    {"library text", 120, sizeof(FEText), 0, 4, {68, NO_LINK}, 3,
     {{0, RK_LIBOBJECT, REQ, "next"}, {4, RK_LIBOBJECT, REQ, "prev"}, {104, RK_FONT, REQ, "font"}}},
    {"component", 148, sizeof(TLComponent), 0, 4, {68, 112}, 4,
     {{0, RK_LIBOBJECT, REQ, "next"},
      {4, RK_LIBOBJECT, REQ, "prev"},
      {104, RK_SLIDE, RING, "slide list"},
      {108, RK_SLIDE, 0, "active slide"}}},
    {"animation", 28, sizeof(FEAnimation), 4, 8, {NO_LINK, NO_LINK}, 4,
     {{4, RK_ANIMATION, REQ, "next"},
      {8, RK_ANIMATION, REQ, "prev"},
      {12, RK_INSTANCE, REQ, "target"},
      {24, RK_KEYS, REQ | RING, "keyframes"}}},
    {"float keyframe", 24, sizeof(fAnimationKeyframe), 16, 20, {NO_LINK, NO_LINK}, 2,
     {{16, RK_FLOAT_KEY, REQ, "next"}, {20, RK_FLOAT_KEY, REQ, "prev"}}},
    {"vector keyframe", 56, sizeof(v3AnimationKeyframe), 48, 52, {NO_LINK, NO_LINK}, 2,
     {{48, RK_VECTOR_KEY, REQ, "next"}, {52, RK_VECTOR_KEY, REQ, "prev"}}},
    {"texture resource", 24, sizeof(FETextureResource), 0, 4, {NO_LINK, NO_LINK}, 2,
     {{0, RK_RESOURCE, REQ, "next"}, {4, RK_RESOURCE, REQ, "prev"}}},
    {"font resource", 24, sizeof(FEFontResource), 0, 4, {NO_LINK, NO_LINK}, 2,
     {{0, RK_RESOURCE, REQ, "next"}, {4, RK_RESOURCE, REQ, "prev"}}},
};

// Where the type fields that pick a class within a family lie.
constexpr u32 INSTANCE_TYPE_OFFSET = 120;
// The type field lies at the same offset in every class of a family, here 100 for a plain library
// object, image, text or component. Resolve depends on that, as it reads the field before it knows
// which class it has.
constexpr u32 LIBOBJECT_TYPE_OFFSET = 100;
constexpr u32 RESOURCE_TYPE_OFFSET = 8;
constexpr u32 ANIMATION_CAST_OFFSET = 16;
// The smallest object of the image; bounds the working tables.
constexpr u32 SMALLEST_OBJECT = 24;
// The native objects' spacing in their block.
constexpr u32 NATIVE_ALIGNMENT = 8;
// Asked for the block as a whole; the objects inside it are only spaced to NATIVE_ALIGNMENT.
constexpr u32 NATIVE_BLOCK_ALIGNMENT = 32;

const char* KindName(RefKind kind) {
  switch (kind) {
    case RK_PRESENTATION: return "presentation";
    case RK_SLIDE: return "slide";
    case RK_INSTANCE: return "instance";
    case RK_LIBOBJECT: return "library object";
    case RK_IMAGE_LIB: return "library image";
    case RK_TEXT_LIB: return "library text";
    case RK_COMPONENT: return "component";
    case RK_ANIMATION: return "animation";
    case RK_KEYS: return "keyframe";
    case RK_FLOAT_KEY: return "float keyframe";
    case RK_VECTOR_KEY: return "vector keyframe";
    case RK_RESOURCE: return "resource";
    case RK_TEXTURE: return "texture resource";
    case RK_FONT: return "font resource";
  }
  return "object";
}

// True when an object of the class may stand where the kind is expected.
bool KindAccepts(RefKind kind, ObjClass cls) {
  // A single-class kind compares for equality and a family lists its members. No kind accepts
  // OC_PACKAGE, so a field that points back at the root record is refused.
  switch (kind) {
    case RK_PRESENTATION: return cls == OC_PRESENTATION;
    case RK_SLIDE: return cls == OC_SLIDE;
    case RK_INSTANCE:
      return cls == OC_INSTANCE || cls == OC_IMAGE_INSTANCE || cls == OC_TEXT_INSTANCE ||
             cls == OC_COMPONENT_INSTANCE;
    case RK_LIBOBJECT: return cls == OC_LIBOBJECT || cls == OC_IMAGE || cls == OC_TEXT || cls == OC_COMPONENT;
    case RK_IMAGE_LIB: return cls == OC_IMAGE;
    case RK_TEXT_LIB: return cls == OC_TEXT;
    case RK_COMPONENT: return cls == OC_COMPONENT;
    case RK_ANIMATION: return cls == OC_ANIMATION;
    case RK_KEYS: return cls == OC_FLOAT_KEY || cls == OC_VECTOR_KEY;
    case RK_FLOAT_KEY: return cls == OC_FLOAT_KEY;
    case RK_VECTOR_KEY: return cls == OC_VECTOR_KEY;
    case RK_RESOURCE: return cls == OC_TEXTURE || cls == OC_FONT;
    case RK_TEXTURE: return cls == OC_TEXTURE;
    case RK_FONT: return cls == OC_FONT;
  }
  return false;
}

// ---- values made of big-endian words -------------------------------------------------------------

feVector3 Vec3(const u8* p) {
  feVector3 v;
  v.Set(tzReadBigF32(p), tzReadBigF32(p + 4), tzReadBigF32(p + 8));
  return v;
}

tzColour Colour(const u8* p) {
  tzColour c;
  // The four channels are single bytes, so they need no byte swapping and may start at an odd
  // address, as they do in the attribute record.
  c.Set(p[0], p[1], p[2], p[3]);
  return c;
}

// The 56-byte attribute record (colour at its odd offset 49).
FELibObjectAttributes Attributes(const u8* p) {
  // The four vectors take 12 bytes each and end at 48, the visible flag is byte 48 and the colour
  // is bytes 49 to 52. The last three bytes of the 56 are not read.
  FELibObjectAttributes a = {};
  a.v3Position = Vec3(p);
  a.v3Rotation = Vec3(p + 12);
  a.v3Scale = Vec3(p + 24);
  a.v3Pivot = Vec3(p + 36);
  a.bVisible = p[48];
  a.colour = Colour(p + 49);
  return a;
}

// The 12-byte text attribute record: effect colour, box width and height.
FETextLibObjectAttributes TextAttributes(const u8* p) {
  FETextLibObjectAttributes a = {};
  a.EffectColour = Colour(p);
  a.BoxSize.x = tzReadBigF32(p + 4);
  a.BoxSize.y = tzReadBigF32(p + 8);
  return a;
}

// ---- the working tables ------------------------------------------------------------------------------

constexpr u32 NONE = 0xFFFFFFFFu;

// Per word of the image.
constexpr u8 WORD_LISTED = 0x1;   // a relocation entry names it
// A word that is still only listed when discovery ends belongs to no pointer field, and Discover
// refuses the package for it.
constexpr u8 WORD_USED = 0x2;     // and it is a pointer field of an object

// Per object.
constexpr u8 OBJ_VISITED = 0x1;     // reached from a slide
// Set while ComponentHeight is walking the component's slides. Meeting it again in that time means
// the component is nested in itself.
constexpr u8 OBJ_ON_STACK = 0x2;    // a component being measured
constexpr u8 OBJ_MEASURED = 0x4;    // a component whose height is known

// The reader's note on one object of the image. Objects are known by their index in the table,
// which is also the order of discovery, and the table is never moved, so references into it stay
// good while more are added.
struct Obj {
  u32 offset;
  u32 ring;         // 1 + the list holding it, 0 for none yet
  u32 refs;         // first entry in the reference table
  // The entries that follow are the object's pointer fields in the order of its kClasses row, each
  // holding the index of the target object or NONE.
  u32 native;       // offset in the native block
  ObjClass cls;
  u8 flags;
  u8 height;        // a component's nesting levels
};

// Checks and builds one package, then is thrown away. It borrows the image, the table and the
// name, owns its working tables, and hands the native block to the caller. Each pass relies on
// what the earlier ones proved, and the first refusal ends the work.
class PackageReader {
public:
  PackageReader(const u8* data, u32 length, const u8* table, u32 tableLength, const char* name)
      : m_pData(data), m_uLength(length), m_pTable(table), m_uEntries(tableLength / 4), m_pName(name) {}
  // Frees only the working tables. The block of native objects has by then been returned from Read
  // and lives on.
  ~PackageReader() { tzFree(m_pScratch); }

  FEPackage* Read();

private:
  // Reports the reason and returns false, so that a check can end with it in one statement. In the
  // format attribute the hidden this pointer counts as argument 1, which makes the format string 2
  // and its values 3.
  bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // passes
  bool ReadTable();
  bool Discover();
  bool ReadObject(u32 index);
  bool Target(u32 fieldOffset, RefKind kind, const char* fieldName, u32* target);
  bool AddObject(u32 offset, ObjClass cls, u32* index);
  bool Resolve(u32 offset, RefKind kind, ObjClass* cls);
  bool CheckNames(u32 index);
  bool CheckLists();
  bool WalkRing(u32 head, RefKind kind, u32 ringId);
  bool CheckNesting();
  int RingHeight(u32 head, int depthAbove);
  int ComponentHeight(u32 component, int depthAbove);
  FEPackage* Build();
  void BuildObject(u32 index, u8* block);

  // the graph
  const ClassInfo& Info(u32 index) const { return kClasses[m_pObjects[index].cls]; }
  // The field is a position in the class's row, not a byte offset. The entry is meaningful only
  // after ReadObject has filled it, so the passes that use it come after discovery.
  u32 Ref(u32 index, int field) const { return m_pRefs[m_pObjects[index].refs + field]; }
  u32 Next(u32 index) const { return Ref(index, 0); }
  u32 Prev(u32 index) const { return Ref(index, 1); }

  const u8* m_pData;
  u32 m_uLength;
  const u8* m_pTable;
  u32 m_uEntries;
  const char* m_pName;

  // The one working allocation. The object, reference, owner and flag tables are all carved from
  // it and are not freed separately.
  void* m_pScratch = nullptr;
  u8* m_pWordFlags = nullptr;
  u32* m_pWordOwner = nullptr;   // 1 + the object covering the word, 0 for none
  Obj* m_pObjects = nullptr;
  u32 m_uNumObjects = 0;
  u32 m_uMaxObjects = 0;
  u32* m_pRefs = nullptr;
  u32 m_uNumRefs = 0;
  u8* m_pBlock = nullptr;
};

bool PackageReader::Refuse(const char* format, ...) {
  // A longer reason is cut to fit, since vsnprintf never writes past the size it is given and
  // still terminates the text.
  char reason[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(reason, sizeof(reason), format, args);
  va_end(args);
  OSReport("FEScene: package \"%s\" refused: %s\n", m_pName, reason);
  return false;
}

FEPackage* PackageReader::Read() {
  // The root record must fit before anything else is looked at, because it is taken to lie at
  // offset 0 without any pointer leading to it.
  if (m_uLength < kClasses[OC_PACKAGE].imageSize) {
    Refuse("its data image of %u bytes cannot hold the package record", m_uLength);
    return nullptr;
  }
  const u32 words = (m_uLength + 3) / 4;
  // Objects may not overlap and each covers at least 24 bytes, so a 240-byte image holds ten at
  // most while the table gets eleven places.
  m_uMaxObjects = m_uLength / SMALLEST_OBJECT + 1;
  // Each word costs 5 bytes and each object place 40, a 20-byte Obj and five references. An image
  // of 4800 bytes has 1200 words and 201 places, so it takes 6000 + 8040 + 16 = 14056 bytes. The
  // sum is made in 64 bits so that it cannot wrap before it is compared with the heap's limit.
  const u64 bytes = u64{words} * (1 + sizeof(u32)) + u64{m_uMaxObjects} * (sizeof(Obj) + MAX_FIELDS * sizeof(u32)) + 16;
  if (bytes > TZ_HEAP_MAX_REQUEST) {
    Refuse("its data image of %u bytes is too large to check", m_uLength);
    return nullptr;
  }
  m_pScratch = TZ_MALLOC(static_cast<u32>(bytes), 16, true, "FrontEnd/Package check");
  u8* p = static_cast<u8*>(m_pScratch);
  // The tables of 32-bit values come first and the byte flags last, so every table is aligned
  // without padding between them.
  m_pObjects = reinterpret_cast<Obj*>(p);
  p += sizeof(Obj) * m_uMaxObjects;
  m_pRefs = reinterpret_cast<u32*>(p);
  p += sizeof(u32) * MAX_FIELDS * m_uMaxObjects;
  m_pWordOwner = reinterpret_cast<u32*>(p);
  p += sizeof(u32) * words;
  m_pWordFlags = p;
  // Only the per-word tables are read before they are written, so only they are cleared. An
  // object's entry is written when it is added and its references when it is read.
  std::memset(m_pWordOwner, 0, sizeof(u32) * words);
  std::memset(m_pWordFlags, 0, words);

  // The order matters. Discovery needs the listed words, the list walk needs every reference
  // filled in, and the nesting walk follows rings that would not be sure to close before
  // CheckLists has passed them.
  if (!ReadTable() || !Discover() || !CheckLists() || !CheckNesting()) return nullptr;
  return Build();
}

// ---- pass 1: the relocation table ----------------------------------------------------------

bool PackageReader::ReadTable() {
  for (u32 i = 0; i < m_uEntries; ++i) {
    const u32 offset = tzReadBigU32(m_pTable + 4 * i);
    // The addition is done in 64 bits because an entry of 0xFFFFFFFC plus 4 would wrap to 0 in 32
    // bits and look as if it lay inside the image.
    if (offset % 4 != 0 || u64{offset} + 4 > m_uLength) {
      return Refuse("relocation entry %u names data offset 0x%X, which is no word of the %u-byte image", i, offset,
                    m_uLength);
    }
    u8& flags = m_pWordFlags[offset / 4];
    if ((flags & WORD_LISTED) != 0) return Refuse("relocation entry %u names data offset 0x%X a second time", i, offset);
    flags |= WORD_LISTED;
  }
  return true;
}

// ---- pass 2: discovery -----------------------------------------------------------------------------

bool PackageReader::Discover() {
  u32 root = NONE;
  // The root must be the first object added. CheckNesting reads it as index 0, and Build returns
  // the start of the block as the package because object 0 is placed there.
  if (!AddObject(0, OC_PACKAGE, &root)) return false;
  // The object count grows while this loop runs, as ReadObject appends each target it has not seen
  // before. The table is thus its own work queue, and a long list costs no recursion. It ends
  // because every new object claims words no other object has.
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    if (!ReadObject(i) || !CheckNames(i)) return false;
  }
  for (u32 w = 0; w < (m_uLength + 3) / 4; ++w) {
    // Equality is meant here. A word that was also used has both bits set, and an unlisted word
    // has neither.
    if (m_pWordFlags[w] == WORD_LISTED) {
      return Refuse("the relocation entry for data offset 0x%X names no pointer field of any object", w * 4);
    }
  }
  return true;
}

// Finds the class of the object at offset as the kind expects it, from the
// object's own type field where the kind is a family.
bool PackageReader::Resolve(u32 offset, RefKind kind, ObjClass* cls) {
  // The size of the object is unknown until its class is, so the type field needs a bounds check
  // of its own. AddObject checks the whole record afterwards.
  auto typeField = [&](u32 at, u32* value) {
    if (u64{offset} + at + 4 > m_uLength) {
      return Refuse("the %s at data offset 0x%X runs past the end of the image", KindName(kind), offset);
    }
    *value = tzReadBigU32(m_pData + offset + at);
    return true;
  };
  u32 type = 0;
  switch (kind) {
    case RK_PRESENTATION: *cls = OC_PRESENTATION; break;
    case RK_SLIDE: *cls = OC_SLIDE; break;
    case RK_ANIMATION: *cls = OC_ANIMATION; break;
    case RK_FLOAT_KEY: *cls = OC_FLOAT_KEY; break;
    case RK_VECTOR_KEY: *cls = OC_VECTOR_KEY; break;
    // ReadObject turns RK_KEYS into the float or the vector kind before it asks for the target, so
    // this kind does not arrive from there.
    case RK_KEYS: return Refuse("internal: unresolved keyframe kind");
    case RK_INSTANCE:
      // A type that matches none of the three falls to OC_INSTANCE and is read as the plain
      // 128-byte record. Its type value is still copied to the native object.
      if (!typeField(INSTANCE_TYPE_OFFSET, &type)) return false;
      *cls = type == TLAT_IMAGE ? OC_IMAGE_INSTANCE
           : type == TLAT_TEXT ? OC_TEXT_INSTANCE
           : type == TLAT_COMPONENT ? OC_COMPONENT_INSTANCE
                                    : OC_INSTANCE;
      break;
    case RK_LIBOBJECT:
    case RK_IMAGE_LIB:
    case RK_TEXT_LIB:
    case RK_COMPONENT:
      // All four kinds read the object's own type, whatever the field hoped for. If a text
      // instance names a library image, the class becomes OC_IMAGE and the check after the switch
      // refuses it.
      if (!typeField(LIBOBJECT_TYPE_OFFSET, &type)) return false;
      *cls = type == static_cast<u32>(FEOT_IMAGE) ? OC_IMAGE
           : type == static_cast<u32>(FEOT_TEXT) ? OC_TEXT
           : type == static_cast<u32>(FEOT_COMPONENT) ? OC_COMPONENT
                                                       : OC_LIBOBJECT;
      break;
    case RK_RESOURCE:
    case RK_TEXTURE:
    case RK_FONT:
      if (!typeField(RESOURCE_TYPE_OFFSET, &type)) return false;
      // A scene entry is made at run time and never stored, so FERT_SCENE is refused along with
      // unknown values.
      if (type != FERT_TEXTURE && type != FERT_FONT) {
        return Refuse("the resource at data offset 0x%X has type %u; only textures and fonts are stored", offset,
                      type);
      }
      *cls = type == FERT_TEXTURE ? OC_TEXTURE : OC_FONT;
      break;
  }
  if (!KindAccepts(kind, *cls)) {
    return Refuse("data offset 0x%X holds a %s where a %s is expected", offset, kClasses[*cls].name, KindName(kind));
  }
  return true;
}

// Reads the pointer field at fieldOffset and discovers its target: the
// index of the object, or NONE for null.
bool PackageReader::Target(u32 fieldOffset, RefKind kind, const char* fieldName, u32* target) {
  *target = NONE;
  // The word index is exact, because objects start on multiples of 4 and every field offset in
  // kClasses is one too.
  u8& flags = m_pWordFlags[fieldOffset / 4];
  const u32 offset = tzReadBigU32(m_pData + fieldOffset);
  // A field outside the relocation table can only be null. Any other value there would be an
  // offset that nothing declared to be a pointer.
  if ((flags & WORD_LISTED) == 0) {
    if (offset == 0) return true;
    return Refuse("the %s field at data offset 0x%X holds 0x%X but is not in the relocation table", fieldName,
                  fieldOffset, offset);
  }
  // Marked before the null test, so that a listed field holding the null offset still counts as
  // used and its entry is not reported as stray.
  flags |= WORD_USED;
  if (offset == FE_NULL_OFFSET) return true;
  // This must come before the owner table is indexed, as the offset is straight from the file and
  // could lie far past the table's end.
  if (offset % 4 != 0 || offset >= m_uLength) {
    return Refuse("the %s field at data offset 0x%X points to 0x%X, outside the image's words", fieldName,
                  fieldOffset, offset);
  }
  // The word already belongs to an object. That is usual, since a ring's prev fields and its owner
  // lead to the same elements. The field must then name that object's first byte and agree with
  // the class it was given when first found.
  if (const u32 owner = m_pWordOwner[offset / 4]; owner != 0) {
    const Obj& existing = m_pObjects[owner - 1];
    if (existing.offset != offset) {
      return Refuse("the %s field at data offset 0x%X points to 0x%X, inside the %s at 0x%X", fieldName, fieldOffset,
                    offset, kClasses[existing.cls].name, existing.offset);
    }
    if (!KindAccepts(kind, existing.cls)) {
      return Refuse("data offset 0x%X is a %s and also, from the field at 0x%X, a %s", offset,
                    kClasses[existing.cls].name, fieldOffset, KindName(kind));
    }
    *target = owner - 1;
    return true;
  }
  // Only a starting value. Resolve replaces it before AddObject runs, or refuses.
  ObjClass cls = OC_PACKAGE;
  return Resolve(offset, kind, &cls) && AddObject(offset, cls, target);
}

// Takes a newly found object: it must lie wholly inside the image and cover
// no word of another.
bool PackageReader::AddObject(u32 offset, ObjClass cls, u32* index) {
  const ClassInfo& info = kClasses[cls];
  if (u64{offset} + info.imageSize > m_uLength) {
    return Refuse("the %s at data offset 0x%X (%u bytes) runs past the end of the %u-byte image", info.name, offset,
                  info.imageSize, m_uLength);
  }
  if (m_uNumObjects == m_uMaxObjects) return Refuse("it holds more objects than its image has room for");
  const u32 added = m_uNumObjects;
  // Claiming every word, not just the first, is what exposes overlaps. A 24-byte key at offset 96
  // claims words 24 to 29, so another object may start at 120 but not at 116.
  for (u32 w = offset / 4; w < (offset + info.imageSize) / 4; ++w) {
    if (m_pWordOwner[w] != 0) {
      const Obj& other = m_pObjects[m_pWordOwner[w] - 1];
      return Refuse("the %s at data offset 0x%X overlaps the %s at 0x%X", info.name, offset, kClasses[other.cls].name,
                    other.offset);
    }
    m_pWordOwner[w] = added + 1;
  }
  // Reserves the object's run of references, as many as its class has pointer fields. They hold
  // nothing useful until ReadObject reaches this index, and the native offset waits for Build.
  m_pObjects[added] = Obj{offset, 0, m_uNumRefs, 0, cls, 0, 0};
  m_uNumObjects = added + 1;
  m_uNumRefs += static_cast<u32>(info.numFields);
  *index = added;
  return true;
}

bool PackageReader::ReadObject(u32 index) {
  const Obj obj = m_pObjects[index];
  const ClassInfo& info = kClasses[obj.cls];
  for (int f = 0; f < info.numFields; ++f) {
    const FieldInfo& field = info.fields[f];
    RefKind kind = field.kind;
    if (kind == RK_KEYS) {
      // The cast type decides the class of the first key found, and the keys' own next and prev
      // fields then hold the rest of the ring to that class. AnimateTargetAtTimeWithFloat or its
      // vector counterpart can therefore take the nodes for what the track says they are.
      const u16 cast = tzReadBigU16(m_pData + obj.offset + ANIMATION_CAST_OFFSET);
      if (cast != FE_ANIM_CAST_FLOAT && cast != FE_ANIM_CAST_VECTOR3) {
        return Refuse("the animation at data offset 0x%X has cast type %u", obj.offset, cast);
      }
      kind = cast == FE_ANIM_CAST_FLOAT ? RK_FLOAT_KEY : RK_VECTOR_KEY;
    }
    u32 target = NONE;
    // Target may append objects to the table, but it only adds each one. Its fields are read
    // later, when the loop in Discover gets to it.
    if (!Target(obj.offset + field.offset, kind, field.name, &target)) return false;
    if (target == NONE && (field.flags & FIELD_REQUIRED) != 0) {
      return Refuse("the %s at data offset 0x%X has no %s", info.name, obj.offset, field.name);
    }
    m_pRefs[obj.refs + f] = target;
  }
  return true;
}

bool PackageReader::CheckNames(u32 index) {
  const Obj& obj = m_pObjects[index];
  for (u16 at : Info(index).nameOffsets) {
    if (at == NO_LINK) continue;
    // The search stops at 32 characters, so it stays inside the record that AddObject has already
    // checked. A component has two names, at 68 and 112, and both must end in time.
    if (std::memchr(m_pData + obj.offset + at, 0, FE_NAME_LENGTH) == nullptr) {
      return Refuse("the name of the %s at data offset 0x%X is not terminated within %u characters", Info(index).name,
                    obj.offset, FE_NAME_LENGTH);
    }
  }
  return true;
}

// ---- pass 3: lists ----------------------------------------------------------------------------------------

bool PackageReader::CheckLists() {
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    const ClassInfo& info = Info(i);
    for (int f = 0; f < info.numFields; ++f) {
      const FieldInfo& field = info.fields[f];
      const u32 head = Ref(i, f);
      if ((field.flags & FIELD_RING) == 0 || head == NONE) continue;
      // Every list gets a number of its own that is never 0, since 0 stands for "in no list". The
      // list in field 2 of object 3 is 3 * 5 + 2 + 1 = 18.
      if (!WalkRing(head, field.kind, i * MAX_FIELDS + static_cast<u32>(f) + 1)) return false;
    }
  }
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    const Obj& obj = m_pObjects[i];
    // Being pointed to is not enough. A texture named only by a library image, and missing from
    // the package's resource list, is refused here. The package and the presentation have no ring
    // links and are exempt.
    if (obj.ring == 0 && Info(i).nextOffset != NO_LINK) {
      return Refuse("the %s at data offset 0x%X is in no list", Info(i).name, obj.offset);
    }
  }
  return true;
}

// Walks the ring whose last element is head: every element once, each one's
// next naming it back as prev, and each element on no other list.
bool PackageReader::WalkRing(u32 head, RefKind kind, u32 ringId) {
  u32 e = head;
  do {
    // Every next naming its element back as prev, a walk that does not come
    // back to the head would have to meet an element twice: it cannot.
    Obj& obj = m_pObjects[e];
    // This also keeps a component from standing both in the package's component list and in its
    // object library; it belongs to one or the other.
    if (obj.ring != 0) return Refuse("the %s at data offset 0x%X is in two lists", Info(e).name, obj.offset);
    // The next field of a component accepts any library object, so an image could be linked into
    // the component list. Only this test stops it. Keyframes are passed over because their own
    // links already fix their class.
    if (kind != RK_KEYS && !KindAccepts(kind, obj.cls)) {
      return Refuse("the list of %ss ending at data offset 0x%X holds a %s at 0x%X", KindName(kind),
                    m_pObjects[head].offset, Info(e).name, obj.offset);
    }
    obj.ring = ringId;
    const u32 next = Next(e);
    // An element alone in its list names itself both ways and passes. In a ring of A, B and C with
    // C as head, the walk sees C, A and B and stops when next is C again.
    if (Prev(next) != e) {
      return Refuse("the %s at data offset 0x%X does not name the %s at 0x%X before it", Info(next).name,
                    m_pObjects[next].offset, Info(e).name, obj.offset);
    }
    e = next;
  } while (e != head);
  return true;
}

// ---- pass 4: nesting --------------------------------------------------------------------------------------

bool PackageReader::CheckNesting() {
  // Object 0 is the package and its field 1 the presentation, which is required and so never NONE
  // here.
  const u32 presentation = Ref(0, 1);
  // Slides of the presentation, then of every component, used or not.
  const u32 slides = Ref(presentation, 0);
  if (slides != NONE) {
    u32 s = slides;
    do {
      // Stepping before the work starts the walk at the first slide, as the list field names the
      // last one. The head is then handled last and ends the loop.
      s = Next(s);
      if (RingHeight(Ref(s, 2), 0) < 0) return false;
    } while (s != slides);
  }
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    // Depth 0 measures a component as if it stood alone, which brings in those that no slide
    // shows. One already measured is not walked again.
    if (m_pObjects[i].cls == OC_COMPONENT && ComponentHeight(i, 0) < 0) return false;
  }
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    const Obj& obj = m_pObjects[i];
    const bool instance = obj.cls == OC_INSTANCE || obj.cls == OC_IMAGE_INSTANCE || obj.cls == OC_TEXT_INSTANCE ||
                          obj.cls == OC_COMPONENT_INSTANCE;
    // Also what rules out instances that are each other's children. Each instance is on one list
    // only, so if A is in B's list and B in A's, neither can be on a slide and no walk from a
    // slide ever marks them.
    if (instance && (obj.flags & OBJ_VISITED) == 0) {
      return Refuse("the %s at data offset 0x%X stands on no slide", Info(i).name, obj.offset);
    }
  }
  return true;
}

// The levels of instances in a ring and below it (0 for an empty ring), the
// ring's instances standing depthAbove + 1 levels deep; -1 after a refusal.
int PackageReader::RingHeight(u32 head, int depthAbove) {
  if (head == NONE) return 0;
  // Tested before going into the ring, which also bounds how deep these two functions can call
  // each other.
  if (depthAbove + 1 > FE_MAX_NESTING) {
    Refuse("the %s at data offset 0x%X is nested more than %d levels deep", Info(head).name, m_pObjects[head].offset,
           FE_MAX_NESTING);
    return -1;
  }
  int height = 0;
  u32 e = head;
  do {
    e = Next(e);
    Obj& obj = m_pObjects[e];
    obj.flags |= OBJ_VISITED;
    int below = RingHeight(Ref(e, 2), depthAbove + 1);
    if (below < 0) return -1;
    if (obj.cls == OC_COMPONENT_INSTANCE) {
      // A component instance has two things below it, its own children and the slides of its
      // component, and the deeper one counts. If the component's slide holds a layer with one
      // image child, the component gives 2 and the instance with it 3.
      const int inside = ComponentHeight(Ref(e, 3), depthAbove + 1);
      if (inside < 0) return -1;
      if (inside > below) below = inside;
    }
    if (1 + below > height) height = 1 + below;
  } while (e != head);
  return height;
}

// The levels of instances on a component's slides, the component standing
// inside an instance depthAbove levels deep; -1 after a refusal.
int PackageReader::ComponentHeight(u32 component, int depthAbove) {
  Obj& obj = m_pObjects[component];
  // Tested before the measured flag, because a component being walked has no height yet and
  // following it again would not end.
  if ((obj.flags & OBJ_ON_STACK) != 0) {
    Refuse("the component at data offset 0x%X contains itself", obj.offset);
    return -1;
  }
  // The height does not depend on where the component stands, so one walk serves every instance.
  // In a chain of ten components that each place the next one twice, the last would otherwise be
  // walked 512 times.
  if ((obj.flags & OBJ_MEASURED) == 0) {
    obj.flags |= OBJ_ON_STACK;
    int height = 0;
    const u32 slides = Ref(component, 2);
    if (slides != NONE) {
      u32 s = slides;
      do {
        s = Next(s);
        // The depth is passed on unchanged, since the component itself adds no level; only
        // instances do.
        const int h = RingHeight(Ref(s, 2), depthAbove);
        if (h < 0) return -1;
        if (h > height) height = h;
      } while (s != slides);
    }
    obj.flags = static_cast<u8>((obj.flags & ~OBJ_ON_STACK) | OBJ_MEASURED);
    obj.height = static_cast<u8>(height);
  }
  // A height kept from an earlier walk was checked at that walk's depth only. A component of
  // height 2 first met one level deep gives 3, but met again five levels deep it gives 7, so the
  // sum is tested at every use.
  if (depthAbove + obj.height > FE_MAX_NESTING) {
    Refuse("the component at data offset 0x%X nests its instances more than %d levels deep", obj.offset,
           FE_MAX_NESTING);
    return -1;
  }
  return obj.height;
}

// ---- building -----------------------------------------------------------------------------------------------

FEPackage* PackageReader::Build() {
  u32 size = 0;
  for (u32 i = 0; i < m_uNumObjects; ++i) {
    // All offsets are settled before any object is built, because rings point forwards as well as
    // back and an object must be able to name one that comes later.
    m_pObjects[i].native = size;
    // Rounds each size up to a multiple of 8, so that the next object starts aligned. A size of 20
    // becomes 27 with the 7 added and 24 once the low three bits are cleared.
    size += (Info(i).nativeSize + NATIVE_ALIGNMENT - 1) & ~(NATIVE_ALIGNMENT - 1);
  }
  m_pBlock = static_cast<u8*>(TZ_MALLOC(size, NATIVE_BLOCK_ALIGNMENT, false, "FrontEnd/Loaded FE Data"));
  for (u32 i = 0; i < m_uNumObjects; ++i) BuildObject(i, m_pBlock);
  return reinterpret_cast<FEPackage*>(m_pBlock);
}

// Writes one native object in its place in the block. Nothing is checked here; the reads and casts
// rely on the four passes having accepted the package.
void PackageReader::BuildObject(u32 index, u8* block) {
  const Obj& obj = m_pObjects[index];
  const u8* p = m_pData + obj.offset;
  void* at = block + obj.native;
  // Natives by index, converted from their own class to the field's.
  auto raw = [&](u32 target) -> void* { return target == NONE ? nullptr : block + m_pObjects[target].native; };
  auto cls = [&](u32 target) { return m_pObjects[target].cls; };
  // Goes through the target's own class first, so that the compiler makes the conversion to the
  // base and a future change to the bases still gives the right address.
  auto instance = [&](u32 target) -> TLInstance* {
    if (target == NONE) return nullptr;
    switch (cls(target)) {
      case OC_IMAGE_INSTANCE: return static_cast<TLImageInstance*>(raw(target));
      case OC_TEXT_INSTANCE: return static_cast<TLTextInstance*>(raw(target));
      case OC_COMPONENT_INSTANCE: return static_cast<TLComponentInstance*>(raw(target));
      default: return static_cast<TLInstance*>(raw(target));
    }
  };
  auto libObject = [&](u32 target) -> FELibObject* {
    if (target == NONE) return nullptr;
    switch (cls(target)) {
      case OC_IMAGE: return static_cast<FEImage*>(raw(target));
      case OC_TEXT: return static_cast<FEText*>(raw(target));
      case OC_COMPONENT: return static_cast<TLComponent*>(raw(target));
      default: return static_cast<FELibObject*>(raw(target));
    }
  };
  auto resource = [&](u32 target) -> FEResourceHandle* {
    if (target == NONE) return nullptr;
    if (cls(target) == OC_FONT) return static_cast<FEFontResource*>(raw(target));
    return static_cast<FETextureResource*>(raw(target));
  };
  auto slide = [&](u32 target) { return static_cast<TLSlide*>(raw(target)); };
  // Field positions are those of the object's row in kClasses, so ref(3) is the library object for
  // an instance but the animation list for a slide.
  auto ref = [&](int field) { return Ref(index, field); };

  auto fillInstance = [&](TLInstance* inst) {
    inst->next = instance(ref(0));
    inst->prev = instance(ref(1));
    inst->pChildren = instance(ref(2));
    inst->m_pLibRefObject = libObject(ref(3));
    inst->m_fStartTime = tzReadBigF32(p + 16);
    inst->m_fDuration = tzReadBigF32(p + 20);
    std::memcpy(inst->m_szName, p + 24, FE_NAME_LENGTH);
    inst->m_hashID = tzReadBigU32(p + 56);
    // The attribute record runs from 60 to 116, just up to the flags. An instance class with more
    // data keeps it from byte 128 on.
    inst->m_overloadedAttributes = Attributes(p + 60);
    inst->m_overloadFlags = tzReadBigU32(p + 116);
    inst->type = static_cast<eTimeLineAssetType>(tzReadBigU32(p + 120));
    inst->m_priority = tzReadBigU16(p + 124);
    inst->m_bVisible = p[126];
  };
  auto fillLibObject = [&](FELibObject* lib) {
    lib->next = libObject(ref(0));
    lib->prev = libObject(ref(1));
    lib->m_attributes = Attributes(p + 8);
    lib->m_hashID = tzReadBigU32(p + 64);
    std::memcpy(lib->m_szName, p + 68, FE_NAME_LENGTH);
    lib->m_type = static_cast<eFELibObjectType>(static_cast<s32>(tzReadBigU32(p + 100)));
  };
  auto fillResource = [&](FEResourceHandle* res) {
    // Whether it is loaded is the resource manager's to say: stored as 0.
    res->next = resource(ref(0));
    res->prev = resource(ref(1));
    res->type = static_cast<eFEResourceType>(tzReadBigU32(p + 8));
    // Nothing after the hash is read from the record. The valid flag, the texture handle and the
    // font pointer keep the empty values their declarations give them.
    res->m_hashID = tzReadBigU32(p + 12);
  };
  // One key takes 16 bytes. A float node has one in front of its links at 16 and 20, a vector node
  // has three in front of its links at 48 and 52.
  auto key = [&](const u8* k) {
    return FEAnimationKeyframe{tzReadBigF32(k), tzReadBigF32(k + 4), tzReadBigF32(k + 8), tzReadBigF32(k + 12)};
  };

  switch (obj.cls) {
    case OC_PACKAGE: {
      FEPackage* pkg = new (at) FEPackage();
      // The cast down to TLComponent holds because WalkRing accepted nothing but components in
      // this list.
      pkg->m_pComponentList = static_cast<TLComponent*>(libObject(ref(0)));
      pkg->m_pFEPresentation = static_cast<FEPresentation*>(raw(ref(1)));
      pkg->m_pResourceList = resource(ref(2));
      pkg->m_pFEObjectLibrary = libObject(ref(3));
      pkg->m_uUniqueID = tzReadBigU32(p + 16);
      pkg->m_uResourceCount = tzReadBigU32(p + 20);
      break;
    }
    case OC_PRESENTATION: {
      FEPresentation* pres = new (at) FEPresentation();
      pres->pChildren = slide(ref(0));
      pres->m_pActiveSlide = slide(ref(1));
      pres->m_fCurrentTime = tzReadBigF32(p + 8);
      std::memcpy(pres->m_szName, p + 12, FE_NAME_LENGTH);
      pres->m_hashID = tzReadBigU32(p + 44);
      break;
    }
    case OC_SLIDE: {
      TLSlide* s = new (at) TLSlide();
      s->next = slide(ref(0));
      s->prev = slide(ref(1));
      s->pChildren = instance(ref(2));
      s->m_pAnimationListHead = static_cast<FEAnimation*>(raw(ref(3)));
      s->m_fStartTime = tzReadBigF32(p + 16);
      s->m_fDuration = tzReadBigF32(p + 20);
      s->m_fCurrentTime = tzReadBigF32(p + 24);
      s->m_uPlayMode = static_cast<eTimeLinePlayMode>(tzReadBigU32(p + 28));
      std::memcpy(s->m_szName, p + 32, FE_NAME_LENGTH);
      s->m_hashID = tzReadBigU32(p + 64);
      break;
    }
    case OC_INSTANCE:
      fillInstance(new (at) TLInstance());
      break;
    case OC_IMAGE_INSTANCE: {
      TLImageInstance* img = new (at) TLImageInstance();
      fillInstance(img);
      img->m_pTextureResource = static_cast<FETextureResource*>(resource(ref(4)));
      break;
    }
    case OC_COMPONENT_INSTANCE: {
      TLComponentInstance* comp = new (at) TLComponentInstance();
      fillInstance(comp);
      comp->m_fCurrentTime = tzReadBigF32(p + 128);
      break;
    }
    case OC_TEXT_INSTANCE: {
      // The text code's own fields (layout, strings) start empty.
      TLTextInstance* text = new (at) TLTextInstance();
      fillInstance(text);
      text->m_LocStrId = tzReadBigU32(p + 128);
      text->m_OverloadedAttributes = TextAttributes(p + 132);
      text->m_OverloadFlags = tzReadBigU32(p + 144);
      text->m_DrawOptions = tzReadBigU32(p + 240);
      text->m_UseScissorRect = p[248];
      // The four 16-bit values lie at 250, 252, 254 and 256, in the order x, y, width, height.
      for (int k = 0; k < 4; ++k) text->m_ScissorRect[k] = tzReadBigU16(p + 250 + 2 * k);
      break;
    }
    case OC_LIBOBJECT:
      fillLibObject(new (at) FELibObject());
      break;
    case OC_IMAGE: {
      FEImage* img = new (at) FEImage();
      fillLibObject(img);
      img->m_pFeTextureResource = static_cast<FETextureResource*>(resource(ref(2)));
      break;
    }
    case OC_TEXT: {
      FEText* text = new (at) FEText();
      fillLibObject(text);
      text->m_pFeFontResource = static_cast<FEFontResource*>(resource(ref(2)));
      text->m_TextAttributes = TextAttributes(p + 108);
      break;
    }
    case OC_COMPONENT: {
      TLComponent* comp = new (at) TLComponent();
      // Fills the base class's name and hash, from 68 and 64. TLComponent declares members of the
      // same names that hide those, and they are filled separately below from 112 and 144.
      fillLibObject(comp);
      comp->pChildren = slide(ref(2));
      comp->m_pActiveSlide = slide(ref(3));
      std::memcpy(comp->m_szName, p + 112, FE_NAME_LENGTH);
      comp->m_hashID = tzReadBigU32(p + 144);
      break;
    }
    case OC_ANIMATION: {
      FEAnimation* anim = new (at) FEAnimation();
      anim->next = static_cast<FEAnimation*>(raw(ref(0)));
      anim->prev = static_cast<FEAnimation*>(raw(ref(1)));
      anim->m_pTLInstanceTarget = instance(ref(2));
      anim->m_cast_type = static_cast<eFEAnimCastType>(tzReadBigU16(p + 16));
      anim->m_type = static_cast<AnimType>(tzReadBigU32(p + 20));
      // Stored without a type; m_cast_type tells the readers which node to cast it to, and
      // ReadObject has made sure that the two agree.
      anim->m_pKeyframeRing = raw(ref(3));
      break;
    }
    case OC_FLOAT_KEY: {
      // The key nodes have no default values of their own, so the empty parentheses matter: they
      // zero the node before its fields are set.
      fAnimationKeyframe* node = new (at) fAnimationKeyframe();
      node->pKeyFrameData = key(p);
      node->next = static_cast<fAnimationKeyframe*>(raw(ref(0)));
      node->prev = static_cast<fAnimationKeyframe*>(raw(ref(1)));
      break;
    }
    case OC_VECTOR_KEY: {
      v3AnimationKeyframe* node = new (at) v3AnimationKeyframe();
      node->pKeyFrameDataX = key(p);
      node->pKeyFrameDataY = key(p + 16);
      node->pKeyFrameDataZ = key(p + 32);
      node->next = static_cast<v3AnimationKeyframe*>(raw(ref(0)));
      node->prev = static_cast<v3AnimationKeyframe*>(raw(ref(1)));
      break;
    }
    case OC_TEXTURE:
      fillResource(new (at) FETextureResource());
      break;
    case OC_FONT:
      fillResource(new (at) FEFontResource());
      break;
    // Not a class any object can have. The case is there so that the switch names every value of
    // the enum.
    case OC_COUNT:
      break;
  }
}

}  // namespace

// ---- entry points -------------------------------------------------------------------------------------------

bool FEReadPackageHeader(const u8* bytes, u64 fileSize, const char* name, FE_FILE_HEADER* out) {
  // Checked before the first read, so a short file leaves the caller's header untouched. After a
  // length mismatch the header has been filled in although the result is false.
  if (fileSize < FE_FILE_HEADER_SIZE) {
    OSReport("FEScene: package \"%s\" refused: its %llu bytes are shorter than the %u-byte header\n", name,
             static_cast<unsigned long long>(fileSize), FE_FILE_HEADER_SIZE);
    return false;
  }
  out->Thumbprint = tzReadBigU32(bytes);
  out->Version = tzReadBigU32(bytes + 4);
  out->DataLength = tzReadBigU32(bytes + 8);
  out->PointerTableLength = tzReadBigU32(bytes + 12);
  // Summed in 64 bits, since two lengths from a damaged file could wrap in 32 and happen to match.
  // The match must be exact, so a file with extra bytes at its end is refused as well as a cut
  // one.
  const u64 expected = u64{FE_FILE_HEADER_SIZE} + out->DataLength + out->PointerTableLength;
  if (expected != fileSize) {
    OSReport("FEScene: package \"%s\" refused: its header gives %u bytes of data and %u of relocation table, "
             "%llu bytes in all, but the file holds %llu\n",
             name, out->DataLength, out->PointerTableLength, static_cast<unsigned long long>(expected),
             static_cast<unsigned long long>(fileSize));
    return false;
  }
  return true;
}

// Returns null after a refusal. The package keeps no pointer into data, table or name, because
// names are copied and every pointer leads into its own block, so the caller may drop those
// buffers as soon as this returns.
FEPackage* FEBuildPackage(const u8* data, u32 dataLength, const u8* table, u32 tableLength, const char* name) {
  PackageReader reader(data, dataLength, table, tableLength, name);
  return reader.Read();
}

// The package is the first object of its block, so its address is the block's and this releases
// every object at once. No destructors need to run, and all pointers to slides, instances or
// resources of the package are dead afterwards.
void FEFreePackage(FEPackage* package) { tzFree(package); }
