// Platform matrices: engine matrices in the graphics interface's layouts, and
// points projected through a view's matrices.  glplatViewProjectPoint is a
// GL-core hook bound at link time (the platform seam, glplat.h).
//
// Engine matrices are row-major for row vectors with the translation in row
// 4.  The graphics interface takes column-vector matrices: position matrices
// as 3 rows of 4 (translation in the last column) and projections as 4 x 4.
// The projections built in glplat.h are already in the interface's layout.
#pragma once

#include "engine/global/src/gl/glview.h"
#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/vector.h"

// ---- constants -----------------------------------------------------------------------

// Depth of the screen-space orthographic projection (glplatMatrixOrthographic).
constexpr float GLX_ORTHO_SCREEN_FAR = 16777216.0f;

// ---- layouts ---------------------------------------------------------------------------

// The engine matrix as the interface's 3 x 4 position matrix: out[r][c] = m[c][r].
void glxCopyMatrix(float (&out)[3][4], const tzMatrix4& m);
// A projection, copied unchanged (it is built in the interface's layout).
void glxCopyMatrix(float (&out)[4][4], const tzMatrix4& m);

// ---- projection ------------------------------------------------------------------------

// v = p through the view matrix, out = v through the projection as a row
// vector, then x, y and z divided by -v.z and y negated (screen y grows
// downwards).  What glplatViewProjectPoint does with a view's two matrices.
void glxProjectPoint(const tzMatrix4& view, const tzMatrix4& projection, const tzVector3& p, tzVector3& out);
// The same through the view's matrices as they were when its handles were set
// (the GL core's glViewProjectPoint forwards here).
void glplatViewProjectPoint(eGLView view, const tzVector3& p, tzVector3& out);
