#include "dynamics/contact_batches.h"

#include <cstring>

#include "dynamics/sse_lanes.h"

namespace engine {

using namespace lanes;

static_assert(ContactBatches::kLanes == lanes::kCount, "a batch is one SSE register wide");

namespace {
constexpr int kColours = BodyColours::kColours;
}  // namespace

ContactBatches::ContactBatches(Allocator* allocator)
    : groups_(allocator),
      colourOf_(allocator),
      colours_(allocator),
      order_(allocator),
      batches_(allocator),
      rows_(allocator) {}

void ContactBatches::clear() {
    groups_.clear();
    batches_.clear();
    rows_.clear();
}

void ContactBatches::addGroup(int first, int normals, int frictions) { groups_.push_back({first, normals, frictions}); }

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

void ContactBatches::pack(const SolverRow* rows, const SolverBody* bodies, const int* lanes, int count) {
    Batch batch;
    std::memset(&batch, 0, sizeof batch);
    batch.firstRow = rows_.size();
    for (int l = 0; l < kLanes; ++l) {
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
        if (g.normals > batch.normalSlots) batch.normalSlots = g.normals;
        if (g.frictions > batch.frictionSlots) batch.frictionSlots = g.frictions;
    }
    const int slots = batch.normalSlots + batch.frictionSlots;
    rows_.resize(batch.firstRow + slots);
    if (rows_.size() != batch.firstRow + slots) return;
    LaneRow* out = rows_.data() + batch.firstRow;
    std::memset(out, 0, sizeof(LaneRow) * static_cast<size_t>(slots));
    for (int l = 0; l < count; ++l) {
        const Group& g = groups_[lanes[l]];
        for (int k = 0; k < g.normals + g.frictions; ++k) {
            const SolverRow& r = rows[g.first + k];
            LaneRow& slot = out[k < g.normals ? k : batch.normalSlots + (k - g.normals)];
            for (int d = 0; d < 3; ++d) {
                slot.linear[d][l] = r.linear[d];
                slot.angularA[d][l] = r.angularA[d];
                slot.angularB[d][l] = r.angularB[d];
                slot.angularMassA[d][l] = r.angularMassA[d];
                slot.angularMassB[d][l] = r.angularMassB[d];
            }
            slot.effectiveMass[l] = r.effectiveMass;
            slot.impulse[l] = r.impulse;
            slot.maxImpulse[l] = r.maxImpulse;
            slot.parameter[l] = k < g.normals ? r.positionError : r.frictionCoefficient;
        }
    }
    batches_.push_back(batch);
}

void ContactBatches::unmark(SolverRow* rows) {
    for (const Group& g : groups_) {
        for (int k = 0; k < g.normals + g.frictions; ++k) rows[g.first + k].batched = false;
    }
    batches_.clear();
    rows_.clear();
}

void ContactBatches::build(SolverRow* rows, const SolverBody* bodies) {
    batches_.clear();
    rows_.clear();
    const int n = groups_.size();
    if (n == 0) return;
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
        colourOf_[i] = fitsBatch(rows, g) ? colours_.take(rows[g.first].bodyA, rows[g.first].bodyB) : -1;
    }
    int start[kColours + 1];
    sortByBucket(colourOf_.data(), n, kColours, start, order_.data());
    for (int c = 0; c < kColours; ++c) {
        for (int i = start[c]; i < start[c + 1]; i += kLanes) {
            int count = start[c + 1] - i < kLanes ? start[c + 1] - i : kLanes;
            const int before = batches_.size();
            pack(rows, bodies, order_.data() + i, count);
            if (batches_.size() != before + 1) {
                unmark(rows);
                return;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (colourOf_[i] < 0) continue;
        const Group& g = groups_[i];
        for (int k = 0; k < g.normals + g.frictions; ++k) rows[g.first + k].batched = true;
    }
}

KWZ_ALIGN_STACK void ContactBatches::warmStart(SolverBody* bodies) const {
    for (const Batch& batch : batches_) {
        BodyLanes a = gather(bodies, batch.bodyA);
        BodyLanes b = gather(bodies, batch.bodyB);
        const __m128 invMassA = _mm_loadu_ps(batch.invMassA);
        const __m128 invMassB = _mm_loadu_ps(batch.invMassB);
        const LaneRow* slots = rows_.data() + batch.firstRow;
        for (int k = 0; k < batch.normalSlots + batch.frictionSlots; ++k) {
            const LaneRow& s = slots[k];
            RowLanes r = loadRow(s);
            applyWarmImpulse(a, b, r, _mm_loadu_ps(s.impulse), invMassA, invMassB);
        }
        scatter(bodies, batch.bodyA, a);
        scatter(bodies, batch.bodyB, b);
    }
}

KWZ_ALIGN_STACK void ContactBatches::solve(SolverBody* bodies, float invH, float maxPushSpeed, bool useBias) {
    const __m128 zero = _mm_setzero_ps();
    const __m128 unbounded = _mm_set1_ps(kUnbounded);
    const __m128 stepRate = _mm_set1_ps(invH);
    const __m128 maxPush = _mm_set1_ps(maxPushSpeed);
    const __m128 minPush = _mm_set1_ps(-maxPushSpeed);
    const __m128 biasOn = useBias ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : zero;
    for (const Batch& batch : batches_) {
        BodyLanes a = gather(bodies, batch.bodyA);
        BodyLanes b = gather(bodies, batch.bodyB);
        const __m128 invMassA = _mm_loadu_ps(batch.invMassA);
        const __m128 invMassB = _mm_loadu_ps(batch.invMassB);
        const __m128 slop = _mm_loadu_ps(batch.allowedError);
        const __m128 minusSlop = _mm_sub_ps(zero, slop);
        const __m128 rate = _mm_loadu_ps(batch.biasRate);
        const Vec4x3 apart = sub(b.deltaPosition, a.deltaPosition);
        LaneRow* slots = rows_.data() + batch.firstRow;
        __m128 normalSum = zero;
        for (int k = 0; k < batch.normalSlots; ++k) {
            LaneRow& s = slots[k];
            RowLanes r = loadRow(s);
            // The error now, from the error at the start and the travel since.
            __m128 c = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(s.parameter), dot(r.linear, apart)),
                                             dot(r.angularA, a.deltaRotation)),
                                  dot(r.angularB, b.deltaRotation));
            // Within the slop no correction; apart only the approach that
            // closes the gap in the sub-step.
            __m128 error = select(_mm_cmpgt_ps(c, slop), _mm_sub_ps(c, slop),
                                  select(_mm_cmplt_ps(c, minusSlop), _mm_add_ps(c, slop), zero));
            __m128 push = _mm_min_ps(_mm_max_ps(_mm_mul_ps(rate, error), minPush), maxPush);
            __m128 bias = select(_mm_cmpgt_ps(c, zero), _mm_mul_ps(c, stepRate), _mm_and_ps(biasOn, push));
            __m128 jv = _mm_add_ps(_mm_add_ps(dot(r.linear, sub(b.velocity, a.velocity)), dot(r.angularA, a.omega)),
                                   dot(r.angularB, b.omega));
            __m128 impulse = _mm_loadu_ps(s.impulse);
            __m128 delta = _mm_mul_ps(_mm_sub_ps(zero, _mm_loadu_ps(s.effectiveMass)), _mm_add_ps(jv, bias));
            __m128 total = _mm_min_ps(_mm_max_ps(_mm_add_ps(impulse, delta), zero), unbounded);
            delta = _mm_sub_ps(total, impulse);
            _mm_storeu_ps(s.impulse, total);
            _mm_storeu_ps(s.maxImpulse, _mm_max_ps(_mm_loadu_ps(s.maxImpulse), total));
            normalSum = _mm_add_ps(normalSum, total);
            applyImpulse(a, b, r, delta, invMassA, invMassB);
        }
        for (int k = batch.normalSlots; k < batch.normalSlots + batch.frictionSlots; ++k) {
            LaneRow& s = slots[k];
            RowLanes r = loadRow(s);
            __m128 high = _mm_mul_ps(_mm_loadu_ps(s.parameter), normalSum);
            __m128 low = _mm_sub_ps(zero, high);
            __m128 jv = _mm_add_ps(_mm_add_ps(dot(r.linear, sub(b.velocity, a.velocity)), dot(r.angularA, a.omega)),
                                   dot(r.angularB, b.omega));
            __m128 impulse = _mm_loadu_ps(s.impulse);
            __m128 delta = _mm_mul_ps(_mm_sub_ps(zero, _mm_loadu_ps(s.effectiveMass)), jv);
            __m128 total = _mm_min_ps(_mm_max_ps(_mm_add_ps(impulse, delta), low), high);
            delta = _mm_sub_ps(total, impulse);
            _mm_storeu_ps(s.impulse, total);
            applyImpulse(a, b, r, delta, invMassA, invMassB);
        }
        scatter(bodies, batch.bodyA, a);
        scatter(bodies, batch.bodyB, b);
    }
}

void ContactBatches::store(SolverRow* rows) const {
    for (const Batch& batch : batches_) {
        const LaneRow* slots = rows_.data() + batch.firstRow;
        for (int l = 0; l < kLanes; ++l) {
            if (batch.group[l] < 0) continue;
            const Group& g = groups_[batch.group[l]];
            for (int k = 0; k < g.normals + g.frictions; ++k) {
                const LaneRow& s = slots[k < g.normals ? k : batch.normalSlots + (k - g.normals)];
                rows[g.first + k].impulse = s.impulse[l];
                rows[g.first + k].maxImpulse = s.maxImpulse[l];
            }
        }
    }
}

}  // namespace engine
