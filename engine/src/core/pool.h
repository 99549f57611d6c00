// Fixed-size blocks carved from pages of the world allocator, for objects
// made and freed every few steps (bodies, contacts). Pages live until the
// pool dies, so addresses stay stable and nothing is returned mid-step.
#pragma once

#include <new>
#include <utility>

#include "core/memory.h"

namespace engine {

template <class T, int kBlocksPerPage = 128>
class Pool {
public:
    explicit Pool(Allocator* allocator) : allocator_(allocator) {}
    ~Pool() {
        while (pages_) {
            Page* next = pages_->next;
            allocator_->free(pages_, static_cast<int>(sizeof(Page)));
            pages_ = next;
        }
    }
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    template <class... A>
    T* create(A&&... args) {
        if (!freeList_ && !addPage()) return nullptr;
        Block* block = freeList_;
        freeList_ = block->next;
        return new (block->storage) T(std::forward<A>(args)...);
    }
    void destroy(T* object) {
        if (!object) return;
        object->~T();
        Block* block = reinterpret_cast<Block*>(object);
        block->next = freeList_;
        freeList_ = block;
    }

private:
    union Block {
        Block* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };
    struct Page {
        Page* next;
        Block blocks[kBlocksPerPage];
    };

    bool addPage() {
        void* memory = allocator_->alloc(static_cast<int>(sizeof(Page)));
        if (!memory) return false;
        Page* page = static_cast<Page*>(memory);
        page->next = pages_;
        pages_ = page;
        for (int i = kBlocksPerPage - 1; i >= 0; --i) {
            page->blocks[i].next = freeList_;
            freeList_ = &page->blocks[i];
        }
        return true;
    }

    Allocator* allocator_;
    Page* pages_ = nullptr;
    Block* freeList_ = nullptr;
};

}  // namespace engine
