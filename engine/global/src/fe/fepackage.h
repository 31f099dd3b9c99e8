// Front-end packages: the time-line objects a loaded ".fen" package is made of.
//
// A package is one presentation with its slides, the instances placed on the
// slides (images, texts, layers, groups and instances of components, which
// are sub-scenes with slides of their own), the keyframe tracks that move
// them, the library objects the instances show and the texture and font
// resources those need.  The file keeps all of it as one big-endian image
// with 32-bit offsets (fepackagereader.h); the loader turns the image into
// these native objects, one per object of the image, with real pointers.
//
// Lists are doubly linked rings: a list field names the LAST element and the
// last element's `next` is the first; an empty list is null.  Names are
// compared only by `m_hashID`, the lower-case name hash.  Times are float
// seconds on a slide, whose clock starts at 0 when the slide becomes active.
//
// The objects are plain records that live inside their scene's one block of
// memory: they are never created, copied or freed one by one, so every type
// here stays trivially destructible.
#pragma once

#include <type_traits>

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"
#include "engine/global/src/font/textbox.h"
#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

class FEScene;
class FontCharString;
class tzFont;
class TLSlide;
class TLInstance;
struct FETextureResource;
struct FEFontResource;

// ---- constants -------------------------------------------------------------------

// Every name is a NUL-terminated array of this many characters.
constexpr u32 FE_NAME_LENGTH = 32;

// Instances whose name starts with these letters are sound cues: never drawn,
// their opacity track plays a front-end animation sound.
constexpr const char FE_SOUND_CUE_PREFIX[] = "sfx";
constexpr u32 FE_SOUND_CUE_PREFIX_LENGTH = 3;

// An instance is valid this far outside its time window, at both ends.
constexpr f32 FE_VALIDITY_TOLERANCE = 0.0001f;

// A keyframe control value that marks a hold key.
constexpr f32 FE_KEY_HOLD = -1.0f;
// A float track value that changes nothing.
constexpr f32 FE_TRACK_NO_VALUE = -1.0f;

// In the development program a sound cue plays when its alpha falls from at
// least this value to below it.
constexpr u8 FE_SOUND_CUE_ALPHA = 204;

// `TLInstance::m_overloadFlags`: which overloaded attributes apply.
constexpr u32 TL_OVERLOAD_POSITION = 0x1;
constexpr u32 TL_OVERLOAD_ROTATION = 0x2;
constexpr u32 TL_OVERLOAD_SCALE = 0x4;
constexpr u32 TL_OVERLOAD_COLOUR = 0x10;
// `TLTextInstance::m_OverloadFlags`: the text comes from the string table.
constexpr u32 TL_TEXT_OVERLOAD_LOC_STRING = 0x8;

// ---- enums -----------------------------------------------------------------------
// Fixed-width: the values come from files, and a value the game does not know
// must stay representable so that it can be refused or passed over.

enum eTimeLineAssetType : u32 {
  TLAT_LAYER = 1,
  TLAT_IMAGE = 2,
  TLAT_TEXT = 3,
  TLAT_COMPONENT = 4,
  TLAT_GROUP = 5
};

enum eTimeLinePlayMode : u32 {
  TLPM_STOP_AT_END = 0,
  TLPM_LOOPING = 1
};

enum eFELibObjectType : s32 {
  FEOT_UNKNOWN = -1,
  FEOT_LAYER = 0,
  FEOT_IMAGE = 1,
  FEOT_TEXT = 2,
  FEOT_COMPONENT = 3,
  FEOT_GROUP = 4
};

enum eFEResourceType : u32 {
  FERT_TEXTURE = 0,
  FERT_FONT = 1,
  FERT_SCENE = 2
};

// What a track writes.
enum AnimType : u32 {
  eAnimPosition = 1,
  eAnimRotation = 2,
  eAnimScale = 3,
  eAnimPivot = 4,
  eAnimColor = 5,
  eAnimOpacity = 6
};

// `FEAnimation::m_cast_type`: the kind of keyframe ring.
enum eFEAnimCastType : u16 {
  FE_ANIM_CAST_FLOAT = 0,
  FE_ANIM_CAST_VECTOR3 = 1
};

// ---- attributes ------------------------------------------------------------------

typedef tzVector3 feVector3;

// Where an object stands and how it looks.  Rotation is in radians about x,
// y and z.  The pivot and the visible flag are kept but not used.
struct FELibObjectAttributes {
  feVector3 v3Position;
  feVector3 v3Rotation;
  feVector3 v3Scale;
  feVector3 v3Pivot;
  u8 bVisible;
  tzColour colour;
};

// A text's second colour and the box it is laid out in (width, height).
struct FETextLibObjectAttributes {
  tzColour EffectColour;
  tzVector2 BoxSize;
};

// ---- resources ---------------------------------------------------------------------

// A texture, font or scene a package needs, ring-linked from its package.
// The front-end resource manager fills in what loading gives and sets
// `m_bValid`.
struct FEResourceHandle {
  FEResourceHandle* next = nullptr;
  FEResourceHandle* prev = nullptr;
  eFEResourceType type = FERT_TEXTURE;
  // Texture: the hash under which it is kept in the front-end bundles; font:
  // the lower-case hash of the font's name; scene: its package's hash.
  u32 m_hashID = 0;
  u8 m_bValid = 0;
};

struct FETextureResource : FEResourceHandle {
  // The loaded texture's handle (its name hash), 0 until loaded.
  u32 m_glTextureHandle = 0;
};

struct FEFontResource : FEResourceHandle {
  // Stores the font the font manager resolved for this handle.
  void SetFontReference(tzFont* font) { m_pFontReference = font; }

  tzFont* m_pFontReference = nullptr;
};

// A scene's own entry in the resource queue: taking it up marks the graphics
// memory the scene's textures are loaded above.  Never stored in a file.
struct FESceneResource : FEResourceHandle {
  FESceneResource() { type = FERT_SCENE; }

  FEScene* m_pFESceneContext = nullptr;
  u64 m_glResourceMarker = 0;
};

// ---- library objects ---------------------------------------------------------------

// What an instance shows: the base attributes every instance of it starts from.
class FELibObject {
public:
  // The base values.
  const feVector3& GetPosition() const { return m_attributes.v3Position; }
  const feVector3& GetRotation() const { return m_attributes.v3Rotation; }
  const feVector3& GetScale() const { return m_attributes.v3Scale; }
  const tzColour& GetColour() const { return m_attributes.colour; }

  FELibObject* next = nullptr;
  FELibObject* prev = nullptr;
  FELibObjectAttributes m_attributes = {};
  u32 m_hashID = 0;
  char m_szName[FE_NAME_LENGTH] = {};
  eFELibObjectType m_type = FEOT_UNKNOWN;
};

class FEImage : public FELibObject {
public:
  // The texture the renderer draws for every instance of this image.
  FETextureResource* m_pFeTextureResource = nullptr;
};

class FEText : public FELibObject {
public:
  FEFontResource* m_pFeFontResource = nullptr;
  FETextLibObjectAttributes m_TextAttributes = {};
};

// A reusable sub-scene: slides of its own, one of them active.  Every
// instance of the component shares the active slide and its slide object.
class TLComponent : public FELibObject {
public:
  TLSlide* GetActiveSlide() const { return m_pActiveSlide; }
  // Makes the slide of that name hash (or name) active; null when the
  // component has none of that name.
  void SetActiveSlide(u32 hash);
  void SetActiveSlide(const char* name);

  TLSlide* pChildren = nullptr;
  TLSlide* m_pActiveSlide = nullptr;
  char m_szName[FE_NAME_LENGTH] = {};
  u32 m_hashID = 0;
};

// ---- animation -----------------------------------------------------------------------

// One key of one value: the value at the key, the two inner control values of
// the cubic segment that leaves it (FE_KEY_HOLD in the first marks a hold
// key) and its time on the slide.
struct FEAnimationKeyframe {
  f32 m_fPoint;
  f32 m_fControl1;
  f32 m_fControl2;
  f32 m_fTime;
};

// A node of a float track.
struct fAnimationKeyframe {
  FEAnimationKeyframe pKeyFrameData;
  fAnimationKeyframe* next;
  fAnimationKeyframe* prev;
};

// A node of a vector track; the X key's time governs the node.
struct v3AnimationKeyframe {
  FEAnimationKeyframe pKeyFrameDataX;
  FEAnimationKeyframe pKeyFrameDataY;
  FEAnimationKeyframe pKeyFrameDataZ;
  v3AnimationKeyframe* next;
  v3AnimationKeyframe* prev;
};

// A keyframe track of a slide, driving one property of one instance.
class FEAnimation {
public:
  // Evaluates the track at slide time t and writes its target.
  void Update(f32 t);
  void AnimateTargetAtTimeWithFloat(f32 t);
  void AnimateTargetAtTimeWithVector3(f32 t);

  // The keyframe ring as its kind (m_cast_type says which applies).
  fAnimationKeyframe* GetFloatKeys() const { return static_cast<fAnimationKeyframe*>(m_pKeyframeRing); }
  v3AnimationKeyframe* GetVectorKeys() const { return static_cast<v3AnimationKeyframe*>(m_pKeyframeRing); }

  FEAnimation* next = nullptr;
  FEAnimation* prev = nullptr;
  TLInstance* m_pTLInstanceTarget = nullptr;
  eFEAnimCastType m_cast_type = FE_ANIM_CAST_FLOAT;
  AnimType m_type = eAnimPosition;
  // The last node of a ring of fAnimationKeyframe or v3AnimationKeyframe.
  void* m_pKeyframeRing = nullptr;
};

// ---- instances -------------------------------------------------------------------------

// An object placed on a slide, visible over an interval of the slide's time.
// It draws its library object with the overloaded attributes whose flag is
// set and the library object's own values for the rest.
class TLInstance {
public:
  eTimeLineAssetType GetType() const { return type; }
  bool IsVisible() const { return m_bVisible != 0; }
  FELibObject* GetLibRefObject() const { return m_pLibRefObject; }

  // Effective values: overloaded where the flag is set, else the library's.
  const feVector3& GetPosition() const;
  const feVector3& GetRotation() const;
  const feVector3& GetScale() const;
  const tzColour& GetColour() const;
  // The overloaded fields themselves, whatever the flags say.
  const feVector3& GetAssetPosition() const { return m_overloadedAttributes.v3Position; }
  const feVector3& GetAssetScale() const { return m_overloadedAttributes.v3Scale; }
  const tzColour& GetAssetColour() const { return m_overloadedAttributes.colour; }
  // Store an overloaded value and set its flag.
  void SetAssetPosition(f32 x, f32 y, f32 z);
  void SetAssetRotation(f32 x, f32 y, f32 z);
  void SetAssetScale(f32 x, f32 y, f32 z);
  void SetAssetColour(const tzColour& colour);

  // True from 0.0001 s before the start to 0.0001 s after the end.
  bool IsValidAtTime(f32 t) const;
  // True for a sound cue (a name starting with "sfx").
  bool IsSoundCue() const;

  TLInstance* next = nullptr;
  TLInstance* prev = nullptr;
  TLInstance* pChildren = nullptr;
  FELibObject* m_pLibRefObject = nullptr;
  f32 m_fStartTime = 0.0f;
  f32 m_fDuration = 0.0f;
  char m_szName[FE_NAME_LENGTH] = {};
  u32 m_hashID = 0;
  FELibObjectAttributes m_overloadedAttributes = {};
  u32 m_overloadFlags = 0;
  eTimeLineAssetType type = TLAT_LAYER;
  u16 m_priority = 0;   // kept, not used
  u8 m_bVisible = 1;
};

class TLImageInstance : public TLInstance {
public:
  // Kept; the renderer draws the library image's texture, not this one.
  FETextureResource* m_pTextureResource = nullptr;
};

// An instance of a component: plays the component's active slide on a clock
// of its own.
class TLComponentInstance : public TLInstance {
public:
  // Advances the instance's clock and evaluates the component's active slide
  // at it; nothing without an active slide.
  void Update(f32 dt);
  // The component shown (the library object).
  TLComponent* GetComponent() const { return static_cast<TLComponent*>(m_pLibRefObject); }
  // The component's active slide.
  TLSlide* GetActiveSlide() const { return GetComponent()->GetActiveSlide(); }
  // Restart the clock at 0 and make the slide the component's active one;
  // by hash or name, null when the component has no such slide.
  void SetActiveSlide(TLSlide* slide);
  void SetActiveSlide(u32 hash);
  void SetActiveSlide(const char* name);

  f32 m_fCurrentTime = 0.0f;
};

// A text: from the string table by `m_LocStrId` (flag 0x8) or a string the
// scene gives, laid out in its box and drawn with its library text's font
// (fetextinstance.cpp).  The fields it fills while drawing start empty.
class TLTextInstance : public TLInstance {
public:
  // Takes the text from the string table: the id, with or without its
  // "LOC_", is kept as its lower-case hash.
  void SetStringId(const char* id);
  // Shows the caller's wide string, which the caller keeps alive, instead of
  // the table's.
  void SetString(const unsigned short* text);
  // Clips the text to the screen rectangle (pixels) from now on.
  void SetScissorBox(u16 x, u16 y, u16 width, u16 height);
  // The matrix the next Render lays the text out with (the renderer's).
  void SetMatrix(tzMatrix4* matrix) { m_DrawInfo.pMatrix = matrix; }
  // Converts, lays out and draws the text into the view in colour, anchored
  // in its box as its alignment says.  Nothing while its font is not loaded
  // or when it has no string.
  void Render(eGLView view, const tzColour& colour);

  // Lower-case hash of the string id without its "LOC_" prefix.
  u32 m_LocStrId = 0;
  FETextLibObjectAttributes m_OverloadedAttributes = {};
  u32 m_OverloadFlags = 0;
  // The last layout, made anew on every draw.
  StringDrawInfo m_DrawInfo = {};
  const FontCharString* m_pFontString = nullptr;
  // The alignment and wrapping options of the text box code (textbox.h).
  u32 m_DrawOptions = 0;
  const u16* m_wcUserString = nullptr;
  u8 m_UseScissorRect = 0;
  u16 m_ScissorRect[4] = {};   // x, y, width, height
};

// ---- slides and the presentation -------------------------------------------------------

// One slide: its instances and the tracks that move them.
class TLSlide {
public:
  // Evaluates every track at the slide's current time, then advances the
  // component instances of the instance tree by dt.
  void Update(f32 dt);
  // Advances the component instances below an instance, parents first.
  void UpdateAsset(TLInstance* inst, f32 dt);
  f32 GetCurrentTime() const { return m_fCurrentTime; }

  TLSlide* next = nullptr;
  TLSlide* prev = nullptr;
  TLInstance* pChildren = nullptr;
  FEAnimation* m_pAnimationListHead = nullptr;
  f32 m_fStartTime = 0.0f;
  f32 m_fDuration = 0.0f;
  // The time at which the slide was last evaluated.
  f32 m_fCurrentTime = 0.0f;
  eTimeLinePlayMode m_uPlayMode = TLPM_STOP_AT_END;
  char m_szName[FE_NAME_LENGTH] = {};
  u32 m_hashID = 0;
};

// A package's scene: one active slide on the presentation's clock.
class FEPresentation {
public:
  // Advances the clock by dt (looping or holding at the slide's end) and
  // updates the active slide; nothing without an active slide.
  void Update(f32 dt);
  // Makes the slide of that name hash (or name) active with its clock at 0;
  // null when the presentation has none of that name.
  void SetActiveSlide(u32 hash);
  void SetActiveSlide(const char* name);

  TLSlide* pChildren = nullptr;
  TLSlide* m_pActiveSlide = nullptr;
  f32 m_fCurrentTime = 0.0f;
  char m_szName[FE_NAME_LENGTH] = {};
  u32 m_hashID = 0;
};

// The root of a loaded package.
class FEPackage {
public:
  FEPresentation* GetPresentation() const { return m_pFEPresentation; }
  // Advances the presentation.
  void Update(f32 dt);

  TLComponent* m_pComponentList = nullptr;
  FEPresentation* m_pFEPresentation = nullptr;
  FEResourceHandle* m_pResourceList = nullptr;
  FELibObject* m_pFEObjectLibrary = nullptr;
  u32 m_uUniqueID = 0;
  u32 m_uResourceCount = 0;
};

// The objects live in one block and are never destroyed one by one.
static_assert(std::is_trivially_destructible_v<FEPackage> && std::is_trivially_destructible_v<FEPresentation> &&
                  std::is_trivially_destructible_v<TLSlide> && std::is_trivially_destructible_v<TLTextInstance> &&
                  std::is_trivially_destructible_v<TLComponentInstance> &&
                  std::is_trivially_destructible_v<TLImageInstance> && std::is_trivially_destructible_v<TLComponent> &&
                  std::is_trivially_destructible_v<FEText> && std::is_trivially_destructible_v<FEImage> &&
                  std::is_trivially_destructible_v<FEAnimation> && std::is_trivially_destructible_v<FEFontResource> &&
                  std::is_trivially_destructible_v<FETextureResource>,
              "package objects live in their scene's one block");

// ---- time --------------------------------------------------------------------------------

// A slide's clock advanced by dt: past the slide's end (start + duration) a
// looping slide subtracts the end, a stop-at-end slide holds at it, any other
// play mode runs on.
f32 FEAdvanceSlideTime(const TLSlide& slide, f32 time, f32 dt);
