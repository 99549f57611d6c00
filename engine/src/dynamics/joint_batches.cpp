/*
 * Solves joint rows four joints at a time, one joint per SSE lane. build sorts the groups given to
 * addGroup by colour and shape, packs them into batches and marks their rows batched; groups that
 * don't fit stay in the scalar pass. warmStart, solve and project load the two bodies of a batch's
 * lanes, run blocks, single rows or both on those registers and write the bodies back, so two
 * lanes of a batch must not share a moving body. refresh repacks the geometry and store hands the
 * impulses back; both rely on the groups and row order that build saw.
 */
#include "dynamics/joint_batches.h"

#include <cstring>

#include "dynamics/sse_lanes.h"

namespace engine {

using namespace lanes;

static_assert(JointBatches::kLanes == lanes::kCount, "a batch is one SSE register wide");

namespace {

constexpr int kColours = BodyColours::kColours;
// Joints of one colour are sorted by shape (their numbers of blocks and
// single rows), so that the lanes of a batch have much the same rows to
// solve.
constexpr int kShapes = (JointBatches::kMaxBlocks + 1) * (JointBatches::kMaxSingles + 1);
// A bucket number is colour * kShapes + blocks * (kMaxSingles + 1) + singles, so a colour's shapes
// sit side by side and one range of buckets spans the colour.
constexpr int kBuckets = kColours * kShapes;

// The mask lanes are ints of 0 or -1; the cast keeps the bits, so -1 becomes the all-ones pattern
// that the and, andnot and select steps work with.
inline __m128 loadMask(const int* mask) { return _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask))); }

inline Vec4x3 add(const Vec4x3& a, const Vec4x3& b) {
    return {_mm_add_ps(a.x, b.x), _mm_add_ps(a.y, b.y), _mm_add_ps(a.z, b.z)};
}

// Moves the lanes' bodies along a block's three rows by amounts[k] each,
// as the scalar pass's pushBodies: impulses on the velocities, or
// displacements on the placements (linear, angular members).
template <Vec4x3 BodyLanes::*linear, Vec4x3 BodyLanes::*angular>
inline void pushBlock(BodyLanes& a, BodyLanes& b, const JointBatches::BlockLanes& s, const __m128* amounts,
                      __m128 invMassA, __m128 invMassB) {
    // The three rows are summed before the bodies are touched, and A gets the opposite linear push
    // through its negated inverse mass. The angular parts need no mass factor, as angularMassA and
    // angularMassB carry it already. A block of two rows has zeros in its third row, so that row
    // pushes nothing whatever its amount.
    Vec4x3 push{}, turnA{}, turnB{};
    for (int k = 0; k < 3; ++k) {
        addScaled(push, load3(s.linear[k]), amounts[k]);
        addScaled(turnA, load3(s.angularMassA[k]), amounts[k]);
        addScaled(turnB, load3(s.angularMassB[k]), amounts[k]);
    }
    addScaled(a.*linear, push, _mm_sub_ps(_mm_setzero_ps(), invMassA));
    a.*angular = add(a.*angular, turnA);
    addScaled(b.*linear, push, invMassB);
    b.*angular = add(b.*angular, turnB);
}

// amounts = M^-1 rhs * -1 for a block's inverse mass M, as the scalar
// Mat33 product: column by column.
inline void negatedInverseProduct(const JointBatches::BlockLanes& s, const __m128* rhs, __m128* amounts) {
    const __m128 minusOne = _mm_set1_ps(-1.0f);
    for (int i = 0; i < 3; ++i) {
        __m128 product = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_loadu_ps(s.inverseMass[0][i]), rhs[0]),
                                               _mm_mul_ps(_mm_loadu_ps(s.inverseMass[1][i]), rhs[1])),
                                    _mm_mul_ps(_mm_loadu_ps(s.inverseMass[2][i]), rhs[2]));
        amounts[i] = _mm_mul_ps(product, minusOne);
    }
}

// A projected block: no bias, impulse M^-1 (-J v), unbounded.
inline void solveBlock(BodyLanes& a, BodyLanes& b, JointBatches::BlockLanes& s, __m128 invMassA, __m128 invMassB) {
    // The velocity error is taken once, from the velocities before the block, because the inverse
    // mass solves the coupled rows together; updating the bodies between rows would count their
    // coupling twice. Without bounds the change goes onto the stored impulse with no clamp.
    const Vec4x3 relative = sub(b.velocity, a.velocity);
    __m128 rhs[3];
    for (int k = 0; k < 3; ++k) {
        rhs[k] = _mm_add_ps(_mm_add_ps(dot(load3(s.linear[k]), relative), dot(load3(s.angularA[k]), a.omega)),
                            dot(load3(s.angularB[k]), b.omega));
    }
    __m128 delta[3];
    negatedInverseProduct(s, rhs, delta);
    for (int i = 0; i < 3; ++i) _mm_storeu_ps(s.impulse[i], _mm_add_ps(_mm_loadu_ps(s.impulse[i]), delta[i]));
    pushBlock<&BodyLanes::velocity, &BodyLanes::omega>(a, b, s, delta, invMassA, invMassB);
}

// Moves the bodies so that a projected block's linearized position errors
// vanish.
inline void projectBlock(BodyLanes& a, BodyLanes& b, const JointBatches::BlockLanes& s, __m128 invMassA,
                         __m128 invMassB) {
    // The error now is the packed positionError plus the travel held in deltaPosition and
    // deltaRotation. With a packed error of 0.03 and a relative travel of -0.01 along the row,
    // 0.02 is left to remove. Impulses and velocities stay as they are.
    const Vec4x3 apart = sub(b.deltaPosition, a.deltaPosition);
    __m128 error[3];
    for (int k = 0; k < 3; ++k) {
        error[k] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(s.positionError[k]), dot(load3(s.linear[k]), apart)),
                                         dot(load3(s.angularA[k]), a.deltaRotation)),
                              dot(load3(s.angularB[k]), b.deltaRotation));
    }
    __m128 amount[3];
    negatedInverseProduct(s, error, amount);
    pushBlock<&BodyLanes::deltaPosition, &BodyLanes::deltaRotation>(a, b, s, amount, invMassA, invMassB);
}

// The pass's settings, one register each.
struct PassSettings {
    __m128 stepRate, maxPush, minPush, biasOn;
};

// Clamps the row's total impulse to its bounds, as the scalar clamp
// (value < low ? low : (value > high ? high : value)), and applies the
// change.
inline void clampAndApply(BodyLanes& a, BodyLanes& b, JointBatches::SingleLanes& s, const RowLanes& r,
                          __m128 impulse, __m128 delta, __m128 invMassA, __m128 invMassB) {
    const __m128 zero = _mm_setzero_ps();
    // The total is clamped, not the change, so a row can take back an earlier impulse: with
    // impulse 3, delta -5 and a lower bound of 0, the total becomes 0 and the bodies receive -3.
    const __m128 value = _mm_add_ps(impulse, delta);
    const __m128 low = _mm_loadu_ps(s.lower), high = _mm_loadu_ps(s.upper);
    const __m128 total = select(_mm_cmplt_ps(value, low), low, select(_mm_cmpgt_ps(value, high), high, value));
    delta = _mm_sub_ps(total, impulse);
    const __m128 maxImpulse = _mm_loadu_ps(s.maxImpulse);
    const __m128 raised = _mm_and_ps(_mm_cmpneq_ps(delta, zero), _mm_cmpgt_ps(total, maxImpulse));
    _mm_storeu_ps(s.maxImpulse, select(raised, total, maxImpulse));
    _mm_storeu_ps(s.impulse, total);
    applyImpulse(a, b, r, delta, invMassA, invMassB);
}

// A single row with its bias and softness at the present displacement, as
// the scalar pass's rowBias and solveRowSpan work it out.
inline void solveSingle(BodyLanes& a, BodyLanes& b, JointBatches::SingleLanes& s, const PassSettings& pass,
                        __m128 invMassA, __m128 invMassB) {
    const __m128 zero = _mm_setzero_ps();
    const RowLanes r = loadRow(s);
    const __m128 impulse = _mm_loadu_ps(s.impulse);
    const __m128 jv = rowVelocity(r, a, b);
    // One flag serves the whole slot. In a mixed slot the full path below comes to the same
    // formula for lanes without a position error, since their bias is 0, their mass scale 1 and
    // their impulse scale 0.
    if (!s.biased) {
        // No bias and no softness in any lane: delta = -m (J v - target).
        const __m128 delta = _mm_mul_ps(_mm_sub_ps(zero, _mm_loadu_ps(s.effectiveMass)),
                                        _mm_sub_ps(jv, _mm_loadu_ps(s.velocityTarget)));
        clampAndApply(a, b, s, r, impulse, delta, invMassA, invMassB);
        return;
    }
    const __m128 slop = _mm_loadu_ps(s.allowedError);
    const __m128 c = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(s.positionError),
                                                      dot(r.linear, sub(b.deltaPosition, a.deltaPosition))),
                                           dot(r.angularA, a.deltaRotation)),
                                dot(r.angularB, b.deltaRotation));
    // The slop is a dead zone cut off the error: with a slop of 0.01, c of 0.03 gives 0.02, c of
    // -0.03 gives -0.02 and c of 0.005 gives 0.
    const __m128 error = select(_mm_cmpgt_ps(c, slop), _mm_sub_ps(c, slop),
                                select(_mm_cmplt_ps(c, _mm_sub_ps(zero, slop)), _mm_add_ps(c, slop), zero));
    const __m128 hasError = loadMask(s.hasPositionError);
    // A speculative row apart only limits the approach to what closes the
    // gap in the sub-step; otherwise a biased pass corrects the error.
    const __m128 ahead = _mm_and_ps(loadMask(s.speculative), _mm_cmpgt_ps(c, zero));
    // Softness applies only to an error beyond the slop in a biased pass, and not to a speculative
    // row that is apart; elsewhere the row is rigid.
    const __m128 soft =
        _mm_andnot_ps(ahead, _mm_and_ps(_mm_and_ps(hasError, pass.biasOn), _mm_cmpneq_ps(error, zero)));
    const __m128 push = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(s.biasRate), error), pass.minPush), pass.maxPush);
    // The gap limit holds in passes without bias too. With c of 0.01 and a stepRate of 240 the
    // bias is 2.4, so a row with no impulse yet, no target and a lower bound of 0 leaves an
    // approach of up to 2.4 alone. The maxPush clamp covers only the correcting part.
    const __m128 bias =
        select(_mm_and_ps(hasError, ahead), _mm_mul_ps(c, pass.stepRate), _mm_and_ps(soft, push));
    const __m128 massScale = select(soft, _mm_loadu_ps(s.massScale), _mm_set1_ps(1.0f));
    const __m128 impulseScale = _mm_and_ps(soft, _mm_loadu_ps(s.impulseScale));

    const __m128 delta = _mm_sub_ps(
        _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(zero, _mm_loadu_ps(s.effectiveMass)), massScale),
                   _mm_sub_ps(_mm_add_ps(jv, bias), _mm_loadu_ps(s.velocityTarget))),
        _mm_mul_ps(impulseScale, impulse));
    clampAndApply(a, b, s, r, impulse, delta, invMassA, invMassB);
}

}  // namespace

JointBatches::JointBatches(Allocator* allocator)
    : groups_(allocator),
      bucketOf_(allocator),
      colours_(allocator),
      order_(allocator),
      batches_(allocator),
      blocks_(allocator),
      singles_(allocator) {}

void JointBatches::clear() {
    groups_.clear();
    batches_.clear();
    blocks_.clear();
    singles_.clear();
}

void JointBatches::addGroup(int first, int count) { groups_.push_back({first, count, 0, 0}); }

// Returns the number of blocks that lead the group, or -1 when the group has to stay in the scalar
// pass. The form accepted is whole blocks of two or three projected rows laid end to end, then at
// most kMaxSingles plain rows, with one pair of bodies throughout. A block of 3 rows followed by 2
// singles gives k = 3 and a result of 1; a result of 0 is valid and means singles only.
int JointBatches::batchBlocks(const SolverRow* rows, const RowBlock* blocks, const Group& g) const {
    if (g.count < 1) return -1;
    const SolverRow& lead = rows[g.first];
    // A lane loads A and B as separate copies and stores both, so with one body on both sides the
    // second store would overwrite the first.
    if (lead.bodyA == lead.bodyB) return -1;
    int k = 0, blockCount = 0;
    while (k < g.count && rows[g.first + k].block >= 0) {
        const RowBlock& block = blocks[rows[g.first + k].block];
        if (blockCount == kMaxBlocks || block.first != g.first + k || block.size < 2 || block.size > 3 ||
            k + block.size > g.count) {
            return -1;
        }
        for (int i = 0; i < block.size; ++i) {
            const SolverRow& r = rows[block.first + i];
            if (!r.projected || r.velocityTarget != 0.0f) return -1;
        }
        k += block.size;
        ++blockCount;
    }
    if (g.count - k > kMaxSingles) return -1;
    for (int i = 0; i < g.count; ++i) {
        const SolverRow& r = rows[g.first + i];
        if (r.bodyA != lead.bodyA || r.bodyB != lead.bodyB) return -1;
        // A block that follows a single row is turned away here, as the lanes run blocks before
        // singles, and so is a row tied to normal rows, as the lanes hold fixed bounds.
        if (i >= k && (r.block >= 0 || r.projected || r.normalCount != 0)) return -1;
    }
    return blockCount;
}

// Writes the geometry, masses and position errors but leaves the impulses alone, so refresh can
// call it without losing what the passes have gathered. Slots that a lane doesn't use are skipped
// and keep the zeros that pack put there.
void JointBatches::packRows(const SolverRow* rows, const RowBlock* blocks, const Batch& batch) {
    BlockLanes* blockSlots = blocks_.data() + batch.firstBlock;
    SingleLanes* singleSlots = singles_.data() + batch.firstSingle;
    for (int l = 0; l < kLanes; ++l) {
        if (batch.group[l] < 0) continue;
        const Group& g = groups_[batch.group[l]];
        int i = g.first;
        for (int k = 0; k < g.blocks; ++k) {
            const RowBlock& block = blocks[rows[i].block];
            BlockLanes& s = blockSlots[k];
            for (int j = 0; j < block.size; ++j) {
                const SolverRow& r = rows[i + j];
                for (int d = 0; d < 3; ++d) {
                    s.linear[j][d][l] = r.linear[d];
                    s.angularA[j][d][l] = r.angularA[d];
                    s.angularB[j][d][l] = r.angularB[d];
                    s.angularMassA[j][d][l] = r.angularMassA[d];
                    s.angularMassB[j][d][l] = r.angularMassB[d];
                }
                s.positionError[j][l] = r.positionError;
            }
            for (int column = 0; column < 3; ++column) {
                for (int d = 0; d < 3; ++d) s.inverseMass[column][d][l] = block.inverseMass.column(column)[d];
            }
            i += block.size;
        }
        for (int k = 0; i < g.first + g.count; ++k, ++i) {
            const SolverRow& r = rows[i];
            SingleLanes& s = singleSlots[k];
            for (int d = 0; d < 3; ++d) {
                s.linear[d][l] = r.linear[d];
                s.angularA[d][l] = r.angularA[d];
                s.angularB[d][l] = r.angularB[d];
                s.angularMassA[d][l] = r.angularMassA[d];
                s.angularMassB[d][l] = r.angularMassB[d];
            }
            s.effectiveMass[l] = r.effectiveMass;
            s.positionError[l] = r.positionError;
        }
    }
}

void JointBatches::pack(const SolverRow* rows, const RowBlock* blocks, const SolverBody* bodies, const int* lanes,
                        int count) {
    Batch batch;
    // Lanes without a joint keep body index 0 and zero inverse masses, and their zero rows give
    // that body no push.
    std::memset(&batch, 0, sizeof batch);
    batch.firstBlock = blocks_.size();
    batch.firstSingle = singles_.size();
    for (int l = 0; l < kLanes; ++l) {
        batch.group[l] = l < count ? lanes[l] : -1;
        if (l >= count) continue;
        const Group& g = groups_[lanes[l]];
        const SolverRow& lead = rows[g.first];
        batch.bodyA[l] = lead.bodyA;
        batch.bodyB[l] = lead.bodyB;
        batch.invMassA[l] = bodies[lead.bodyA].invMass;
        batch.invMassB[l] = bodies[lead.bodyB].invMass;
        if (g.blocks > batch.blockSlots) batch.blockSlots = g.blocks;
        if (g.singles > batch.singleSlots) batch.singleSlots = g.singles;
    }
    // The size check below stands in for an error return: on failure the batch isn't pushed, and
    // build notices that the number of batches didn't grow.
    blocks_.resize(batch.firstBlock + batch.blockSlots);
    singles_.resize(batch.firstSingle + batch.singleSlots);
    if (blocks_.size() != batch.firstBlock + batch.blockSlots ||
        singles_.size() != batch.firstSingle + batch.singleSlots) {
        return;
    }
    // Zeroing makes unused rows do nothing: zero directions push no body, and a single row with
    // both bounds 0 keeps its impulse at 0. It has to come before packRows, which fills only the
    // lanes and rows in use.
    for (int k = 0; k < batch.blockSlots; ++k) std::memset(&blocks_[batch.firstBlock + k], 0, sizeof(BlockLanes));
    for (int k = 0; k < batch.singleSlots; ++k) std::memset(&singles_[batch.firstSingle + k], 0, sizeof(SingleLanes));
    packRows(rows, blocks, batch);
    // What stays the same through the step: impulses from the warm start,
    // bounds and bias settings.
    for (int l = 0; l < count; ++l) {
        const Group& g = groups_[lanes[l]];
        int i = g.first;
        for (int k = 0; k < g.blocks; ++k) {
            const int size = blocks[rows[i].block].size;
            for (int j = 0; j < size; ++j) blocks_[batch.firstBlock + k].impulse[j][l] = rows[i + j].impulse;
            i += size;
        }
        for (int k = 0; i < g.first + g.count; ++k, ++i) {
            const SolverRow& r = rows[i];
            SingleLanes& s = singles_[batch.firstSingle + k];
            s.impulse[l] = r.impulse;
            s.maxImpulse[l] = r.maxImpulse;
            s.allowedError[l] = r.allowedError;
            s.velocityTarget[l] = r.velocityTarget;
            s.lower[l] = r.lower;
            s.upper[l] = r.upper;
            s.biasRate[l] = r.softness.biasRate;
            s.massScale[l] = r.softness.massScale;
            s.impulseScale[l] = r.softness.impulseScale;
            s.hasPositionError[l] = r.hasPositionError ? -1 : 0;
            s.speculative[l] = r.speculative ? -1 : 0;
            if (r.hasPositionError) s.biased = 1;
        }
    }
    batches_.push_back(batch);
}

// Sends the whole set of groups back to the scalar pass: their rows lose the flag and the packed
// data is dropped together, which keeps a row from being claimed by a batch that is gone. The
// groups themselves remain.
void JointBatches::unmark(SolverRow* rows) {
    for (const Group& g : groups_) {
        for (int k = 0; k < g.count; ++k) rows[g.first + k].batched = false;
    }
    batches_.clear();
    blocks_.clear();
    singles_.clear();
}

void JointBatches::build(SolverRow* rows, const RowBlock* blocks, const SolverBody* bodies, int bodyCount) {
    batches_.clear();
    blocks_.clear();
    singles_.clear();
    const int n = groups_.size();
    if (n == 0) return;
    bucketOf_.resize(n);
    order_.resize(n);
    if (!colours_.reset(bodyCount) || bucketOf_.size() != n || order_.size() != n) return;
    for (int i = 0; i < n; ++i) {
        Group& g = groups_[i];
        bucketOf_[i] = -1;
        g.blocks = batchBlocks(rows, blocks, g);
        if (g.blocks < 0) continue;
        int rowsInBlocks = 0;
        // Blocks lie end to end, so the sizes summed so far lead to the first row of the next one:
        // sizes 3 and 2 put the singles at offset 5.
        for (int k = 0; k < g.blocks; ++k) rowsInBlocks += blocks[rows[g.first + rowsInBlocks].block].size;
        g.singles = g.count - rowsInBlocks;
        const int colour = colours_.takeInOrder(rows[g.first].bodyA, rows[g.first].bodyB);
        // A joint that gets no colour keeps bucket -1 and stays in the scalar pass.
        if (colour >= 0) bucketOf_[i] = colour * kShapes + g.blocks * (kMaxSingles + 1) + g.singles;
    }
    int start[kBuckets + 1];
    sortByBucket(bucketOf_.data(), n, kBuckets, start, order_.data());
    // A batch may take joints of neighbouring shapes, so that a colour's
    // batches are full; its slots are those of its largest joint.
    for (int c = 0; c < kColours; ++c) {
        const int end = start[(c + 1) * kShapes];
        // A batch stays within one colour, since lanes that shared a moving body would overwrite
        // each other's result. Ten joints of a colour make batches of 4, 4 and 2, the last with
        // two empty lanes.
        for (int i = start[c * kShapes]; i < end; i += kLanes) {
            const int count = end - i < kLanes ? end - i : kLanes;
            const int before = batches_.size();
            pack(rows, blocks, bodies, order_.data() + i, count);
            if (batches_.size() != before + 1) {
                unmark(rows);
                return;
            }
        }
    }
    // Rows are flagged only after the last batch is packed, so running out of memory halfway can't
    // leave some joints batched and others not.
    for (int i = 0; i < n; ++i) {
        if (bucketOf_[i] < 0) continue;
        const Group& g = groups_[i];
        for (int k = 0; k < g.count; ++k) rows[g.first + k].batched = true;
    }
}

// The groups and the layout of their rows must be as they were at build, because the batches find
// rows by position. Impulses, bounds, softness and the bodies' inverse masses keep their packed
// values.
void JointBatches::refresh(const SolverRow* rows, const RowBlock* blocks) {
    for (const Batch& batch : batches_) packRows(rows, blocks, batch);
}

// Batches run one after another, so a body that appears in two colours carries the velocities from
// the first into the second. The stored impulses are applied in full and not changed.
KWZ_ALIGN_STACK void JointBatches::warmStart(SolverBody* bodies) const {
    for (const Batch& batch : batches_) {
        BodyLanes a = gather(bodies, batch.bodyA);
        BodyLanes b = gather(bodies, batch.bodyB);
        const __m128 invMassA = _mm_loadu_ps(batch.invMassA);
        const __m128 invMassB = _mm_loadu_ps(batch.invMassB);
        for (int k = 0; k < batch.blockSlots; ++k) {
            const BlockLanes& s = blocks_[batch.firstBlock + k];
            const __m128 impulses[3] = {_mm_loadu_ps(s.impulse[0]), _mm_loadu_ps(s.impulse[1]),
                                        _mm_loadu_ps(s.impulse[2])};
            pushBlock<&BodyLanes::velocity, &BodyLanes::omega>(a, b, s, impulses, invMassA, invMassB);
        }
        for (int k = 0; k < batch.singleSlots; ++k) {
            const SingleLanes& s = singles_[batch.firstSingle + k];
            applyWarmImpulse(a, b, loadRow(s), _mm_loadu_ps(s.impulse), invMassA, invMassB);
        }
        scatter(bodies, batch.bodyA, a);
        scatter(bodies, batch.bodyB, b);
    }
}

// Within a batch the blocks come before the singles, so the single rows have the last word on the
// velocities. With skipBlocks set, a batch made of blocks alone is spared the load and store.
KWZ_ALIGN_STACK void JointBatches::solve(SolverBody* bodies, float invH, float maxPushSpeed, bool useBias,
                                         bool skipBlocks) {
    const PassSettings pass{_mm_set1_ps(invH), _mm_set1_ps(maxPushSpeed), _mm_set1_ps(-maxPushSpeed),
                            useBias ? _mm_castsi128_ps(_mm_set1_epi32(-1)) : _mm_setzero_ps()};
    for (const Batch& batch : batches_) {
        if (skipBlocks && batch.singleSlots == 0) continue;
        BodyLanes a = gather(bodies, batch.bodyA);
        BodyLanes b = gather(bodies, batch.bodyB);
        const __m128 invMassA = _mm_loadu_ps(batch.invMassA);
        const __m128 invMassB = _mm_loadu_ps(batch.invMassB);
        if (!skipBlocks) {
            for (int k = 0; k < batch.blockSlots; ++k) solveBlock(a, b, blocks_[batch.firstBlock + k], invMassA, invMassB);
        }
        for (int k = 0; k < batch.singleSlots; ++k) {
            solveSingle(a, b, singles_[batch.firstSingle + k], pass, invMassA, invMassB);
        }
        scatter(bodies, batch.bodyA, a);
        scatter(bodies, batch.bodyB, b);
    }
}

// Works on displacements alone, hence the extra argument to scatter that the velocity passes leave
// out. Batches without blocks are passed over, as single rows correct their errors through the
// bias in solve.
KWZ_ALIGN_STACK void JointBatches::project(SolverBody* bodies) const {
    for (const Batch& batch : batches_) {
        if (batch.blockSlots == 0) continue;
        BodyLanes a = gather(bodies, batch.bodyA);
        BodyLanes b = gather(bodies, batch.bodyB);
        const __m128 invMassA = _mm_loadu_ps(batch.invMassA);
        const __m128 invMassB = _mm_loadu_ps(batch.invMassB);
        for (int k = 0; k < batch.blockSlots; ++k) projectBlock(a, b, blocks_[batch.firstBlock + k], invMassA, invMassB);
        scatter(bodies, batch.bodyA, a, true);
        scatter(bodies, batch.bodyB, b, true);
    }
}

// Writes into the rows that build packed, so it must run before they are rearranged. Block rows
// get only their impulse, since the lanes track no largest impulse for blocks.
void JointBatches::store(SolverRow* rows) const {
    for (const Batch& batch : batches_) {
        for (int l = 0; l < kLanes; ++l) {
            if (batch.group[l] < 0) continue;
            const Group& g = groups_[batch.group[l]];
            const int end = g.first + g.count;
            int i = g.first;
            for (int k = 0; k < g.blocks; ++k) {
                const BlockLanes& s = blocks_[batch.firstBlock + k];
                const int block = rows[i].block;
                // A block's rows are found as the run that shares one block index, so for a block
                // of two the third value in the lanes isn't read.
                for (int j = 0; i < end && rows[i].block == block; ++i, ++j) rows[i].impulse = s.impulse[j][l];
            }
            for (int k = 0; i < end; ++k, ++i) {
                const SingleLanes& s = singles_[batch.firstSingle + k];
                rows[i].impulse = s.impulse[l];
                rows[i].maxImpulse = s.maxImpulse[l];
            }
        }
    }
}

}  // namespace engine
