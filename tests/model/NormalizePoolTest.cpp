/*
 * Checks that a pool of components instantiated from a template is brought to a requested number
 * of active members. The pool grows under a given parent when it is too small, and surplus members
 * are deactivated and kept for later calls. The fixture supplies an in-memory template, a parent
 * and an empty pool, and the tests call the helper repeatedly on that same pool.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/WorldText.h"
#include "model/HelperTools.h"
#include "tests/model/support/ModelScene.h"

namespace {

class NormalizePoolTest : public modeltest::ModelScene {
protected:
    void SetUp() override {
        ModelScene::SetUp();
        auto tmpl = std::make_shared<engine::Template>();
        tmpl->address = "test/Pooled";
        // The template carries a WorldText, the component the pool holds, and a position that
        // shows whether its local pose survives instantiation.
        tmpl->root = std::make_shared<const nlohmann::json>(nlohmann::json::parse(
            R"({"name": "Pooled", "transform": {"position": [1, 2, 3]}, "components": [{"type": "WorldText"}]})"));
        pooled.asset = tmpl;
        parent = engine::GameObject::Create("Parent");
        // The parent stands off the origin so that local and world poses differ: a member at local
        // (1, 2, 3) is at x = 11 in the world.
        parent->GetTransform().SetPosition({10, 0, 0});
    }
    // Lists the active flags in pool order; the members must be alive, since they are
    // dereferenced.
    std::vector<bool> Active() const {
        std::vector<bool> out;
        for (auto& m : pool) out.push_back(m->GetGameObject().ActiveSelf());
        return out;
    }

    engine::TemplateRef pooled;
    engine::GameObject* parent = nullptr;
    std::vector<engine::Ref<engine::WorldText>> pool;
};

TEST_F(NormalizePoolTest, GrowsUnderTheParentAndNeverShrinks) {
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 3);
    ASSERT_EQ(pool.size(), 3u);
    for (auto& m : pool) {
        EXPECT_EQ(m->GetTransform().GetParent(), &parent->GetTransform());
        EXPECT_EQ(m->GetTransform().GetLocalPosition(), glm::vec3(1, 2, 3));  // the template's local pose
    }
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 5);
    // Remembers a member that is about to be deactivated, to prove later that the same object
    // stays in the pool.
    engine::Ref<engine::WorldText> fifth = pool[4];
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 2);
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, false, false, false}));

    HelperTools::NormalizeComponentPool(pool, pooled, &parent->GetTransform(), 4);
    EXPECT_EQ(pool.size(), 5u);
    EXPECT_EQ(pool[4], fifth);  // reused, not made again
    // Members are switched on from the front, so growing from 2 to 4 reactivates the third and
    // fourth and leaves the fifth off.
    EXPECT_EQ(Active(), (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(parent->GetTransform().ChildCount(), 5);

    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 0);
    EXPECT_EQ(Active(), std::vector<bool>(5, false));
    // A negative count acts like zero.
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), -3);
    EXPECT_EQ(Active(), std::vector<bool>(5, false));
}

TEST_F(NormalizePoolTest, MembersDestroyedElsewhereAreReplaced) {
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 3);
    engine::Destroy(&pool[1]->GetGameObject());
    // Destruction takes effect with the frame; after it, the pool still has three entries but the
    // middle one is dead.
    Frames(1);
    HelperTools::NormalizePool(pool, pooled, &parent->GetTransform(), 3);
    ASSERT_EQ(pool.size(), 3u);
    for (auto& m : pool) EXPECT_TRUE(m);
}

TEST_F(NormalizePoolTest, ATemplateWithoutThePoolsComponentMakesNothing) {
    // The template has no TileDisplay, so no member can be made for this pool.
    std::vector<engine::Ref<TileDisplay>> tiles;
    HelperTools::NormalizePool(tiles, pooled, &parent->GetTransform(), 2);
    EXPECT_TRUE(tiles.empty());
    // Two members were wanted, yet the error is logged once.
    EXPECT_EQ(log->Count(engine::LogLevel::Error, "NormalizePool"), 1u);
}

}  // namespace
