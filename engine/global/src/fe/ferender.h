// FERender: draws one scene's active slide into the scene's graphics view.
//
// It walks the slide's instance tree, accumulating each instance's transform
// on a matrix stack and its colour into a running colour, and emits a
// textured quad for each image, laid-out text for each text and, for each
// component instance, the active slide of its component at that slide's own
// time.  An image is a 100 by 100 unit square centred on its origin, sized
// by its scale.  The front-end view draws in reverse order of submission, so
// within a slide the first instance is seen over later ones, a parent over
// its children.  Nothing is cached between frames.
//
// Static operations over module-wide state, made by the scene manager's
// constructor and freed by its destructor.  Main thread only.
#pragma once

#include "engine/global/src/core/colour.h"
#include "engine/global/src/core/types.h"

class FEPresentation;
class FEScene;
class GLMatrixStack;
class TLComponentInstance;
class TLImageInstance;
class TLInstance;
class TLSlide;
class TLTextInstance;

// ---- constants -----------------------------------------------------------------------

// Instances nest at most this deep; a deeper subtree is not drawn (reported).
constexpr int FE_RENDER_MATRIX_STACK_DEPTH = 16;
// The program images are drawn with.
constexpr const char* FE_RENDER_IMAGE_PROGRAM = "2d unlit";
// The texture that holds a grab of the screen: drawn without blending or
// alpha test, so the grab shows as it was taken.
constexpr const char* FE_RENDER_GRAB_TEXTURE = "target/grab_texture";
// Half the side of an image's square, and its texture coordinates' inset
// (1/128 to 127/128 rather than 0 to 1, so that filtering never reaches
// past the texture's edge).
constexpr f32 FE_IMAGE_HALF_SIZE = 50.0f;
constexpr f32 FE_IMAGE_UV_MIN = 0.0078125f;
constexpr f32 FE_IMAGE_UV_MAX = 0.9921875f;

// ---- the renderer ----------------------------------------------------------------------

class FERender {
public:
  // Makes the matrix stack when there is none.
  static void Initialize();
  // Frees the matrix stack.
  static void Cleanup();

  // drawing

  // The scene's presentation from the identity and full colour; nothing for
  // a null scene or one without a package.
  static void RenderScene(FEScene* scene);
  // The presentation's active slide.
  static void RenderPresentation(const FEPresentation* presentation);
  // Every top-level instance of the slide at the slide's current time.
  static void RenderSlide(const TLSlide* slide);
  // The instance and its children at t; nothing for an instance invisible
  // or outside its time window, its subtree included.
  static void RenderTimeLineAsset(TLInstance* inst, float t);
  // The component's active slide at its own time.
  static void RenderComponentInstance(TLComponentInstance* inst);
  // One four-vertex primitive with the image's texture; nothing while the
  // texture is not loaded.
  static void RenderImageInstance(const TLImageInstance* img);
  // The text laid out through its own Render with the current matrix.
  static void RenderTextInstance(TLTextInstance* text);

  // transform and colour

  // Pushes the stack and applies scale, then rotation, then the position
  // (with z negated).
  static void PushTransformMatrix(const TLInstance* inst);
  static void PopTransformMatrix();
  // The running colour times the instance's colour.
  static void CalculateCurrentAssetColour(const TLInstance* inst);
  // The order an image's four corners are written in: as a quad, or as a
  // triangle strip where the graphics layer has no quads.
  static const int* ImageVertexOrder(bool quads);

  static GLMatrixStack* m_pMatrixStack;
  static FEScene* m_pRenderScene;
  static tzFloatColour s_currentAssetColour;
};
