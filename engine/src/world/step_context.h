// What the stages of one update hand each other: the bodies it simulates,
// the islands, and where each constraint's solver rows went. The world
// keeps one between updates only so that its arrays keep their capacity.
#pragma once

#include <cstdint>

#include "core/memory.h"
#include "joints/joint_rows.h"
#include "world/contact_rows.h"

namespace engine {

struct Body;

// A joint's rows in the solver; rowIndex[k] is -1 for a row the solver
// refused (it moves nothing).
struct JointRowRange {
    Joint* joint = nullptr;
    int rowIndex[kMaxJointRows];
    int count = 0;
    int blocks[2] = {-1, -1};  // solver blocks of the row groups
    JointRowChoice choice;
};

struct StepContext {
    explicit StepContext(Allocator* allocator)
        : simulated(allocator),
          islandParents(allocator),
          jointRows(allocator),
          contactRows(allocator),
          poses(allocator),
          poseStamp(allocator) {}

    float dt = 0.0f;                 // of the sub-step
    Array<Body*> simulated;          // the bodies integrated this sub-step
    Array<int> islandParents;        // union-find of the islands
    Array<JointRowRange> jointRows;  // joint rows come first in the solver
    Array<ContactRowRange> contactRows;

    // Joint rows under construction, and the bodies' placements in the
    // solve by solver index, valid where poseStamp equals poseSerial.
    JointRowSet rowSet;
    Array<JointPose> poses;
    Array<uint32_t> poseStamp;
    uint32_t poseSerial = 0;
};

}  // namespace engine
