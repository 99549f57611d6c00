#include "joints/joint_rows.h"

#include <cmath>

#include "core/handle.h"
#include "core/settings.h"
#include "core/trig.h"
#include "dynamics/body.h"
#include "joints/joint_kinds.h"

namespace engine {

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;
// 1 + cos of the swing below which twist is not measured: within about 2.6
// degrees of a half turn the shortest swing has no stable axis.
constexpr float kMinTwistSwingCosine = 1.0e-3f;

Quat conjugate(const Quat& q) { return {-q.x, -q.y, -q.z, q.w}; }

// Rotation vector of a unit quaternion, the shorter way round.
Vec3 rotationVector(Quat q) {
    if (q.w < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    Vec3 v{q.x, q.y, q.z};
    float s = length(v);
    if (s < 1.0e-6f) return v * 2.0f;
    return v * (2.0f * trig::atan2(s, q.w) / s);
}

// A unit vector perpendicular to n, and a third completing the basis.
void perpendiculars(const Vec3& n, Vec3& t0, Vec3& t1) { orthonormalBasis(n, t0, t1); }
}  // namespace

JointPose poseOf(const Body* body, bool duringStep) {
    JointPose pose;
    if (!body) return pose;
    pose.position = body->position;
    pose.rotation = body->rotation;
    pose.orientation = body->orientation;
    bool stepping = duringStep && body->isSimulated();
    pose.velocity = stepping ? body->stepVelocity : body->velocity;
    pose.omega = stepping ? body->stepOmega : body->omega;
    pose.solverIndex = body->solverIndex;
    return pose;
}

namespace {
// sin(a/2)/a and cos(a/2) of a rotation vector's angle a: a series below
// half a radian (the usual turn of a solver sub-step, exact to float
// precision), the engine's trigonometry above.
void halfAngle(float angle, float& sinOverAngle, float& cosine) {
    if (angle < 0.5f) {
        float a2 = angle * angle;
        sinOverAngle = 0.5f - a2 * (1.0f / 48.0f - a2 * (1.0f / 3840.0f - a2 * (1.0f / 645120.0f)));
        cosine = 1.0f - a2 * (1.0f / 8.0f - a2 * (1.0f / 384.0f - a2 * (1.0f / 46080.0f)));
        return;
    }
    sinOverAngle = trig::sin(0.5f * angle) / angle;
    cosine = trig::cos(0.5f * angle);
}
}  // namespace

JointPose poseInSolve(const Body* body, const Solver& solver) {
    if (!body || body->solverIndex == 0) return poseOf(body, true);
    JointPose pose;
    pose.solverIndex = body->solverIndex;
    pose.orientation = body->orientation;
    pose.rotation = body->rotation;
    const SolverBody& s = solver.body(pose.solverIndex);
    pose.position = body->position + s.deltaPosition;
    float angle = length(s.deltaRotation);
    if (angle > 0.0f) {
        float k, c;
        halfAngle(angle, k, c);
        Quat turn{s.deltaRotation.x * k, s.deltaRotation.y * k, s.deltaRotation.z * k, c};
        // Both factors are unit quaternions, and the pose is taken afresh
        // from the start of the step each time: nothing to renormalize.
        pose.orientation = turn * pose.orientation;
        pose.rotation = toMatrix(pose.orientation);
    }
    pose.velocity = s.velocity;
    pose.omega = s.omega;
    return pose;
}

SolverRow& JointRowSet::add() {
    descriptor[count] = -1;
    SolverRow& row = rows[count++];
    // A refresh reads only the geometry of its rows.
    if (refreshing) return row;
    row = SolverRow{};
    row.bodyA = parent.solverIndex;
    row.bodyB = child.solverIndex;
    row.correctionRate = kJointCorrectionRate;
    return row;
}

namespace {
// A linear row along a world direction through the two pivots.
// The rows that hold the joint's geometry: bilateral, projected.
SolverRow& heldRow(SolverRow& row) {
    row.projected = true;
    row.correctionRate = 0.0f;
    return row;
}

// A linear row along a world direction through the two pivots pc and pp.
SolverRow& linearRow(JointRowSet& set, const Vec3& direction, const Vec3& pc, const Vec3& pp) {
    SolverRow& row = set.add();
    row.linear = direction;
    row.angularA = -cross(pp - set.parent.position, direction);
    row.angularB = cross(pc - set.child.position, direction);
    row.hasPositionError = true;
    row.positionError = dot(pc - pp, direction);
    return row;
}

SolverRow& linearRow(JointRowSet& set, const Vec3& direction) {
    return linearRow(set, direction, set.childPivot(), set.parentPivot());
}

// An angular row about a world axis: J v = (omegaChild - omegaParent) . axis.
SolverRow& angularRow(JointRowSet& set, const Vec3& axis, float error) {
    SolverRow& row = set.add();
    row.linear = Vec3{};
    row.angularA = -axis;
    row.angularB = axis;
    row.hasPositionError = true;
    row.positionError = error;
    return row;
}
}  // namespace

void JointRowSet::group(int first) {
    groups[groupCount].first = first;
    groups[groupCount].size = count - first;
    ++groupCount;
}

void JointRowSet::pointRows() {
    const int first = count;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Vec3 pc = childPivot(), pp = parentPivot();
    for (const Vec3& axis : axes) heldRow(linearRow(*this, axis, pc, pp));
    group(first);
}

void JointRowSet::pointRowsAcrossPin() {
    const int first = count;
    Vec3 t0, t1;
    perpendiculars(parentPin(), t0, t1);
    const Vec3 pc = childPivot(), pp = parentPivot();
    heldRow(linearRow(*this, t0, pc, pp));
    heldRow(linearRow(*this, t1, pc, pp));
    group(first);
}

void JointRowSet::alignPinRows() {
    Vec3 pp = parentPin(), pc = childPin();
    Vec3 t0, t1;
    perpendiculars(pp, t0, t1);
    // cross(pp, pc) grows with the relative rotation across the pin.
    Vec3 error = cross(pp, pc);
    const int first = count;
    heldRow(angularRow(*this, t0, dot(error, t0)));
    heldRow(angularRow(*this, t1, dot(error, t1)));
    group(first);
}

Vec3 jointRelativeRotation(const JointRowSet& set) {
    Quat rest = set.parent.orientation * set.joint->restRelative;
    return rotationVector(set.child.orientation * conjugate(rest));
}

void JointRowSet::lockRotationRows() {
    Vec3 error = jointRelativeRotation(*this);
    const int first = count;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& axis : axes) heldRow(angularRow(*this, axis, dot(error, axis)));
    group(first);
}

void JointRowSet::linearRowAlongPin(int descriptorIndex, const JointRowChoice& choice) {
    SolverRow& row = linearRow(*this, parentPin());
    row.hasPositionError = choice.stop[descriptorIndex];
    row.positionError -= choice.stopTarget[descriptorIndex];
    descriptor[count - 1] = descriptorIndex;
}

void JointRowSet::angularRowAboutPin(int descriptorIndex, const JointRowChoice& choice) {
    float angle = unwrapAngle(joint->unwrappedAngle, jointPinAngle(*this));
    SolverRow& row = angularRow(*this, parentPin(), angle - choice.stopTarget[descriptorIndex]);
    row.hasPositionError = choice.stop[descriptorIndex];
    descriptor[count - 1] = descriptorIndex;
}

void takeStop(const Joint& joint, JointRowChoice& choice, int d, int type) {
    const Joint::Stop& stop = joint.stops[type];
    choice.stop[d] = stop.asked && choice.descriptors[d].acceleration == stop.acceleration;
    choice.stopTarget[d] = choice.stop[d] ? stop.target : 0.0f;
}

void JointRowSet::coneLimitRow() {
    Vec3 pp = parentPin(), pc = childPin();
    Vec3 axis = normalize(cross(pp, pc));
    if (lengthSquared(axis) == 0.0f) axis = Vec3{};
    // C = cone - angle >= 0; J v = -d(angle)/dt.
    SolverRow& row = angularRow(*this, -axis, joint->coneAngle - ballConeAngle(*this));
    row.lower = 0.0f;
    row.speculative = true;
}

void JointRowSet::twistLimitRow(int side, float twist, const Vec3& axis) {
    const float sign = static_cast<float>(side);
    // Upper: C = max - twist; lower: C = twist + max; both >= 0.
    SolverRow& row = angularRow(*this, axis * -sign, joint->twistAngle - twist * sign);
    row.lower = 0.0f;
    row.speculative = true;
}

void JointRowSet::frictionRows(float maxImpulse) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const Vec3& axis : axes) {
        SolverRow& row = angularRow(*this, axis, 0.0f);
        row.hasPositionError = false;
        row.lower = -maxImpulse;
        row.upper = maxImpulse;
    }
}

float unwrapAngle(float last, float angle) {
    float wrappedLast = std::remainder(last, kTwoPi);
    float step = angle - wrappedLast;
    if (step > kPi) step -= kTwoPi;
    if (step < -kPi) step += kTwoPi;
    return last + step;
}

float jointPinAngle(const JointRowSet& set) {
    const Joint& j = *set.joint;
    Vec3 pin = set.parentPin();
    Vec3 rp = set.parent.rotation * j.referenceParent;
    Vec3 rc = set.child.rotation * j.referenceChild;
    return trig::atan2(dot(cross(rp, rc), pin), dot(rp, rc));
}

float ballConeAngle(const JointRowSet& set) {
    Vec3 pp = set.parentPin(), pc = set.childPin();
    return trig::atan2(length(cross(pp, pc)), dot(pp, pc));
}

bool ballTwist(const Vec3& parentPin, const Vec3& parentReference, const Vec3& childPin, const Vec3& childReference,
               BallTwist& twist) {
    const float across = 1.0f + dot(parentPin, childPin);
    if (!(across > kMinTwistSwingCosine)) return false;
    // The shortest swing from a to c: v + w x v + w x (w x v) / (1 + a.c)
    // with w = a x c.
    const Vec3 w = cross(parentPin, childPin);
    const Vec3 wv = cross(w, parentReference);
    const Vec3 swung = parentReference + wv + cross(w, wv) * (1.0f / across);
    twist.sine = dot(cross(swung, childReference), childPin);
    twist.cosine = dot(swung, childReference);
    twist.axis = (parentPin + childPin) * (1.0f / across);
    return true;
}

float BallTwist::angle() const { return trig::atan2(sine, cosine); }

bool ballTwist(const JointRowSet& set, BallTwist& twist) {
    const Joint& j = *set.joint;
    return ballTwist(set.parentPin(), set.parent.rotation * j.referenceParent, set.childPin(),
                     set.child.rotation * j.referenceChild, twist);
}

unsigned runUserCallback(const JointRowSet& set, JointRowChoice& choice, float dt) {
    Joint& joint = *set.joint;
    if (!joint.userCallback) return 0;
    for (RowDescriptor& d : choice.descriptors) d = RowDescriptor{0.0f, -kUnbounded, kUnbounded, dt};
    joint.inCallback = true;
    joint.stops[0] = joint.stops[1] = Joint::Stop{};
    unsigned result = joint.userCallback(toApi<const NewtonJoint>(joint.handle), choice.descriptors);
    joint.inCallback = false;
    return result;
}

void buildJointRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt) {
    set.start(refresh);
    switch (set.joint->kind) {
        case JointKind::Ball: ballRows(set, choice, refresh, dt); break;
        case JointKind::Hinge: hingeRows(set, choice, refresh, dt); break;
        case JointKind::Slider: sliderRows(set, choice, refresh, dt); break;
        case JointKind::Corkscrew: corkscrewRows(set, choice, refresh, dt); break;
        case JointKind::UpVector: upVectorRows(set); break;
    }
}

}  // namespace engine
