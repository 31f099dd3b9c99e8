// The engine's maths in one include: scalar and angle functions, random
// numbers, vectors, matrices, quaternions, polar coordinates and solvers.
#pragma once

#include "engine/global/src/math/matrix.h"
#include "engine/global/src/math/polar.h"
#include "engine/global/src/math/quaternion.h"
#include "engine/global/src/math/random.h"
#include "engine/global/src/math/scalar.h"
#include "engine/global/src/math/solvers.h"
#include "engine/global/src/math/vector.h"
