#pragma once
// Storage for engine objects (game objects and components), packed by size: objects of one class made one after
// another lie side by side, so that the frame's walks over thousands of them read memory in order instead of
// jumping across the heap. Under AddressSanitizer each object goes to the global allocator instead, so that the
// sanitizers see it whole: its red zones, the stack that freed it, and its leak.
//
// Sizes above PackedBlocks::kLargest go to the global allocator in every build (over-aligned types too, through
// Object's own operators).
//
// A freed block is marked, and freeing it again is a fatal error naming the class it held (a large block outside
// AddressSanitizer is left to the global allocator's own check). Freed blocks are reused first in, first out, so
// a stale pointer does not read the next object of its class at once. Thread-safe.
#include <cstddef>
#include <mutex>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define TILECARDS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TILECARDS_ASAN 1
#endif
#endif

namespace engine {

struct SlabPool {
    static void* Allocate(std::size_t size);
    // `className`: the type that lived in the block as typeid names it (or null for a raw block), for the message
    // should the block be freed again.
    static void Free(void* block, std::size_t size, const char* className = nullptr) noexcept;
    // A fatal error when the block is marked freed: a double free, named by the class the block held.
    static void CheckNotFreed(const void* block) noexcept;

    // Blocks handed out and not yet freed, for tests.
    static std::size_t LiveBlocks();
    // Whether objects are packed here (false under AddressSanitizer).
    static bool Packed();
};

// The packed blocks themselves: size classes of 16 bytes up to kLargest, carved from chunks kept for the process's
// life. SlabPool keeps one outside AddressSanitizer; tests make their own. Under AddressSanitizer its free blocks
// are poisoned.
class PackedBlocks {
public:
    static constexpr std::size_t kLargest = 4096;

    PackedBlocks() = default;
    ~PackedBlocks();  // gives the chunks back: every block must be free by then
    PackedBlocks(const PackedBlocks&) = delete;
    PackedBlocks& operator=(const PackedBlocks&) = delete;

    // `size` at most kLargest.
    void* Allocate(std::size_t size);
    void Free(void* block, std::size_t size, const char* className) noexcept;
    std::size_t Live() const;

private:
    struct FreeBlock;
    static constexpr std::size_t kGrain = 16;
    static constexpr std::size_t kChunkBytes = 64 * 1024;
    static constexpr std::size_t kClasses = kLargest / kGrain;
    struct FreeList {
        FreeBlock* head = nullptr;
        FreeBlock* tail = nullptr;
    };
    void Refill(std::size_t cls);
    void Append(std::size_t cls, FreeBlock* block);

    mutable std::mutex mutex;
    FreeList free[kClasses];
    std::vector<void*> chunks;
    std::size_t live = 0;
};

}  // namespace engine
