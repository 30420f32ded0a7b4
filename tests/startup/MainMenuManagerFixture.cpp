/*
 * Builds the world in which the start-up scene runs under test, and offers the helpers that drive
 * and observe it. The suite compiles its C# entry assemblies once; each test then resets the
 * process-wide state, writes a catalogue, opens the scene and steps frames until a condition
 * holds. WriteCatalogue enciphers with keyHex and ivHex while the start-up code reads the
 * settings, so the two pairs must agree unless a test wants deciphering to fail. The lookups
 * search for the screen again at each call, because a scene change can remove it between two
 * frames.
 */
#include "tests/startup/MainMenuManagerFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/DeviceInfo.h"
#include "engine/core/Paths.h"
#include "engine/core/Preferences.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Sha256.h"
#include "engine/reflect/EngineTypes.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "sdk/SdkTypes.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/store/QeltLogin.h"
#include "services/ChannelSDKManager.h"
#include "services/GameStaticKey.h"
#include "services/QELTSDKManager.h"
#include "services/ServicesTypes.h"
#include "startup/DriverDll.h"
#include "startup/HotUpdateKey.h"
#include "startup/PrivacyPolicyManager.h"
#include "startup/StartupTypes.h"
#include "tests/services/support/PlayFabStaticProbe.h"

namespace startup_test {

namespace {

// Both are 32 hexadecimal digits, that is 16 bytes, the size AES-128 needs for its key and for its
// CBC iv.
constexpr const char* KeyHex = "000102030405060708090a0b0c0d0e0f";
constexpr const char* IvHex = "f0e0d0c0b0a090807060504030201000";


void Write(const std::string& path, const std::string& data) {
    // The parent folders are created first, since an ofstream does not create them and would fail
    // without a word. Binary mode keeps enciphered bytes unchanged, and the temporary stream is
    // closed at the end of the statement, so the data can be read as soon as Write returns.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << data;
}

}  // namespace

// The hook stays registered until the destructor removes it by its id, so whatever `watch`
// captures by reference has to outlive this object.
FrameWatch::FrameWatch(std::function<void()> watch)
    : hook(engine::Engine::AddHook(engine::FramePhase::Render, std::move(watch))) {}

FrameWatch::~FrameWatch() { engine::Engine::RemoveHook(hook); }

void StartupRoad::SetUpTestSuite() {
    tools = new tilecards_test::ScratchDir();
    // Every assembly gets the log source compiled in, because EntryRuns calls Engine.Log. The name
    // passed here becomes the file name of the assembly, and the names must differ, as the runtime
    // keeps the first assembly of a name.
    auto Compile = [](const std::string& name, const std::string& source) {
        return tilecards_test::CompileCSharp(*tools, name + ".dll", {tilecards_test::EngineLogSource(), source});
    };
    entries.runs = Compile("EntryRuns", R"(public static class HotUpdateEntry {
        public static void Start() { Engine.Log.Info("[EntryRuns] started"); } })");
    entries.throws = Compile("EntryThrows", R"(public static class HotUpdateEntry {
        public static void Start() { throw new System.InvalidOperationException("entry broke"); } })");
    entries.noType = Compile("EntryNoType", R"(public static class SomethingElse { public static void Start() {} })");
    entries.noStart = Compile("EntryNoStart", R"(public static class HotUpdateEntry { public static void Begin() {} })");
    entries.overloaded = Compile("EntryOverloaded", R"(public static class HotUpdateEntry {
        public static void Start() {} public static void Start(int level) {} })");
    entries.withParameter = Compile("EntryWithParameter", R"(public static class HotUpdateEntry {
        public static void Start(int level) {} })");
}

void StartupRoad::TearDownTestSuite() {
    delete tools;
    tools = nullptr;
}

void StartupRoad::SetUp() {
    // The base set-up has to come first: ResetRoad uses the inherited tempDir and log.
    EngineTest::SetUp();
    engine::RegisterEngineTypes();
    RegisterSdkTypes();
    RegisterServicesTypes();
    RegisterStartupTypes();
    ResetRoad();
}

void StartupRoad::ResetRoad() {
    engine::Engine::Reset();
    engine::Catalogue::Reset();
    // Overrides left by an earlier case are dropped before the new ones are set; the other order
    // would wipe the values this function has just put in place.
    engine::Settings::ClearOverrides();
    engine::Settings::Override("QELT_GAME_ID", "12345");
    engine::Settings::Override("UMENG_CLIENT_ID_ANDROID", "0123456789abcdef01234567");
    // The enciphering pair goes back together with the settings below. A test that changed one of
    // them for a mismatch would otherwise leave it in force for its next case.
    keyHex = KeyHex;
    ivHex = IvHex;
    engine::Settings::Override(HotUpdateKeys::KeySetting, KeyHex);
    engine::Settings::Override(HotUpdateKeys::IvSetting, IvHex);
    GameStaticKey::Reload();
    sdk::QeltLogin::Reset();
    sdk::AnalyticsSdk::Reset();
    sdk::BackendClient::Reset();
    PlayFabStaticProbe::Reset();
    ChannelSDKManager::Instance.Reset();
    QELTSDKManager::Instance.Reset();
    PrivacyPolicyManager::Instance.Reset();
    ChannelSDKManager::uid = ChannelSDKManager::uName = ChannelSDKManager::uParam = "";
    ChannelSDKManager::uChannel = "TestChannel";
    DriverDll::ForgetProcessState();
    engine::PlayerPrefs::Reload();
    std::string machineId = tempDir + "/machine-id";
    // A fixed machine id in the test's own folder keeps results independent of the computer that
    // runs them.
    Write(machineId, "5f1c0e7a9b2d4c6e8f0a1b2c3d4e5f60\n");
    engine::SystemInfo::SetMachineIdFile(machineId);
    engine::Paths::SetContentDir(TILECARDS_CONTENT_DIR);
    loginScreen = std::make_shared<testsupport::ScriptedLoginScreen>();
    sdk::QeltLogin::SetLoginScreen(loginScreen);
    // Clearing comes last, so lines logged during the reset are not counted by a test.
    log->Clear();
}

void StartupRoad::TearDown() {
    engine::Engine::Reset();
    engine::Catalogue::Reset();
    sdk::QeltLogin::Reset();
    sdk::AnalyticsSdk::Reset();
    sdk::BackendClient::Reset();
    DriverDll::ForgetProcessState();
    engine::PlayerPrefs::Reload();
    engine::Settings::ClearOverrides();
    EngineTest::TearDown();
}

void StartupRoad::SignedInAtStore(const std::string& nickname) {
    // The setting is put in place before the login is reset, so that the store starts over with
    // the nickname already there. The scripted screen is then installed again, in the same order
    // as in ResetRoad.
    engine::Settings::Override("TILECARDS_STORE_TEST_USER", nickname);
    sdk::QeltLogin::Reset();
    sdk::QeltLogin::SetLoginScreen(loginScreen);
}

void StartupRoad::WriteCatalogue(const CatalogueContent& content) {
    catalogueRoot = tempDir + "/catalogue";
    // The old tree is removed so that files from an earlier call, such as a payload or a "Game"
    // scene, cannot linger beside the new index.
    std::filesystem::remove_all(catalogueRoot);
    nlohmann::json entries = nlohmann::json::array();
    // Writes the file and lists it in the index in one step, so the two cannot drift apart. The
    // index itself goes to disk after the last add.
    auto add = [&](const std::string& address, const std::string& kind, const std::string& file, const std::string& data) {
        Write(catalogueRoot + "/" + file, data);
        entries.push_back({{"address", address}, {"kind", kind}, {"file", file}});
    };
    if (content.assembly) {
        auto key = engine::ParseHex(keyHex), iv = engine::ParseHex(ivHex);
        auto cipher = engine::Aes128CbcEncrypt(*key, *iv, *content.assembly);
        // A failed ASSERT leaves this function but not the calling test, and in that case no index
        // has been written.
        ASSERT_TRUE(cipher.Ok()) << cipher.Error();
        const auto& bytes = cipher.Value();
        auto sha = [](std::span<const std::uint8_t> b) { return engine::Sha256Hex(b).Value(); };
        // The plain length and both digests are taken from the actual bytes. Encrypted length and
        // assembly name are left out, so the record keeps its defaults for them, 0 and
        // "Assembly-Logic".
        const nlohmann::json manifest{{"hotUpdateAssemblyAddress", "hybridclr/Assembly-Logic.dll"},
                                      {"hotUpdatePlainLength", content.assembly->size()},
                                      {"hotUpdatePlainSha256", sha(*content.assembly)},
                                      {"hotUpdateEncryptedSha256", sha(bytes)},
                                      {"aotMetadataAddresses", nlohmann::json::array()}};
        add("hybridclr/manifest", "text", "hybridclr/manifest.json", manifest.dump());
        add("hybridclr/Assembly-Logic.dll", "text", "hybridclr/Assembly-Logic.dll.bytes",
            std::string(bytes.begin(), bytes.end()));
    }
    add("Persistent", "scene", "scenes/Persistent.json", R"({"objects": [{"name": "Persistent"}]})");
    if (content.gameScene) add("Game", "scene", "scenes/Game.json", *content.gameScene);
    Write(catalogueRoot + "/catalogue.json", nlohmann::json{{"entries", entries}}.dump(2));
    engine::Catalogue::Configure({catalogueRoot, "", tempDir + "/cache/catalogue"});
}

void StartupRoad::UseBuildContent() {
    // With both settings missing, Load turns to the key file, so the key that belongs to the built
    // payload is used and not this fixture's pair.
    engine::Settings::Override(HotUpdateKeys::KeySetting, std::nullopt);
    engine::Settings::Override(HotUpdateKeys::IvSetting, std::nullopt);
    // The default content has no assembly, so the fresh root has no hybridclr folder. That matters
    // for the copy below, which raises an error when a target file already exists.
    WriteCatalogue({});
    std::filesystem::copy(std::string(TILECARDS_CONTENT_DIR) + "/hybridclr", catalogueRoot + "/hybridclr",
                          std::filesystem::copy_options::recursive);
    auto index = nlohmann::json::parse(std::ifstream(catalogueRoot + "/catalogue.json"));
    // The built content brings its own index, which is linked from the main one; this keeps the
    // fixture's scene entries in place.
    index["catalogues"] = {"hybridclr/catalogue.json"};
    Write(catalogueRoot + "/catalogue.json", index.dump(2));
}

void StartupRoad::OpenStartScene() {
    engine::SceneManager::SetBuildScenes({{"Start", std::string(TILECARDS_SOURCE_DIR) + "/content/scenes/Start.json"}});
    engine::SceneManager::LoadScene(0);
    // The last error in the log is shown on failure, since it usually tells why the scene did not
    // load.
    ASSERT_NE(engine::SceneManager::GetSceneByName("Start"), nullptr)
        << (log->Texts(engine::LogLevel::Error).empty() ? "" : log->Texts(engine::LogLevel::Error).back());
    ASSERT_NE(Screen(), nullptr);
}

MainMenuManager* StartupRoad::Screen() const { return engine::FindObjectOfType<MainMenuManager>(true); }

// Null once the scene holding the screen is gone. Text and SliderValue turn that into "<no text
// label>" and -1, so a test can compare values without checking pointers first.
engine::Text* StartupRoad::LoadingText() const { return Screen() ? Screen()->loadingText.Get() : nullptr; }

engine::Slider* StartupRoad::LoadingSlider() const { return Screen() ? Screen()->loadingSlider.Get() : nullptr; }

engine::GameObject* StartupRoad::LoginButton() const {
    return ChannelSDKManager::Instance ? ChannelSDKManager::Instance->LoginBtn.Get() : nullptr;
}

std::string StartupRoad::Text() const { return LoadingText() ? LoadingText()->text : "<no text label>"; }

float StartupRoad::SliderValue() const { return LoadingSlider() ? LoadingSlider()->GetValue() : -1.0f; }

void StartupRoad::PressLoginButton() {
    ASSERT_NE(LoginButton(), nullptr);
    auto* button = LoginButton()->GetComponent<engine::Button>();
    ASSERT_NE(button, nullptr);
    // Runs the click handlers directly, without a pointer event.
    button->onClick.Invoke();
}

std::vector<std::string> StartupRoad::LoggedEvents() const {
    std::vector<std::string> out;
    const std::string prefix = "AnalyticsManager: ";
    for (const auto& line : log->Lines())
        if (line.level == engine::LogLevel::Warning && line.text.rfind(prefix, 0) == 0)
            out.push_back(line.text.substr(prefix.size()));
    return out;
}

std::vector<std::string> StartupRoad::RecordedEvents() const {
    std::vector<std::string> out;
    std::ifstream in(sdk::AnalyticsSdk::RecordPath());
    // The record holds one JSON object per line. A file that does not exist yet gives an empty
    // list, because the first getline fails.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(nlohmann::json::parse(line).value("event", ""));
    return out;
}

bool StartupRoad::RunUntil(const std::function<bool()>& done, int frames) {
    // The condition is tested before each frame and once more after the last, so a condition that
    // already holds costs no frame, and one met by the final frame still counts.
    for (int i = 0; i < frames; ++i) {
        if (done()) return true;
        Frames(1);
    }
    return done();
}

bool StartupRoad::RunUntilReal(const std::function<bool()>& done, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        Frames(1);
        // The pause lets server and network threads work between frames; without it the loop would
        // spin through frames while an answer is still on its way.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // On success `done` has now been called twice in a row, so a condition that also records
    // something must tolerate the repeat.
    return done();
}

bool StartupRoad::GameSceneOpen() const { return engine::SceneManager::GetSceneByName("Game") != nullptr; }

int StartupRoad::LoaderCount() const {
    return Screen() ? static_cast<int>(Screen()->GetGameObject().GetComponents<DriverDll>().size()) : 0;
}

size_t StartupRoad::LineIndex(const std::string& fragment) const {
    const auto& lines = log->Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(fragment) != std::string::npos) return i;
    // npos is the largest size_t, so in an order comparison a missing line ranks after those that
    // were found. Check that both lines exist before comparing their indices.
    return std::string::npos;
}

}  // namespace startup_test
