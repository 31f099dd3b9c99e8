/* The finite plane: a rectangle of the geometry's local x-y plane, its
 * normal the local z axis.
 *
 * Finite plane - sphere: the sphere's centre is taken into the plane's frame;
 * a sphere that lies within the rectangle (strictly) and nearer the plane
 * than its radius gets one contact, normal along the plane's z axis pointing
 * from the sphere's side to the plane (so the sphere is pushed out on its own
 * side), or always to the back of a one-sided plane, which pushes only to its
 * front.  A contact deeper than the correction depth is dropped, so a sphere
 * that has gone well through a one-sided plane carries on.
 *
 * The bounding box holds the rectangle and, for a one-sided plane, the same
 * rectangle at the correction depth behind it.
 */

#include <ode/ode.h>
#include "config.h"
#include "collision_kernel.h"
#include "collision_util.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

// The correction depth that keeps every contact.
static const dReal FINITE_PLANE_NEVER_DROP = REAL(-1.0);

static int dFinitePlaneClass = -1;

static dxFinitePlaneData *dxTzgFinitePlaneData (dGeomID g, const char *file, int line)
{
    if (!g || dFinitePlaneClass == -1 || dGeomGetClass (g) != dFinitePlaneClass) {
        dMessage (d_ERR_UASSERT, "argument not a finite plane (%s:%d)", file, line);
        return 0;
    }
    return (dxFinitePlaneData *) dGeomGetClassData (g);
}

static void dFinitePlaneAABB (dGeomID g, dReal aabb[6])
{
    const dxFinitePlaneData *plane = (const dxFinitePlaneData *) dGeomGetClassData (g);
    const dReal *R = dGeomGetRotation (g);
    const dReal *p = dGeomGetPosition (g);

    const dReal xs[4] = { plane->xMin, plane->xMin, plane->xMax, plane->xMax };
    const dReal ys[4] = { plane->yMin, plane->yMax, plane->yMax, plane->yMin };
    const int layers = plane->isOneSided ? 2 : 1;

    aabb[0] = aabb[2] = aabb[4] = dInfinity;
    aabb[1] = aabb[3] = aabb[5] = -dInfinity;
    for (int layer = 0; layer < layers; ++layer) {
        const dReal z = layer == 0 ? REAL(0.0) : -plane->errorCorrectionDepth;
        for (int i = 0; i < 4; ++i) {
            dVector3 local, world;
            dVector3Set (local, xs[i], ys[i], z);
            dMultiplyMatrix3Vector3 (world, R, local, 0);
            dVector3Add (world, p);
            for (int axis = 0; axis < 3; ++axis) {
                if (world[axis] < aabb[axis * 2]) aabb[axis * 2] = world[axis];
                if (world[axis] > aabb[axis * 2 + 1]) aabb[axis * 2 + 1] = world[axis];
            }
        }
    }
}

static dColliderFn *dFinitePlaneColliderFn (int num)
{
    if (num == dSphereClass) return &dCollideFinitePlaneSphere;
    return 0;
}

int dFinitePlaneGetClass (void)
{
    return dFinitePlaneClass;
}

dGeomID dCreateFinitePlane (dSpaceID space, dReal xMin, dReal xMax,
                            dReal yMin, dReal yMax, int isOneSided,
                            dReal errorCorrectionDepth)
{
    if (dFinitePlaneClass == -1) {
        dGeomClass c;
        c.bytes = sizeof (dxFinitePlaneData);
        c.collider = &dFinitePlaneColliderFn;
        c.aabb = &dFinitePlaneAABB;
        c.aabb_test = 0;
        c.dtor = 0;
        dFinitePlaneClass = dCreateGeomClass (&c);
    }

    dGeomID g = dCreateGeom (dFinitePlaneClass);
    dxFinitePlaneData *plane = (dxFinitePlaneData *) dGeomGetClassData (g);
    plane->xMin = xMin;
    plane->xMax = xMax;
    plane->yMin = yMin;
    plane->yMax = yMax;
    plane->isOneSided = isOneSided ? 1 : 0;
    plane->errorCorrectionDepth = errorCorrectionDepth;
    if (space) dSpaceAdd (space, g);
    return g;
}

int dCollideFinitePlaneSphere (dGeomID o1, dGeomID o2, int flags,
                               dContactGeom *contact, int skip)
{
    dIASSERT (skip >= (int)sizeof(dContactGeom));
    if ((flags & NUMC_MASK) == 0) return 0;
    const dxFinitePlaneData *plane = dxTzgFinitePlaneData (o1, __FILE__, __LINE__);
    if (!plane || dGeomGetClass (o2) != dSphereClass) return 0;

    const dReal *R = dGeomGetRotation (o1);
    const dReal *p = dGeomGetPosition (o1);
    const dReal *centre = dGeomGetPosition (o2);
    const dReal r = dGeomSphereGetRadius (o2);

    dReal inverse[16];
    dInvertRigidTransformation (inverse, R, p);
    dVector4 world, local;
    dVector4Set (world, centre[0], centre[1], centre[2], REAL(1.0));
    dMultiplyMatrix4Vector4 (local, inverse, world);

    const dReal dist = plane->isOneSided ? local[2] : dFabs (local[2]);
    if (!(dist < r)) return 0;
    if (!(plane->xMin < local[0] && local[0] < plane->xMax)) return 0;
    if (!(plane->yMin < local[1] && local[1] < plane->yMax)) return 0;

    const dReal depth = r - dist;
    if (plane->errorCorrectionDepth != FINITE_PLANE_NEVER_DROP &&
        depth > plane->errorCorrectionDepth) {
        return 0;
    }

    dVector3 normal;
    dExtractColumn3 (normal, R, 2);
    if (local[2] > 0 || plane->isOneSided) dVectorScale (normal, REAL(-1.0));

    contact->pos[0] = centre[0] + r * normal[0];
    contact->pos[1] = centre[1] + r * normal[1];
    contact->pos[2] = centre[2] + r * normal[2];
    contact->normal[0] = normal[0];
    contact->normal[1] = normal[1];
    contact->normal[2] = normal[2];
    contact->depth = depth;
    contact->g1 = o1;
    contact->g2 = o2;
    contact->side1 = -1;
    contact->side2 = -1;
    return 1;
}
