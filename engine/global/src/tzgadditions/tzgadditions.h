/* The match's additions to the rigid-body library: three collision
 * geometries (an upright column, a bounded plane and a rounded corner), a
 * one-body joint that keeps a character upright, per-body integration
 * switches, the world's accumulator switch, body iteration, a few vector
 * helpers and, in the release program, the pair test of the collision space
 * for geometries kept out of it.
 *
 * z is up in the match; the column and the corner are infinitely tall along
 * z and stand on the ground.  Argument errors are printed through the
 * library's message report and the call goes on, except where going on would
 * touch a record that is not there (a null world, body or geometry, or one
 * of another class), which is refused.
 */
#pragma once

#include <ode/ode.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- geometries ---------------------------------------------------------- */

/* A cylinder of the radius, infinitely tall along z through the geometry's
 * position.  The radius must be above 0 (reported otherwise).  Added to the
 * space when one is given. */
ODE_API dGeomID dCreateColumn (dSpaceID space, dReal radius);
/* The column's radius; a geometry that is not a column is reported and the
 * radius left untouched. */
ODE_API void dGeomColumnGetParams (dGeomID column, dReal *radius);

/* A rectangle [xMin, xMax] x [yMin, yMax] of the geometry's local x-y plane,
 * its normal the local z axis.  A one-sided plane pushes only to its front;
 * contacts deeper than errorCorrectionDepth are dropped (-1: never). */
ODE_API dGeomID dCreateFinitePlane (dSpaceID space, dReal xMin, dReal xMax,
                                    dReal yMin, dReal yMax, int isOneSided,
                                    dReal errorCorrectionDepth);

/* The inside of a quarter-circle wall of the radius around the geometry's
 * position, in the quadrant of x > 0 when positiveX (else x <= 0) and
 * y > 0 when positiveY; infinitely tall. */
ODE_API dGeomID dCreateRoundedCorner (dSpaceID space, dReal radius,
                                      int positiveX, int positiveY);

/* The class numbers, -1 until the first geometry of the class is made. */
ODE_API int dColumnGetClass (void);
ODE_API int dFinitePlaneGetClass (void);
ODE_API int dRoundedCornerGetClass (void);

/* ---- the character joint and the integration switches --------------------- */

/* A character-motion joint (type dJointTypeCharacter) in the world, in the
 * group when one is given; attach it to one body and the fixed world.  It
 * holds the body's angular velocity at 0 and its linear velocity along
 * R x direction at 0 (direction (0, 0, 0) until set). */
ODE_API dJointID dJointCreateCharacter (dWorldID world, dJointGroupID group);
/* The direction, in the body's frame, along which the body may not move. */
ODE_API void dJointSetCharacterNoMotionDirection (dJointID joint,
                                                  const dReal *direction);

/* With updatePosition 0 the solver leaves the body's position as it is, with
 * updateRotation 0 its orientation; velocities still change. */
ODE_API void dBodySetUpdateMode (dBodyID body, int updatePosition, int updateRotation);

/* Whether a quick step clears every body's force and torque accumulators
 * afterwards (1 on world creation). */
ODE_API void dWorldSetClearAccumulators (dWorldID world, int flag);

/* The world's bodies, most recently created first; none after the last. */
ODE_API dBodyID dWorldGetFirstBody (dWorldID world);
ODE_API dBodyID dBodyGetNextBody (dBodyID body);

/* ---- the collision pass -------------------------------------------------- */

/* dSpaceCollide with the same calls of the callback in the same order, found
 * for a simple space by sweeping the bounding boxes along x instead of
 * testing every pair (other spaces collide as dSpaceCollide does).  The
 * callback must not enable, disable or re-bit geometries, nor move them onto
 * other bodies, while the pass runs. */
ODE_API void dSpaceCollideSwept (dSpaceID space, void *data, dNearCallback *callback);

/* Called by the match tear-down: gives back the buffers the swept collision
 * pass keeps from call to call (the next pass makes them again), so that a
 * match leaves none of its memory behind. */
ODE_API void dClearCachedData (void);

#if TZ_RELEASE
/* ---- the collision space's pair test, for geometries outside any space ----- */

/* Calls the callback with (data, g1, g2) when the two geometries are not on
 * one body, their category and collide bits meet, their bounding boxes
 * overlap (touching counts) and neither class test rules the pair out.  Both
 * bounding boxes must be current. */
ODE_API void dGeomCollideAABBs (dGeomID g1, dGeomID g2, void *data,
                                dNearCallback *callback);
/* Recomputes the geometry's bounding box and marks it current. */
ODE_API void dGeomComputeAABB (dGeomID geom);
/* Marks the bounding box current without recomputing it. */
ODE_API void dGeomMarkAABBAsValid (dGeomID geom);
/* The geometry's whole flag word, to save and restore around extra tests. */
ODE_API void dGeomSetGFlags (dGeomID geom, int flags);
ODE_API int dGeomGetGFlags (dGeomID geom);
#endif

#ifdef __cplusplus
}

/* ---- vector helpers ---------------------------------------------------------
 * On the library's arrays; a 3-row matrix has rows of 4 as the library keeps
 * them.  The library already has C functions named dVectorScale and
 * dVector3Add with other arguments: these are overloads beside them. */

/* a += b. */
inline void dVector3Add (dReal *a, const dReal *b)
{
    a[0] += b[0]; a[1] += b[1]; a[2] += b[2];
}
/* The three components of a times s. */
inline void dVectorScale (dReal *a, dReal s)
{
    a[0] *= s; a[1] *= s; a[2] *= s;
}
inline void dVector3Set (dReal *a, dReal x, dReal y, dReal z)
{
    a[0] = x; a[1] = y; a[2] = z;
}
inline void dVector4Set (dReal *a, dReal x, dReal y, dReal z, dReal w)
{
    a[0] = x; a[1] = y; a[2] = z; a[3] = w;
}
/* out = column c (0 to 2) of the rotation R. */
inline void dExtractColumn3 (dReal *out, const dReal *R, int c)
{
    out[0] = R[c]; out[1] = R[4 + c]; out[2] = R[8 + c];
}
/* out (4x4, rows of 4) = the inverse of the rigid transform (R, p): R
 * transposed, translation -R^T p, last row (0, 0, 0, 1). */
void dInvertRigidTransformation (dReal *out, const dReal *R, const dReal *p);
/* out = M v for a 4x4 M (rows of 4) and a 4-vector v. */
void dMultiplyMatrix4Vector4 (dReal *out, const dReal *M, const dReal *v);
/* out = R^T v when transpose, else R v. */
void dMultiplyMatrix3Vector3 (dReal *out, const dReal *R, const dReal *v, int transpose);

#endif
