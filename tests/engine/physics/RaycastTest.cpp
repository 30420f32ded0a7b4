/*
 * Casts rays from a tilted camera through screen points and checks which box collider is hit,
 * where, and at what distance. The tests pick a world point, project it to the screen and cast
 * back through that pixel, so the chosen point fixes the line of the ray. They cover transforms
 * and parents, boxes that must be ignored, and the lookup of components above the object that was
 * hit.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <glm/glm.hpp>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Raycasts : public testsupport::EngineTest {
protected:
    // Turning 45 degrees about x makes the view direction (0, -0.707, 0.707). From (0, 10, -10)
    // that line passes through the origin, which therefore projects to the middle of the screen.
    void SetUp() override {
        EngineTest::SetUp();
        Screen::SetSize(800, 600);
        // A board camera above and behind the origin, looking down at it.
        GameObject* go = GameObject::Create("Main Camera");
        camera = go->AddComponent<Camera>();
        go->GetTransform().SetPosition({0, 10, -10});
        go->GetTransform().SetRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(1, 0, 0)));
    }
    // The screen size is static state that outlives the test, so it is put back for tests that
    // follow in the same process.
    void TearDown() override {
        Screen::SetSize(1280, 720);
        EngineTest::TearDown();
    }

    // The position is local to the parent, and equals the world position when no parent is given.
    BoxCollider* Box(const char* name, glm::vec3 position, glm::vec3 size = glm::vec3(1.0f), Transform* parent = nullptr) {
        GameObject* go = GameObject::Create(name, parent);
        go->GetTransform().SetLocalPosition(position);
        auto* box = go->AddComponent<BoxCollider>();
        box->size = size;
        return box;
    }

    // Drops the depth of the projected point, so different world points on one line of sight give
    // the same screen point.
    glm::vec2 ScreenOf(glm::vec3 world) const { return glm::vec2(camera->WorldToScreenPoint(world)); }

    Camera* camera = nullptr;
};

class TileMarker : public Component {};

}  // namespace

TEST_F(Raycasts, ARayThroughAScreenPointHitsTheNearestBoxAtItsSurface) {
    Box("far", {0, 0, 3});
    Box("near", {0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({0, 0.5f, 0}), hit));
    EXPECT_EQ(hit.gameObject->GetName(), "near");
    EXPECT_EQ(hit.collider.Get(), hit.gameObject->GetComponent<BoxCollider>());
    EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);  // the top face
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    // The distance counts from the camera's position, not from its near plane: here sqrt(9.5 * 9.5
    // + 10 * 10), about 13.79.
    EXPECT_NEAR(hit.distance, glm::length(hit.point - glm::vec3(0, 10, -10)), 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);

    // Past the near box's far edge the ray reaches the far one; beside both it hits nothing.
    ASSERT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({0, 0.5f, 3}), hit));
    // On its way to (0, 0.5, 3) the ray is still about 2.3 high where it leaves the near box's z
    // range, well over the top at 0.5.
    EXPECT_EQ(hit.gameObject->GetName(), "far");
    EXPECT_FALSE(Physics::RaycastFromScreen(*camera, ScreenOf({3, 0, 0}), hit));
}

TEST_F(Raycasts, CollidersFollowTheirObjectsRotationScaleAndParents) {
    struct Case {
        const char* name;
        glm::vec3 probe;  // a world point the ray is aimed at, on the board plane y = 0
        bool rotated, hit;
    } cases[] = {
        // A unit square turned by 45 degrees is a diamond reaching 0.707 along each axis.
        {"the turned square reaches further along x", {0.65f, 0, 0}, true, true},
        {"the square ends at x = 0.5", {0.65f, 0, 0}, false, false},
        {"the turned square has lost its corner", {0.45f, 0, 0.45f}, true, false},
        {"the square keeps its corner", {0.45f, 0, 0.45f}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = GameObject::Create("box");
        auto* box = go->AddComponent<BoxCollider>();
        // Nearly flat, so that the slanted ray meets the box close to the probe. A tall box could
        // be hit through its side by a ray aimed beyond its edge.
        box->size = {1, 0.01f, 1};
        // The turned square covers |x| + |z| up to 0.707: the probe at 0.65 lies inside, while
        // 0.45 + 0.45 = 0.9 lies outside.
        if (c.rotated) go->GetTransform().SetRotation(YawRotation(45.0f));
        RaycastHit hit;
        EXPECT_EQ(Physics::RaycastFromScreen(*camera, ScreenOf(c.probe), hit), c.hit);
        // The second case expects a miss at the point where the first box was hit, and no frame
        // runs in between, so a destroyed box must stop answering rays at once.
        Destroy(go);
    }

    // Scaled through a parent, and offset by the collider's own centre.
    GameObject* holder = GameObject::Create("holder");
    holder->GetTransform().SetPosition({5, 0, 0});
    // The scale doubles the child's offset as well as its size: its centre comes to 5 + 2 * 1 = 7
    // and its half width to 1.
    holder->GetTransform().SetLocalScale({2, 2, 2});
    BoxCollider* tile = Box("tile", {1, 0, 0}, glm::vec3(1.0f), &holder->GetTransform());  // world x 6..8
    tile->center = {0.5f, 0, 0};
    RaycastHit hit;
    EXPECT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({7.9f, 1.0f, 0}), hit));
    EXPECT_FALSE(Physics::RaycastFromScreen(*camera, ScreenOf({5.9f, 1.0f, 0}), hit));
}

TEST_F(Raycasts, InactiveDisabledSquashedAndBehindBoxesAreNotHitAndTheLengthIsUnlimited) {
    BoxCollider* off = Box("off", {0, 0, 0});
    off->GetGameObject().SetActive(false);
    BoxCollider* disabled = Box("disabled", {0, 0, 0});
    disabled->SetEnabled(false);
    BoxCollider* squashed = Box("squashed", {0, 0, 0});
    // A zero scale has no inverse to carry the ray into the box's own space, so this box has to
    // count as a miss.
    squashed->GetTransform().SetLocalScale({0, 0, 0});  // a tile that shrank away
    Box("behind", {0, 12, -12});                            // behind the camera, on the same line
    Box("around the camera", {0, 10, -10}, glm::vec3(3.0f));  // the ray starts inside it
    RaycastHit hit;
    EXPECT_FALSE(Physics::RaycastFromScreen(*camera, ScreenOf({0, 0, 0}), hit));

    // Lies 5000 units along the view direction. The five boxes above are still in place, so the
    // same ray must pass them by and reach this one.
    Box("very far", glm::vec3(0, 10, -10) + glm::normalize(glm::vec3(0, -1, 1)) * 5000.0f, glm::vec3(10.0f));
    ASSERT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({0, 0, 0}), hit));
    EXPECT_EQ(hit.gameObject->GetName(), "very far");
    EXPECT_GT(hit.distance, camera->farClipPlane);
}

TEST_F(Raycasts, TheHitFindsAComponentOnItsObjectOrNearestAncestor) {
    GameObject* tile = GameObject::Create("tile");
    tile->AddComponent<TileMarker>();
    GameObject* model = GameObject::Create("model", &tile->GetTransform());
    // The marker sits two levels above the collider, so the search has to climb past the model.
    Box("collider", {0, 0, 0}, glm::vec3(1.0f), &model->GetTransform());
    Box("stray", {4, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({0, 0, 0}), hit));
    EXPECT_EQ(hit.FindComponentInParent<TileMarker>(), tile->GetComponent<TileMarker>());
    ASSERT_TRUE(Physics::RaycastFromScreen(*camera, ScreenOf({4, 0, 0}), hit));
    EXPECT_EQ(hit.FindComponentInParent<TileMarker>(), nullptr);
    // A default hit refers to no object, and the lookup must then give null.
    EXPECT_EQ(RaycastHit{}.FindComponentInParent<TileMarker>(), nullptr);
}
