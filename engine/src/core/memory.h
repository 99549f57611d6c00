// Every block a world owns comes from the world's two callbacks, so a host
// that counts or pools memory sees all of it. Allocator wraps the callbacks;
// Array is the one growable container of the engine core.
#pragma once

#include <cstdlib>
#include <new>
#include <utility>

namespace engine {

struct Allocator {
    void* (*allocate)(int size) = nullptr;
    void (*release)(void* block, int size) = nullptr;

    // A missing callback falls back to malloc/free. A request that cannot be
    // met returns null; sizes below 1 are rounded up to 1.
    void* alloc(int size) {
        if (size < 1) size = 1;
        return allocate ? allocate(size) : std::malloc(static_cast<size_t>(size));
    }
    void free(void* p, int size) {
        if (!p) return;
        if (size < 1) size = 1;
        if (release) {
            release(p, size);
        } else {
            std::free(p);
        }
    }

    // Null when the block cannot be had.
    template <class T, class... A>
    T* create(A&&... args) {
        void* p = alloc(static_cast<int>(sizeof(T)));
        return p ? new (p) T(std::forward<A>(args)...) : nullptr;
    }
    template <class T>
    void destroy(T* p) {
        if (!p) return;
        p->~T();
        free(p, static_cast<int>(sizeof(T)));
    }
};

// Contiguous, growable, move-only. Grows by doubling; removeSwap keeps
// removal O(1) at the cost of order. Indices are ints, as everywhere in the
// engine. If the allocator fails, growth stops and the array keeps its old
// contents (push_back then drops the element).
template <class T>
class Array {
public:
    explicit Array(Allocator* allocator) : allocator_(allocator) {}
    ~Array() {
        clear();
        allocator_->free(data_, capacity_ * static_cast<int>(sizeof(T)));
    }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    Array(Array&& o) noexcept : allocator_(o.allocator_), data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
        o.data_ = nullptr;
        o.size_ = o.capacity_ = 0;
    }
    Array& operator=(Array&& o) noexcept {
        if (this != &o) {
            this->~Array();
            new (this) Array(std::move(o));
        }
        return *this;
    }

    int size() const { return size_; }
    bool empty() const { return size_ == 0; }
    int capacity() const { return capacity_; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T& back() { return data_[size_ - 1]; }
    const T& back() const { return data_[size_ - 1]; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

    void push_back(const T& v) {
        if (size_ == capacity_ && !grow(capacity_ ? doubled() : 8)) return;
        new (data_ + size_) T(v);
        ++size_;
    }
    void pop_back() { data_[--size_].~T(); }
    void clear() {
        for (int i = 0; i < size_; ++i) data_[i].~T();
        size_ = 0;
    }
    // Keeps the capacity; new elements are value-initialised. Grows to at
    // least twice the capacity, so growing by steps costs O(log n) moves.
    void resize(int n) {
        if (n > capacity_ && !grow(n > doubled() ? n : doubled())) return;
        for (int i = size_; i < n; ++i) new (data_ + i) T();
        for (int i = n; i < size_; ++i) data_[i].~T();
        size_ = n;
    }
    void reserve(int n) {
        if (n > capacity_) grow(n);
    }
    // Moves the last element into slot i.
    void removeSwap(int i) {
        if (i != size_ - 1) data_[i] = std::move(data_[size_ - 1]);
        pop_back();
    }

private:
    int doubled() const { return capacity_ > kMaxBytes / 2 ? kMaxBytes : 2 * capacity_; }
    // Fails for a block whose size in bytes does not fit an int.
    bool grow(int capacity) {
        if (capacity <= 0 || capacity > kMaxBytes / static_cast<int>(sizeof(T))) return false;
        T* block = static_cast<T*>(allocator_->alloc(capacity * static_cast<int>(sizeof(T))));
        if (!block) return false;
        for (int i = 0; i < size_; ++i) {
            new (block + i) T(std::move(data_[i]));
            data_[i].~T();
        }
        allocator_->free(data_, capacity_ * static_cast<int>(sizeof(T)));
        data_ = block;
        capacity_ = capacity;
        return true;
    }

    static constexpr int kMaxBytes = 0x7fffffff;

    Allocator* allocator_;
    T* data_ = nullptr;
    int size_ = 0;
    int capacity_ = 0;
};

}  // namespace engine
