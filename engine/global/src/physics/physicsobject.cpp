// Physics objects: bodies, geometries, parent chains and the default contact
// answers.
#include "engine/global/src/physics/physicsobject.h"

#include "engine/global/src/physics/physicsstartup.h"
#include "engine/global/src/physics/physicsworld.h"

// ---- library rotations ------------------------------------------------------------------
// The library keeps 3x3 rotations for column vectors in rows of 4; the engine
// multiplies row vectors, so its 3x3 block is the transpose.

void PhysicsMatrixFromODE(tzMatrix4& out, const dReal* R) {
  for (int row = 0; row < 3; ++row) {
    // The library's rows are 4 values apart, so swapping the indices transposes: e2[0][1] is read
    // from R[4], the library's row 1, column 0.
    for (int column = 0; column < 3; ++column) out.e2[row][column] = R[column * 4 + row];
    out.e2[row][3] = 0.0f;
  }
  // The translation row is cleared, so the result is a pure rotation until a caller such as
  // GetWorldMatrix fills in the position.
  out.m41 = 0.0f;
  out.m42 = 0.0f;
  out.m43 = 0.0f;
  out.m44 = 1.0f;
}

void PhysicsMatrixToODE(dMatrix3 out, const tzMatrix4& m) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) out[row * 4 + column] = m.e2[column][row];
    // The fourth value of each library row is padding, not translation.
    out[row * 4 + 3] = 0.0f;
  }
}

namespace {

// An infinite plane is not placeable: it has no position or rotation to read
// or write.
bool IsPlaceable(dGeomID geom) { return dGeomGetClass(geom) != dPlaneClass; }

f32 BodyTotalMass(dBodyID body) {
  dMass mass;
  dBodyGetMass(body, &mass);
  return mass.mass;
}

}  // namespace

// ---- construction ------------------------------------------------------------------------

PhysicsObject::PhysicsObject(PhysicsWorld* world) {
  PhysicsStartup();
  if (world != nullptr) {
    m_Body = dBodyCreate(world->m_World);
    dBodySetData(m_Body, this);
    // PreUpdate adds the weight from m_Gravity itself; with the library's gravity left on, a body
    // would also get the world's.
    dBodySetGravityMode(m_Body, 0);
  }
}

PhysicsObject::~PhysicsObject() {
  // m_Body must be null by now if the body belongs to another object, as with a transform that
  // borrows its owner's; otherwise that body would be destroyed here.
  if (m_Body != nullptr) dBodyDestroy(m_Body);
  if (m_Geom != nullptr) dGeomDestroy(m_Geom);
}

// ---- contacts ------------------------------------------------------------------------------

void PhysicsObject::SetDefaultContactInfo(dContact* contact) {
  // The mode turns on only bounce and soft CFM. The library reads mu2 only when its own mode flag
  // is set, so the value written below has no effect under this mode.
  contact->surface.mode = PHYSICS_DEFAULT_SURFACE_MODE;
  contact->surface.mu = PHYSICS_DEFAULT_SURFACE_MU;
  contact->surface.mu2 = PHYSICS_DEFAULT_SURFACE_MU2;
  contact->surface.bounce = PHYSICS_DEFAULT_SURFACE_BOUNCE;
  contact->surface.bounce_vel = PHYSICS_DEFAULT_SURFACE_BOUNCE_VEL;
  contact->surface.soft_cfm = PHYSICS_DEFAULT_SURFACE_SOFT_CFM;
}

bool PhysicsObject::SetContactInfo(dContact* contact, PhysicsObject* other, bool first) {
  // The question climbs until an object without a parent answers, or an override on the way does;
  // first is passed on unchanged, so the surface is still written by one side only.
  if (m_Parent != nullptr) return m_Parent->SetContactInfo(contact, other, first);
  if (first) SetDefaultContactInfo(contact);
  return true;
}

int PhysicsObject::Contact(PhysicsObject* other, dContact* contacts, int count) {
  return Contact(other, contacts, count, nullptr);
}

int PhysicsObject::Contact(PhysicsObject* other, dContact* contacts, int count, PhysicsObject* part) {
  // Each level replaces part with itself, so an owner sees its direct child as the touched part,
  // even when the contact began deeper in the chain.
  if (m_Parent != nullptr) return m_Parent->Contact(other, contacts, count, this);
  return PHYSICS_CONTACT_PUSH_BOTH;
}

void PhysicsObject::PreCollide() {}

void PhysicsObject::PreUpdate() {
  // An object with a parent moves with its owner, so its own body gets no weight.
  if (m_Body != nullptr && m_Parent == nullptr) {
    // Force is mass times acceleration: 2 kg at -9.8 gives -19.6 along z. The library clears
    // accumulated forces after a step, so this has to be added again each time.
    const tzVector3 weight = {0.0f, 0.0f, m_Gravity * BodyTotalMass(m_Body)};
    AddForceAtCentreOfMass(weight);
  }
  // These overloads are called for their side effect of filling the caches; the returned
  // references are not needed.
  GetPosition();
  GetLinearVelocity();
}

void PhysicsObject::PostUpdate() {
  GetPosition();
  GetLinearVelocity();
}

void PhysicsObject::Draw(const tzColour& colour) {}

// ---- ownership and collision switches --------------------------------------------------------

void PhysicsObject::MakeStatic() {
  // Taking the geometry off first lets it keep the body's last pose as its own.
  if (m_Geom != nullptr && dGeomGetBody(m_Geom) != nullptr) dGeomSetBody(m_Geom, nullptr);
  if (m_Body != nullptr) dBodyDestroy(m_Body);
  // The null pointer marks the object as static for the checks in the other methods and keeps the
  // destructor from destroying the body again.
  m_Body = nullptr;
}

dSpaceID PhysicsObject::Disconnect() {
  dSpaceID space = nullptr;
  if (m_Geom != nullptr) {
    space = dGeomGetSpace(m_Geom);
    if (space != nullptr) dSpaceRemove(space, m_Geom);
    if (dGeomGetBody(m_Geom) != nullptr) dGeomSetBody(m_Geom, nullptr);
  }
  // The body is kept, only disabled, so that Reconnect can put it back to use.
  if (m_Body != nullptr) dBodyDisable(m_Body);
  return space;
}

void PhysicsObject::Reconnect(dSpaceID space) {
  if (m_Geom != nullptr) {
    if (space != nullptr) dSpaceAdd(space, m_Geom);
    // An attached geometry takes the body's pose, so a pose set while it was detached is lost and
    // has to be written again afterwards.
    if (m_Body != nullptr) dGeomSetBody(m_Geom, m_Body);
  }
  if (m_Body != nullptr) dBodyEnable(m_Body);
}

void PhysicsObject::EnableCollisions() {
  if (m_Geom != nullptr) dGeomEnable(m_Geom);
}

void PhysicsObject::DisableCollisions() {
  if (m_Geom != nullptr) dGeomDisable(m_Geom);
}

void PhysicsObject::SetCategory(u32 bits) {
  if (m_Geom != nullptr) dGeomSetCategoryBits(m_Geom, bits);
}

void PhysicsObject::SetCollide(u32 bits) {
  if (m_Geom != nullptr) dGeomSetCollideBits(m_Geom, bits);
}

void PhysicsObject::SetDefaultCollideBits() {
  SetCategory(PHYSICS_CATEGORY_DEFAULT);
  SetCollide(PHYSICS_COLLIDE_DEFAULT);
}

// ---- position and orientation --------------------------------------------------------------

void PhysicsObject::GetLocalPosition(tzVector3& out) const {
  const dReal* p = nullptr;
  if (m_Geom != nullptr) {
    // The geometry decides whenever there is one: an infinite plane leaves p null and reads as the
    // origin, even if the object has a body.
    if (IsPlaceable(m_Geom)) p = dGeomGetPosition(m_Geom);
  } else if (m_Body != nullptr) {
    p = dBodyGetPosition(m_Body);
  }
  if (p == nullptr) {
    out.Set(0.0f, 0.0f, 0.0f);
    return;
  }
  out.Set(p[0], p[1], p[2]);
}

void PhysicsObject::GetLocalRotation(tzMatrix4& out) const {
  const dReal* R = nullptr;
  if (m_Geom != nullptr) {
    if (IsPlaceable(m_Geom)) R = dGeomGetRotation(m_Geom);
  } else if (m_Body != nullptr) {
    R = dBodyGetRotation(m_Body);
  }
  if (R == nullptr) {
    out.SetIdentity();
    return;
  }
  PhysicsMatrixFromODE(out, R);
}

void PhysicsObject::GetPosition(tzVector3& out) const {
  GetLocalPosition(out);
  if (m_Parent == nullptr) return;
  tzMatrix4 parentWorld;
  m_Parent->GetWorldMatrix(parentWorld);
  // The copy keeps the input intact while out is being written. With a parent at (10, 0, 0) turned
  // 90 degrees about z, a local (1, 0, 0) becomes (10, 1, 0).
  const tzVector3 local = out;
  tzMultPosVectorMatrix(out, local, parentWorld);
}

const tzVector3& PhysicsObject::GetPosition() {
  GetPosition(m_PositionCache);
  return m_PositionCache;
}

void PhysicsObject::GetRotation(tzMatrix4& out) const {
  GetLocalRotation(out);
  if (m_Parent == nullptr) return;
  tzMatrix4 parentRotation;
  m_Parent->GetRotation(parentRotation);
  const tzMatrix4 local = out;
  // With row vectors the left matrix acts first: the local rotation, then the parent's, which
  // already includes its own ancestors.
  tzMultMatrices(out, local, parentRotation);
}

void PhysicsObject::GetWorldMatrix(tzMatrix4& out) const {
  // The rotation has to come first, because it writes the whole matrix and would wipe out a
  // translation set earlier.
  GetRotation(out);
  tzVector3 position;
  GetPosition(position);
  out.SetTranslation(position);
}

void PhysicsObject::SetPosition(const tzVector3& p, CoordinateType type) {
  tzVector3 local = p;
  // Without a parent both coordinate types mean the same and p is written as given.
  if (m_Parent != nullptr && type == WORLD_COORDINATES) {
    tzMatrix4 parentWorld, inverse;
    m_Parent->GetWorldMatrix(parentWorld);
    // This inverse holds for rotation plus translation only. With an unrotated parent at (10, 0,
    // 0), a world position of (12, 0, 0) is stored as (2, 0, 0).
    tzInvertRotTransMatrix(inverse, parentWorld);
    tzMultPosVectorMatrix(local, p, inverse);
  }
  if (m_Geom != nullptr) {
    // Setting an attached geometry's position moves its body too, so the body needs no separate
    // write.
    if (IsPlaceable(m_Geom)) dGeomSetPosition(m_Geom, local.x, local.y, local.z);
  } else if (m_Body != nullptr) {
    dBodySetPosition(m_Body, local.x, local.y, local.z);
  }
}

void PhysicsObject::SetRotation(const tzMatrix4& m) {
  dMatrix3 R;
  PhysicsMatrixToODE(R, m);
  if (m_Geom != nullptr) {
    if (IsPlaceable(m_Geom)) dGeomSetRotation(m_Geom, R);
  } else if (m_Body != nullptr) {
    dBodySetRotation(m_Body, R);
  }
}

void PhysicsObject::SetRotation(const tzMatrix3& m) {
  tzMatrix4 full;
  full.SetIdentity();
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) full.e2[row][column] = m.e2[row][column];
  }
  SetRotation(full);
}

void PhysicsObject::SetWorldMatrix(const tzMatrix4& m) {
  SetRotation(m);
  SetPosition(m.GetTranslation(), WORLD_COORDINATES);
}

void PhysicsObject::SetAxisAndAngle(f32 x, f32 y, f32 z, f32 angle) {
  dMatrix3 R;
  dRFromAxisAndAngle(R, x, y, z, angle);
  // The body is preferred here, unlike in SetRotation; an attached geometry follows it. R is
  // already in the library's layout, so no transposing is needed.
  if (m_Body != nullptr) {
    dBodySetRotation(m_Body, R);
  } else if (m_Geom != nullptr && IsPlaceable(m_Geom)) {
    dGeomSetRotation(m_Geom, R);
  }
}

// ---- motion -----------------------------------------------------------------------------------

dBodyID PhysicsObject::GetTopBody() const {
  // The walk ends at the first object without a parent, so the parent chain must not contain a
  // loop.
  const PhysicsObject* top = this;
  while (top->m_Parent != nullptr) top = top->m_Parent;
  return top->m_Body;
}

void PhysicsObject::GetLinearVelocity(tzVector3& out) const {
  const dBodyID body = GetTopBody();
  if (body == nullptr) {
    out.Set(0.0f, 0.0f, 0.0f);
    return;
  }
  // This is the velocity of the body's centre: a part carried off-centre gets no share from the
  // body's spin.
  const dReal* v = dBodyGetLinearVel(body);
  out.Set(v[0], v[1], v[2]);
}

void PhysicsObject::GetAngularVelocity(tzVector3& out) const {
  const dBodyID body = GetTopBody();
  if (body == nullptr) {
    out.Set(0.0f, 0.0f, 0.0f);
    return;
  }
  const dReal* w = dBodyGetAngularVel(body);
  out.Set(w[0], w[1], w[2]);
}

const tzVector3& PhysicsObject::GetLinearVelocity() {
  GetLinearVelocity(m_LinearVelocityCache);
  return m_LinearVelocityCache;
}

void PhysicsObject::SetLinearVelocity(const tzVector3& v) {
  if (m_Body != nullptr) dBodySetLinearVel(m_Body, v.x, v.y, v.z);
}

void PhysicsObject::SetAngularVelocity(const tzVector3& v) {
  if (m_Body != nullptr) dBodySetAngularVel(m_Body, v.x, v.y, v.z);
}

void PhysicsObject::ZeroForceAccumulators() {
  if (m_Body == nullptr) return;
  dBodySetForce(m_Body, 0.0f, 0.0f, 0.0f);
  dBodySetTorque(m_Body, 0.0f, 0.0f, 0.0f);
}

void PhysicsObject::AddForceAtCentreOfMass(const tzVector3& f) {
  if (m_Body != nullptr) dBodyAddForce(m_Body, f.x, f.y, f.z);
}

void PhysicsObject::SetMass(f32 total) {
  if (m_Body == nullptr) return;
  dMass mass;
  dBodyGetMass(m_Body, &mass);
  // Adjusting scales the inertia along with the mass, so going from 2 to 6 triples both and keeps
  // the distribution. The total must be above zero.
  dMassAdjust(&mass, total);
  dBodySetMass(m_Body, &mass);
}

void PhysicsObject::CloneObject(const PhysicsObject& other) {
  tzVector3 position, linear, angular;
  tzMatrix4 rotation;
  other.GetPosition(position);
  other.GetRotation(rotation);
  other.GetLinearVelocity(linear);
  other.GetAngularVelocity(angular);
  SetRotation(rotation);
  SetPosition(position, WORLD_COORDINATES);
  SetLinearVelocity(linear);
  SetAngularVelocity(angular);
  m_Gravity = other.m_Gravity;
  // The mass is fitted to this object's own distribution; the other's inertia is not copied.
  if (m_Body != nullptr && other.m_Body != nullptr) SetMass(BodyTotalMass(other.m_Body));
}
