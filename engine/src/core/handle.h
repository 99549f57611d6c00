// Handles: the 32-bit values the flat API hands out instead of pointers.
//
//   bits 28..31 kind, 25..27 world slot, 16..24 generation, 0..15 index
//
// A handle names a slot of its world's table for its kind; the slot's
// generation changes when the object dies, so a dead handle never resolves
// to a newer object (Box2D ids work the same way). Freed slots wait in a
// FIFO and are reused only once kHandleReuseDelay others are waiting, so a
// slot's 9-bit generation wraps only after hundreds of thousands of
// create/destroy cycles. Worlds use the index bits as more generation.
#pragma once

#include <cstdint>

#include "core/memory.h"

namespace engine {

enum class HandleKind : uint32_t { None = 0, World = 1, Body = 2, Collision = 3, Material = 4, Contact = 5, Joint = 6,
                                RagDoll = 7, Bone = 8 };

constexpr int kMaxWorlds = 8;
constexpr int kMaxHandleIndex = 0xFFFF;
constexpr int kHandleReuseDelay = 256;

constexpr uint32_t makeHandle(HandleKind kind, int worldSlot, uint32_t generation, int index) {
    return (static_cast<uint32_t>(kind) << 28) | (static_cast<uint32_t>(worldSlot & 7) << 25) |
           ((generation & 0x1FFu) << 16) | static_cast<uint32_t>(index & 0xFFFF);
}
constexpr HandleKind handleKind(uint32_t h) { return static_cast<HandleKind>(h >> 28); }
constexpr int handleWorldSlot(uint32_t h) { return static_cast<int>((h >> 25) & 7u); }
constexpr uint32_t handleGeneration(uint32_t h) { return (h >> 16) & 0x1FFu; }
constexpr int handleIndex(uint32_t h) { return static_cast<int>(h & 0xFFFFu); }

// World handles: kind, slot and a 25-bit generation.
constexpr uint32_t makeWorldHandle(int slot, uint32_t generation) {
    return (static_cast<uint32_t>(HandleKind::World) << 28) | (static_cast<uint32_t>(slot & 7) << 25) |
           (generation & 0x1FFFFFFu);
}

// The API's opaque pointer types carry handle values, never addresses.
template <class T>
T* toApi(uint32_t handle) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(handle));
}
template <class T>
uint32_t fromApi(const T* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

template <class T>
class HandleTable {
public:
    HandleTable(Allocator* allocator, HandleKind kind, int worldSlot)
        : slots_(allocator), freeQueue_(allocator), kind_(kind), worldSlot_(worldSlot) {}

    // 0 when the table is full or memory ran out.
    uint32_t add(T* object) {
        int index;
        if (freeQueue_.size() - freeHead_ > kHandleReuseDelay || slots_.size() > kMaxHandleIndex) {
            if (freeHead_ == freeQueue_.size()) return 0;
            index = freeQueue_[freeHead_++];
            if (freeHead_ > 1024 && freeHead_ * 2 > freeQueue_.size()) compactQueue();
        } else {
            index = slots_.size();
            slots_.push_back(Slot{});
            if (slots_.size() != index + 1) return 0;
        }
        slots_[index].object = object;
        return makeHandle(kind_, worldSlot_, slots_[index].generation, index);
    }

    // Null for a handle of another kind or world, a free slot or an old generation.
    T* resolve(uint32_t handle) const {
        if (handleKind(handle) != kind_ || handleWorldSlot(handle) != worldSlot_) return nullptr;
        int index = handleIndex(handle);
        if (index >= slots_.size()) return nullptr;
        const Slot& slot = slots_[index];
        if (!slot.object || slot.generation != handleGeneration(handle)) return nullptr;
        return slot.object;
    }

    void remove(uint32_t handle) {
        if (!resolve(handle)) return;
        Slot& slot = slots_[handleIndex(handle)];
        slot.object = nullptr;
        slot.generation = static_cast<uint16_t>((slot.generation + 1) & 0x1FFu);
        freeQueue_.push_back(handleIndex(handle));
    }

private:
    struct Slot {
        T* object = nullptr;
        uint16_t generation = 0;
    };

    void compactQueue() {
        int n = 0;
        for (int i = freeHead_; i < freeQueue_.size(); ++i) freeQueue_[n++] = freeQueue_[i];
        freeQueue_.resize(n);
        freeHead_ = 0;
    }

    Array<Slot> slots_;
    Array<int> freeQueue_;
    int freeHead_ = 0;
    HandleKind kind_;
    int worldSlot_;
};

}  // namespace engine
