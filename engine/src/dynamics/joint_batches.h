// Joint rows solved four joints at a time with SSE. The joints of a step
// are coloured so that no two of one colour share a body that moves (as
// the contacts are, contact_batches.h), and each colour is packed into
// batches of four, joints of one shape together: one lane per joint, each
// vector of a row one register across the four lanes. A batch loads its
// eight bodies once per pass, solves the joints' blocks (a held point or
// axis through its 3x3 effective mass) and then their single rows (limits,
// motors, user rows) in every lane at once, and stores the bodies back.
// The blocks' position errors are projected away the same way.
//
// The rows keep the meaning they have in the scalar pass (solver.h), and
// joints that share a body are solved in the order they were added, as the
// scalar pass solves them (BodyColours::takeInOrder): where every joint is
// batched and no chain of them runs deeper than the 16 colours, the result
// is the scalar pass's bit for bit; a longer chain wraps round to the first
// colours. Joint rows are rebuilt after every sub-step's positions:
// refresh() takes their new axes and errors into the lanes. A joint that
// does not have the form below stays in the scalar pass.
#pragma once

#include "core/memory.h"
#include "dynamics/body_colours.h"
#include "dynamics/solver_row.h"

namespace engine {

struct SolverBody;

class JointBatches {
public:
    static constexpr int kLanes = 4;
    // Most blocks (a hinge's point and pin, a slider's) and single rows (a
    // ball's cone, its two twist limits and three friction rows) of a joint.
    static constexpr int kMaxBlocks = 2;
    static constexpr int kMaxSingles = 6;

    explicit JointBatches(Allocator* allocator);

    void clear();
    // Rows [first, first + count) are one joint's.
    void addGroup(int first, int count);
    // Colours and packs the joints whose rows have the batch form: one pair
    // of bodies; blocks of projected rows with no wanted speed, then single
    // rows that are neither projected nor friction. Marks their rows
    // batched; memory running out leaves every row to the scalar pass.
    void build(SolverRow* rows, const RowBlock* blocks, const SolverBody* bodies, int bodyCount);
    // Takes the rows' rebuilt axes, errors and masses (Solver::refreshRow,
    // refreshBlock) into the lanes.
    void refresh(const SolverRow* rows, const RowBlock* blocks);
    void warmStart(SolverBody* bodies) const;
    // skipBlocks: the relax passes after the first leave the projected
    // blocks alone, as the scalar pass does.
    void solve(SolverBody* bodies, float invH, float maxPushSpeed, bool useBias, bool skipBlocks);
    // Moves the bodies so that the blocks' position errors vanish (the
    // scalar pass's projection, Solver::projectPositions).
    void project(SolverBody* bodies) const;
    // Copies the impulses (and the largest of the step) back to the rows.
    void store(SolverRow* rows) const;

    // A block of up to three rows (a block of two has a third row of zeros),
    // each float[kLanes] holding the four lanes.
    struct BlockLanes {
        float linear[3][3][kLanes];  // [row][coordinate][lane]
        float angularA[3][3][kLanes];
        float angularB[3][3][kLanes];
        float angularMassA[3][3][kLanes];
        float angularMassB[3][3][kLanes];
        float inverseMass[3][3][kLanes];  // [column][row][lane]
        float positionError[3][kLanes];
        float impulse[3][kLanes];
    };
    // One single row of four lanes, with the settings of its bias.
    struct SingleLanes {
        float linear[3][kLanes];
        float angularA[3][kLanes];
        float angularB[3][kLanes];
        float angularMassA[3][kLanes];
        float angularMassB[3][kLanes];
        float effectiveMass[kLanes];
        float impulse[kLanes];
        float maxImpulse[kLanes];
        float positionError[kLanes];
        float allowedError[kLanes];
        float velocityTarget[kLanes];
        float lower[kLanes];
        float upper[kLanes];
        float biasRate[kLanes];
        float massScale[kLanes];
        float impulseScale[kLanes];
        // All bits set where the row has a position error, where it is
        // speculative.
        int hasPositionError[kLanes];
        int speculative[kLanes];
        int biased;  // some lane has a position error

    };

private:
    struct Group {
        int first;
        int count;
        int blocks;   // of the batch form, found by build
        int singles;  // the single rows after the blocks
    };
    struct Batch {
        int bodyA[kLanes];
        int bodyB[kLanes];
        int group[kLanes];  // -1: an empty lane
        float invMassA[kLanes];
        float invMassB[kLanes];
        int firstBlock;  // in blocks_
        int firstSingle;  // in singles_
        int blockSlots;
        int singleSlots;
    };

    // The number of blocks of a joint of the batch form, -1 for another form.
    int batchBlocks(const SolverRow* rows, const RowBlock* blocks, const Group& g) const;
    void pack(const SolverRow* rows, const RowBlock* blocks, const SolverBody* bodies, const int* lanes, int count);
    void packRows(const SolverRow* rows, const RowBlock* blocks, const Batch& batch);
    void unmark(SolverRow* rows);

    Array<Group> groups_;
    Array<int> bucketOf_;  // per group: its colour and shape, -1 for the scalar pass
    BodyColours colours_;
    Array<int> order_;  // group indices by bucket
    Array<Batch> batches_;
    Array<BlockLanes> blocks_;
    Array<SingleLanes> singles_;
};

}  // namespace engine
