// The engine's object storage: packed blocks side by side and reused first in, first out; every block counted
// until freed; a double free a fatal error naming the class; and under AddressSanitizer a destroyed component
// reported with the stack that freed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/SlabPool.h"
#include "tests/support/EngineFixture.h"

#if defined(TILECARDS_ASAN)
#include <sanitizer/lsan_interface.h>
#endif

using namespace engine;

namespace {

class Counter : public Component {
public:
    int value = 0;
    char padding[200] = {};
};

class SlabPoolTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The decoder pool's threads may be running in this process: the child re-runs the test from the start.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(SlabPoolTest, BlocksMadeInSequenceLieSideBySideAndFreedOnesComeBackFirstInFirstOut) {
    PackedBlocks blocks;
    constexpr std::size_t kSize = 200;
    std::vector<void*> made;
    for (int i = 0; i < 8; ++i) made.push_back(blocks.Allocate(kSize));
    auto at = [](void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    auto stride = at(made[1]) - at(made[0]);
    EXPECT_GE(stride, kSize);
    EXPECT_LT(stride, kSize + 16);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(at(made[i]) - at(made[i - 1]), stride);

    blocks.Free(made[5], kSize, nullptr);
    blocks.Free(made[3], kSize, nullptr);
    EXPECT_EQ(blocks.Live(), 6u);
    // Handed out again only after the blocks queued before them, and in the order they were freed.
    std::vector<void*> later;
    void* first = blocks.Allocate(kSize);
    later.push_back(first);
    EXPECT_NE(first, made[5]) << "a freed block was handed out again at once";
    while (later.back() != made[5] && later.back() != made[3] && later.size() < 100000)
        later.push_back(blocks.Allocate(kSize));
    EXPECT_EQ(later.back(), made[5]);
    EXPECT_EQ(blocks.Allocate(kSize), made[3]);
    EXPECT_EQ(blocks.Live(), 6 + later.size() + 1);
}

TEST_F(SlabPoolTest, EveryBlockIsCountedUntilFreedWhateverItsSize) {
    size_t live = SlabPool::LiveBlocks();
    const std::size_t sizes[] = {1, 40, PackedBlocks::kLargest, PackedBlocks::kLargest + 1, 100000};
    std::vector<void*> blocks;
    for (std::size_t size : sizes) blocks.push_back(SlabPool::Allocate(size));
    EXPECT_EQ(SlabPool::LiveBlocks(), live + std::size(sizes));
    for (size_t i = 0; i < blocks.size(); ++i) SlabPool::Free(blocks[i], sizes[i]);
    EXPECT_EQ(SlabPool::LiveBlocks(), live);
}

TEST_F(SlabPoolTest, ADoubleFreeIsAFatalErrorNamingTheClass) {
    // Freed twice by hand, and a component deleted twice.
    EXPECT_DEATH(
        {
            void* block = SlabPool::Allocate(sizeof(Counter));
            SlabPool::Free(block, sizeof(Counter), typeid(Counter).name());
            SlabPool::Free(block, sizeof(Counter), typeid(Counter).name());
        },
        "SlabPool: double free of a \\(anonymous namespace\\)::Counter");
    EXPECT_DEATH(
        {
            PackedBlocks blocks;
            void* block = blocks.Allocate(64);
            blocks.Free(block, 64, typeid(Counter).name());
            blocks.Free(block, 64, typeid(Counter).name());
        },
        "SlabPool: double free of a \\(anonymous namespace\\)::Counter");
    Component* counter = new Counter;
    delete counter;
    if (SlabPool::Packed()) {
        EXPECT_DEATH(delete counter, "SlabPool: double free of a \\(anonymous namespace\\)::Counter");
    } else {
        // The sanitizer stops at the second delete's first read of the object, with both stacks.
        EXPECT_DEATH(delete counter, "heap-use-after-free.*freed by thread.*Counter");
    }
}

#if defined(TILECARDS_ASAN)
// Made in a frame of its own, so that no pointer to it is left on the stack that the leak checker reads.
[[gnu::noinline]] void LeakACounter() { [[maybe_unused]] Component* lost = new Counter; }

TEST_F(SlabPoolTest, ALeakedComponentIsReportedByTheLeakChecker) {
    EXPECT_DEATH(
        {
            LeakACounter();
            __lsan_do_leak_check();
        },
        "LeakSanitizer: detected memory leaks.*SlabPool::Allocate.*LeakACounter");
}

TEST_F(SlabPoolTest, AComponentReadAfterItsDestructionIsReportedWithTheStackThatFreedIt) {
    auto* holder = GameObject::Create("holder");
    auto* counter = holder->AddComponent<Counter>();
    Destroy(counter);
    Frames(1);
    EXPECT_DEATH({ [[maybe_unused]] volatile int v = counter->value; }, "heap-use-after-free.*freed by thread");
}
#endif

}  // namespace
