// Rows of a joint from the placements of its two bodies. A kind's rows are
// made of the shared pieces below; the same function rebuilds their
// Jacobian and position error from the bodies' solver placements at every
// solver sub-step, so anchors that move with the bodies do not drift.
#pragma once

#include "dynamics/solver.h"
#include "joints/joint.h"

namespace engine {

struct Body;

// Where a body is: at the start of the step, or during the solve (start
// plus the solver's displacement and rotation). The world is a static pose
// at the origin.
struct JointPose {
    Vec3 position;
    Mat33 rotation;
    Quat orientation;
    Vec3 velocity;
    Vec3 omega;
    int solverIndex = 0;
};
// During a step the bodies' velocities hold the sub-step's prediction; the
// rows and the user callbacks start from the velocities before it.
JointPose poseOf(const Body* body, bool duringStep);
// Placement only: the rows rebuilt in the solve read no velocity.
JointPose poseInSolve(const Body* body, const Solver& solver);

// The optional rows a joint added this sub-step, kept so that a refresh
// rebuilds the same rows in the same order.
struct JointRowChoice {
    unsigned userRows = 0;  // bit 0: first descriptor, bit 1: second
    bool stop[2] = {false, false};   // the descriptor's row is a stop row
    float stopTarget[2] = {0.0f, 0.0f};
    bool cone = false;
    // The twist limits watched: bit 0 the upper, bit 1 the lower; a twist
    // range narrower than the reach of the limits watches both.
    unsigned twist = 0;
    RowDescriptor descriptors[2];
};

// A ball joint's twist, taken after the shortest swing that carries the
// parent's pin onto the child's: a pure swing never twists, and the rate of
// the angle is (omegaChild - omegaParent) . axis exactly, with axis =
// (a + c) / (1 + a . c) for the pins a and c. Undefined (false) when the
// swing nears a half turn.
struct BallTwist {
    // sin and cos of the angle: the two reference axes are unit and across
    // the child's pin, so a limit is checked against its cosine without
    // taking the angle.
    float sine = 0.0f;
    float cosine = 1.0f;
    Vec3 axis;
    float angle() const;
};

// Collects the rows of one joint. Rows act on the relative motion of the
// child (solver body B) against the parent (A).
struct JointRowSet {
    Joint* joint = nullptr;
    JointPose child, parent;
    SolverRow rows[kMaxJointRows];
    int descriptor[kMaxJointRows];  // the user descriptor driving the row, or -1
    int count = 0;
    // Rows solved together: the linear rows, the angular rows.
    struct Group {
        int first = 0;
        int size = 0;
    };
    Group groups[2];
    int groupCount = 0;
    bool refreshing = false;  // only the rows' axes and errors are rebuilt

    // World geometry of the joint at these poses.
    Vec3 childPivot() const { return child.position + child.rotation * joint->pivotChild; }
    Vec3 parentPivot() const { return parent.position + parent.rotation * joint->pivotParent; }
    Vec3 childPin() const { return child.rotation * joint->pinChild; }
    Vec3 parentPin() const { return parent.rotation * joint->pinParent; }

    // Linear rows holding the child's pivot on the parent's: along the three
    // world axes, or only across the parent's pin.
    void pointRows();
    void pointRowsAcrossPin();
    // Two angular rows keeping the child's pin parallel to the parent's.
    void alignPinRows();
    // Three angular rows holding the relative rotation of creation.
    void lockRotationRows();
    // A user row along the parent's pin, driven by a descriptor: linear at
    // the pivot, or angular. A stop row also carries its error, the
    // position (angle) less the stop's target.
    void linearRowAlongPin(int descriptorIndex, const JointRowChoice& choice);
    void angularRowAboutPin(int descriptorIndex, const JointRowChoice& choice);
    // Ball limits: the cone about the parent's pin and the twist of the child about its own.
    void coneLimitRow();
    void twistLimitRow(int side, float twist, const Vec3& axis);
    // Three rows against the relative turn about the world axes, each
    // bounded by the impulse per solver sub-step.
    void frictionRows(float maxImpulse);
    SolverRow& add();
    void group(int first);
    // Empties the set for a build, or a refresh of the rows a build made.
    void start(bool refresh) {
        count = 0;
        groupCount = 0;
        refreshing = refresh;
    }
};

// Signed angle about the pin from the parent's reference axis to the
// child's, in (-pi, pi]; continuous once unwrapped against the last value.
float jointPinAngle(const JointRowSet& set);
float unwrapAngle(float last, float angle);
float ballConeAngle(const JointRowSet& set);
// The child's rotation since creation relative to the parent: a world
// rotation vector (axis times angle).
Vec3 jointRelativeRotation(const JointRowSet& set);
bool ballTwist(const Vec3& parentPin, const Vec3& parentReference, const Vec3& childPin, const Vec3& childReference,
               BallTwist& twist);
bool ballTwist(const JointRowSet& set, BallTwist& twist);

// Fills the choice's descriptors (0, unbounded, unbounded, dt) and runs the
// joint's user callback on them; its result, 0 without a callback.
unsigned runUserCallback(const JointRowSet& set, JointRowChoice& choice, float dt);
// After the callback: descriptor d (a row of the given type, 0 linear, 1
// angular) holds exactly what a stop helper returned, so the user asked to
// stop there. Its row then brings the joint to the stop's target within the
// sub-step and ends with zero relative speed, rather than arriving at the
// speed the returned acceleration alone would leave.
void takeStop(const Joint& joint, JointRowChoice& choice, int d, int type);

// Fills the set with the joint's rows at these poses. With choice given as
// made (refresh), the optional rows are those of the choice; otherwise the
// limits and the user callback decide them now and record them in choice.
void buildJointRows(JointRowSet& set, JointRowChoice& choice, bool refresh, float dt);

}  // namespace engine
