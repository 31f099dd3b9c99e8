/* The release program's use of the collision space's own pair test: the
 * match collides the ball with static objects kept out of the space, and
 * keeps the bounding boxes of objects that never move without recomputing
 * them.
 */

#include <ode/ode.h>
#include "config.h"
#include "collision_kernel.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

#if TZ_RELEASE

// The flags that say a geometry's bounding box must be recomputed.
static const int TZG_AABB_OUT_OF_DATE = GEOM_DIRTY | GEOM_AABB_BAD;

void dGeomCollideAABBs (dGeomID g1, dGeomID g2, void *data, dNearCallback *callback)
{
    if (!g1 || !g2 || !callback) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    if (g1->body == g2->body && g1->body) return;
    if (((g1->category_bits & g2->collide_bits) ||
         (g2->category_bits & g1->collide_bits)) == 0) {
        return;
    }
    const dReal *bounds1 = g1->aabb;
    const dReal *bounds2 = g2->aabb;
    if (bounds1[0] > bounds2[1] || bounds1[1] < bounds2[0] ||
        bounds1[2] > bounds2[3] || bounds1[3] < bounds2[2] ||
        bounds1[4] > bounds2[5] || bounds1[5] < bounds2[4]) {
        return;
    }
    if (g1->AABBTest (g2, g2->aabb) == 0) return;
    if (g2->AABBTest (g1, g1->aabb) == 0) return;
    callback (data, g1, g2);
}

void dGeomComputeAABB (dGeomID g)
{
    if (!g) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    // The box is computed from the geometry's final place, which this
    // version of the library brings up to date lazily.
    g->recomputePosr ();
    g->computeAABB ();
    g->gflags &= ~TZG_AABB_OUT_OF_DATE;
}

void dGeomMarkAABBAsValid (dGeomID g)
{
    if (!g) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    g->gflags &= ~TZG_AABB_OUT_OF_DATE;
}

void dGeomSetGFlags (dGeomID g, int flags)
{
    if (!g) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    g->gflags = flags;
}

int dGeomGetGFlags (dGeomID g)
{
    if (!g) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return 0;
    }
    return g->gflags;
}

#endif
