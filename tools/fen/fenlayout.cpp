// md_fen: laying a checked package out as the ".fen" image and its
// relocation table.
//
// Objects are placed one after the other, every one on a 4-byte boundary:
// the package, the presentation, the library objects (components among
// them), the layer and group library objects instances of those kinds show,
// the resources, then every slide, instance, track and keyframe.  Every
// pointer field is listed in the relocation table, null ones holding
// 0xFFFFFFFF.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/chunk/chunkwriter.h"
#include "tools/fen/fen_internal.h"
#include "tools/fen/fenwriter.h"

namespace tools::fen::detail {

namespace {

// ---- the image's layouts -----------------------------------------------------------------

constexpr std::uint32_t kPackageBytes = 24;
// The record sizes are all multiples of 4. Alloc adds no padding, so a size that is not would
// misalign every object placed after it.
constexpr std::uint32_t kPresentationBytes = 48;
constexpr std::uint32_t kSlideBytes = 68;
constexpr std::uint32_t kInstanceBytes = 128;
constexpr std::uint32_t kImageInstanceBytes = 132;
constexpr std::uint32_t kComponentInstanceBytes = 132;
constexpr std::uint32_t kTextInstanceBytes = 260;
// Two ring links (8), the attributes (56), the name hash (4), the name (32) and the type (4) make
// 104. Image, text and component objects append their own fields from there on.
constexpr std::uint32_t kLibObjectBytes = 104;
constexpr std::uint32_t kImageBytes = 108;
constexpr std::uint32_t kTextBytes = 120;
// The common 104 bytes, a slide list and an active slide pointer (8), the name again (32) and its
// hash (4).
constexpr std::uint32_t kComponentBytes = 148;
constexpr std::uint32_t kAnimationBytes = 28;
constexpr std::uint32_t kFloatKeyBytes = 24;
// Three axes of 16 bytes (value, two controls, time) and two ring links: 3 * 16 + 8 = 56. An
// opacity key has one axis: 16 + 8 = 24.
constexpr std::uint32_t kVectorKeyBytes = 56;
constexpr std::uint32_t kResourceBytes = 24;
// The terminating zero is included, which leaves 31 characters.
constexpr std::uint32_t kNameBytes = 32;

// Instance types and library object types as the game numbers them.
std::uint32_t InstanceType(Kind kind) {
  switch (kind) {
    case Kind::Layer: return 1;
    case Kind::Image: return 2;
    case Kind::Text: return 3;
    case Kind::Component: return 4;
    case Kind::Group: return 5;
  }
  return 1;
}

std::uint32_t LibType(Kind kind) {
  switch (kind) {
    case Kind::Layer: return 0;
    case Kind::Image: return 1;
    case Kind::Text: return 2;
    case Kind::Component: return 3;
    case Kind::Group: return 4;
  }
  return 0;
}

// Must cover the highest offset FillInstance writes for the kind. A text's last scissor value ends
// at byte 258, rounded up to 260.
std::uint32_t InstanceBytes(Kind kind) {
  switch (kind) {
    case Kind::Image: return kImageInstanceBytes;
    case Kind::Text: return kTextInstanceBytes;
    case Kind::Component: return kComponentInstanceBytes;
    default: return kInstanceBytes;
  }
}

// Must cover what Fill writes for the kind; layers and groups need no more than the common part.
std::uint32_t LibBytes(Kind kind) {
  switch (kind) {
    case Kind::Image: return kImageBytes;
    case Kind::Text: return kTextBytes;
    case Kind::Component: return kComponentBytes;
    default: return kLibObjectBytes;
  }
}

constexpr std::uint32_t kAnimPosition = 1;
constexpr std::uint32_t kAnimRotation = 2;
constexpr std::uint32_t kAnimScale = 3;
constexpr std::uint32_t kAnimOpacity = 6;
constexpr std::uint32_t kTextFromTable = 0x8;
constexpr float kHold = -1.0f;

// ---- writing -----------------------------------------------------------------------------------

class Image {
public:
  // Returns an offset, not a pointer, because later growth may move the buffer. New bytes are
  // zero, so a field that is never filled reads as 0.
  std::uint32_t Alloc(std::uint32_t bytes) {
    const std::uint32_t at = static_cast<std::uint32_t>(m_Bytes.size());
    m_Bytes.resize(m_Bytes.size() + bytes, 0);
    return at;
  }
  void U8(std::uint32_t at, std::uint8_t v) { m_Bytes[at] = v; }
  // High byte first: 0x1234 is stored as 12 34.
  void U16(std::uint32_t at, std::uint16_t v) {
    m_Bytes[at] = static_cast<std::uint8_t>(v >> 8);
    m_Bytes[at + 1] = static_cast<std::uint8_t>(v);
  }
  void U32(std::uint32_t at, std::uint32_t v) { tools::chunk::SetU32(m_Bytes, at, v); }
  void F32(std::uint32_t at, float v) {
    std::uint32_t bits = 0;
    // Copies the float's bit pattern without converting the value: 1.0f is stored as 0x3F800000.
    std::memcpy(&bits, &v, sizeof bits);
    U32(at, bits);
  }
  // A pointer field: the target's offset or FEN_NULL, listed for relocation.
  void Ptr(std::uint32_t at, std::uint32_t target) {
    U32(at, target);
    m_Relocs.push_back(at);
  }
  void Name(std::uint32_t at, const std::string& name) {
    // Copies at most 31 bytes and relies on Alloc's zeros for the terminator. It must therefore be
    // given a field that has not been written before.
    std::memcpy(&m_Bytes[at], name.data(), std::min<std::size_t>(name.size(), kNameBytes - 1));
  }
  void Colour(std::uint32_t at, const Rgba& c) {
    for (int i = 0; i < 4; ++i) m_Bytes[at + static_cast<std::uint32_t>(i)] = c.c[i];
  }
  void Vec(std::uint32_t at, const Vec3& v) {
    F32(at, v.x);
    F32(at + 4, v.y);
    F32(at + 8, v.z);
  }
  // The 56-byte attribute record; the colour sits at its odd offset 49.
  void Attrs(std::uint32_t at, const Attributes& a) {
    Vec(at, a.pos);
    Vec(at + 12, a.rot);
    Vec(at + 24, a.scale);
    Vec(at + 36, a.pivot);
    U8(at + 48, a.visible);
    // The colour takes bytes 49 to 52; 53 to 55 stay zero and fill the record up to 56.
    Colour(at + 49, a.colour);
  }
  // Links the objects at the offsets into a ring in their order; returns the
  // list field's value (the last one), FEN_NULL for none.
  std::uint32_t Ring(const std::vector<std::uint32_t>& ring, std::uint32_t nextAt, std::uint32_t prevAt) {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      Ptr(ring[i] + nextAt, ring[(i + 1) % n]);
      // Adding n before subtracting keeps the unsigned index from wrapping below zero at i = 0.
      Ptr(ring[i] + prevAt, ring[(i + n - 1) % n]);
    }
    return n == 0 ? FEN_NULL : ring.back();
  }

  // A 16-byte header, the image, then the table in ascending order. Table entries and pointers
  // count from the start of the image, not of the file: image offset 8 is file byte 24.
  std::vector<std::uint8_t> File() {
    std::sort(m_Relocs.begin(), m_Relocs.end());
    std::vector<std::uint8_t> out;
    tools::chunk::PutU32(out, FEN_THUMBPRINT);
    tools::chunk::PutU32(out, FEN_VERSION);
    tools::chunk::PutU32(out, static_cast<std::uint32_t>(m_Bytes.size()));
    tools::chunk::PutU32(out, static_cast<std::uint32_t>(4 * m_Relocs.size()));
    out.insert(out.end(), m_Bytes.begin(), m_Bytes.end());
    for (std::uint32_t at : m_Relocs) tools::chunk::PutU32(out, at);
    return out;
  }

private:
  std::vector<std::uint8_t> m_Bytes;
  std::vector<std::uint32_t> m_Relocs;
};

// The two inner controls of the segment leaving key i on one axis: a third
// and two thirds of the way to the next key, so that the curve is a straight
// line; a last key's are its own point; a hold key's are -1.  A first control
// that would come out -1 by chance is moved by the least step, or the game
// would take its key for a hold key (the first control is what it tests).
void Controls(const std::vector<Key>& keys, std::size_t i, int axis, float* c1, float* c2) {
  // Hold comes first, so a last key marked hold also gets -1 for both controls and not its own
  // value.
  if (keys[i].hold) {
    *c1 = *c2 = kHold;
    return;
  }
  const float p = keys[i].v[axis];
  if (i + 1 == keys.size()) {
    *c1 = *c2 = p;
  } else {
    // From 0 to 3 the controls are 1 and 2.
    const float q = keys[i + 1].v[axis];
    *c1 = p + (q - p) / 3.0f;
    *c2 = p + 2.0f * (q - p) / 3.0f;
  }
  // From 0 to -3 the first control comes out as exactly -1 and is moved to the nearest float
  // towards 0. The second control is left as it is.
  if (*c1 == kHold) *c1 = std::nextafter(kHold, 0.0f);
}

// Works in two passes because pointers also run forward: the package, at offset 0, refers to
// objects placed after it. Place fixes every offset, then Fill writes the fields. Run is meant for
// one call per object, since Place appends to the offset lists.
class Layout {
public:
  explicit Layout(const Model& model) : m(model) {}

  std::vector<std::uint8_t> Run() {
    Place();
    Fill();
    return m_Image.File();
  }

private:
  void Place();
  void Fill();
  void FillSlide(int s);
  void FillInstance(int i);
  std::uint32_t InstanceRing(const std::vector<int>& ring);
  std::uint32_t LibOffsetOf(const Instance& inst) const;

  // A reference, so the model must outlive the layout.
  const Model& m;
  Image m_Image;
  std::uint32_t m_Presentation = 0;
  // Runs parallel to the model's library; m_Resources, m_Slides and m_Instances follow their model
  // lists in the same way, so a model index finds an offset.
  std::vector<std::uint32_t> m_Lib;
  // One library object is shared by all layer instances and one by all group instances. The offset
  // stays null when the model has no instance of that kind.
  std::uint32_t m_LayerLib = FEN_NULL;
  std::uint32_t m_GroupLib = FEN_NULL;
  std::vector<std::uint32_t> m_Resources;
  std::vector<std::uint32_t> m_Slides;
  std::vector<std::uint32_t> m_Instances;
  std::vector<std::vector<std::uint32_t>> m_Animations;           // per slide, per track
  std::vector<std::vector<std::vector<std::uint32_t>>> m_Keys;    // per slide, per track, per key
};

void Layout::Place() {
  // Must be the first allocation: Fill writes the package's fields at the fixed offsets 0 to 20.
  m_Image.Alloc(kPackageBytes);
  m_Presentation = m_Image.Alloc(kPresentationBytes);
  for (const LibObject& lib : m.library) m_Lib.push_back(m_Image.Alloc(LibBytes(lib.kind)));
  bool layers = false, groups = false;
  for (const Instance& inst : m.instances) {
    layers = layers || inst.kind == Kind::Layer;
    groups = groups || inst.kind == Kind::Group;
  }
  if (layers) m_LayerLib = m_Image.Alloc(kLibObjectBytes);
  if (groups) m_GroupLib = m_Image.Alloc(kLibObjectBytes);
  for (std::size_t r = 0; r < m.resources.size(); ++r) m_Resources.push_back(m_Image.Alloc(kResourceBytes));
  for (std::size_t s = 0; s < m.slides.size(); ++s) m_Slides.push_back(m_Image.Alloc(kSlideBytes));
  for (const Instance& inst : m.instances) m_Instances.push_back(m_Image.Alloc(InstanceBytes(inst.kind)));
  for (const Slide& slide : m.slides) {
    m_Animations.emplace_back();
    m_Keys.emplace_back();
    for (const Track& track : slide.tracks) {
      m_Animations.back().push_back(m_Image.Alloc(kAnimationBytes));
      m_Keys.back().emplace_back();
      // Must agree with FillSlide, which writes one axis for opacity and three for the other
      // properties.
      const std::uint32_t bytes = track.property == Property::Opacity ? kFloatKeyBytes : kVectorKeyBytes;
      for (std::size_t k = 0; k < track.keys.size(); ++k) m_Keys.back().back().push_back(m_Image.Alloc(bytes));
    }
  }
}

// Layers and groups ignore inst.lib and use the shared object. For the other kinds the index must
// already be resolved, since -1 would index outside the list.
std::uint32_t Layout::LibOffsetOf(const Instance& inst) const {
  if (inst.kind == Kind::Layer) return m_LayerLib;
  if (inst.kind == Kind::Group) return m_GroupLib;
  return m_Lib[static_cast<std::size_t>(inst.lib)];
}

// Links the instances as siblings through their first two words, then fills each one. FillInstance
// calls back here for the children, so the recursion goes as deep as they nest.
std::uint32_t Layout::InstanceRing(const std::vector<int>& ring) {
  std::vector<std::uint32_t> offsets;
  for (int i : ring) offsets.push_back(m_Instances[static_cast<std::size_t>(i)]);
  const std::uint32_t head = m_Image.Ring(offsets, 0, 4);
  for (int i : ring) FillInstance(i);
  return head;
}

void Layout::Fill() {
  Image& im = m_Image;
  // The library: components in their own list, the rest with the layer and
  // group objects in the object library.
  std::vector<std::uint32_t> components, objects;
  for (std::size_t i = 0; i < m.library.size(); ++i) {
    const LibObject& lib = m.library[i];
    const std::uint32_t at = m_Lib[i];
    (lib.kind == Kind::Component ? components : objects).push_back(at);
    // The attributes start at 8 because the first two words are the links that Ring fills in.
    im.Attrs(at + 8, lib.attrs);
    im.U32(at + 64, LowerNameHash(lib.name));
    im.Name(at + 68, lib.name);
    im.U32(at + 100, LibType(lib.kind));
    if (lib.kind == Kind::Image) {
      // The resource index must be resolved by now; -1 would index outside the list.
      im.Ptr(at + 104, m_Resources[static_cast<std::size_t>(lib.resource)]);
    } else if (lib.kind == Kind::Text) {
      im.Ptr(at + 104, m_Resources[static_cast<std::size_t>(lib.resource)]);
      im.Colour(at + 108, lib.effect);
      im.F32(at + 112, lib.box[0]);
      im.F32(at + 116, lib.box[1]);
    } else if (lib.kind == Kind::Component) {
      std::vector<std::uint32_t> slides;
      for (int s : lib.slides) slides.push_back(m_Slides[static_cast<std::size_t>(s)]);
      // Links the component's own slides and stores the last one as the list. The slides' contents
      // are written by the loop at the end of Fill.
      im.Ptr(at + 104, im.Ring(slides, 0, 4));
      im.Ptr(at + 108, lib.activeSlide < 0 ? FEN_NULL : m_Slides[static_cast<std::size_t>(lib.activeSlide)]);
      // A component carries its name and hash a second time, after the common part.
      im.Name(at + 112, lib.name);
      im.U32(at + 144, LowerNameHash(lib.name));
    }
  }
  // The shared objects exist only if Place met an instance of their kind. They have default
  // attributes and join the object ring after the library's own objects.
  const std::pair<std::uint32_t, Kind> shared[] = {{m_LayerLib, Kind::Layer}, {m_GroupLib, Kind::Group}};
  for (const auto& [at, kind] : shared) {
    if (at == FEN_NULL) continue;
    const std::string name = kind == Kind::Layer ? "layer" : "group";
    objects.push_back(at);
    im.Attrs(at + 8, Attributes{});
    im.U32(at + 64, LowerNameHash(name));
    im.Name(at + 68, name);
    im.U32(at + 100, LibType(kind));
  }
  // Resources.
  for (std::size_t r = 0; r < m.resources.size(); ++r) {
    const std::uint32_t at = m_Resources[r];
    // The first two words are the ring links; the bytes from 16 on stay zero.
    im.U32(at + 8, static_cast<std::uint32_t>(m.resources[r].type));
    im.U32(at + 12, LowerNameHash(m.resources[r].name));
  }
  // The package and its presentation.
  im.Ptr(0, im.Ring(components, 0, 4));
  im.Ptr(4, m_Presentation);
  im.Ptr(8, im.Ring(m_Resources, 0, 4));
  im.Ptr(12, im.Ring(objects, 0, 4));
  im.U32(16, m.id);
  im.U32(20, static_cast<std::uint32_t>(m.resources.size()));
  std::vector<std::uint32_t> slides;
  // m.slides also holds the components' slides, so the presentation links just the ones on its own
  // list.
  for (int s : m.presentationSlides) slides.push_back(m_Slides[static_cast<std::size_t>(s)]);
  im.Ptr(m_Presentation, im.Ring(slides, 0, 4));
  im.Ptr(m_Presentation + 4, m.activeSlide < 0 ? FEN_NULL : m_Slides[static_cast<std::size_t>(m.activeSlide)]);
  im.Name(m_Presentation + 12, m.name);
  im.U32(m_Presentation + 44, LowerNameHash(m.name));
  // Covers presentation and component slides alike. Instances and keys are filled from here,
  // through the slide that holds them.
  for (std::size_t s = 0; s < m.slides.size(); ++s) FillSlide(static_cast<int>(s));
}

void Layout::FillSlide(int s) {
  Image& im = m_Image;
  const Slide& slide = m.slides[static_cast<std::size_t>(s)];
  const std::uint32_t at = m_Slides[static_cast<std::size_t>(s)];
  // InstanceRing also fills the instances it links, so this one line writes the slide's whole
  // instance tree.
  im.Ptr(at + 8, InstanceRing(slide.instances));
  const std::vector<std::uint32_t>& anims = m_Animations[static_cast<std::size_t>(s)];
  // An animation's links are at 4 and 8, not at 0 and 4 as in the other objects; its first word
  // stays zero.
  im.Ptr(at + 12, im.Ring(anims, 4, 8));
  im.F32(at + 16, slide.start);
  im.F32(at + 20, slide.duration);
  im.U32(at + 28, slide.mode);
  im.Name(at + 32, slide.name);
  im.U32(at + 64, LowerNameHash(slide.name));
  for (std::size_t t = 0; t < slide.tracks.size(); ++t) {
    const Track& track = slide.tracks[t];
    const std::uint32_t anim = anims[t];
    const bool vector = track.property != Property::Opacity;
    // The target is an index into the model's instances and must be resolved. Its offset is known
    // from Place, whether or not the instance has been filled yet.
    im.Ptr(anim + 12, m_Instances[static_cast<std::size_t>(track.target)]);
    im.U16(anim + 16, vector ? 1 : 0);
    im.U32(anim + 20, track.property == Property::Opacity    ? kAnimOpacity
                      : track.property == Property::Position ? kAnimPosition
                      : track.property == Property::Rotation ? kAnimRotation
                                                             : kAnimScale);
    const std::vector<std::uint32_t>& keys = m_Keys[static_cast<std::size_t>(s)][t];
    // The links follow the axis data: at 48 after three axes, at 16 after one.
    im.Ptr(anim + 24, vector ? im.Ring(keys, 48, 52) : im.Ring(keys, 16, 20));
    for (std::size_t k = 0; k < keys.size(); ++k) {
      for (int axis = 0; axis < (vector ? 3 : 1); ++axis) {
        // Each axis has its own 16 bytes, so z starts at 32. The key's time is repeated in each of
        // them.
        const std::uint32_t key = keys[k] + 16 * static_cast<std::uint32_t>(axis);
        float c1 = 0.0f, c2 = 0.0f;
        Controls(track.keys, k, axis, &c1, &c2);
        im.F32(key, track.keys[k].v[axis]);
        im.F32(key + 4, c1);
        im.F32(key + 8, c2);
        im.F32(key + 12, track.keys[k].time);
      }
    }
  }
}

void Layout::FillInstance(int i) {
  Image& im = m_Image;
  const Instance& inst = m.instances[static_cast<std::size_t>(i)];
  const std::uint32_t at = m_Instances[static_cast<std::size_t>(i)];
  im.Ptr(at + 8, InstanceRing(inst.children));
  // Points to the library object alone. A component's slides are not entered here, so the
  // recursion follows children and nothing else.
  im.Ptr(at + 12, LibOffsetOf(inst));
  im.F32(at + 16, inst.start);
  im.F32(at + 20, inst.duration);
  im.Name(at + 24, inst.name);
  im.U32(at + 56, LowerNameHash(inst.name));
  im.Attrs(at + 60, inst.over);
  im.U32(at + 116, inst.overloadFlags);
  im.U32(at + 120, InstanceType(inst.kind));
  im.U16(at + 124, inst.priority);
  im.U8(at + 126, inst.visible);
  if (inst.kind == Kind::Image) {
    const LibObject& lib = m.library[static_cast<std::size_t>(inst.lib)];
    // The instance points straight to the resource of its library image, the same one the library
    // object points to.
    im.Ptr(at + 128, m_Resources[static_cast<std::size_t>(lib.resource)]);
  } else if (inst.kind == Kind::Text) {
    const LibObject& lib = m.library[static_cast<std::size_t>(inst.lib)];
    im.U32(at + 128, inst.locId);
    // Effect and box are copied from the library text when the instance sets none, so the instance
    // record is complete by itself.
    im.Colour(at + 132, inst.hasEffect ? inst.effect : lib.effect);
    im.F32(at + 136, inst.hasBox ? inst.box[0] : lib.box[0]);
    im.F32(at + 140, inst.hasBox ? inst.box[1] : lib.box[1]);
    // The flag tells a text with a locId from one without, as an unset locId is also stored as 0.
    im.U32(at + 144, inst.hasLoc ? kTextFromTable : 0);
    im.U32(at + 240, inst.drawOptions);
    im.U8(at + 248, inst.hasScissor ? 1 : 0);
    // Four 16-bit values at 250 to 257. They are written even without a scissor, as the model's
    // zeros; the byte at 248 tells the two cases apart.
    for (int k = 0; k < 4; ++k) im.U16(at + 250 + 2 * static_cast<std::uint32_t>(k), inst.scissor[k]);
  }
}

}  // namespace

// Expects a model that ParsePackage has resolved and CheckNesting has accepted, as the indices are
// used without a check. Each call builds a fresh Layout.
std::vector<std::uint8_t> LayOut(const Model& model) { return Layout(model).Run(); }

}  // namespace tools::fen::detail
