// What the additions share with each other and with the library's solver.
// Compiled only inside md_ode (it needs the library's private records).
#pragma once

#include <ode/ode.h>

struct dxBody;

// ---- class data of the geometries ---------------------------------------------

struct dxColumnData {
    dReal radius;
};

struct dxFinitePlaneData {
    dReal xMin, xMax, yMin, yMax;
    unsigned char isOneSided;
    dReal errorCorrectionDepth;   // -1: never drop a contact
};

struct dxRoundedCornerData {
    dReal radius;
    unsigned char positiveX, positiveY;
};

// The class data of a geometry of the class, or null (reported) when the
// geometry is null or of another class.
dxColumnData *dxTzgColumnData (dGeomID g, const char *file, int line);
dxRoundedCornerData *dxTzgRoundedCornerData (dGeomID g, const char *file, int line);

// The colliders that other classes' selectors hand out.
int dCollideColumnColumn (dGeomID o1, dGeomID o2, int flags, dContactGeom *contact, int skip);
int dCollideColumnPlane (dGeomID o1, dGeomID o2, int flags, dContactGeom *contact, int skip);
int dCollideRoundedCornerSphere (dGeomID o1, dGeomID o2, int flags, dContactGeom *contact, int skip);
int dCollideRoundedCornerColumn (dGeomID o1, dGeomID o2, int flags, dContactGeom *contact, int skip);
int dCollideFinitePlaneSphere (dGeomID o1, dGeomID o2, int flags, dContactGeom *contact, int skip);

// The quick step's safeguard, between the velocity update and the
// integration: a body whose torque accumulator or angular velocity is not
// finite prints "Bad Angular Velocity Found!", loses both and gets the
// identity orientation.
void dxTzgRepairAngularMotion (dxBody *b);

// Gives back the swept collision pass's buffers, which it keeps from call to
// call (dClearCachedData, at the match's tear-down).
void dxTzgReleaseSweepBuffers ();

// The argument report of the additions: the message, the source file, the line.
#define dTzgReportArgs(fmt) dMessage (d_ERR_UASSERT, fmt, __FILE__, __LINE__)
