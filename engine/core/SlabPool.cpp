#include "engine/core/SlabPool.h"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/Log.h"

#if defined(TILECARDS_ASAN)
#include <sanitizer/asan_interface.h>
#define TILECARDS_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TILECARDS_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#define TILECARDS_NO_ASAN __attribute__((no_sanitize_address))
#else
#define TILECARDS_POISON(p, n) ((void)(p), (void)(n))
#define TILECARDS_UNPOISON(p, n) ((void)(p), (void)(n))
#define TILECARDS_NO_ASAN
#endif

namespace engine {

// What a freed block holds. Its first 8 bytes are left alone: they hold the object's vtable pointer, through
// which a second delete reaches the check (under AddressSanitizer the allocator keeps its own word there).
struct PackedBlocks::FreeBlock {
    void* untouched;
    FreeBlock* next;        // the next free block of its class (packed blocks only)
    std::uint64_t mark;     // kFreedMark while free
    const char* className;  // what it held, for the message
};

namespace {

// Not a pointer (no address of this form exists) and not the start of a live object's fields.
constexpr std::uint64_t kFreedMark = 0xF4EE'D0B1'0C4E'F4EEull;
// The smallest block: room for the mark.
constexpr std::size_t kMarkedBytes = 4 * sizeof(void*);
static_assert(kMarkedBytes == 32);

std::size_t Padded(std::size_t size) { return std::max(size, kMarkedBytes); }

// The mark of a freed block may lie in memory the sanitizer has poisoned: read around it.
TILECARDS_NO_ASAN const char* FreedClass(const void* block, bool& freed) {
    auto* words = static_cast<const volatile std::uint64_t*>(block);
    freed = words[2] == kFreedMark;
    return freed ? reinterpret_cast<const char*>(static_cast<std::uintptr_t>(words[3])) : nullptr;
}

void SetMark(void* block, const char* className) {
    auto* words = static_cast<std::uint64_t*>(block);
    words[2] = kFreedMark;
    words[3] = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(className));
}

void ClearMark(void* block) { static_cast<std::uint64_t*>(block)[2] = 0; }

[[noreturn]] void DoubleFree(const char* className, std::size_t size) {
    std::string name;
    if (className) {
        int status = 0;
        char* readable = abi::__cxa_demangle(className, nullptr, nullptr, &status);
        name = status == 0 && readable ? readable : className;
        std::free(readable);
    } else {
        name = "block of " + std::to_string(size) + " bytes";
    }
    Log::Fatal("SlabPool: double free of a " + name + " (freed again after it was destroyed)");
}

void CheckMark(const void* block, std::size_t size) {
    bool freed = false;
    const char* name = FreedClass(block, freed);
    if (freed) DoubleFree(name, size);
}

std::atomic<std::size_t> liveBlocks{0};

#if !defined(TILECARDS_ASAN)
PackedBlocks& ProcessBlocks() {
    static PackedBlocks* blocks = new PackedBlocks;  // never destroyed: objects may be freed during static destruction
    return *blocks;
}
#endif

}  // namespace

// --- PackedBlocks

PackedBlocks::~PackedBlocks() {
    for (void* chunk : chunks) {
        TILECARDS_UNPOISON(chunk, kChunkBytes);
        ::operator delete(chunk);
    }
}

void PackedBlocks::Append(std::size_t cls, FreeBlock* block) {
    FreeList& list = free[cls];
    block->next = nullptr;
    if (list.tail) {
        TILECARDS_UNPOISON(list.tail, sizeof(FreeBlock));
        list.tail->next = block;
        TILECARDS_POISON(list.tail, sizeof(FreeBlock));
    } else {
        list.head = block;
    }
    list.tail = block;
}

// Carves a new chunk into blocks of the class and queues them, lowest address first.
void PackedBlocks::Refill(std::size_t cls) {
    std::size_t block = (cls + 1) * kGrain;
    char* chunk = static_cast<char*>(::operator new(kChunkBytes));
    chunks.push_back(chunk);
    for (std::size_t at = 0; at + block <= kChunkBytes; at += block) {
        auto* b = reinterpret_cast<FreeBlock*>(chunk + at);
        SetMark(b, nullptr);
        Append(cls, b);
        TILECARDS_POISON(b, block);
    }
}

void* PackedBlocks::Allocate(std::size_t size) {
    std::size_t cls = (Padded(size) + kGrain - 1) / kGrain - 1;
    std::lock_guard lock(mutex);
    if (!free[cls].head) Refill(cls);
    FreeBlock* b = free[cls].head;
    TILECARDS_UNPOISON(b, (cls + 1) * kGrain);
    free[cls].head = b->next;
    if (!free[cls].head) free[cls].tail = nullptr;
    ClearMark(b);
    ++live;
    return b;
}

void PackedBlocks::Free(void* block, std::size_t size, const char* className) noexcept {
    std::size_t cls = (Padded(size) + kGrain - 1) / kGrain - 1;
    std::lock_guard lock(mutex);
    CheckMark(block, size);
    auto* b = static_cast<FreeBlock*>(block);
    SetMark(b, className);
    Append(cls, b);
    --live;
    TILECARDS_POISON(block, (cls + 1) * kGrain);
}

std::size_t PackedBlocks::Live() const {
    std::lock_guard lock(mutex);
    return live;
}

// --- SlabPool

void* SlabPool::Allocate(std::size_t size) {
    void* block;
#if defined(TILECARDS_ASAN)
    block = ::operator new(Padded(size));
    ClearMark(block);
#else
    block = size <= PackedBlocks::kLargest ? ProcessBlocks().Allocate(size) : ::operator new(size);
#endif
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void SlabPool::Free(void* block, std::size_t size, const char* className) noexcept {
    if (!block) return;
#if defined(TILECARDS_ASAN)
    CheckMark(block, size);
    SetMark(block, className);
    ::operator delete(block, Padded(size));
#else
    if (size <= PackedBlocks::kLargest) {
        ProcessBlocks().Free(block, size, className);
    } else {
        ::operator delete(block, size);  // the global allocator catches a double free of its blocks itself
    }
#endif
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

void SlabPool::CheckNotFreed(const void* block) noexcept {
    if (block) CheckMark(block, 0);
}

std::size_t SlabPool::LiveBlocks() { return liveBlocks.load(std::memory_order_relaxed); }

bool SlabPool::Packed() {
#if defined(TILECARDS_ASAN)
    return false;
#else
    return true;
#endif
}

}  // namespace engine
