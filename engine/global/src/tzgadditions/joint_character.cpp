/* The character-motion joint.
 *
 * Four rows, all bounded by -inf and +inf and none counted as unbounded:
 * rows 0 to 2 hold the body's angular velocity about x, y and z at 0; row 3
 * holds its linear velocity along R x direction at 0 (R the body's current
 * rotation), which constrains nothing while the direction is (0, 0, 0).  No
 * row corrects position errors: the program sets the orientation, and the
 * height is kept by never moving vertically.
 */

#include <ode/ode.h>
#include "config.h"
#include "objects.h"
#include "joints/joint.h"
#include "joints/joint_internal.h"
#include "engine/global/src/tzgadditions/joint_character.h"
#include "engine/global/src/tzgadditions/tzgadditions.h"
#include "engine/global/src/tzgadditions/tzgadditions_internal.h"

// The joint's rows: three angular, one linear.
static const int CHARACTER_JOINT_ROWS = 4;
static const int CHARACTER_JOINT_LINEAR_ROW = 3;

dxJointCharacter::dxJointCharacter( dxWorld *w ) :
    dxJoint( w )
{
    dSetZero( direction, 4 );
}

void
dxJointCharacter::getSureMaxInfo( SureMaxInfo* info )
{
    info->max_m = CHARACTER_JOINT_ROWS;
}

void
dxJointCharacter::getInfo1( dxJoint::Info1 *info )
{
    info->m = CHARACTER_JOINT_ROWS;
    info->nub = 0;
}

void
dxJointCharacter::getInfo2( dReal /*worldFPS*/, dReal /*worldERP*/,
    int rowskip, dReal *J1, dReal * /*J2*/,
    int pairskip, dReal *pairRhsCfm, dReal *pairLoHi,
    int * /*findex*/ )
{
    J1[GI2_JAX] = 1;
    J1[rowskip + GI2_JAY] = 1;
    J1[2 * rowskip + GI2_JAZ] = 1;

    dVector3 axis;
    dMultiply0_331( axis, node[0].body->posr.R, direction );
    dReal *linear = J1 + CHARACTER_JOINT_LINEAR_ROW * rowskip;
    linear[GI2_JLX] = axis[0];
    linear[GI2_JLY] = axis[1];
    linear[GI2_JLZ] = axis[2];

    for (int row = 0; row < CHARACTER_JOINT_ROWS; ++row) {
        pairRhsCfm[row * pairskip + GI2_RHS] = 0;
        pairLoHi[row * pairskip + GI2_LO] = -dInfinity;
        pairLoHi[row * pairskip + GI2_HI] = dInfinity;
    }
}

dJointType
dxJointCharacter::type() const
{
    return dJointTypeCharacter;
}

sizeint
dxJointCharacter::size() const
{
    return sizeof( *this );
}

dJointID dJointCreateCharacter (dWorldID w, dJointGroupID group)
{
    if (!w) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return 0;
    }
    dxJoint *j;
    if (group) {
        j = group->alloc<dxJointCharacter>(w);
    } else {
        j = new dxJointCharacter(w);
    }
    return j;
}

void dJointSetCharacterNoMotionDirection (dJointID j, const dReal *direction)
{
    if (!j || !direction || j->type() != dJointTypeCharacter) {
        dTzgReportArgs ("Bad argument(s) (%s:%d)");
        return;
    }
    dxJointCharacter *joint = (dxJointCharacter *) j;
    joint->direction[0] = direction[0];
    joint->direction[1] = direction[1];
    joint->direction[2] = direction[2];
}
