// Contact rows solved four or eight contacts at a time with SIMD. The
// contacts of a step are coloured so that no two of one colour share a body
// that moves (graph colouring, as Box2D v3 does it), and each colour is
// packed into batches: one lane per contact, each vector of a row one
// register across the lanes. A batch loads its bodies once per pass, runs
// the contacts' normal rows and then their friction rows in every lane at
// once, and stores the bodies back. The rows keep the meaning they have in
// the scalar pass (solver.h); only the order in which contacts are visited
// changes, colour by colour, and the arithmetic is the scalar pass's
// operation for operation, so the lane width changes no result. Contacts
// that fit no colour, and rows of any other form, stay in the scalar pass.
//
// Four lanes use SSE2, which every build has. Eight lanes use AVX: that
// code is built where the build allows it (not in the 32-bit Windows
// build, which stays SSE2) and runs only on a processor that has AVX;
// batches are eight wide by default only in 64-bit builds.
#pragma once

#include <cstddef>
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
    static constexpr int kMaxLanes = 8;

    // The widest batches this build and processor run: 8 or 4.
    static int widestLanes();

    explicit ContactBatches(Allocator* allocator);

    // 4, or 8 where widestLanes() allows; taken at the next build.
    void setLanes(int lanes);
    // The width of the batches built last (before any build, the default).
    int lanes() const { return lanes_; }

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

    // One row slot of a batch is kRowFields registers of `lanes` floats
    // each, in this order; a vector takes three registers.
    enum RowField {
        kLinear = 0,
        kAngularA = 3,
        kAngularB = 6,
        kAngularMassA = 9,
        kAngularMassB = 12,
        kEffectiveMass = 15,
        kImpulse = 16,
        kMaxImpulse = 17,
        // Normal rows: the position error at the start of the step;
        // friction rows: the friction coefficient.
        kParameter = 18,
        kRowFields = 19
    };

    struct Batch {
        int bodyA[kMaxLanes];
        int bodyB[kMaxLanes];
        int group[kMaxLanes];  // -1: an empty lane
        float invMassA[kMaxLanes];
        float invMassB[kMaxLanes];
        float allowedError[kMaxLanes];
        float biasRate[kMaxLanes];
        int firstSlot;
        int normalSlots;
        int frictionSlots;
    };

    // What the lane kernels (contact_lanes.h) work on.
    struct Pass {
        const Batch* batches;
        int batchCount;
        float* slots;  // batches[i]'s slots start at slots + firstSlot * kRowFields * lanes
        SolverBody* bodies;
    };

private:
    struct Group {
        int first;
        int normals;
        int frictions;
    };

    bool fitsBatch(const SolverRow* rows, const Group& g) const;
    void addBatch(const SolverRow* rows, const SolverBody* bodies, const int* lanes, int count);
    void fillSlots(const SolverRow* rows);
    float* slot(int index) const { return slotBase_ + static_cast<ptrdiff_t>(index) * kRowFields * lanes_; }
    void unmark(SolverRow* rows);
    Pass pass(SolverBody* bodies) const { return {batches_.data(), batches_.size(), slotBase_, bodies}; }

    int lanes_;
    int nextLanes_;
    Array<Group> groups_;
    Array<int> colourOf_;  // per group: its colour, -1 for the scalar pass
    BodyColours colours_;
    Array<int> order_;  // group indices by colour
    Array<Batch> batches_;
    Array<float> slotData_;
    float* slotBase_ = nullptr;  // slotData_ aligned to a register
};

}  // namespace engine
