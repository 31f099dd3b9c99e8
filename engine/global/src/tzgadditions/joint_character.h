// The character-motion joint: one body against the fixed world.  Keeps the
// body from turning through the solver and, with a direction set, from moving
// along that direction of its own frame (the columns and the characters set
// (0, 0, 1): they slide over the ground but never rise).
#pragma once

#include "joints/joint.h"

struct dxJointCharacter : public dxJoint
{
    dVector3 direction;   // no-motion direction in the body's frame

    dxJointCharacter( dxWorld *w );
    virtual void getSureMaxInfo( SureMaxInfo* info );
    virtual void getInfo1( Info1* info );
    virtual void getInfo2( dReal worldFPS, dReal worldERP,
        int rowskip, dReal *J1, dReal *J2,
        int pairskip, dReal *pairRhsCfm, dReal *pairLoHi,
        int *findex );
    virtual dJointType type() const;
    virtual sizeint size() const;
};
