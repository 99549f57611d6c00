#include "world/constraint_rows.h"

#include "core/settings.h"
#include "joints/joint_kinds.h"
#include "world/step_context.h"
#include "world/world.h"

namespace engine {

namespace {

// Rows every joint of the kind has, before any optional row: only these
// warm start from the last step, whose optional rows may differ.
int fixedRowCount(JointKind kind) {
    switch (kind) {
        case JointKind::Ball: return 3;
        case JointKind::Hinge: return 5;
        case JointKind::Slider: return 5;
        case JointKind::Corkscrew: return 4;
        case JointKind::UpVector: return 2;
    }
    return 0;
}

// The ball joint's limit rows are those of the last step, in the same
// order, so each row takes its own last impulse.
bool sameBallLimits(const Joint& joint, const JointRowChoice& choice, int rowCount) {
    return joint.kind == JointKind::Ball && rowCount == joint.rowCount && choice.cone == joint.lastCone &&
           choice.twist == joint.lastTwist;
}

// A body's placement in the solve, taken once per solver sub-step however
// many joints it has.
// Bodies that do not move in the solve (the world, static and frozen
// bodies, all solver index 0), and every body should the cache be missing,
// are placed in own.
const JointPose& solvePose(StepContext& step, const Solver& solver, Body* body, JointPose& own) {
    int i = body ? body->solverIndex : 0;
    if (i == 0 || i >= step.poses.size()) {
        own = poseInSolve(body, solver);
        return own;
    }
    if (step.poseStamp[i] != step.poseSerial) {
        step.poses[i] = poseInSolve(body, solver);
        step.poseStamp[i] = step.poseSerial;
    }
    return step.poses[i];
}

// A ball joint whose pivot rows are solved as one block: the pivot is
// refreshed through the block's arms, the limit rows after it are rebuilt,
// and the friction rows after those keep their world axes.
bool isBlockBall(const JointRowRange& range) {
    return range.joint->kind == JointKind::Ball && range.count >= 3 && range.blocks[0] >= 0;
}

void refreshBallPivot(const JointRowRange& range, const JointPose& child, const JointPose& parent, Solver& solver) {
    const Joint& joint = *range.joint;
    Vec3 armChild = child.rotation * joint.pivotChild;
    Vec3 armParent = parent.rotation * joint.pivotParent;
    Vec3 separation = child.position + armChild - (parent.position + armParent);
    solver.refreshPointRows(range.rowIndex[0], armParent, armChild, separation);
    solver.refreshBlock(range.blocks[0]);
}

void refreshJointRows(void* context, Solver& solver) {
    StepContext& step = *static_cast<StepContext*>(context);
    ++step.poseSerial;
    // Sized once, so that the poses handed out stay where they are.
    if (step.poses.size() < solver.bodyCount()) {
        step.poses.resize(solver.bodyCount());
        step.poseStamp.resize(solver.bodyCount());
        if (step.poses.size() != step.poseStamp.size()) step.poses.clear();
        for (uint32_t& stamp : step.poseStamp) stamp = 0;
    }
    JointRowSet& set = step.rowSet;
    JointPose ownChild, ownParent;
    for (JointRowRange& range : step.jointRows) {
        const JointPose& child = solvePose(step, solver, range.joint->child, ownChild);
        const JointPose& parent = solvePose(step, solver, range.joint->parent, ownParent);
        set.joint = range.joint;
        set.child = child;
        set.parent = parent;
        if (isBlockBall(range)) {
            refreshBallPivot(range, child, parent, solver);
            if (range.count == 3) continue;
            set.start(true);
            ballLimitRows(set, range.choice);
            for (int k = 0; k < set.count && 3 + k < range.count; ++k) {
                if (range.rowIndex[3 + k] >= 0) solver.refreshRow(range.rowIndex[3 + k], set.rows[k]);
            }
            continue;
        }
        buildJointRows(set, range.choice, true, step.dt);
        for (int k = 0; k < set.count && k < range.count; ++k) {
            if (range.rowIndex[k] >= 0) solver.refreshRow(range.rowIndex[k], set.rows[k]);
        }
        for (int block : range.blocks) {
            if (block >= 0) solver.refreshBlock(block);
        }
    }
}

void addJointRows(World& world, StepContext& step) {
    Solver& solver = world.solver;
    for (int i = 0; i < world.joints.size(); ++i) {
        Joint* joint = world.joints[i];
        if (joint->destroyed) continue;
        bool moves = joint->child->solverIndex != 0 || (joint->parent && joint->parent->solverIndex != 0);
        if (!moves) continue;
        JointRowRange range;
        range.joint = joint;
        JointRowSet& set = step.rowSet;
        set.joint = joint;
        set.child = poseOf(joint->child, true);
        set.parent = poseOf(joint->parent, true);
        buildJointRows(set, range.choice, false, step.dt);
        // The callback may have ended the joint or one of its bodies.
        if (joint->destroyed || joint->child->destroyed || (joint->parent && joint->parent->destroyed)) continue;
        int warm = fixedRowCount(joint->kind);
        if (sameBallLimits(*joint, range.choice, set.count)) warm = set.count;
        if (warm > joint->rowCount) warm = joint->rowCount;
        for (int k = 0; k < set.count; ++k) {
            SolverRow& row = set.rows[k];
            if (k < warm) row.impulse = joint->impulses[k];
            int d = set.descriptor[k];
            if (d >= 0) {
                solver.setRowFromDescriptor(row, range.choice.descriptors[d], step.dt, kSolverSubSteps);
                if (range.choice.stop[d]) {
                    // Rigid, closing its error within a solver sub-step;
                    // the relax passes leave it at rest there.
                    row.velocityTarget = 0.0f;
                    row.hasPositionError = true;
                    row.hertz = 0.0f;
                    row.correctionRate = static_cast<float>(kSolverSubSteps) / step.dt;
                }
            }
            range.rowIndex[k] = solver.addRow(row);
        }
        range.count = set.count;
        for (int g = 0; g < set.groupCount; ++g) {
            const JointRowSet::Group& group = set.groups[g];
            bool consecutive = true;
            for (int k = group.first; k < group.first + group.size; ++k) {
                consecutive = consecutive && range.rowIndex[k] >= 0 &&
                              range.rowIndex[k] == range.rowIndex[group.first] + (k - group.first);
            }
            if (consecutive) range.blocks[g] = solver.addBlock(range.rowIndex[group.first], group.size);
        }
        // The rows the solver took follow each other, a refused one (it
        // moves nothing) left out.
        int first = -1, taken = 0;
        for (int k = 0; k < set.count; ++k) {
            if (range.rowIndex[k] < 0) continue;
            if (first < 0) first = range.rowIndex[k];
            ++taken;
        }
        if (taken > 0) solver.addJointGroup(first, taken);
        step.jointRows.push_back(range);
    }
}

void addContactRowsOfStep(World& world, StepContext& step) {
    world.contacts.collectActive(world);
    for (int i = 0; i < world.contacts.withPointsCount(); ++i) {
        Contact* c = world.contacts.withPoints(i);
        if (c->pointCount == 0) continue;
        if (c->bodyA->solverIndex == 0 && c->bodyB->solverIndex == 0) continue;
        ContactRowRange range = addContactRows(world.solver, *c);
        if (range.points > 0) step.contactRows.push_back(range);
    }
}

}  // namespace

void addConstraintRows(World& world, StepContext& step) {
    step.jointRows.clear();
    step.contactRows.clear();
    addJointRows(world, step);
    addContactRowsOfStep(world, step);
    world.solver.setRowRefresh(step.jointRows.empty() ? nullptr : refreshJointRows, &step);
}

void storeConstraintImpulses(World& world, StepContext& step) {
    const Solver& solver = world.solver;
    const float invH = static_cast<float>(kSolverSubSteps) / step.dt;
    for (const JointRowRange& range : step.jointRows) {
        Joint& joint = *range.joint;
        Vec3 force;
        for (int k = 0; k < range.count; ++k) {
            float impulse = range.rowIndex[k] >= 0 ? solver.row(range.rowIndex[k]).impulse : 0.0f;
            joint.impulses[k] = impulse;
            if (range.rowIndex[k] >= 0) force += solver.row(range.rowIndex[k]).linear * (impulse * invH);
        }
        joint.rowCount = range.count;
        joint.lastCone = range.choice.cone;
        joint.lastTwist = range.choice.twist;
        joint.forceOfLastStep = force;
    }
    for (const ContactRowRange& r : step.contactRows) storeContactImpulses(solver, r);
}

}  // namespace engine
