/* The rounded corner: the inside of a quarter-circle wall around the
 * geometry's position, in one quadrant, infinitely tall.
 *
 * Rounded corner - sphere and rounded corner - column: an object of radius r
 * in the corner's quadrant (a zero offset counts as not positive) that
 * reaches the arc from inside gets one contact on the arc at the object's
 * height, normal outward from the corner's centre through the object.
 *
 * The bounding box is the quadrant's square of the radius, unbounded in z.
 */

#include <ode/ode.h>
#include "config.h"
#include "collision_kernel.h"
#include "collision_util.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

static int dRoundedCornerClass = -1;

dxRoundedCornerData *dxTzgRoundedCornerData (dGeomID g, const char *file, int line)
{
    if (!g || dRoundedCornerClass == -1 || dGeomGetClass (g) != dRoundedCornerClass) {
        dMessage (d_ERR_UASSERT, "argument not a rounded corner (%s:%d)", file, line);
        return 0;
    }
    return (dxRoundedCornerData *) dGeomGetClassData (g);
}

static void dRoundedCornerAABB (dGeomID g, dReal aabb[6])
{
    const dxRoundedCornerData *corner = (const dxRoundedCornerData *) dGeomGetClassData (g);
    const dReal *p = dGeomGetPosition (g);
    const dReal R = corner->radius;
    aabb[0] = corner->positiveX ? p[0] : p[0] - R;
    aabb[1] = corner->positiveX ? p[0] + R : p[0];
    aabb[2] = corner->positiveY ? p[1] : p[1] - R;
    aabb[3] = corner->positiveY ? p[1] + R : p[1];
    aabb[4] = -dInfinity;
    aabb[5] = dInfinity;
}

static dColliderFn *dRoundedCornerColliderFn (int num)
{
    if (num == dSphereClass) return &dCollideRoundedCornerSphere;
    if (num == dColumnGetClass () && num != -1) return &dCollideRoundedCornerColumn;
    return 0;
}

int dRoundedCornerGetClass (void)
{
    return dRoundedCornerClass;
}

dGeomID dCreateRoundedCorner (dSpaceID space, dReal radius, int positiveX, int positiveY)
{
    if (dRoundedCornerClass == -1) {
        dGeomClass c;
        c.bytes = sizeof (dxRoundedCornerData);
        c.collider = &dRoundedCornerColliderFn;
        c.aabb = &dRoundedCornerAABB;
        c.aabb_test = 0;
        c.dtor = 0;
        dRoundedCornerClass = dCreateGeomClass (&c);
    }

    dGeomID g = dCreateGeom (dRoundedCornerClass);
    dxRoundedCornerData *corner = (dxRoundedCornerData *) dGeomGetClassData (g);
    corner->radius = radius;
    corner->positiveX = positiveX ? 1 : 0;
    corner->positiveY = positiveY ? 1 : 0;
    if (space) dSpaceAdd (space, g);
    return g;
}

// The shared test of both colliders: the object of radius r at centre.
static int dCollideRoundedCornerRound (dGeomID o1, dGeomID o2, const dReal *centre, dReal r,
                                       dContactGeom *contact)
{
    const dxRoundedCornerData *corner = dxTzgRoundedCornerData (o1, __FILE__, __LINE__);
    if (!corner) return 0;

    const dReal *p = dGeomGetPosition (o1);
    const dReal dx = centre[0] - p[0];
    const dReal dy = centre[1] - p[1];
    if ((dx > 0) != (corner->positiveX != 0)) return 0;
    if ((dy > 0) != (corner->positiveY != 0)) return 0;

    const dReal R = corner->radius;
    const dReal inner = R - r;
    const dReal d2 = dx * dx + dy * dy;
    if (d2 < inner * inner) return 0;

    // An object on the corner's centre has no outward direction.
    const dReal d = dSqrt (d2);
    if (d <= 0) return 0;

    const dReal nx = dx / d, ny = dy / d;
    contact->pos[0] = p[0] + R * nx;
    contact->pos[1] = p[1] + R * ny;
    contact->pos[2] = centre[2];
    contact->normal[0] = nx;
    contact->normal[1] = ny;
    contact->normal[2] = 0;
    contact->depth = d - inner;
    contact->g1 = o1;
    contact->g2 = o2;
    contact->side1 = -1;
    contact->side2 = -1;
    return 1;
}

int dCollideRoundedCornerSphere (dGeomID o1, dGeomID o2, int flags,
                                 dContactGeom *contact, int skip)
{
    dIASSERT (skip >= (int)sizeof(dContactGeom));
    if ((flags & NUMC_MASK) == 0) return 0;
    if (dGeomGetClass (o2) != dSphereClass) return 0;
    return dCollideRoundedCornerRound (o1, o2, dGeomGetPosition (o2),
                                       dGeomSphereGetRadius (o2), contact);
}

int dCollideRoundedCornerColumn (dGeomID o1, dGeomID o2, int flags,
                                 dContactGeom *contact, int skip)
{
    dIASSERT (skip >= (int)sizeof(dContactGeom));
    if ((flags & NUMC_MASK) == 0) return 0;
    const dxColumnData *column = dxTzgColumnData (o2, __FILE__, __LINE__);
    if (!column) return 0;
    return dCollideRoundedCornerRound (o1, o2, dGeomGetPosition (o2), column->radius, contact);
}
