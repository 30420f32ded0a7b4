/*
 * These tests drive the catalogue's asynchronous calls against index documents, texts and scenes
 * that the fixture writes to a local directory. SetUp configures the catalogue but leaves it
 * uninitialised, so a test has to initialise it before its loads can succeed. Each call gives back
 * a handle that completes while frames run, which is why the tests await a handle before reading
 * its status, result or error. A handle counts as held until it is released, whether its operation
 * succeeded or failed, so tests release what they open.
 */
#include "engine/catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/engine/catalogue/CatalogueFixture.h"

namespace engine {
namespace {

using tilecards_test::CatalogueTest;

// Holds one content set for the tests below: a main index that includes a second one, two texts
// and three scenes. The scene named Broken is listed like the others and fails when it is loaded,
// not when the index is read.
class LocalCatalogueTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        Write(local, "texts/hello.txt", "hello");
        // The explicit length of 4 is needed because the text begins with a zero byte, which would
        // otherwise end it at once. The carriage return, line feed and 0xff would show up any
        // newline conversion or text decoding on the way.
        Write(local, "texts/raw.bin", std::string("\0\r\n\xff", 4));
        Write(local, "scenes/Two.json", R"({"roots": ["A", "B"]})");
        Write(local, "scenes/Other.json", R"({"roots": ["C"]})");
        // The words under "fail" come back in the load's error, where
        // AFailedSceneLoadLeavesNothingAndReportsWhy looks for them.
        Write(local, "scenes/Broken.json", R"({"fail": "the document names an unknown type"})");
        // The 5 recorded for hello is the length of its file, and greetings is the label used by
        // the download size test. The last argument names the second index document, which
        // initialisation has to follow.
        WriteIndex(local,
                   {Entry("hello", "text", "texts/hello.txt", 5, R"(["greetings"])"),
                    Entry("Two", "scene", "scenes/Two.json"), Entry("Other", "scene", "scenes/Other.json"),
                    Entry("Broken", "scene", "scenes/Broken.json")},
                   "catalogue.json", R"(["more/catalogue.json"])");
        // The entry raw is listed here and not in the main index, so loading it also shows that
        // the included document was read.
        WriteIndex(local, {Entry("raw", "text", "texts/raw.bin")}, "more/catalogue.json");
        Configure();
    }
};

TEST_F(LocalCatalogueTest, InitialisesWithOneLocatorPerIndexDocument) {
    EXPECT_FALSE(Catalogue::IsInitialized());
    // Two locators: one for catalogue.json and one for the included more/catalogue.json.
    EXPECT_EQ(Initialize(), 2);
    EXPECT_TRUE(Catalogue::IsInitialized());
    EXPECT_EQ(Initialize(), 2) << "a second initialisation gives the same locators";
}

TEST_F(LocalCatalogueTest, OperationsCompleteInTheFrameLoopNotInsideTheCall) {
    auto handle = Catalogue::InitializeAsync();
    EXPECT_TRUE(handle.IsValid());
    // Even with all content on the local disk the handle is unfinished when the call returns, so
    // callers can rely on the same order of events for any source.
    EXPECT_FALSE(handle.IsDone());
    EXPECT_EQ(handle.Status(), OperationStatus::None);
    ASSERT_TRUE(Await(handle));
    EXPECT_EQ(handle.PercentComplete(), 1.0f);
    Catalogue::Release(handle);
}

namespace {
// Has no behaviour of its own; a routine needs a component to run on.
class Host : public Component {};

// Initialises, then loads two texts one after the other, each waiting for the last.
Routine LoadInTurn(std::vector<std::string>& got) {
    auto init = Catalogue::InitializeAsync();
    co_await init.Operation();
    Catalogue::Release(init);
    // The second hello comes after the first one's handle was released, so an address has to be
    // loadable again.
    for (const char* address : {"hello", "raw", "hello"}) {
        auto text = Catalogue::LoadTextAsync(address);
        co_await text.Operation();
        // A failed load has no result; recording "none" makes it appear in the comparison instead
        // of dereferencing null.
        got.push_back(text.Result() ? text.Result()->Text() : "none");
        Catalogue::Release(text);
    }
}
}  // namespace

TEST_F(LocalCatalogueTest, AChainOfLocalOperationsEachStartedWhenTheLastEndsFinishesInOneFrame) {
    std::vector<std::string> got;
    // The routine keeps a reference to got, so got has to outlive it. It does, as the routine ends
    // within the frame run below.
    GameObject::Create("h")->AddComponent<Host>()->StartRoutine(LoadInTurn(got));
    EXPECT_TRUE(got.empty()) << "nothing completes inside the calls";
    // This single frame has to carry four operations, the initialisation and three loads, each
    // begun after the one before completed. An engine that completed one operation per frame would
    // leave got short.
    Frames(1);
    EXPECT_EQ(got, (std::vector<std::string>{"hello", std::string("\0\r\n\xff", 4), "hello"}));
}

TEST_F(LocalCatalogueTest, LoadsTextAssetsAsTextAndAsTheirExactBytes) {
    Initialize();
    EXPECT_EQ(LoadText("hello"), "hello");
    auto handle = Catalogue::LoadTextAsync("raw");
    ASSERT_TRUE(Await(handle));
    ASSERT_EQ(handle.Status(), OperationStatus::Succeeded);
    auto bytes = handle.Result()->Bytes();
    // Compares all four bytes, so a load that stopped at the leading zero or folded the line
    // ending would fail here.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), (std::vector<std::uint8_t>{0, '\r', '\n', 0xff}));
    Catalogue::Release(handle);
}

TEST_F(LocalCatalogueTest, RefusedAddressesFailWithAReportNamingThem) {
    Initialize();
    // Addresses are matched against the index and not against the disk, so the path of an existing
    // file is refused like an unknown name. In the fourth row the line feed inside the address is
    // reported as a backslash and an n, which keeps the report on one line.
    struct Case {
        const char* address;
        const char* report;
    } cases[] = {
        {"missing", "the catalogue has no address 'missing'"},
        {"texts/hello.txt", "the catalogue has no address 'texts/hello.txt'"},  // a file, not an address
        {"../content/texts/hello.txt", "the catalogue has no address '../content/texts/hello.txt'"},
        {"bad\naddress", "the catalogue has no address 'bad\\naddress'"},
        {"Two", "the address 'Two' is a scene, not a text asset"},
    };
    // LoadText gives the text on success and "error: " followed by the report on failure, so one
    // comparison covers both.
    for (const auto& c : cases) EXPECT_EQ(LoadText(c.address), std::string("error: ") + c.report) << c.address;

    // The kind is checked in the other direction too: a text address given to a scene load.
    auto scene = Catalogue::LoadSceneAsync("hello", LoadSceneMode::Additive);
    ASSERT_TRUE(Await(scene));
    EXPECT_EQ(scene.OperationException(), "the address 'hello' is a text asset, not a scene");
    Catalogue::Release(scene);
    // Clearing an unknown address is a failure, unlike clearing a known local one, which succeeds
    // with nothing to clear.
    auto clear = Catalogue::ClearDependencyCacheAsync("missing");
    ASSERT_TRUE(Await(clear));
    EXPECT_EQ(clear.Status(), OperationStatus::Failed);
    Catalogue::Release(clear);
}

TEST_F(LocalCatalogueTest, OperationsBeforeInitialisationFailButWaitForOneRunning) {
    // With no initialisation running there is nothing to wait for, so the load fails instead of
    // staying pending.
    EXPECT_EQ(LoadText("hello"), "error: the catalogue is not initialised (InitializeAsync has not succeeded)");

    auto init = Catalogue::InitializeAsync();
    // Started while the initialisation is still unfinished. Only the text is awaited, so finding
    // init done afterwards shows that the load waited for it.
    auto text = Catalogue::LoadTextAsync("hello");
    ASSERT_TRUE(Await(text));
    EXPECT_TRUE(init.IsDone());
    ASSERT_EQ(text.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(text.Result()->Text(), "hello");
    Catalogue::Release(text);
    Catalogue::Release(init);
}

TEST_F(LocalCatalogueTest, ABadLocalIndexFailsInitialisationWithItsReason) {
    struct Case {
        const char* name;
        // The lambdas capture the fixture, not a copy of its path, so local is read when a row is
        // spoiled, after that row's SetUp.
        std::function<void()> spoil;
        const char* fragment;
    } cases[] = {
        {"missing main index", [&] { std::filesystem::remove(local + "/catalogue.json"); },
         "cannot read the content index: cannot read"},
        {"malformed main index", [&] { Write(local, "catalogue.json", "{\"entries\": 3}"); },
         "local:catalogue.json: entries: must be an array"},
        {"missing included index", [&] { std::filesystem::remove(local + "/more/catalogue.json"); },
         "more/catalogue.json"},
        {"address in two documents", [&] { WriteIndex(local, {Entry("hello", "text", "x")}, "more/catalogue.json"); },
         "the address 'hello' is listed in both local:catalogue.json and local:more/catalogue.json"},
        {"file outside the root", [&] { WriteIndex(local, {Entry("up", "text", "../x")}, "more/catalogue.json"); },
         "entries[0].file: must be a safe relative file"},
    };
    // Each row gets freshly written content, so one row's damage does not reach the next. The test
    // framework makes its own SetUp and TearDown calls around this loop, so both must bear being
    // repeated.
    for (const auto& c : cases) {
        SetUp();
        c.spoil();
        auto handle = Catalogue::InitializeAsync();
        ASSERT_TRUE(Await(handle)) << c.name;
        EXPECT_EQ(handle.Status(), OperationStatus::Failed) << c.name;
        // Compares a fragment, since the report may carry more around it. The value_or calls keep
        // a missing report from throwing and make it show as a mismatch.
        EXPECT_NE(handle.OperationException().value_or("").find(c.fragment), std::string::npos)
            << c.name << ": " << handle.OperationException().value_or("(none)");
        // One bad document, even an included one, leaves the whole catalogue uninitialised.
        EXPECT_FALSE(Catalogue::IsInitialized());
        Catalogue::Release(handle);
        TearDown();
    }
}

TEST_F(LocalCatalogueTest, ReleaseRules) {
    Initialize();
    EXPECT_EQ(Catalogue::HeldHandleCount(), 0);
    auto handle = Catalogue::LoadTextAsync("hello");
    // Copying a handle does not add a hold: both names stand for one operation, so the count below
    // is 1 and a single release ends it for both.
    auto copy = handle;
    EXPECT_EQ(Catalogue::HeldHandleCount(), 1);
    ASSERT_TRUE(Await(handle));
    // Shares ownership of the asset, which keeps it readable after the release.
    std::shared_ptr<TextAsset> kept = handle.Result();

    EXPECT_TRUE(Catalogue::Release(handle));
    EXPECT_EQ(Catalogue::HeldHandleCount(), 0);
    EXPECT_FALSE(copy.IsValid()) << "copies share the release";
    EXPECT_FALSE(copy.Result());
    EXPECT_EQ(copy.Status(), OperationStatus::None);
    EXPECT_EQ(kept->Text(), "hello") << "an asset taken out of the handle outlives it";

    // The hold was already given up through handle, so releasing the copy returns false and logs
    // an error naming the call and address. The count stays at 0 and does not go negative.
    EXPECT_FALSE(Catalogue::Release(copy));
    EXPECT_EQ(log->Count(LogLevel::Error, "the handle of LoadTextAsync 'hello' was released twice"), 1u);
    // A default handle belongs to no operation and is refused with an error of its own.
    EXPECT_FALSE(Catalogue::Release(CatalogueHandle<bool>{}));
    EXPECT_EQ(log->Count(LogLevel::Error, "Release was given an empty handle"), 1u);
    EXPECT_EQ(Catalogue::HeldHandleCount(), 0);
}

TEST_F(LocalCatalogueTest, HeldHandlesAreCountedUntilReleasedWhateverTheOutcome) {
    Initialize();
    auto good = Catalogue::LoadTextAsync("hello");
    auto bad = Catalogue::LoadTextAsync("missing");
    ASSERT_TRUE(Await(good) && Await(bad));
    // The list names the call and its address, in the order the handles were opened, which makes a
    // forgotten release traceable.
    EXPECT_EQ(Catalogue::HeldHandles(), (std::vector<std::string>{"LoadTextAsync 'hello'", "LoadTextAsync 'missing'"}));
    Catalogue::Release(bad);
    EXPECT_EQ(Catalogue::HeldHandles(), std::vector<std::string>{"LoadTextAsync 'hello'"});
    Catalogue::Release(good);
}

// Gives an empty list for a null scene, so a scene that is missing or closed fails a comparison
// instead of crashing the test.
std::vector<std::string> RootNames(Scene* scene) {
    std::vector<std::string> names;
    if (scene)
        for (GameObject* root : scene->GetRootGameObjects()) names.push_back(root->GetName());
    return names;
}

TEST_F(LocalCatalogueTest, ScenesLoadBesideTheOpenOnesOrInTheirPlace) {
    Initialize();
    Scene& start = SceneManager::CreateScene("Start");
    GameObject::Create("StartObject");
    GameObject* kept = GameObject::Create("Kept");
    // Moves Kept out of Start into the persistent scene, so it is absent from Start's roots below
    // and survives the Single load.
    DontDestroyOnLoad(kept);

    auto beside = Catalogue::LoadSceneAsync("Two", LoadSceneMode::Additive);
    ASSERT_TRUE(Await(beside));
    ASSERT_EQ(beside.Status(), OperationStatus::Succeeded) << beside.OperationException().value_or("");
    EXPECT_EQ(RootNames(beside.Result().Get()), (std::vector<std::string>{"A", "B"}));
    // Start and Two; the persistent scene is not part of this count.
    EXPECT_EQ(SceneManager::SceneCount(), 2);
    EXPECT_EQ(RootNames(&start), std::vector<std::string>{"StartObject"});

    // Single closes both Start and Two once Other is loaded, so start must not be used after this
    // point.
    auto instead = Catalogue::LoadSceneAsync("Other", LoadSceneMode::Single);
    ASSERT_TRUE(Await(instead));
    ASSERT_EQ(instead.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    EXPECT_EQ(RootNames(instead.Result().Get()), std::vector<std::string>{"C"});
    // The handle is still held, but its result looks the scene up when asked and finds none.
    EXPECT_FALSE(beside.Result().Get()) << "the replaced scene reads as closed";
    EXPECT_EQ(RootNames(&SceneManager::PersistentScene()), std::vector<std::string>{"Kept"});

    // The handle can still be released after its scene was replaced, and the release reports
    // success.
    EXPECT_TRUE(Catalogue::Release(beside));
    EXPECT_EQ(SceneManager::SceneCount(), 1) << "releasing a scene's handle does not unload a scene";
    Catalogue::Release(instead);
}

TEST_F(LocalCatalogueTest, AFailedSceneLoadLeavesNothingAndReportsWhy) {
    Initialize();
    SceneManager::CreateScene("Start");
    auto handle = Catalogue::LoadSceneAsync("Broken", LoadSceneMode::Additive);
    ASSERT_TRUE(Await(handle));
    EXPECT_EQ(handle.Status(), OperationStatus::Failed);
    EXPECT_NE(handle.OperationException().value_or("").find("the document names an unknown type"), std::string::npos)
        << handle.OperationException().value_or("");
    EXPECT_TRUE(handle.IsValid()) << "a failed handle stays valid until released";
    // Only Start is left: the scene begun for the failed load does not stay open.
    EXPECT_EQ(SceneManager::SceneCount(), 1);
    Catalogue::Release(handle);
}

TEST_F(LocalCatalogueTest, LocalContentHasNothingToDownloadOrClear) {
    Initialize();
    // The download size is asked by label, while clearing takes an address.
    auto size = Catalogue::GetDownloadSizeAsync("greetings");
    auto clear = Catalogue::ClearDependencyCacheAsync("hello");
    auto check = Catalogue::CheckForCatalogUpdates();
    ASSERT_TRUE(Await(size) && Await(clear) && Await(check));
    EXPECT_EQ(size.Status(), OperationStatus::Succeeded);
    EXPECT_EQ(size.Result(), 0);
    EXPECT_EQ(clear.Status(), OperationStatus::Succeeded);
    // False with a Succeeded status means that nothing was cleared, which is not an error for
    // local content.
    EXPECT_FALSE(clear.Result());
    EXPECT_EQ(check.Status(), OperationStatus::Succeeded);
    EXPECT_TRUE(check.Result().empty());
    // Clearing the cache must not touch the content directory itself.
    EXPECT_TRUE(std::filesystem::exists(local + "/texts/hello.txt"));
    Catalogue::Release(size);
    Catalogue::Release(clear);
    Catalogue::Release(check);

    // An unknown label fails, so a misspelt one cannot be mistaken for content with 0 bytes to
    // download.
    auto unknown = Catalogue::GetDownloadSizeAsync("nothing");
    ASSERT_TRUE(Await(unknown));
    EXPECT_EQ(unknown.OperationException(), "the catalogue has no label 'nothing'");
    Catalogue::Release(unknown);
}

}  // namespace
}  // namespace engine
