/* The column: a cylinder standing on the ground, infinitely tall along z.
 *
 * Column-column: the two circles in the x-y plane; one contact in the middle
 * of the overlap at z = 0, normal from the second column's axis to the
 * first's.  Column-plane: only planes facing sideways or down (normal z below
 * 0.001) can touch; one contact at the foot of the column's side nearest the
 * plane, normal the plane's.  Every other pair has no collider.
 *
 * The bounding box is the column's circle, and -r to +r in z: columns meet
 * what is near the ground, not what flies over them.
 */

#include <ode/ode.h>
#include "config.h"
#include "collision_kernel.h"
#include "collision_util.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

// A contact-plane normal must have a z component below this to meet a column.
static const dReal COLUMN_PLANE_MAX_NORMAL_Z = REAL(0.001);

static int dColumnClass = -1;

static void dColumnAABB (dGeomID g, dReal aabb[6])
{
    const dxColumnData *column = (const dxColumnData *) dGeomGetClassData (g);
    const dReal *p = dGeomGetPosition (g);
    const dReal r = column->radius;
    aabb[0] = p[0] - r;
    aabb[1] = p[0] + r;
    aabb[2] = p[1] - r;
    aabb[3] = p[1] + r;
    aabb[4] = -r;
    aabb[5] = r;
}

static dColliderFn *dColumnColliderFn (int num)
{
    if (num == dColumnClass) return &dCollideColumnColumn;
    if (num == dPlaneClass) return &dCollideColumnPlane;
    return 0;
}

int dColumnGetClass (void)
{
    return dColumnClass;
}

dGeomID dCreateColumn (dSpaceID space, dReal radius)
{
    if (!(radius > 0)) dTzgReportArgs ("Bad argument(s) (%s:%d)");

    if (dColumnClass == -1) {
        dGeomClass c;
        c.bytes = sizeof (dxColumnData);
        c.collider = &dColumnColliderFn;
        c.aabb = &dColumnAABB;
        c.aabb_test = 0;
        c.dtor = 0;
        dColumnClass = dCreateGeomClass (&c);
    }

    dGeomID g = dCreateGeom (dColumnClass);
    dxColumnData *column = (dxColumnData *) dGeomGetClassData (g);
    column->radius = radius;
    if (space) dSpaceAdd (space, g);
    return g;
}

dxColumnData *dxTzgColumnData (dGeomID g, const char *file, int line)
{
    if (!g || dColumnClass == -1 || dGeomGetClass (g) != dColumnClass) {
        dMessage (d_ERR_UASSERT, "argument not a cylinder (%s:%d)", file, line);
        return 0;
    }
    return (dxColumnData *) dGeomGetClassData (g);
}

void dGeomColumnGetParams (dGeomID g, dReal *radius)
{
    const dxColumnData *column = dxTzgColumnData (g, __FILE__, __LINE__);
    if (!column) return;
    *radius = column->radius;
}

int dCollideColumnColumn (dGeomID o1, dGeomID o2, int flags,
                          dContactGeom *contact, int skip)
{
    dIASSERT (skip >= (int)sizeof(dContactGeom));
    if ((flags & NUMC_MASK) == 0) return 0;
    const dxColumnData *c1 = dxTzgColumnData (o1, __FILE__, __LINE__);
    const dxColumnData *c2 = dxTzgColumnData (o2, __FILE__, __LINE__);
    if (!c1 || !c2) return 0;

    const dReal *p1 = dGeomGetPosition (o1);
    const dReal *p2 = dGeomGetPosition (o2);
    const dReal r1 = c1->radius, r2 = c2->radius;
    const dReal dx = p1[0] - p2[0];
    const dReal dy = p1[1] - p2[1];
    const dReal d2 = dx * dx + dy * dy;
    const dReal reach = r1 + r2;
    if (d2 >= reach * reach) return 0;

    // Two axes in one place give no direction to push along.
    const dReal d = dSqrt (d2);
    if (d <= 0) return 0;

    const dReal nx = dx / d, ny = dy / d;
    const dReal along = (d + r2 - r1) * REAL(0.5);
    contact->pos[0] = p2[0] + nx * along;
    contact->pos[1] = p2[1] + ny * along;
    contact->pos[2] = 0;
    contact->normal[0] = nx;
    contact->normal[1] = ny;
    contact->normal[2] = 0;
    contact->depth = reach - d;
    contact->g1 = o1;
    contact->g2 = o2;
    contact->side1 = -1;
    contact->side2 = -1;
    return 1;
}

int dCollideColumnPlane (dGeomID o1, dGeomID o2, int flags,
                         dContactGeom *contact, int skip)
{
    dIASSERT (skip >= (int)sizeof(dContactGeom));
    if ((flags & NUMC_MASK) == 0) return 0;
    const dxColumnData *column = dxTzgColumnData (o1, __FILE__, __LINE__);
    if (!column || dGeomGetClass (o2) != dPlaneClass) return 0;

    dVector4 plane;
    dGeomPlaneGetParams (o2, plane);
    if (!(plane[2] < COLUMN_PLANE_MAX_NORMAL_Z)) return 0;

    const dReal *p = dGeomGetPosition (o1);
    const dReal r = column->radius;
    const dReal s = plane[0] * p[0] + plane[1] * p[1] - plane[3];
    if (!(s < r)) return 0;

    contact->pos[0] = p[0] - plane[0] * r;
    contact->pos[1] = p[1] - plane[1] * r;
    contact->pos[2] = 0;
    contact->normal[0] = plane[0];
    contact->normal[1] = plane[1];
    contact->normal[2] = plane[2];
    contact->depth = r - s;
    contact->g1 = o1;
    contact->g2 = o2;
    contact->side1 = -1;
    contact->side2 = -1;
    return 1;
}
