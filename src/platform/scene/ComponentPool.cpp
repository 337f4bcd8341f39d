// Size-class pools for components. Components of one class are created together (a scene load, a
// burst of copies) and walked together every frame; drawing them from one pool keeps that walk dense.

#include "platform/scene/Component.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace nr {

namespace {
constexpr size_t kGranule = 16;
constexpr size_t kMaxPooled = 1024;
constexpr size_t kChunkBytes = 64 * 1024;

struct FreeNode {
    FreeNode* next;
};

struct Pools {
    std::mutex mutex;
    FreeNode* free[kMaxPooled / kGranule + 1] = {};
    std::vector<void*> chunks;

    ~Pools() {
        for (void* c : chunks) std::free(c);
    }

    void* allocate(size_t size) {
        size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex);
        if (!free[cls]) refill(cls);
        FreeNode* n = free[cls];
        free[cls] = n->next;
        return n;
    }
    void release(void* p, size_t size) {
        size_t cls = (size + kGranule - 1) / kGranule;
        std::lock_guard lock(mutex);
        auto* n = static_cast<FreeNode*>(p);
        n->next = free[cls];
        free[cls] = n;
    }
    void refill(size_t cls) {
        size_t bytes = cls * kGranule;
        void* chunk = std::aligned_alloc(kGranule, kChunkBytes);
        if (!chunk) throw std::bad_alloc();
        chunks.push_back(chunk);
        // Thread the chunk front to back so that consecutive allocations are consecutive in memory.
        auto* base = static_cast<char*>(chunk);
        size_t count = kChunkBytes / bytes;
        for (size_t i = count; i-- > 0;) {
            auto* n = reinterpret_cast<FreeNode*>(base + i * bytes);
            n->next = free[cls];
            free[cls] = n;
        }
    }
};

Pools& pools() {
    static Pools* p = new Pools;  // never destroyed: components may outlive static destruction order
    return *p;
}
}  // namespace

// Under the address sanitizer every component is its own heap block, so that a component used after
// it was freed is caught rather than read from a pool slot.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooling = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooling = false;
#else
constexpr bool kPooling = true;
#endif
#else
constexpr bool kPooling = true;
#endif

void* Component::operator new(size_t size) {
    if (!kPooling || size > kMaxPooled) return ::operator new(size);
    return pools().allocate(size);
}

void Component::operator delete(void* p, size_t size) {
    if (!p) return;
    if (!kPooling || size > kMaxPooled) {
        ::operator delete(p);
        return;
    }
    pools().release(p, size);
}

}  // namespace nr
