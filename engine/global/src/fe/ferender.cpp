// The front-end renderer: instance trees walked into quads and text.
#include "engine/global/src/fe/ferender.h"

#include "engine/global/src/core/strings.h"
#include "engine/global/src/fe/fepackage.h"
#include "engine/global/src/fe/fescene.h"
#include "engine/global/src/gl/glframe.h"
#include "engine/global/src/gl/glmatrix.h"
#include "engine/global/src/gl/glstate.h"
#include "engine/global/src/gl/glview.h"
#include "engine/lunabox/src/glplat/glxmeshwriter.h"
#include "sdk/os/os.h"

// Turns a scene's active slide into draw calls by a depth-first walk that carries two pieces of
// shared state, the matrix stack and the running colour. RenderScene resets both, then
// presentation, slide and ring lead to RenderTimeLineAsset, which pushes the instance's transform,
// multiplies in its colour, draws it by type, walks its children and pops. A component re-enters
// the walk through RenderSlide with that state still in force. Initialize has to run before
// RenderScene, and the scene pointer is set only while the walk lasts.
GLMatrixStack* FERender::m_pMatrixStack = nullptr;
FEScene* FERender::m_pRenderScene = nullptr;
tzFloatColour FERender::s_currentAssetColour = {{1.0f, 1.0f, 1.0f, 1.0f}};

namespace {

constexpr f32 kColourScale = 255.0f;

// An image's corners in quad order, with their texture coordinates.
struct ImageCorner {
  f32 x, y, u, v;
};
// The matrix does the sizing: an x scale of 2 makes the 100 unit square 200 wide. v grows as y
// falls, so the texture's first row lies along y = 50.
constexpr ImageCorner kImageCorners[4] = {
    {-FE_IMAGE_HALF_SIZE, FE_IMAGE_HALF_SIZE, FE_IMAGE_UV_MIN, FE_IMAGE_UV_MIN},
    {-FE_IMAGE_HALF_SIZE, -FE_IMAGE_HALF_SIZE, FE_IMAGE_UV_MIN, FE_IMAGE_UV_MAX},
    {FE_IMAGE_HALF_SIZE, -FE_IMAGE_HALF_SIZE, FE_IMAGE_UV_MAX, FE_IMAGE_UV_MAX},
    {FE_IMAGE_HALF_SIZE, FE_IMAGE_HALF_SIZE, FE_IMAGE_UV_MAX, FE_IMAGE_UV_MIN},
};
// Without quads the same corners go as a triangle strip.
constexpr int kQuadOrder[4] = {0, 1, 2, 3};
// Gives the triangles 3-0-2 and 0-2-1, which share the diagonal 0-2 and cover the square. In quad
// order a strip would make 0-1-2 and 1-2-3, which overlap and leave a gap.
constexpr int kStripOrder[4] = {3, 0, 2, 1};

const eGLStream kImageStreams[3] = {GLStream_Position, GLStream_Colour, GLStream_Diffuse};

// Looked up once: names hash to their handles.
u32 ImageProgram() {
  static const u32 program = glGetProgram(FE_RENDER_IMAGE_PROGRAM);
  return program;
}

u32 GrabTextureHash() {
  static const u32 hash = tzStringLowerHash(FE_RENDER_GRAB_TEXTURE);
  return hash;
}

tzColour RunningColourBytes() {
  tzColour out;
  // Rounding to bytes happens only here, so nested colours multiply as floats without losing
  // precision at each level.
  ConvertColour(out, FERender::s_currentAssetColour);
  return out;
}

// The matrix an instance is drawn with: the stack's top seen through the
// scene's camera.
void ModelMatrix(tzMatrix4& out) {
  tzMatrix4 top;
  FERender::m_pMatrixStack->GetTop(top);
  tzMultMatrices(out, top, FERender::m_pRenderScene->GetCameraMatrix());
}

// Calls f for each instance of a ring, first to last.
template <typename F>
void ForEach(TLInstance* last, F f) {
  if (last == nullptr) return;
  // A ring is held by its last element, whose next is the first. With one element, next is the
  // element itself, so f runs once and the loop ends.
  TLInstance* inst = last->next;
  for (;;) {
    TLInstance* following = inst->next;
    f(inst);
    if (inst == last) break;
    inst = following;
  }
}

// Each instance drawn with the running colour its parent left.
void RenderRing(TLInstance* last, float t) {
  ForEach(last, [t](TLInstance* inst) {
    // RenderTimeLineAsset multiplies the colour in place and does not restore it. Without this
    // copy, two siblings of alpha 51 under a parent at 1.0 would draw at 0.2 and then 0.04.
    const tzFloatColour saved = FERender::s_currentAssetColour;
    FERender::RenderTimeLineAsset(inst, t);
    FERender::s_currentAssetColour = saved;
  });
}

}  // namespace

void FERender::Initialize() {
  if (m_pMatrixStack == nullptr) m_pMatrixStack = new GLMatrixStack(FE_RENDER_MATRIX_STACK_DEPTH);
}

void FERender::Cleanup() {
  delete m_pMatrixStack;
  m_pMatrixStack = nullptr;
}

void FERender::RenderScene(FEScene* scene) {
  if (scene == nullptr || scene->m_pFEPackage == nullptr) return;
  if (m_pMatrixStack == nullptr) {
    OSReport("FERender: scene not drawn: the renderer is not initialised\n");
    return;
  }
  m_pRenderScene = scene;
  m_pMatrixStack->LoadIdentity();
  s_currentAssetColour = {{1.0f, 1.0f, 1.0f, 1.0f}};
  RenderPresentation(scene->m_pFEPackage->GetPresentation());
  m_pRenderScene = nullptr;
}

void FERender::RenderPresentation(const FEPresentation* presentation) {
  if (presentation == nullptr || presentation->pChildren == nullptr) return;
  RenderSlide(presentation->m_pActiveSlide);
}

void FERender::RenderSlide(const TLSlide* slide) {
  if (slide == nullptr || slide->pChildren == nullptr) return;
  RenderRing(slide->pChildren, slide->m_fCurrentTime);
}

void FERender::RenderTimeLineAsset(TLInstance* inst, float t) {
  // Both early returns come before the push, so pushes and pops stay paired and the running colour
  // is untouched.
  if (!inst->IsValidAtTime(t) || !inst->IsVisible()) return;
  if (m_pMatrixStack->stackDepth >= m_pMatrixStack->maxStackDepth) {
    OSReport("FERender: \"%s\" not drawn: instances nest deeper than %d\n", inst->m_szName,
             FE_RENDER_MATRIX_STACK_DEPTH);
    return;
  }
  PushTransformMatrix(inst);
  CalculateCurrentAssetColour(inst);
  switch (inst->GetType()) {
    case TLAT_IMAGE: RenderImageInstance(static_cast<const TLImageInstance*>(inst)); break;
    case TLAT_TEXT: RenderTextInstance(static_cast<TLTextInstance*>(inst)); break;
    case TLAT_COMPONENT: RenderComponentInstance(static_cast<TLComponentInstance*>(inst)); break;
    default: break;   // layers and groups draw nothing of their own
  }
  // Children are walked before the pop because their transforms and colours build on this
  // instance's.
  RenderRing(inst->pChildren, t);
  PopTransformMatrix();
}

void FERender::RenderComponentInstance(TLComponentInstance* inst) {
  if (inst->GetComponent() == nullptr) return;
  // The slide keeps the component instance's clock as its own time.
  RenderSlide(inst->GetActiveSlide());
}

void FERender::RenderImageInstance(const TLImageInstance* img) {
  const auto* image = static_cast<const FEImage*>(img->GetLibRefObject());
  const FETextureResource* texture = image != nullptr ? image->m_pFeTextureResource : nullptr;
  if (texture == nullptr || !texture->m_bValid) return;
  const tzColour colour = RunningColourBytes();
  const u32 handle = texture->m_glTextureHandle;
  // A valid handle can still have no texture: the resource manager completes a failed load with
  // m_bValid at 1 and the texture handle at 0, so both tests are needed.
  if (handle == 0) return;

  tzMatrix4 model;
  ModelMatrix(model);
  const u32 slot = glAllocMatrix();
  if (slot != GL_MATRIX_INVALID) glSetMatrix(slot, model);

  // Whoever draws next finds the program and matrix it left.
  const glStateBundle* current = gl_GetCurrentStateBundle();
  // Read before the state calls below, which replace the current program and matrix.
  const u32 previousProgram = current->program;
  const u32 previousMatrix = current->matrix;
  glSetDefaultState(/*depth=*/false);
  glSetRasterState(GLS_Culling, GLC_None);
  // A texture's handle is the hash of its name, so the grab texture is recognised by comparing
  // hashes. For other images the test against 0 drops pixels whose alpha is 0.
  if (handle != GrabTextureHash()) {
    glSetRasterState(GLS_AlphaBlend, GLB_Standard);
    glSetRasterState(GLS_AlphaTest, GLA_Greater);
    glSetRasterState(GLS_AlphaTestRef, 0);
  }
  glSetTextureState(GLTS_DiffuseWrap, GLTM_ClampClamp);
  glSetCurrentRasterState(glHandleizeRasterState());
  glSetCurrentTextureState(glHandleizeTextureState());
  glSetCurrentTexture(handle, GLTT_Diffuse);
  glSetCurrentProgram(ImageProgram());
  // Without a slot of its own the image goes through the identity.
  glSetCurrentMatrix(slot != GL_MATRIX_INVALID ? slot : GL_MATRIX_IDENTITY);

  const bool quads = glHasQuads();
  const int* order = ImageVertexOrder(quads);
  GLMeshWriter writer;
  // If Begin or End fails nothing is attached to the view, but the restoring calls below still
  // run.
  if (writer.Begin(4, quads ? GLP_QuadList : GLP_TriStrip, 3, kImageStreams, /*resource=*/false)) {
    for (int i = 0; i < 4; ++i) {
      const ImageCorner& corner = kImageCorners[order[i]];
      writer.Colour(colour);
      writer.Texcoord(tzVector2{{{corner.u, corner.v}}});
      writer.Vertex(tzVector3{{{corner.x, corner.y, 0.0f}}});
    }
    if (writer.End()) glViewAttachModel(eGLView(m_pRenderScene->GetRenderView()), writer.GetModel());
  }
  glSetCurrentProgram(previousProgram);
  glSetCurrentMatrix(previousMatrix);
}

void FERender::RenderTextInstance(TLTextInstance* text) {
  tzMatrix4 model;
  ModelMatrix(model);
  text->SetMatrix(&model);
  text->Render(eGLView(m_pRenderScene->GetRenderView()), RunningColourBytes());
  // The matrix lives on this stack frame.
  text->SetMatrix(nullptr);
}

const int* FERender::ImageVertexOrder(bool quads) { return quads ? kQuadOrder : kStripOrder; }

void FERender::PushTransformMatrix(const TLInstance* inst) {
  const feVector3& rotation = inst->GetRotation();
  const feVector3& scale = inst->GetScale();
  const feVector3& position = inst->GetPosition();
  tzMatrix4 r;
  tzMakeRotationMatrixEulerAngles(r, rotation.x, rotation.y, rotation.z);
  tzMatrix4 s;
  tzMakeScaleMatrix(s, scale.x, scale.y, scale.z);
  tzMatrix4 m;
  // Vectors are rows here, so scale acts first, along the instance's own axes, and then rotation.
  tzMultMatrices(m, s, r);
  // Written after the product, so the position is neither scaled nor rotated by its own instance:
  // at scale 2 and x 100 the origin sits at 100, not 200, in the parent's space.
  m.m41 = position.x;
  m.m42 = position.y;
  m.m43 = -position.z;
  // Pushing first keeps the parent's matrix underneath for PopTransformMatrix to return to.
  m_pMatrixStack->PushMatrix();
  m_pMatrixStack->MultMatrix(m);
}

void FERender::PopTransformMatrix() { m_pMatrixStack->PopMatrix(); }

void FERender::CalculateCurrentAssetColour(const TLInstance* inst) {
  const tzColour& colour = inst->GetColour();
  for (int c = 0; c < TZ_COLOUR_NUM_CHANNELS; ++c) {
    // A channel of 255 leaves the running value unchanged, and 51 under a parent at 0.5 gives 0.5
    // * 0.2 = 0.1. Alpha is scaled like the other channels, so fading a parent fades its subtree.
    s_currentAssetColour.c[c] = s_currentAssetColour.c[c] * (f32(colour.c[c]) / kColourScale);
  }
}
