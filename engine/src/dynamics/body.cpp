#include "dynamics/body.h"

#include <cmath>

#include "core/settings.h"
#include "core/trig.h"

namespace engine {

Body::Body()
    : linearDamping(kDefaultLinearDamping),
      angularDamping(kDefaultAngularDamping, kDefaultAngularDamping, kDefaultAngularDamping),
      freezeSpeed2(kDefaultFreezeSpeed2),
      freezeOmega2(kDefaultFreezeOmega2),
      freezeFrames(kDefaultFreezeFrames) {}

namespace {
float clampTo(float v, float low, float high) { return std::fmin(std::fmax(v, low), high); }
// 0 or less (and NaN) stays as given, so the axis or body has no inverse;
// a positive value is kept within the bounds that keep its inverse finite.
float boundedPositive(float v, float low, float high) { return v > 0.0f ? clampTo(v, low, high) : v; }
float inverseOrZero(float v) { return v > 0.0f && std::isfinite(v) ? 1.0f / v : 0.0f; }

// Row-vector matrices from callers may carry scale or shear; the body keeps a
// rotation, so anything farther than this from orthonormal is rebuilt.
constexpr float kOrthonormalTolerance = 1.0e-4f;

bool isOrthonormal(const Mat33& m) {
    return std::fabs(dot(m.c0, m.c0) - 1.0f) < kOrthonormalTolerance &&
           std::fabs(dot(m.c1, m.c1) - 1.0f) < kOrthonormalTolerance &&
           std::fabs(dot(m.c2, m.c2) - 1.0f) < kOrthonormalTolerance &&
           std::fabs(dot(m.c0, m.c1)) < kOrthonormalTolerance && std::fabs(dot(m.c0, m.c2)) < kOrthonormalTolerance &&
           std::fabs(dot(m.c1, m.c2)) < kOrthonormalTolerance && determinant(m) > 0.0f;
}

// Gram-Schmidt from the x axis; a degenerate matrix becomes the identity.
// The y row is made a unit vector first, so huge rows cannot overflow.
Mat33 orthonormalize(const Mat33& m) {
    Vec3 x = normalize(m.c0);
    Vec3 y = normalize(m.c1);
    y = normalize(y - x * dot(x, y));
    if (!(lengthSquared(x) > 0.0f) || !(lengthSquared(y) > 0.0f)) return Mat33{};
    return {x, y, cross(x, y)};
}

void clampVelocities(Vec3& velocity, Vec3& omega) {
    // The common case at a glance; NaN and infinity fail it and are clamped.
    if (lengthSquared(velocity) < kMaxLinearSpeed * kMaxLinearSpeed &&
        lengthSquared(omega) < kMaxAngularSpeed * kMaxAngularSpeed) {
        return;
    }
    velocity = clampLength(velocity, kMaxLinearSpeed);
    omega = clampLength(omega, kMaxAngularSpeed);
}

// The gyroscopic term. A turning body keeps its angular momentum
// L = R I R^T w, not its angular velocity: once turned from `before` to its
// present rotation, w = R' I^-1 R'^T L. Taken from L like this the motion
// needs no explicit w x I w term, which gains energy; |L| and its direction
// stay exact for any step, and w stays bounded by L and the inertia (a body
// spun about its intermediate axis still flips over). A body with an axis
// that does not turn keeps its velocity as it is.
// A held body (one that contacts or joints acted on) may be turned by them
// otherwise than its final w turns it; taken from L through that turn, w
// would gain energy on the body's weakest axis at every step (a thin box in
// a heap would spin up to hundreds of rad/s). Its kinetic energy is
// therefore kept from rising here; a free body's is left exact.
Vec3 keepAngularMomentum(const Body& body, const Mat33& before, const Vec3& omega, bool held) {
    const Vec3& inverse = body.invInertia;
    if (!(inverse.x > 0.0f && inverse.y > 0.0f && inverse.z > 0.0f)) return omega;
    Vec3 momentum = before * mul(body.inertia, mulT(before, omega));
    Vec3 turned = body.rotation * mul(inverse, mulT(body.rotation, momentum));
    if (!held) return turned;
    // 2E = w . L before and after, L being the same.
    float energyBefore = dot(omega, momentum), energyAfter = dot(turned, momentum);
    if (energyAfter > energyBefore && energyAfter > 0.0f) turned *= std::sqrt(energyBefore / energyAfter);
    return turned;
}
}  // namespace

void setBodyMassMatrix(Body& body, float mass, const Vec3& inertia) {
    body.mass = boundedPositive(mass, kMinBodyMass, kMaxBodyMass);
    for (int i = 0; i < 3; ++i) body.inertia[i] = boundedPositive(inertia[i], kMinBodyInertia, kMaxBodyInertia);
    body.invMass = inverseOrZero(body.mass);
    if (body.invMass == 0.0f) {
        body.invInertia = Vec3{};
        body.velocity = Vec3{};
        body.omega = Vec3{};
    } else {
        for (int i = 0; i < 3; ++i) body.invInertia[i] = inverseOrZero(body.inertia[i]);
    }
    updateWorldInertia(body);
}

void setBodyTransform(Body& body, const Transform& t) {
    bool finite = std::isfinite(t.position.x) && std::isfinite(t.position.y) && std::isfinite(t.position.z);
    if (finite) body.position = t.position;
    Mat33 r = t.rotation;
    if (!isOrthonormal(r)) r = orthonormalize(r);
    body.rotation = r;
    body.orientation = toQuat(r);
    updateWorldInertia(body);
}

void updateWorldInertia(Body& body) { body.invInertiaWorld = rotateInertia(body.rotation, body.invInertia); }

void integrateForces(Vec3& velocity, Vec3& omega, const Vec3& linearAcceleration, const Vec3& angularAcceleration,
                     float linearDamping, const Vec3& angularDamping, const Mat33& rotation, float h) {
    velocity += linearAcceleration * h;
    omega += angularAcceleration * h;
    velocity *= 1.0f / (1.0f + linearDamping * h);
    Vec3 local = mulT(rotation, omega);
    local.x *= 1.0f / (1.0f + angularDamping.x * h);
    local.y *= 1.0f / (1.0f + angularDamping.y * h);
    local.z *= 1.0f / (1.0f + angularDamping.z * h);
    omega = rotation * local;
    clampVelocities(velocity, omega);
}

Vec3 linearAcceleration(const Body& body) { return clampLength(body.force, kMaxForce) * body.invMass; }
Vec3 angularAcceleration(const Body& body) { return body.invInertiaWorld * clampLength(body.torque, kMaxForce); }

void integrateVelocity(Body& body, float dt) {
    clampVelocities(body.velocity, body.omega);
    body.stepVelocity = body.velocity;
    body.stepOmega = body.omega;
    integrateForces(body.velocity, body.omega, linearAcceleration(body), angularAcceleration(body),
                    body.linearDamping, body.angularDamping, body.rotation, dt);
}

bool moveBody(Body& body, const Vec3& velocity, const Vec3& omega, const Vec3& displacement, const Vec3& rotation,
              bool held) {
    Vec3 position = body.position;
    Quat orientation = body.orientation;
    Mat33 matrix = body.rotation;
    integratePlacement(body, displacement, rotation);
    Vec3 turned = keepAngularMomentum(body, matrix, omega, held);
    bool finite = isFinite(velocity) && isFinite(turned) && isFinite(body.position) && isFinite(body.rotation.c0) &&
                  isFinite(body.rotation.c1) && isFinite(body.rotation.c2);
    if (finite) {
        body.velocity = velocity;
        body.omega = clampLength(turned, kMaxAngularSpeed);
        return true;
    }
    body.position = position;
    body.orientation = orientation;
    body.rotation = matrix;
    updateWorldInertia(body);
    body.velocity = Vec3{};
    body.omega = Vec3{};
    return false;
}

void integratePlacement(Body& body, const Vec3& displacement, const Vec3& rotation) {
    body.position += displacement;
    // Exact rotation by the rotation vector: q' = (cos(a/2), sin(a/2) axis) q.
    float angle = length(rotation);
    if (angle > 0.0f) {
        float s = trig::sin(0.5f * angle) / angle;
        Quat turn{rotation.x * s, rotation.y * s, rotation.z * s, trig::cos(0.5f * angle)};
        body.orientation = normalize(turn * body.orientation);
        body.rotation = toMatrix(body.orientation);
    }
    updateWorldInertia(body);
}

void applyPointVelocityChange(Body& body, const Vec3& deltaVelocity, const Vec3& point) {
    if (body.isStatic()) return;
    Vec3 r = clampLength(point - body.position, kMaxLeverArm);
    Mat33 rx = skew(r);
    // K = 1/m * E - [r]x * I^-1 * [r]x
    Mat33 k = Mat33::diagonal(Vec3{body.invMass, body.invMass, body.invMass}) - rx * body.invInertiaWorld * rx;
    Vec3 j = clampLength(inverse(k) * clampLength(deltaVelocity, kMaxLinearSpeed), kMaxForce);
    body.velocity += j * body.invMass;
    body.omega += body.invInertiaWorld * cross(r, j);
    clampVelocities(body.velocity, body.omega);
}

}  // namespace engine
