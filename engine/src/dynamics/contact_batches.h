// Contact rows solved four contacts at a time with SSE. The contacts of a
// step are coloured so that no two of one colour share a body that moves
// (graph colouring, as Box2D v3 does it), and each colour is packed into
// batches of four: one lane per contact, each vector of a row one register
// across the four lanes. A batch loads its eight bodies once per pass, runs
// the contacts' normal rows and then their friction rows in every lane at
// once, and stores the bodies back. The rows keep the meaning they have in
// the scalar pass (solver.h); only the order in which contacts are visited
// changes, colour by colour. Contacts that fit no colour, and rows of any
// other form, stay in the scalar pass.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "dynamics/body_colours.h"
#include "dynamics/solver_row.h"

namespace engine {

struct SolverBody;

class ContactBatches {
public:
    // Most normal rows (a central row and four points) and friction rows
    // (two tangents and a twist) of one contact.
    static constexpr int kMaxNormals = 5;
    static constexpr int kMaxFrictions = 3;
    static constexpr int kLanes = 4;

    explicit ContactBatches(Allocator* allocator);

    void clear();
    // Rows [first, first + normals) are a contact's normal rows and the
    // frictions rows after them its friction rows, bounded by their sum.
    void addGroup(int first, int normals, int frictions);
    // Colours and packs the groups whose rows have the contact form, and
    // marks their rows batched; the rest stay as they are. Memory running
    // out leaves every row to the scalar pass.
    void build(SolverRow* rows, const SolverBody* bodies);
    void warmStart(SolverBody* bodies) const;
    void solve(SolverBody* bodies, float invH, float maxPushSpeed, bool useBias);
    // Copies the impulses (and the largest of the step) back to the rows.
    void store(SolverRow* rows) const;

    // One row slot of a batch: each float[4] holds the four lanes.
    struct LaneRow {
        float linear[3][kLanes];
        float angularA[3][kLanes];
        float angularB[3][kLanes];
        float angularMassA[3][kLanes];
        float angularMassB[3][kLanes];
        float effectiveMass[kLanes];
        float impulse[kLanes];
        float maxImpulse[kLanes];
        // Normal rows: the position error at the start of the step;
        // friction rows: the friction coefficient.
        float parameter[kLanes];
    };

private:
    struct Group {
        int first;
        int normals;
        int frictions;
    };
    struct Batch {
        int bodyA[kLanes];
        int bodyB[kLanes];
        int group[kLanes];  // -1: an empty lane
        float invMassA[kLanes];
        float invMassB[kLanes];
        float allowedError[kLanes];
        float biasRate[kLanes];
        int firstRow;  // in rows_
        int normalSlots;
        int frictionSlots;
    };

    bool fitsBatch(const SolverRow* rows, const Group& g) const;
    void pack(const SolverRow* rows, const SolverBody* bodies, const int* lanes, int count);
    void unmark(SolverRow* rows);

    Array<Group> groups_;
    Array<int> colourOf_;      // per group: its colour, -1 for the scalar pass
    BodyColours colours_;
    Array<int> order_;         // group indices by colour
    Array<Batch> batches_;
    Array<LaneRow> rows_;
};

}  // namespace engine
