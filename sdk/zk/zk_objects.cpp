// sdk/zk: what the CPU side builds without the processor: light, texture and
// palette objects, projection matrices, point projection and render modes.
#include <cmath>

#include "sdk/os/os.h"
#include "sdk/zk/zk_internal.h"

namespace {
constexpr float kPi = 3.14159265358979323846f;
// ZKInitSpecularDir multiplies the reversed direction by this. The position stays finite, yet lies
// so far out that the direction towards the light hardly changes from one nearby vertex to the
// next.
constexpr float kFarAway = 1048576.0f;

// The public object only carries raw storage in `data`; both overloads view those same bytes as
// ZkTexObjData. That struct therefore has to fit inside the storage and suit its alignment.
ZkTexObjData& Tex(ZKTexObj* obj) { return *reinterpret_cast<ZkTexObjData*>(obj->data); }
const ZkTexObjData& Tex(const ZKTexObj* obj) { return *reinterpret_cast<const ZkTexObjData*>(obj->data); }

// Counts the mip levels down to 1 x 1 by halving the longer side. For 64 x 32 the size runs 64,
// 32, 16, 8, 4, 2, 1, which gives 7 levels. A size of 0 or 1 gives 1.
u8 FullLevels(u32 width, u32 height) {
  u32 size = width > height ? width : height;
  u8 levels = 1;
  while (size > 1) {
    size >>= 1;
    ++levels;
  }
  return levels;
}
}  // namespace

// ---- lights ---------------------------------------------------------------------------------

void ZKInitLightPos(ZKLightObj* light, float x, float y, float z) {
  light->position[0] = x, light->position[1] = y, light->position[2] = z;
}

void ZKInitLightDir(ZKLightObj* light, float nx, float ny, float nz) {
  light->direction[0] = nx, light->direction[1] = ny, light->direction[2] = nz;
}

void ZKInitLightColor(ZKLightObj* light, ZKColor color) { light->color = color; }

void ZKInitLightAttn(ZKLightObj* light, float a0, float a1, float a2, float k0, float k1, float k2) {
  ZKInitLightAttnA(light, a0, a1, a2);
  ZKInitLightAttnK(light, k0, k1, k2);
}

void ZKInitLightAttnA(ZKLightObj* light, float a0, float a1, float a2) {
  light->angleAttn[0] = a0, light->angleAttn[1] = a1, light->angleAttn[2] = a2;
}

void ZKInitLightAttnK(ZKLightObj* light, float k0, float k1, float k2) {
  light->distAttn[0] = k0, light->distAttn[1] = k1, light->distAttn[2] = k2;
}

// Turns a cutoff angle and a shape into the three angle coefficients. Read them as a0 + a1*c +
// a2*c*c, where c is the cosine of the angle off the light's axis and cr is that cosine at the
// cutoff. The previous angle coefficients are overwritten; the distance ones stay.
void ZKInitLightSpot(ZKLightObj* light, float cutoffDegrees, ZKSpotFn fn) {
  // An angle outside 0 to 90 degrees falls back to the constant 1, 0, 0. At 0 degrees cr is 1 and
  // the divisors below would be zero, so this test has to come before the switch.
  if (cutoffDegrees <= 0.0f || cutoffDegrees > 90.0f) fn = ZK_SP_OFF;
  const float cr = std::cos(cutoffDegrees * kPi / 180.0f);
  float a0 = 1, a1 = 0, a2 = 0;
  const float d = (1.0f - cr) * (1.0f - cr);
  switch (fn) {
    // This is 1000 * (c - cr): zero at the cutoff and very steep inside it, so clamping the result
    // to 1 gives a nearly hard edge.
    case ZK_SP_FLAT: a0 = -1000.0f * cr, a1 = 1000.0f, a2 = 0; break;
    // This is (c - cr) / (1 - cr), a straight ramp from 0 at the cutoff to 1 on the axis. At 60
    // degrees cr is 0.5, so a0 = -1 and a1 = 2. The next case is the same ramp multiplied by c.
    case ZK_SP_COS: a0 = -cr / (1.0f - cr), a1 = 1.0f / (1.0f - cr), a2 = 0; break;
    case ZK_SP_COS2: a0 = 0, a1 = -cr / (1.0f - cr), a2 = 1.0f / (1.0f - cr); break;
    // This equals 1 - (1 - c)^2 / d, again 0 at the cutoff and 1 on the axis, but it rises fastest
    // near the edge.
    case ZK_SP_SHARP: a0 = cr * (cr - 2.0f) / d, a1 = 2.0f / d, a2 = -1.0f / d; break;
    // This equals 4 * (c - cr) * (1 - c) / d. It is zero both at the cutoff and on the axis and
    // peaks at 1 halfway between the two cosines, which makes the ring.
    case ZK_SP_RING1: a0 = -4.0f * cr / d, a1 = 4.0f * (1.0f + cr) / d, a2 = -4.0f / d; break;
    case ZK_SP_RING2: a0 = 1.0f - 2.0f * cr * cr / d, a1 = 4.0f * cr / d, a2 = -2.0f / d; break;
    default: break;
  }
  ZKInitLightAttnA(light, a0, a1, a2);
}

// Chooses distance coefficients so that 1 / (k0 + k1*d + k2*d*d) equals refBrightness at
// refDistance. A negative distance, or a brightness not strictly between 0 and 1, selects the
// constant 1, 0, 0, which means no falloff.
void ZKInitLightDistAttn(ZKLightObj* light, float refDistance, float refBrightness, ZKDistAttnFn fn) {
  if (refDistance < 0.0f || refBrightness <= 0.0f || refBrightness >= 1.0f) fn = ZK_DA_OFF;
  // With k0 fixed at 1, the other terms must add up to k at the reference distance. Brightness 0.5
  // gives k = 1, so the gentle curve at distance 100 has k1 = 0.01 and 1 / (1 + 0.01 * 100) = 0.5.
  const float k = (1.0f - refBrightness) / refBrightness;
  float k0 = 1, k1 = 0, k2 = 0;
  switch (fn) {
    case ZK_DA_GENTLE: k1 = k / refDistance; break;
    // Half of k comes from the linear term and half from the squared one, so the sum at
    // refDistance is still k.
    case ZK_DA_MEDIUM: k1 = 0.5f * k / refDistance, k2 = 0.5f * k / (refDistance * refDistance); break;
    case ZK_DA_STEEP: k2 = k / (refDistance * refDistance); break;
    default: break;
  }
  ZKInitLightAttnK(light, k0, k1, k2);
}

// Fills both position and direction, so a later ZKInitLightPos or ZKInitLightDir on the same light
// undoes part of this setup.
void ZKInitSpecularDir(ZKLightObj* light, float nx, float ny, float nz) {
  // The light sits far along the reverse of its direction; its half-angle with
  // the viewer (looking down -z) is what the specular function reads.
  ZKInitLightPos(light, -nx * kFarAway, -ny * kFarAway, -nz * kFarAway);
  // Adds the reversed light direction to the vector towards the viewer, (0, 0, 1). A light shining
  // along (0, 0, -1) gives (0, 0, 2), which normalises to (0, 0, 1).
  float hx = -nx, hy = -ny, hz = -nz + 1.0f;
  const float len = std::sqrt(hx * hx + hy * hy + hz * hz);
  // The sum vanishes when the light direction is exactly (0, 0, 1). The guard then keeps the zero
  // vector instead of dividing by zero.
  if (len > 0.0f) hx /= len, hy /= len, hz /= len;
  ZKInitLightDir(light, hx, hy, hz);
}

// ---- texture and palette objects -------------------------------------------------------------

void ZKInitTexObj(ZKTexObj* obj, const void* image, u16 width, u16 height, ZKTexFmt fmt, ZKTexWrapMode wrapS,
                  ZKTexWrapMode wrapT, bool mipmap) {
  // Cleared before the checks, so a refused texture leaves a zeroed object with a null image.
  // ZKOP_LOADTEX marks a map holding such an object as not loaded.
  std::memset(obj, 0, sizeof(*obj));
  ZkTexObjData& t = Tex(obj);
  if (fmt >= ZK_TF_COUNT || width == 0 || height == 0 || width > 4096 || height > 4096) {
    OSReport("ZKInitTexObj: %u x %u in format %u refused\n", width, height, fmt);
    return;
  }
  t.image = image;
  t.width = width;
  t.height = height;
  t.fmt = fmt;
  t.wrapS = wrapS;
  t.wrapT = wrapT;
  t.mipmap = mipmap;
  t.minFilter = mipmap ? ZK_LIN_MIP_LIN : ZK_LINEAR;
  t.magFilter = ZK_LINEAR;
  t.minLod = 0.0f;
  // LODs count from 0, so the last one is the level count less one: a 64 x 32 texture has 7 levels
  // and a maximum LOD of 6.
  t.maxLod = mipmap ? static_cast<float>(FullLevels(width, height) - 1) : 0.0f;
  t.lodBias = 0.0f;
  t.aniso = ZK_ANISO_1;
  t.edgeLod = 1;
  t.biasClamp = 0;
  t.isCI = fmt == ZK_TF_CI4 || fmt == ZK_TF_CI8;
}

void ZKInitTexObjCI(ZKTexObj* obj, const void* image, u16 width, u16 height, ZKTexFmt fmt, ZKTexWrapMode wrapS,
                    ZKTexWrapMode wrapT, bool mipmap, u32 tlutName) {
  if (fmt != ZK_TF_CI4 && fmt != ZK_TF_CI8) {
    OSReport("ZKInitTexObjCI: format %u is not a colour-index format; refused\n", fmt);
    std::memset(obj, 0, sizeof(*obj));
    return;
  }
  // The palette slot must be set after this call, because ZKInitTexObj clears the whole object. If
  // the slot is then refused, the object keeps slot 0.
  ZKInitTexObj(obj, image, width, height, fmt, wrapS, wrapT, mipmap);
  ZKInitTexObjTlut(obj, tlutName);
}

void ZKInitTexObjLOD(ZKTexObj* obj, ZKTexFilter minFilter, ZKTexFilter magFilter, float minLod, float maxLod,
                     float lodBias, bool biasClamp, bool edgeLod, ZKAnisotropy maxAniso) {
  ZkTexObjData& t = Tex(obj);
  // The enum tests rely on the named constant being the highest value accepted. A refusal leaves
  // the earlier sampling settings untouched, unlike ZKInitTexObj, which clears the object.
  if (minFilter > ZK_LIN_MIP_LIN || magFilter > ZK_LINEAR || maxAniso > ZK_ANISO_4 || minLod < 0 || maxLod < minLod) {
    OSReport("ZKInitTexObjLOD: filters %u/%u lods %f..%f refused\n", minFilter, magFilter,
             static_cast<double>(minLod), static_cast<double>(maxLod));
    return;
  }
  t.minFilter = minFilter;
  t.magFilter = magFilter;
  t.minLod = minLod;
  t.maxLod = maxLod;
  t.lodBias = lodBias;
  t.biasClamp = biasClamp;
  t.edgeLod = edgeLod;
  t.aniso = maxAniso;
}

void ZKInitTexObjWrapMode(ZKTexObj* obj, ZKTexWrapMode wrapS, ZKTexWrapMode wrapT) {
  Tex(obj).wrapS = wrapS;
  Tex(obj).wrapT = wrapT;
}

// Changes the filters alone; the LOD range, bias and anisotropy stay as ZKInitTexObj or
// ZKInitTexObjLOD left them.
void ZKInitTexObjFilter(ZKTexObj* obj, ZKTexFilter minFilter, ZKTexFilter magFilter) {
  Tex(obj).minFilter = minFilter;
  Tex(obj).magFilter = magFilter;
}

void ZKInitTexObjTlut(ZKTexObj* obj, u32 tlutName) {
  if (tlutName >= ZK_MAX_TLUT) {
    OSReport("ZKInitTexObjTlut: palette slot %u refused\n", tlutName);
    return;
  }
  Tex(obj).tlutName = static_cast<u8>(tlutName);
}

u16 ZKGetTexObjWidth(const ZKTexObj* obj) { return Tex(obj).width; }
u16 ZKGetTexObjHeight(const ZKTexObj* obj) { return Tex(obj).height; }
ZKTexFmt ZKGetTexObjFmt(const ZKTexObj* obj) { return static_cast<ZKTexFmt>(Tex(obj).fmt); }
const void* ZKGetTexObjData(const ZKTexObj* obj) { return Tex(obj).image; }
bool ZKGetTexObjMipMap(const ZKTexObj* obj) { return Tex(obj).mipmap != 0; }

// Stores the pointer and not the entries. The processor copies them when it reaches ZKOP_LOADTLUT,
// so the array must stay alive and unchanged until then. A refused palette stays zeroed, and
// loading it copies no entries.
void ZKInitTlutObj(ZKTlutObj* tlut, const void* entries, ZKTlutFmt fmt, u16 count) {
  std::memset(tlut, 0, sizeof(*tlut));
  if (fmt > ZK_TL_RGB5A3 || count > 256) {
    OSReport("ZKInitTlutObj: %u entries in format %u refused (at most 256)\n", count, fmt);
    return;
  }
  ZkTlutObjData& t = *reinterpret_cast<ZkTlutObjData*>(tlut->data);
  t.entries = entries;
  t.count = count;
  t.fmt = fmt;
}

// Adds up the sizes of the levels from the largest down. maxLod is the index of the last level
// wanted, so it means maxLod + 1 levels, and it is ignored without mipmaps. An unknown format
// returns 0.
u32 ZKGetTexBufferSize(u16 width, u16 height, ZKTexFmt fmt, bool mipmap, u8 maxLod) {
  if (fmt >= ZK_TF_COUNT) return 0;
  u32 levels = mipmap ? maxLod + 1u : 1u;
  const u32 full = FullLevels(width, height);
  // Stops at the 1 x 1 level: an 8 x 8 texture asked for maxLod 10 still counts 4 levels.
  if (levels > full) levels = full;
  u32 total = 0, w = width, h = height;
  for (u32 i = 0; i < levels; ++i) {
    total += ZkTexLevelSize(w, h, fmt);
    // Each side stops at 1 on its own, so 8 x 2 continues as 4 x 1, 2 x 1 and 1 x 1.
    w = w > 1 ? w >> 1 : 1;
    h = h > 1 ? h >> 1 : 1;
  }
  return total;
}

// ---- matrices ----------------------------------------------------------------------------------

void ZKMtxPerspective(float m[4][4], float fovYDegrees, float aspect, float nearZ, float farZ) {
  std::memset(m, 0, 16 * sizeof(float));
  const float cot = 1.0f / std::tan(fovYDegrees * 0.5f * kPi / 180.0f);
  const float range = farZ - nearZ;
  m[0][0] = cot / aspect;
  m[1][1] = cot;
  // Depth comes out as -1 at the near plane and 0 at the far plane, not the -1 to 1 of OpenGL.
  // With near 1 and far 3, z = -1 gives (0.5 - 1.5) / 1 = -1, and z = -3 gives (1.5 - 1.5) / 3 =
  // 0.
  m[2][2] = -nearZ / range;
  m[2][3] = -(farZ * nearZ) / range;
  m[3][2] = -1.0f;
}

// Same depth row as ZKMtxPerspective, but the window on the near plane may be off centre. The
// [0][2] and [1][2] terms carry that shift and become zero for a symmetric window.
void ZKMtxFrustum(float m[4][4], float top, float bottom, float left, float right, float nearZ, float farZ) {
  std::memset(m, 0, 16 * sizeof(float));
  const float range = farZ - nearZ;
  m[0][0] = 2.0f * nearZ / (right - left);
  m[0][2] = (right + left) / (right - left);
  m[1][1] = 2.0f * nearZ / (top - bottom);
  m[1][2] = (top + bottom) / (top - bottom);
  m[2][2] = -nearZ / range;
  m[2][3] = -(farZ * nearZ) / range;
  m[3][2] = -1.0f;
}

// Here w stays 1, so depth is linear: -1 at the near plane and 0 at the far plane, the same range
// as the perspective matrices.
void ZKMtxOrtho(float m[4][4], float top, float bottom, float left, float right, float nearZ, float farZ) {
  std::memset(m, 0, 16 * sizeof(float));
  const float range = farZ - nearZ;
  m[0][0] = 2.0f / (right - left);
  m[0][3] = -(right + left) / (right - left);
  m[1][1] = 2.0f / (top - bottom);
  m[1][3] = -(top + bottom) / (top - bottom);
  m[2][2] = -1.0f / range;
  m[2][3] = -farZ / range;
  m[3][3] = 1.0f;
}

// Takes a point through the model-view matrix, the packed projection and the viewport. p[0] holds
// the projection type and p[1] to p[6] the six matrix entries that can vary; vp is left, top,
// width, height, near depth and far depth.
void ZKProject(float x, float y, float z, const float mtx[3][4], const float p[7], const float vp[6], float* sx,
               float* sy, float* sz) {
  const float ex = mtx[0][0] * x + mtx[0][1] * y + mtx[0][2] * z + mtx[0][3];
  const float ey = mtx[1][0] * x + mtx[1][1] * y + mtx[1][2] * z + mtx[1][3];
  const float ez = mtx[2][0] * x + mtx[2][1] * y + mtx[2][2] * z + mtx[2][3];
  float cx, cy, cz, w;
  // The second and fourth entries multiply z in the perspective case, but are plain offsets in the
  // orthographic one.
  if (p[0] == static_cast<float>(ZK_PERSPECTIVE)) {
    cx = p[1] * ex + p[2] * ez;
    cy = p[3] * ey + p[4] * ez;
    cz = p[5] * ez + p[6];
    w = -ez;
  } else {
    cx = p[1] * ex + p[2];
    cy = p[3] * ey + p[4];
    cz = p[5] * ez + p[6];
    w = 1.0f;
  }
  // A point in the eye plane has w = 0. Using 0 for the inverse puts it at the centre of the
  // viewport instead of dividing by zero.
  const float inv = w != 0.0f ? 1.0f / w : 0.0f;
  *sx = vp[0] + (cx * inv + 1.0f) * vp[2] * 0.5f;
  *sy = vp[1] + (1.0f - cy * inv) * vp[3] * 0.5f;
  *sz = vp[4] + (cz * inv + 1.0f) * (vp[5] - vp[4]);
}

// ---- render modes ------------------------------------------------------------------------------

#define ZK_SAMPLES_CENTRED                                                                                    \
  {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}}

const ZKRenderModeObj ZKNtsc480IntDf = {VI_TVMODE_NTSC_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                        ZK_SAMPLES_CENTRED, {8, 8, 10, 12, 10, 8, 8}};
// The last seven numbers add up to 64 here, as they do in the interlaced modes, but sit in the
// middle three places.
const ZKRenderModeObj ZKNtsc480Prog = {VI_TVMODE_NTSC_PROG, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_SF, 0, 0,
                                       ZK_SAMPLES_CENTRED, {0, 0, 21, 22, 21, 0, 0}};
const ZKRenderModeObj ZKMpal480IntDf = {VI_TVMODE_MPAL_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF, 0, 0,
                                        ZK_SAMPLES_CENTRED, {8, 8, 10, 12, 10, 8, 8}};
const ZKRenderModeObj ZKEurgb60Hz480IntDf = {VI_TVMODE_EURGB60_INT, 640, 480, 480, 40, 0, 640, 480, VI_XFBMODE_DF,
                                             0, 0, ZK_SAMPLES_CENTRED, {8, 8, 10, 12, 10, 8, 8}};
// The one mode here whose heights differ, 528 against 574; ZKGetYScaleFactor turns such a pair
// into a vertical scale.
const ZKRenderModeObj ZKPal528IntDf = {VI_TVMODE_PAL_INT, 640, 528, 574, 40, 0, 640, 574, VI_XFBMODE_DF, 0, 0,
                                       ZK_SAMPLES_CENTRED, {8, 8, 10, 12, 10, 8, 8}};

void ZKAdjustForOverscan(const ZKRenderModeObj* in, ZKRenderModeObj* out, u16 hor, u16 ver) {
  // Copied first so that `in` and `out` may be the same object; the fields below are then computed
  // from the unmodified mode.
  const ZKRenderModeObj source = *in;
  *out = source;
  // Keeps the three subtractions on these fields above zero, so their casts to u16 cannot wrap.
  // `out` already holds the full copy, so a refusal still hands back a usable mode.
  if (2u * hor >= source.fbWidth || 2u * ver >= source.efbHeight || 2u * ver >= source.xfbHeight) {
    OSReport("ZKAdjustForOverscan: %u x %u of overscan leaves no picture; the mode is kept\n", hor, ver);
    return;
  }
  out->fbWidth = static_cast<u16>(source.fbWidth - 2 * hor);
  out->efbHeight = static_cast<u16>(source.efbHeight - 2 * ver);
  out->xfbHeight = static_cast<u16>(source.xfbHeight - 2 * ver);
  // The origin moves in by one margin while the width shrinks by two, which keeps the picture
  // centred. With hor = 16, an origin of 40 and a width of 640 become 56 and 608.
  out->viXOrigin = static_cast<u16>(source.viXOrigin + hor);
  out->viYOrigin = static_cast<u16>(source.viYOrigin + ver);
  out->viWidth = static_cast<u16>(source.viWidth - 2 * hor);
  out->viHeight = static_cast<u16>(source.viHeight - 2 * ver);
}

// Gives the scale that ZKGetNumXfbLines turns back into lines: 528 to 574 is about 1.087. A zero
// source height returns 1 to avoid the division.
float ZKGetYScaleFactor(u16 efbHeight, u16 xfbHeight) {
  if (efbHeight == 0) return 1.0f;
  return static_cast<float>(xfbHeight) / static_cast<float>(efbHeight);
}

u16 ZKGetNumXfbLines(u16 efbHeight, float yScale) {
  // The half rounds to the nearest line. Without it, a product that lands just below 574 would be
  // cut to 573.
  return static_cast<u16>(static_cast<float>(efbHeight) * yScale + 0.5f);
}
