/* The additions' body and world switches, body iteration, the quick step's
 * safeguard against non-finite spin, and the vector helpers.
 */

#include <ode/ode.h>
#include "config.h"
#include "objects.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

// ---- body and world switches ------------------------------------------------

void dBodySetUpdateMode (dBodyID b, int updatePosition, int updateRotation)
{
    if (!b) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    // Both bits are cleared before either is set, so nothing from an earlier call lingers: (1, 0)
    // ends with the no-rotation bit alone, and (1, 1) with neither.
    b->flags &= ~(dxBodyNoPositionUpdate | dxBodyNoRotationUpdate);
    if (!updatePosition) b->flags |= dxBodyNoPositionUpdate;
    if (!updateRotation) b->flags |= dxBodyNoRotationUpdate;
}

void dWorldSetClearAccumulators (dWorldID w, int flag)
{
    if (!w) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    w->clear_accumulators = flag;
}

dBodyID dWorldGetFirstBody (dWorldID w)
{
    if (!w) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return 0;
    }
    // Null when the world has no bodies. A loop that destroys bodies must fetch the next one
    // before destroying the current one, since the link lies in the body itself.
    return w->firstbody;
}

dBodyID dBodyGetNextBody (dBodyID b)
{
    if (!b) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return 0;
    }
    return (dBodyID) b->next;
}

void dClearCachedData (void)
{
    dxTzgReleaseSweepBuffers ();
}

// ---- the quick step's safeguard -------------------------------------------------

void dxTzgRepairAngularMotion (dxBody *b)
{
    // A bad value on one axis zeroes all three, so the axes still to be tested pass and the
    // message appears at most once per call.
    for (int axis = 0; axis < 3; ++axis) {
        // A NaN fails both comparisons as well as an infinity does.
        if (!(dFabs (b->tacc[axis]) < dInfinity) || !(dFabs (b->avel[axis]) < dInfinity)) {
            dMessage (0, "Bad Angular Velocity Found!\n");
            dSetZero (b->tacc, 3);
            dSetZero (b->avel, 3);
            // The identity quaternion, w first. Position and linear velocity are not touched here.
            b->q[0] = 1;
            b->q[1] = 0;
            b->q[2] = 0;
            b->q[3] = 0;
        }
    }
}

// ---- vector helpers -------------------------------------------------------------

void dInvertRigidTransformation (dReal *out, const dReal *R, const dReal *p)
{
    // Results go straight into out while R and p are still being read, so out must not overlap
    // them.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) out[row * 4 + column] = R[column * 4 + row];
        // With R the identity and p = (2, 0, 0) this column is (-2, 0, 0), which takes the world
        // point (5, 0, 0) to the local point (3, 0, 0).
        out[row * 4 + 3] = -(R[row] * p[0] + R[4 + row] * p[1] + R[8 + row] * p[2]);
    }
    out[12] = 0;
    out[13] = 0;
    out[14] = 0;
    out[15] = 1;
}

void dMultiplyMatrix4Vector4 (dReal *out, const dReal *M, const dReal *v)
{
    // The product is gathered here first, so out may be the same array as v.
    dReal result[4];
    for (int row = 0; row < 4; ++row) {
        result[row] = M[row * 4] * v[0] + M[row * 4 + 1] * v[1] + M[row * 4 + 2] * v[2] +
                      M[row * 4 + 3] * v[3];
    }
    for (int row = 0; row < 4; ++row) out[row] = result[row];
}

void dMultiplyMatrix3Vector3 (dReal *out, const dReal *R, const dReal *v, int transpose)
{
    dReal result[3];
    for (int row = 0; row < 3; ++row) {
        // Rows are 4 apart and the fourth element is never read. For a quarter turn about z, v =
        // (1, 0, 0) gives (0, 1, 0), or (0, -1, 0) when transposed.
        result[row] = transpose
            ? R[row] * v[0] + R[4 + row] * v[1] + R[8 + row] * v[2]
            : R[row * 4] * v[0] + R[row * 4 + 1] * v[1] + R[row * 4 + 2] * v[2];
    }
    for (int row = 0; row < 3; ++row) out[row] = result[row];
}
