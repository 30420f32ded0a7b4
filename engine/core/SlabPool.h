#pragma once
// Storage for engine objects (game objects and components), packed by size: objects of one class made one after
// another lie side by side, so that the frame's walks over thousands of them read memory in order instead of
// jumping across the heap. Blocks are reused by later objects of the same size class and never given back to the
// system. Sizes above the largest class, and over-aligned types, go to the global allocator.
//
// Thread-safe. Under AddressSanitizer free blocks are poisoned, so a use after destruction is still reported.
#include <cstddef>

namespace engine {

struct SlabPool {
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;

    // Blocks handed out and not yet freed, for tests.
    static std::size_t LiveBlocks();
};

}  // namespace engine
