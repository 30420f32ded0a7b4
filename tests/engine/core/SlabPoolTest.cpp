// Game objects and components in the engine's packed storage: side by side when made in sequence (what keeps a
// large scene's frame walk in order), and still checked by AddressSanitizer once destroyed.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/core/SlabPool.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Of a size no other class of the tests has, so that its size class starts empty in any test order.
class Counter : public Component {
public:
    int value = 0;
    char padding[900] = {};
};

class SlabPoolTest : public testsupport::EngineTest {};

TEST_F(SlabPoolTest, ComponentsMadeInSequenceLieSideBySideAndTheirBlocksAreReused) {
    auto* holder = GameObject::Create("holder");
    Counter* made[8];
    for (auto*& c : made) c = holder->AddComponent<Counter>();
    // One size class: each block follows the one before at a fixed stride no larger than the next 16 bytes.
    auto stride = reinterpret_cast<std::uintptr_t>(made[1]) - reinterpret_cast<std::uintptr_t>(made[0]);
    EXPECT_GE(stride, sizeof(Counter));
    EXPECT_LT(stride, sizeof(Counter) + 16);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(made[i]) - reinterpret_cast<std::uintptr_t>(made[i - 1]), stride);

    size_t live = SlabPool::LiveBlocks();
    Destroy(made[3]);
    EXPECT_EQ(SlabPool::LiveBlocks(), live - 1);
    EXPECT_EQ(holder->AddComponent<Counter>(), made[3]) << "a freed block is the next one of its class handed out";
    EXPECT_EQ(SlabPool::LiveBlocks(), live);
}

TEST_F(SlabPoolTest, LargeBlocksComeFromTheGlobalAllocatorAndAreCounted) {
    size_t live = SlabPool::LiveBlocks();
    void* big = SlabPool::Allocate(4096);
    void* small = SlabPool::Allocate(40);
    EXPECT_EQ(SlabPool::LiveBlocks(), live + 1) << "only pooled blocks count";
    SlabPool::Free(big, 4096);
    SlabPool::Free(small, 40);
    EXPECT_EQ(SlabPool::LiveBlocks(), live);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(SlabPoolTest, AComponentReadAfterItsDestructionIsReported) {
    auto* holder = GameObject::Create("holder");
    auto* counter = holder->AddComponent<Counter>();
    Destroy(counter);
    EXPECT_DEATH({ [[maybe_unused]] volatile int v = counter->value; }, "use-after-poison");
}
#endif

}  // namespace
