/*
 * Checks that a component placed in a scene file keeps its object alive across scene loads, and
 * from which moment it does so. The fixture writes two small scenes to a temporary content folder;
 * tests load A, take references to its root objects, load B and see which references still hold.
 * The frame between the loads matters, because the component takes effect when it starts and not
 * when it is created.
 */
#include "startup/DontDestory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/EngineTypes.h"
#include "startup/StartupTypes.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class KeptObjects : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The scene files name components by type, so the types have to be registered before a
        // scene is loaded.
        RegisterEngineTypes();
        RegisterStartupTypes();
        std::string content = tempDir + "/content";
        Paths::SetContentDir(content);
        std::filesystem::create_directories(content + "/scenes");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a load reads it.
        std::ofstream(content + "/scenes/a.json") << R"({"objects":[
            {"name":"Keeper","components":[{"type":"DontDestory"}],"children":[{"name":"Child"}]},
            {"name":"Plain"},
            {"name":"Holder","children":[{"name":"Inner","components":[{"type":"DontDestory"}]}]}]})";
        std::ofstream(content + "/scenes/b.json") << R"({"objects":[{"name":"Next"}]})";
        SceneManager::SetBuildScenes({{"A", "scenes/a.json"}, {"B", "scenes/b.json"}});
    }
    // Searches scene A, so it has to be called while A is loaded. The returned reference tests
    // false once its object is destroyed, and it is empty when no root has that name.
    Ref<GameObject> Root(const char* name) {
        for (auto* root : SceneManager::GetSceneByName("A")->GetRootGameObjects())
            if (root->GetName() == name) return root;
        return {};
    }
};

}  // namespace

TEST_F(KeptObjects, MarkedObjectsSurviveEveryLaterSceneLoadOnceStarted) {
    SceneManager::LoadScene("A");
    ASSERT_NE(SceneManager::GetSceneByName("A"), nullptr) << log->Texts(LogLevel::Error).front();
    auto keeper = Root("Keeper"), plain = Root("Plain"), holder = Root("Holder");
    Frames(1);  // the scene starts its components
    SceneManager::LoadScene("B");
    EXPECT_TRUE(keeper);
    // The unmarked child stays too, because the whole tree under the root is kept.
    EXPECT_EQ(keeper->GetTransform().ChildCount(), 1);
    EXPECT_TRUE(holder) << "a marked child keeps its root";
    // Plain has no marker and goes with its scene, which shows that loading B really replaced A.
    EXPECT_FALSE(plain);
    SceneManager::LoadScene("B");
    EXPECT_TRUE(keeper) << "and the next load too";
}

TEST_F(KeptObjects, ALoadBeforeTheComponentStartedDropsTheObject) {
    SceneManager::LoadScene("A");
    auto keeper = Root("Keeper");
    ASSERT_TRUE(keeper);
    SceneManager::LoadScene("B");  // no frame ran: creation only, no start
    EXPECT_FALSE(keeper);
}
