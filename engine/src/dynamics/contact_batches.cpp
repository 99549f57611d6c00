/*
 * Packs contact row groups into batches that SIMD code solves several at a time, one group per
 * lane. After clear and addGroup, build colours the groups so that a batch repeats no moving body,
 * copies their rows into slots and marks them batched; warmStart and solve then work on the slots,
 * and store brings the impulses back to the rows. Groups that do not fit, or find no colour, are
 * left unmarked by build.
 */
#include "dynamics/contact_batches.h"

#include <cstring>

#include "dynamics/contact_lanes.h"
#include "dynamics/sse_lanes.h"

#if defined(KWZ_WIDE_LANES)
#include <cpuid.h>
#endif

namespace engine {

namespace {

constexpr int kColours = BodyColours::kColours;

// Four lanes, SSE2, on the pieces the joint batches use too.
struct Sse {
    using V = __m128;
    using Vec3 = lanes::Vec4x3;
    using Body = lanes::BodyLanes;
    // Has to equal lanes_ whenever this struct is used, because the slots are laid out with lanes_
    // floats per field.
    static constexpr int kWidth = lanes::kCount;
    static V load(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, V v) { _mm_storeu_ps(p, v); }
    static V set1(float f) { return _mm_set1_ps(f); }
    static V zero() { return _mm_setzero_ps(); }
    static V allOnes() { return _mm_castsi128_ps(_mm_set1_epi32(-1)); }
    static V add(V a, V b) { return _mm_add_ps(a, b); }
    static V sub(V a, V b) { return _mm_sub_ps(a, b); }
    static V mul(V a, V b) { return _mm_mul_ps(a, b); }
    static V min(V a, V b) { return _mm_min_ps(a, b); }
    static V max(V a, V b) { return _mm_max_ps(a, b); }
    static V greater(V a, V b) { return _mm_cmpgt_ps(a, b); }
    static V less(V a, V b) { return _mm_cmplt_ps(a, b); }
    static V bitAnd(V a, V b) { return _mm_and_ps(a, b); }
    static V select(V mask, V a, V b) { return lanes::select(mask, a, b); }
    static Body gather(const SolverBody* bodies, const int* index) { return lanes::gather(bodies, index); }
    static void scatter(SolverBody* bodies, const int* index, const Body& b) { lanes::scatter(bodies, index, b); }
};

#if defined(KWZ_WIDE_LANES)
// AVX, and a system that saves the upper halves of its registers
// (XCR0 bits 1 and 2).
bool processorHasAvx() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    // Both bits are needed: without OSXSAVE the xgetbv below is an illegal instruction.
    if ((ecx & (osxsave | avx)) != (osxsave | avx)) return false;
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    // Both state bits must be set: a low word of 7 passes, while 3 gives 2 and is refused.
    return (low & 6u) == 6u;
}
#endif

}  // namespace

int ContactBatches::widestLanes() {
#if defined(KWZ_WIDE_LANES)
    // Being a static local, the processor is asked once, on the first call.
    static const int widest = processorHasAvx() ? 8 : 4;
    return widest;
#else
    return 4;
#endif
}

// Builds with pointers of other than 8 bytes start at four lanes even on a wider processor;
// setLanes can still choose eight there.
ContactBatches::ContactBatches(Allocator* allocator)
    : lanes_(sizeof(void*) == 8 ? widestLanes() : 4),
      nextLanes_(lanes_),
      groups_(allocator),
      colourOf_(allocator),
      colours_(allocator),
      order_(allocator),
      batches_(allocator),
      slotData_(allocator) {}

// Takes effect at the next build, since the present slots are laid out for lanes_ and would be
// misread at another width. Any request other than a supported 8 gives 4.
void ContactBatches::setLanes(int lanes) { nextLanes_ = lanes == 8 && widestLanes() == 8 ? 8 : 4; }

void ContactBatches::clear() {
    groups_.clear();
    batches_.clear();
    slotData_.clear();
}

// The group's rows must be contiguous from first, normals before frictions; everything below
// indexes them that way.
void ContactBatches::addGroup(int first, int normals, int frictions) { groups_.push_back({first, normals, frictions}); }

// A batch stores one body pair, allowedError and biasRate per lane, taken from the group's first
// row, so all rows must agree on them. Rows using blocks, projection, a velocity target or other
// softness scales have no slot fields to carry those and are turned down.
bool ContactBatches::fitsBatch(const SolverRow* rows, const Group& g) const {
    if (g.normals < 1 || g.normals > kMaxNormals || g.frictions < 0 || g.frictions > kMaxFrictions) return false;
    const SolverRow& lead = rows[g.first];
    for (int k = 0; k < g.normals + g.frictions; ++k) {
        const SolverRow& r = rows[g.first + k];
        if (r.bodyA != lead.bodyA || r.bodyB != lead.bodyB || r.block >= 0 || r.projected ||
            r.velocityTarget != 0.0f || r.softness.massScale != 1.0f || r.softness.impulseScale != 0.0f) {
            return false;
        }
        if (k < g.normals) {
            if (!r.hasPositionError || !r.speculative || r.normalCount != 0 || r.lower != 0.0f ||
                r.upper != kUnbounded || r.allowedError != lead.allowedError ||
                r.softness.biasRate != lead.softness.biasRate) {
                return false;
            }
        } else if (r.hasPositionError || r.normalFirst != g.first || r.normalCount != g.normals) {
            return false;
        }
    }
    return true;
}

void ContactBatches::addBatch(const SolverRow* rows, const SolverBody* bodies, const int* lanes, int count) {
    Batch batch;
    // Zeroes the unused lanes, so they point at body 0, the shared immovable one, with no inverse
    // mass.
    std::memset(&batch, 0, sizeof batch);
    const int batchCount = batches_.size();
    if (batchCount > 0) {
        const Batch& last = batches_[batchCount - 1];
        // Slots of successive batches are contiguous: after a batch at slot 0 with 4 normal and 2
        // friction slots, the next starts at 6.
        batch.firstSlot = last.firstSlot + last.normalSlots + last.frictionSlots;
    }
    for (int l = 0; l < kMaxLanes; ++l) {
        // Used lanes come first and the rest hold -1, as 0 is a valid group; loops over lanes stop
        // at the first -1.
        batch.group[l] = l < count ? lanes[l] : -1;
        if (l >= count) continue;
        const Group& g = groups_[lanes[l]];
        const SolverRow& lead = rows[g.first];
        batch.bodyA[l] = lead.bodyA;
        batch.bodyB[l] = lead.bodyB;
        batch.invMassA[l] = bodies[lead.bodyA].invMass;
        batch.invMassB[l] = bodies[lead.bodyB].invMass;
        batch.allowedError[l] = lead.allowedError;
        batch.biasRate[l] = lead.softness.biasRate;
        // The largest group sets the slot counts; lanes with fewer rows leave their surplus slots
        // zero.
        if (g.normals > batch.normalSlots) batch.normalSlots = g.normals;
        if (g.frictions > batch.frictionSlots) batch.frictionSlots = g.frictions;
    }
    batches_.push_back(batch);
}

void ContactBatches::fillSlots(const SolverRow* rows) {
    for (const Batch& batch : batches_) {
        for (int l = 0; l < lanes_ && batch.group[l] >= 0; ++l) {
            const Group& g = groups_[batch.group[l]];
            for (int k = 0; k < g.normals + g.frictions; ++k) {
                const SolverRow& r = rows[g.first + k];
                // Frictions start after the batch's normal slots, not the group's own, so that
                // they line up across lanes. With normalSlots 4, the first friction of a group
                // with 2 normals (k = 2) goes to slot 4. Within a slot, field f of lane l lies at
                // f * lanes_ + l.
                float* s = slot(batch.firstSlot + (k < g.normals ? k : batch.normalSlots + (k - g.normals))) + l;
                for (int d = 0; d < 3; ++d) {
                    s[(kLinear + d) * lanes_] = r.linear[d];
                    s[(kAngularA + d) * lanes_] = r.angularA[d];
                    s[(kAngularB + d) * lanes_] = r.angularB[d];
                    s[(kAngularMassA + d) * lanes_] = r.angularMassA[d];
                    s[(kAngularMassB + d) * lanes_] = r.angularMassB[d];
                }
                s[kEffectiveMass * lanes_] = r.effectiveMass;
                s[kImpulse * lanes_] = r.impulse;
                s[kMaxImpulse * lanes_] = r.maxImpulse;
                s[kParameter * lanes_] = k < g.normals ? r.positionError : r.frictionCoefficient;
            }
        }
    }
}

// Undoes a build that ran out of memory, so that no row claims to be batched without slots behind
// it.
void ContactBatches::unmark(SolverRow* rows) {
    for (const Group& g : groups_) {
        for (int k = 0; k < g.normals + g.frictions; ++k) rows[g.first + k].batched = false;
    }
    batches_.clear();
    slotData_.clear();
}

void ContactBatches::build(SolverRow* rows, const SolverBody* bodies) {
    batches_.clear();
    slotData_.clear();
    lanes_ = nextLanes_;
    const int n = groups_.size();
    if (n == 0) return;
    // Body indices run from 0, so the highest index plus one sizes the colour bitmaps.
    int bodyCount = 0;
    for (const Group& g : groups_) {
        const SolverRow& r = rows[g.first];
        if (r.bodyA + 1 > bodyCount) bodyCount = r.bodyA + 1;
        if (r.bodyB + 1 > bodyCount) bodyCount = r.bodyB + 1;
    }
    colourOf_.resize(n);
    order_.resize(n);
    if (!colours_.reset(bodyCount) || colourOf_.size() != n || order_.size() != n) return;

    for (int i = 0; i < n; ++i) {
        const Group& g = groups_[i];
        // Groups take colours in the order they were added, so the same input gives the same
        // batches. -1 means either an unsuitable group or no free colour, and sortByBucket leaves
        // both out.
        colourOf_[i] = fitsBatch(rows, g) ? colours_.take(rows[g.first].bodyA, rows[g.first].bodyB) : -1;
    }
    int start[kColours + 1];
    sortByBucket(colourOf_.data(), n, kColours, start, order_.data());
    for (int c = 0; c < kColours; ++c) {
        for (int i = start[c]; i < start[c + 1]; i += lanes_) {
            // Ten groups of one colour at four lanes make batches of 4, 4 and 2; a batch does not
            // mix colours, since groups of different colours may share a body.
            int count = start[c + 1] - i < lanes_ ? start[c + 1] - i : lanes_;
            const int before = batches_.size();
            addBatch(rows, bodies, order_.data() + i, count);
            // The array not having grown by one means the allocation failed.
            if (batches_.size() != before + 1) {
                unmark(rows);
                return;
            }
        }
    }
    if (batches_.size() == 0) return;
    // One register's worth of floats spare, to start the slots on a
    // register boundary.
    const Batch& last = batches_[batches_.size() - 1];
    // The last batch ends the slot range, so its end is the total number of slots.
    const int floats = (last.firstSlot + last.normalSlots + last.frictionSlots) * kRowFields * lanes_;
    // A quarter to spare, or the next step with a few more contacts would
    // double the block. The block was cleared above, so resize fills it
    // with zeros: the empty lanes and slots fillSlots leaves stay zero.
    if (floats + kMaxLanes > slotData_.capacity()) slotData_.reserve(floats + floats / 4 + kMaxLanes);
    slotData_.resize(floats + kMaxLanes);
    if (slotData_.size() != floats + kMaxLanes) {
        unmark(rows);
        return;
    }
    const uintptr_t registerBytes = sizeof(float) * static_cast<uintptr_t>(lanes_);
    const uintptr_t address = reinterpret_cast<uintptr_t>(slotData_.data());
    // Rounds up to a register boundary: at four lanes (16 bytes) an address ending in 0x04 moves
    // to 0x10. This moves less than one register, which the spare floats cover. The pointer goes
    // into slotData_, so it must be set again after each resize.
    slotBase_ = reinterpret_cast<float*>((address + registerBytes - 1) & ~(registerBytes - 1));
    fillSlots(rows);
    // Marked last, once every allocation has succeeded and the slots are filled.
    for (int i = 0; i < n; ++i) {
        if (colourOf_[i] < 0) continue;
        const Group& g = groups_[i];
        for (int k = 0; k < g.normals + g.frictions; ++k) rows[g.first + k].batched = true;
    }
}

KWZ_ALIGN_STACK void ContactBatches::warmStart(SolverBody* bodies) const {
#if defined(KWZ_WIDE_LANES)
    // The width comes from lanes_, as fixed by build, not from what the processor offers, because
    // the slots have that stride.
    if (lanes_ == 8) {
        contact_lanes::warmStartEightLanes(pass(bodies));
        return;
    }
#endif
    contact_lanes::warmStartBatches<Sse>(pass(bodies));
}

// Changes the bodies' velocities and the impulses held in the slots; the rows see the new impulses
// only after store.
KWZ_ALIGN_STACK void ContactBatches::solve(SolverBody* bodies, float invH, float maxPushSpeed, bool useBias) {
#if defined(KWZ_WIDE_LANES)
    if (lanes_ == 8) {
        contact_lanes::solveEightLanes(pass(bodies), invH, maxPushSpeed, useBias);
        return;
    }
#endif
    contact_lanes::solveBatches<Sse>(pass(bodies), invH, maxPushSpeed, useBias);
}

// Uses the same slot mapping as fillSlots. Must run before the next clear or build, which drop the
// batches. Only the impulse and its maximum are copied back.
void ContactBatches::store(SolverRow* rows) const {
    for (const Batch& batch : batches_) {
        for (int l = 0; l < lanes_ && batch.group[l] >= 0; ++l) {
            const Group& g = groups_[batch.group[l]];
            for (int k = 0; k < g.normals + g.frictions; ++k) {
                const float* s = slot(batch.firstSlot + (k < g.normals ? k : batch.normalSlots + (k - g.normals))) + l;
                rows[g.first + k].impulse = s[kImpulse * lanes_];
                rows[g.first + k].maxImpulse = s[kMaxImpulse * lanes_];
            }
        }
    }
}

}  // namespace engine
