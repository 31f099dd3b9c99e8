// Vector arithmetic.
#include "engine/global/src/math/vector.h"

// Each sum reads only its own component, so writing in place is harmless.
void tzVecAdd(tzVector3& out, const tzVector3& a, const tzVector3& b) {
  out.x = a.x + b.x;
  out.y = a.y + b.y;
  out.z = a.z + b.z;
}
