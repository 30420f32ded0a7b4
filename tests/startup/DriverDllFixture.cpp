/*
 * Builds the surroundings a loader needs and records what it reports. The suite compiles its C#
 * assemblies once, and each test then resets the process-wide catalogue, loader state, settings
 * and clock before touching them. A test describes its content in a Road, WriteContent turns that
 * into files plus an index and points the catalogue at them, and AddLoader or RunLoader drives a
 * DriverDll whose callbacks fill an Outcome. WriteContent must come before the frames that run the
 * loader, since the load reads those files.
 */
#include "tests/startup/DriverDllFixture.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/GameObject.h"
#include "engine/core/Paths.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/crypto/Sha256.h"
#include "engine/reflect/EngineTypes.h"
#include "startup/HotUpdateKey.h"
#include "startup/StartupTypes.h"

namespace tilecards_test {

const char* const TestKeyHex = "6b1f9c3a0e5d47b28f6a1c9e3d5b7a20";
const char* const TestIvHex = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

namespace {

// A file that cannot be opened gives an empty string here, with no error of its own.
std::string ReadSource(const std::string& relative) {
    std::ifstream in(std::string(TILECARDS_SOURCE_DIR) + "/" + relative);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Sha(const Bytes& bytes) { return engine::Sha256Hex(bytes).Value(); }

}  // namespace

// Runs once for the suite, because compiling is shared by all its tests; the results stay in
// static members and the tests only read them.
void DriverDllTest::SetUpTestSuite() {
    tools = new ScratchDir;
    logic = CompileCSharp(*tools, "Assembly-Logic.dll",
                          {ReadSource("hotupdate/HotUpdateEntry.cs"), EngineLogSource()});
    throwing = CompileCSharp(*tools, "Throwing.dll", {R"(
        public static class HotUpdateEntry {
            public static void Start() { throw new System.InvalidOperationException("entry point failed"); }
        })"});
    noEntry = CompileCSharp(*tools, "NoEntry.dll", {"public static class SomethingElse { public static void Start() {} }"});
    smallLibrary = CompileCSharp(*tools, "Support.dll", {"public class Support {}"});
}

// Encrypt dereferences `tools`, so it can only be called between the suite's set-up and this
// point.
void DriverDllTest::TearDownTestSuite() {
    delete tools;
    tools = nullptr;
}

void DriverDllTest::SetUp() {
    EngineTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an empty
    // assembly.
    ASSERT_FALSE(logic.empty() || throwing.empty() || noEntry.empty() || smallLibrary.empty())
        << "the C# fixtures did not compile";
    engine::RegisterEngineTypes();
    RegisterStartupTypes();
    engine::Catalogue::Reset();
    // A published assembly outlives its loader. Without this reset a later test's loader would
    // find it and complete at once instead of loading.
    DriverDll::ForgetProcessState();
    engine::Settings::Override(HotUpdateKeys::KeySetting, std::string(TestKeyHex));
    engine::Settings::Override(HotUpdateKeys::IvSetting, std::string(TestIvHex));
    // The clock reads the member on each call, so a test moves time by assigning `realTime`. Left
    // alone it stays at 0, which is why the expected lines say 0.00s.
    engine::Time::SetRealClock([this] { return realTime; });
    content = tempDir + "/content";
    engine::Paths::SetContentDir(content);
    engine::SceneManager::CreateScene("Start");
}

// Undoes SetUp in reverse: the catalogue and loader state go first, and the base fixture is torn
// down last.
void DriverDllTest::TearDown() {
    engine::Catalogue::Reset();
    DriverDll::ForgetProcessState();
    engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    EngineTest::TearDown();
}

Bytes DriverDllTest::Encrypt(const Bytes& plain, const std::string& key, const std::string& iv,
                             const std::string& extra) {
    return OpenSslEncrypt(*tools, plain, key, iv, extra);
}

void DriverDllTest::WriteContent(const Road& road) {
    using Json = nlohmann::ordered_json;
    Json entries = Json::array();
    // Writes one file and its index entry together. Size and digest come from the bytes actually
    // written, so a deliberately damaged payload still agrees with the index.
    auto add = [&](const std::string& address, const std::string& kind, const std::string& file, const Bytes& data) {
        WriteBytes(content + "/" + file, data);
        entries.push_back({{"address", address}, {"kind", kind}, {"file", file}});
        if (road.recordChecks) {
            entries.back()["size"] = data.size();
            entries.back()["sha256"] = Sha(data);
        }
    };
    // The manifest below is computed from this same value, so a replaced cipher also gets a
    // matching length and digest unless the patch says otherwise.
    Bytes cipher = road.cipher ? *road.cipher : Encrypt(road.plain);
    if (road.withPayload) add("hybridclr/Assembly-Logic.dll", "text", "hybridclr/Assembly-Logic.dll.bytes", cipher);
    Json addresses = Json::array();
    for (size_t i = 0; i < road.supplements.size(); ++i) {
        // Files are named by position, so an address never has to be a usable file name.
        add(road.supplements[i].first, "text", "hybridclr/aot/" + std::to_string(i) + ".bytes",
            road.supplements[i].second);
        addresses.push_back(road.supplements[i].first);
    }
    if (road.withManifest) {
        // A whole manifest text takes precedence, and then `manifestPatch` is not applied.
        std::string text = road.manifestText.value_or("");
        if (!road.manifestText) {
            Json manifest = {{"hotUpdateAssemblyAddress", "hybridclr/Assembly-Logic.dll"},
                             {"hotUpdateAssemblyName", "Assembly-Logic"},
                             {"hotUpdatePlainLength", road.plain.size()},
                             {"hotUpdateEncryptedLength", cipher.size()},
                             {"hotUpdatePlainSha256", Sha(road.plain)},
                             {"hotUpdateEncryptedSha256", Sha(cipher)},
                             {"aotMetadataAddresses", addresses}};
            // A merge patch changes just the members it names: {"hotUpdateEncryptedLength": 5}
            // leaves the digests alone, while an array replaces the old array entirely.
            manifest.merge_patch(Json::parse(road.manifestPatch));
            text = manifest.dump();
        }
        add("hybridclr/manifest", "text", "hybridclr/manifest.json", Bytes(text.begin(), text.end()));
    }
    add("Persistent", "scene", "scenes/Persistent.json",
        Bytes(road.persistentScene.begin(), road.persistentScene.end()));
    // Written after the last add, so the index lists every file.
    std::string index = Json{{"entries", entries}}.dump(2);
    WriteBytes(content + "/catalogue.json", Bytes(index.begin(), index.end()));
    // The empty second value means no remote root; tests that need one call Configure again
    // afterwards.
    engine::Catalogue::Configure({content, "", tempDir + "/cache/catalogue"});
}

DriverDll* DriverDllTest::AddLoader(Outcome*& recorded) {
    // The callbacks keep a reference to this element. A deque does not move its elements when it
    // grows at the end, so earlier outcomes stay valid when another loader is added.
    Outcome& outcome = outcomes.emplace_back();
    recorded = &outcome;
    engine::GameObject* object = engine::GameObject::Create("Loader");
    auto* loader = object->AddComponent<DriverDll>();
    loader->ProgressFunc = [&outcome](float value, const std::string& message) {
        if (outcome.completions > 0) outcome.progressAfterCompletion = true;
        outcome.progress.emplace_back(value, message);
    };
    loader->ErrorFunc = [&outcome](const std::string& message) { outcome.errors.push_back(message); };
    loader->CompleteFunc = [&outcome] { ++outcome.completions; };
    return loader;
}

Outcome& DriverDllTest::RunLoader() {
    Outcome* outcome = nullptr;
    AddLoader(outcome);
    // Stops at the first completion or error, or after 400 frames. A load that never ends
    // therefore returns an outcome with neither, and the caller has to assert on it.
    for (int i = 0; i < 400 && outcome->completions == 0 && outcome->errors.empty(); ++i) Frames(1);
    Frames(10);
    return *outcome;
}

}  // namespace tilecards_test
