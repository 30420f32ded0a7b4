#include "engine/core/SlabPool.h"

#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TILECARDS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TILECARDS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TILECARDS_POISON(p, n) ((void)(p), (void)(n))
#define TILECARDS_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine {
namespace {

constexpr std::size_t kGrain = 16;  // the allocator's alignment, and the step between size classes
constexpr std::size_t kLargest = 1024;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Pools {
    std::mutex mutex;
    FreeBlock* free[kClasses] = {};
    std::vector<void*> chunks;  // kept for the process's life: blocks are only reused
    std::size_t live = 0;
};

Pools& P() {
    static Pools* pools = new Pools;  // never destroyed: objects may be freed during static destruction
    return *pools;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain - 1; }

// Carves a new chunk into blocks of the class and puts them on its free list, lowest address first.
void Refill(Pools& p, std::size_t cls) {
    std::size_t block = (cls + 1) * kGrain;
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    p.chunks.push_back(chunk);
    std::size_t count = kChunkBytes / block;
    FreeBlock* head = p.free[cls];
    for (std::size_t i = count; i-- > 0;) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + i * block);
        b->next = head;
        head = b;
        TILECARDS_POISON(chunk + i * block, block);
    }
    p.free[cls] = head;
}

}  // namespace

void* SlabPool::Allocate(std::size_t size) {
    if (size == 0) size = 1;
    if (size > kLargest) return ::operator new(size);
    std::size_t cls = ClassOf(size);
    Pools& p = P();
    std::lock_guard lock(p.mutex);
    if (!p.free[cls]) Refill(p, cls);
    FreeBlock* b = p.free[cls];
    TILECARDS_UNPOISON(b, (cls + 1) * kGrain);
    p.free[cls] = b->next;
    ++p.live;
    return b;
}

void SlabPool::Free(void* block, std::size_t size) noexcept {
    if (!block) return;
    if (size == 0) size = 1;
    if (size > kLargest) {
        ::operator delete(block);
        return;
    }
    std::size_t cls = ClassOf(size);
    Pools& p = P();
    std::lock_guard lock(p.mutex);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = p.free[cls];
    p.free[cls] = b;
    --p.live;
    TILECARDS_POISON(block, (cls + 1) * kGrain);
}

std::size_t SlabPool::LiveBlocks() {
    Pools& p = P();
    std::lock_guard lock(p.mutex);
    return p.live;
}

}  // namespace engine
