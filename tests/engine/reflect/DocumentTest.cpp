/*
 * Writes small JSON documents into a temporary content directory, loads them as scenes, assets and
 * templates, and checks the objects that come out or the error that is reported. The test types
 * describe their fields and methods to the registry, which the loader then uses to match names in
 * a document to members. Set-up has to register these types and point the content directory at the
 * temporary one before anything is loaded. The tests also share a list of creation callbacks that
 * ran, which shows their order and whether they ran at all.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/reflect/Registry.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

enum class Shade { Light = 0, Dark = 1 };

struct Stat {
    int amount = 0;
    Shade shade = Shade::Light;
    // The minimum makes a negative amount an error that fails the whole asset; the value is not
    // clamped.
    static void RegisterType() {
        reflect::Record<Stat>("Stat").Field("amount", &Stat::amount, reflect::Min(0)).Field("shade", &Stat::shade);
    }
};

struct Face {
    std::string id;
    // Written in a document as an asset address. Two faces may name each other, so loading has to
    // cope with a cycle.
    std::shared_ptr<Face> reverse;
    std::vector<Stat> stats;
    static void RegisterType() {
        reflect::Asset<Face>("Face").Field("id", &Face::id).Field("reverse", &Face::reverse).Field("stats", &Face::stats);
    }
};

// Global because Awake runs inside the load, before a test has any pointer to the component.
// Set-up empties it for each test.
std::vector<std::string> awakeSeen;

// Offers one registered field for each kind of reference the documents use, such as an object, a
// component, an asset or a wired event, so that one component exercises the resolving of them.
class Holder : public Component {
public:
    Ref<GameObject> other;
    Ref<Holder> peer;
    std::shared_ptr<Face> face;
    TemplateRef item;
    Event onPress;
    glm::vec4 tint{1.0f};
    // This count and lastArgument are not registered as fields; they record what calls wired in a
    // document did.
    int pressed = 0;
    Holder* lastArgument = nullptr;

    void Press() { ++pressed; }
    void PressWith(Holder* h) { lastArgument = h; }
    static void RegisterType() {
        reflect::Component<Holder>("Holder")
            .Field("other", &Holder::other)
            .Field("peer", &Holder::peer)
            .Field("face", &Holder::face)
            .Field("item", &Holder::item)
            .Field("onPress", &Holder::onPress)
            .Field("tint", &Holder::tint)
            .Method("Press", &Holder::Press)
            .Method("PressWith", &Holder::PressWith);
    }

protected:
    // Records whether peer was already resolved when the callback ran: "A:peer=B" if it was set,
    // plain "A" if not.
    void Awake() override { awakeSeen.push_back(GetName() + (peer ? ":peer=" + peer->GetName() : "")); }
};

class Documents : public testsupport::EngineTest {
protected:
    // Runs before each test, so the registrations must bear being repeated when several tests
    // share a process.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterEngineTypes();
        reflect::Enum<Shade>("Shade", {{"Light", Shade::Light}, {"Dark", Shade::Dark}});
        Stat::RegisterType();
        Face::RegisterType();
        Holder::RegisterType();
        content = tempDir + "/content";
        Paths::SetContentDir(content);
        // Tests reuse addresses such as faces/a, so an asset cached by an earlier test must not
        // answer for the file written below.
        Assets::ClearCache();
        awakeSeen.clear();
        // Faces a and b name each other as reverse, which gives the tests a cycle of assets to
        // load.
        Write("faces/a.json", R"({"type":"Face","id":"a","reverse":"faces/b","stats":[{"amount":2,"shade":"Dark"}]})");
        Write("faces/b.json", R"({"type":"Face","id":"b","reverse":"faces/a"})");
        // The peer "." stands for the object that holds the component, so each copy should end up
        // referring to itself.
        Write("templates/item.json", R"({"root":{"name":"Item","components":[{"type":"Holder","peer":"."}],
                                         "children":[{"name":"Label"}]}})");
    }
    void TearDown() override {
        Assets::ClearCache();
        EngineTest::TearDown();
    }
    // An ofstream does not create directories, so they are made first. The stream is a temporary
    // that closes at the end of its statement, so the text is on disk before a load reads it.
    // Writing to the same path again replaces the old content.
    void Write(const std::string& rel, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(content + "/" + rel).parent_path());
        std::ofstream(content + "/" + rel) << text;
    }
    // Loads the text as a scene that is expected to fail, and returns the latest logged error, or
    // an empty string if there is none. The log is not cleared here, so errors from before the
    // call are still in it.
    std::string LoadError(const std::string& doc) {
        Write("scenes/s.json", doc);
        SceneManager::SetBuildScenes({{"S", "scenes/s.json"}});
        SceneManager::LoadScene("S");
        EXPECT_EQ(SceneManager::GetSceneByName("S"), nullptr) << "a failed load leaves no scene";
        auto errors = log->Texts(LogLevel::Error);
        return errors.empty() ? "" : errors.back();
    }
    std::string content;
};

}  // namespace

TEST_F(Documents, SceneIsBuiltAndResolvedBeforeCreationCallbacksRunInDocumentOrder) {
    Write("scenes/main.json", R"({"objects":[
        {"name":"A","components":[{"type":"Holder","peer":"B","face":"faces/a","tint":"#FF000080",
           "onPress":[{"target":"B","method":"Press"},{"target":"B","method":"PressWith","argument":"A"}]}]},
        {"name":"B","active":true,"transform":{"position":[1,2,3]},"components":[{"type":"Holder","other":"A"}]}
    ]})");
    SceneManager::SetBuildScenes({{"Main", "scenes/main.json"}});
    SceneManager::LoadScene("Main");
    Scene* scene = SceneManager::GetSceneByName("Main");
    ASSERT_NE(scene, nullptr) << log->Texts(LogLevel::Error).front();
    // B comes after A in the document, yet A already sees it as its peer. The objects must
    // therefore exist and be linked before the first callback runs.
    EXPECT_EQ(awakeSeen, (std::vector<std::string>{"A:peer=B", "B"}));
    auto roots = scene->GetRootGameObjects();
    ASSERT_EQ(roots.size(), 2u);
    auto* a = roots[0]->GetComponent<Holder>();
    auto* b = roots[1]->GetComponent<Holder>();
    EXPECT_EQ(b->other.Get(), roots[0]);
    EXPECT_EQ(b->GetTransform().GetPosition(), glm::vec3(1, 2, 3));
    ASSERT_TRUE(a->face);
    // Going from a to b and back must give the same pointer. If each reference started a new load,
    // this cycle would never end.
    EXPECT_EQ(a->face->reverse->reverse, a->face) << "assets referring to each other share one object";
    EXPECT_EQ(a->face->stats.at(0).shade, Shade::Dark);
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so about 0.502.
    EXPECT_NEAR(a->tint.a, 128 / 255.0f, 1e-6);
    // Runs both wired calls on B. The document names the argument as object "A", and the method
    // receives the Holder found on that object.
    a->onPress.Invoke();
    EXPECT_EQ(b->pressed, 1);
    EXPECT_EQ(b->lastArgument, a);
}

TEST_F(Documents, BadDocumentsFailWithAnErrorNamingTheDocumentAndTheField) {
    struct Case {
        const char* doc;
        // A part of the message that must appear. The path in it gives the document, then the
        // index and name of each object, the index and type of the component, and the field.
        const char* want;
    } cases[] = {
        {R"({"objects":[{"name":"A","components":[{"type":"Nope"}]}]})",
         "scenes/s.json: objects[0](A).components[0](Nope): unknown component type \"Nope\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","colour":1}]}]})",
         "scenes/s.json: objects[0](A).components[0](Holder).colour: unknown field of Holder"},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","peer":"Missing"}]}]})",
         "scenes/s.json: objects[0](A).components[0](Holder).peer: no object at path \"Missing\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","face":"faces/none"}]}]})",
         "cannot read"},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","face":"../secret"}]}]})",
         "is not a valid asset address"},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","onPress":[{"target":"A","method":"Fly"}]}]}]})",
         "scenes/s.json: objects[0](A).components[0](Holder).onPress[0]: wired call: no public method \"Fly\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Holder","tint":"red"}]}]})", "expected a colour"},
        {R"({"objects":[{"name":"A","children":[{"name":"B","rect":{}}],"transform":{"spin":1}}]})",
         "objects[0](A).transform.spin: unknown field of a transform"},
        {R"({"objects":[{"name":"A","transform":{"position":[0,"up",0]}}]})",
         "objects[0](A).transform.position[1]: expected a number"},
    };
    for (const auto& c : cases) {
        // Without this an error left by the case before could be returned if the current load
        // logged nothing.
        log->Clear();
        std::string error = LoadError(c.doc);
        EXPECT_NE(error.find(c.want), std::string::npos) << "got: " << error;
    }
    EXPECT_TRUE(awakeSeen.empty()) << "no creation callback ran for a failed document";
}

TEST_F(Documents, AssetFieldsOutOfRangeOrOfTheWrongKindAreErrors) {
    Write("faces/bad.json", R"({"type":"Face","id":"x","stats":[{"amount":-1}]})");
    Write("faces/enum.json", R"({"type":"Face","id":"x","stats":[{"shade":"Grey"}]})");
    // Holder is a registered type, but a component and not the Face asked for, so the type named
    // in the file must be compared with the requested one.
    Write("faces/kind.json", R"({"type":"Holder"})");
    std::string error;
    EXPECT_FALSE(Assets::Load<Face>("faces/bad", &error));
    // The address has no extension; the message shows the file that was read for it.
    EXPECT_NE(error.find("faces/bad.json: stats[0].amount: value -1 out of range"), std::string::npos) << error;
    EXPECT_FALSE(Assets::Load<Face>("faces/enum", &error));
    EXPECT_NE(error.find("\"Grey\" is not a value of Shade"), std::string::npos) << error;
    EXPECT_FALSE(Assets::Load<Face>("faces/kind", &error));
    EXPECT_NE(error.find("expected \"Face\""), std::string::npos) << error;
}

TEST_F(Documents, AnAssetThatFailsLeavesNoCachedAssetReferringToItsHalfReadObject) {
    // The reverse is read before the bad amount, so d gets loaded and linked to c while c is still
    // incomplete. When c then fails, d must not stay in the cache, because it holds that half-read
    // object.
    Write("faces/c.json", R"({"type":"Face","id":"c","reverse":"faces/d","stats":[{"amount":-1}]})");
    Write("faces/d.json", R"({"type":"Face","id":"d","reverse":"faces/c"})");
    std::string error;
    EXPECT_FALSE(Assets::Load<Face>("faces/c", &error));
    EXPECT_NE(error.find("faces/c.json: stats[0].amount"), std::string::npos) << error;
    // Emptied so that the text of the first failure cannot satisfy the check after the second
    // load.
    error.clear();
    EXPECT_FALSE(Assets::Load<Face>("faces/d", &error)) << "d still refers to the c that failed";
    // Asking for d reads c again and fails on the same field, so the error names c's file although
    // d was requested.
    EXPECT_NE(error.find("faces/c.json: stats[0].amount"), std::string::npos) << error;
}

TEST_F(Documents, TemplatesAreCopiedUnderAParentWithTheirOwnReferences) {
    auto* parent = GameObject::Create("Parent");
    auto tmpl = Assets::Load<Template>("templates/item");
    ASSERT_TRUE(tmpl);
    GameObject* a = Instantiate(*tmpl, &parent->GetTransform());
    GameObject* b = Instantiate(*tmpl, &parent->GetTransform());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 2);
    // The reference leads to the Holder of this copy, not to that of the template or of the other
    // copy.
    EXPECT_EQ(a->GetComponent<Holder>()->peer.Get(), a->GetComponent<Holder>());
    EXPECT_EQ(b->GetTransform().GetChild(0)->GetGameObject().GetName(), "Label");
    EXPECT_EQ(awakeSeen, (std::vector<std::string>{"Item:peer=Item", "Item:peer=Item"}));
    // A live object can be copied as well as a template, and its children come along.
    GameObject* c = Instantiate(*a, nullptr);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetTransform().ChildCount(), 1);
}

TEST_F(Documents, ATemplateThatPlacesItselfIsRefusedInsteadOfBuiltWithoutEnd) {
    Write("templates/self.json", R"({"root":{"name":"Self","children":[{"template":"templates/self"}]}})");
    // The cycle may also run through a second template: ping places pong, which places ping again.
    Write("templates/ping.json", R"({"root":{"name":"Ping","children":[{"template":"templates/pong"}]}})");
    Write("templates/pong.json", R"({"root":{"name":"Pong","children":[{"template":"templates/ping"}]}})");
    for (const char* address : {"templates/self", "templates/ping"}) {
        // Joins the address into a scene document such as
        // {"objects":[{"template":"templates/self"}]}.
        std::string error = LoadError(std::string(R"({"objects":[{"template":")") + address + R"("}]})");
        EXPECT_NE(error.find("places itself"), std::string::npos) << address << ": " << error;
    }
    log->Clear();
    auto* parent = GameObject::Create("Parent");
    auto self = Assets::Load<Template>("templates/self");
    // Loading such a template succeeds; it is refused when a copy is built.
    ASSERT_TRUE(self);
    EXPECT_EQ(Instantiate(*self, &parent->GetTransform()), nullptr);
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0) << "nothing is left of the refused copy";
    EXPECT_EQ(log->Count(LogLevel::Error, "places itself"), 1u);
    // A template placed twice side by side is no cycle.
    Write("templates/pair.json", R"({"root":{"name":"Pair","children":[{"template":"templates/item"},
                                                                       {"template":"templates/item"}]}})");
    auto pair = Assets::Load<Template>("templates/pair");
    ASSERT_TRUE(pair);
    GameObject* built = Instantiate(*pair, &parent->GetTransform());
    ASSERT_NE(built, nullptr);
    // Both places are filled. What counts as a cycle is a template inside itself, not one that was
    // merely used before.
    EXPECT_EQ(built->GetTransform().ChildCount(), 2);
}

TEST_F(Documents, ScenesLoadInPlaceOrBesideAndKeptObjectsSurvive) {
    Write("scenes/one.json", R"({"objects":[{"name":"One"},{"name":"Keeper"}]})");
    Write("scenes/two.json", R"({"objects":[{"name":"Two"}]})");
    SceneManager::SetBuildScenes({{"One", "scenes/one.json"}, {"Two", "scenes/two.json"}});
    // The number is a position in the list of build scenes, so 0 is "One".
    SceneManager::LoadScene(0);
    ASSERT_NE(SceneManager::GetSceneByName("One"), nullptr);
    GameObject* keeper = SceneManager::GetSceneByName("One")->GetRootGameObjects()[1];
    DontDestroyOnLoad(keeper);
    // A Ref tests false once its object is destroyed, which a raw pointer could not tell. The
    // checks below rely on this.
    Ref<GameObject> keep(keeper);
    Ref<GameObject> one(SceneManager::GetSceneByName("One")->GetRootGameObjects()[0]);

    auto op = SceneManager::LoadSceneAsync("Two", LoadSceneMode::Additive);
    EXPECT_FALSE(op->IsDone());
    std::vector<float> progress;
    // Loading beside the open scene takes exactly two frames here: progress stands at 0.9 after
    // the first and at 1.0 when the operation is done.
    while (!op->IsDone()) {
        Frames(1);
        progress.push_back(op->Progress());
    }
    EXPECT_EQ(progress, (std::vector<float>{0.9f, 1.0f}));
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_TRUE(one);

    Write("scenes/broken.json", R"({"objects":[{"name":"B","components":[{"type":"Nope"}]}]})");
    SceneManager::SetBuildScenes({{"One", "scenes/one.json"}, {"Two", "scenes/two.json"}, {"Broken", "scenes/broken.json"}});
    // This load would replace the open scenes, so the new one has to be built successfully before
    // any of them is closed.
    SceneManager::LoadScene("Broken");
    EXPECT_TRUE(one) << "a scene that fails to build leaves the open scenes as they were";
    EXPECT_EQ(SceneManager::SceneCount(), 2);

    SceneManager::LoadScene("Two");  // in place of the open scenes
    // "Two" was already open beside "One". Loading it in place closes both and leaves a single new
    // scene, while the object marked to be kept lives on outside them.
    EXPECT_FALSE(one);
    EXPECT_TRUE(keep);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene()->GetName(), "Two");
}
