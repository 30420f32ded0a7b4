#include "startup/DriverDll.h"

#include <algorithm>

#include "engine/core/DeviceInfo.h"
#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/reflect/Registry.h"
#include "engine/runtime/ManagedRuntime.h"
#include "startup/DllDecryptor.h"
#include "startup/HeldHandle.h"
#include "startup/HotUpdateError.h"
#include "startup/HybridCLRRuntimeManifest.h"

using engine::Catalogue;
using engine::CatalogueHandle;
using engine::Format;
using engine::OperationStatus;

std::optional<engine::ManagedAssembly> DriverDll::hotUpdateAssembly;
// Static, so that the handle outlives the component that loaded the scene and the scene's
// catalogue dependencies stay retained.
CatalogueHandle<engine::SceneInstance> DriverDll::_persistentSceneHandle;
bool DriverDll::_persistentSceneHandleRetained = false;

namespace {

// The error detail of a failed catalogue operation, as outside text (it may quote files and servers).
template <class T>
std::string ErrorDetail(const CatalogueHandle<T>& handle) {
    return engine::OutsideText(handle.OperationException().value_or("no exception detail"));
}

std::string Escaped(const std::optional<std::string>& text) { return text ? engine::OutsideText(*text) : std::string(); }

// The first of the payload's required checks that the manifest lacks, by its member name; empty when all are given.
std::string MissingPayloadCheck(const HybridCLRRuntimeManifest& manifest) {
    if (manifest.hotUpdatePlainLength < 1) return "hotUpdatePlainLength";
    if (!manifest.hotUpdatePlainSha256 || manifest.hotUpdatePlainSha256->empty()) return "hotUpdatePlainSha256";
    if (!manifest.hotUpdateEncryptedSha256 || manifest.hotUpdateEncryptedSha256->empty())
        return "hotUpdateEncryptedSha256";
    return {};
}

}  // namespace

void DriverDll::RegisterType() { engine::reflect::Component<DriverDll>("DriverDll"); }

// Only the static state is dropped. The scene handle is overwritten without a call to
// Catalogue::Release, and a component that has already started keeps its _started flag, so a new
// load needs a new component.
void DriverDll::ForgetProcessState() {
    hotUpdateAssembly.reset();
    _persistentSceneHandle = {};
    _persistentSceneHandleRetained = false;
}

void DriverDll::Start() { BeginLoad(); }

void DriverDll::BeginLoad() {
    if (_started) return;
    _started = true;
    _startTime = static_cast<float>(engine::Time::RealTimeSinceStartup());
    Log(Format("Bootstrap begin. platform={0}, version={1}, ", engine::ApplicationInfo::Platform(),
               engine::ApplicationInfo::Version()) +
        "assetRootPath=" + engine::OutsideText(engine::ApplicationInfo::StreamingAssetsPath()));
    StartRoutine(LoadHotUpdateAssembly());
}

float DriverDll::ElapsedSeconds() const {
    return static_cast<float>(engine::Time::RealTimeSinceStartup()) - _startTime;
}

void DriverDll::Log(const std::string& message) { engine::Log::Info(std::string(LogPrefix) + " " + message); }

void DriverDll::ReportProgress(float value, const std::string& message) {
    value = std::clamp(value, 0.0f, 1.0f);
    if (ProgressFunc) ProgressFunc(value, message);
}

// Records and reports the failure but does not end the routine, so each caller has to co_return
// right after it. _failed is set before the callback runs, which keeps Complete silent from then
// on. ErrorFunc gets the bare message; the prefix and the elapsed time go to the log only.
void DriverDll::Fail(const std::string& message) {
    _failed = true;
    engine::Log::Error(Format("{0} FAILED after {1:F2}s: {2}", LogPrefix, ElapsedSeconds(), message));
    if (ErrorFunc) ErrorFunc(message);
}

void DriverDll::Complete(const std::string& message) {
    if (_failed) return;  // no completion ever follows a failure
    Log(message);
    if (CompleteFunc) CompleteFunc();
}

engine::Routine DriverDll::LoadHotUpdateAssembly() {
    if (IsLoaded()) {
        Complete("Hot-update assembly is already loaded; completing immediately.");
        co_return;
    }

    // Catalogue.
    ReportProgress(0.02f, "Initializing resources...");
    Log("Catalogs.InitializeAsync begin.");
    {
        HeldHandle init(Catalogue::InitializeAsync());
        co_await init->Operation();
        if (init->Status() != OperationStatus::Succeeded) {
            std::string detail = ErrorDetail(*init);
            init.Release();
            Fail("Catalogs initialization failed: " + detail);
            co_return;
        }
        Log(Format("Catalogs initialized in {0:F2}s. Locators={1}.", ElapsedSeconds(), init->Result().LocatorCount()));
    }

    // Manifest.
    ReportProgress(0.15f, "Loading hot-update manifest...");
    Log(std::string("Loading manifest. address=") + ManifestAddress);
    std::optional<HybridCLRRuntimeManifest> manifest;
    {
        HeldHandle load(Catalogue::LoadTextAsync(ManifestAddress));
        co_await load->Operation();
        if (load->Status() != OperationStatus::Succeeded || !load->Result()) {
            std::string detail = ErrorDetail(*load);
            load.Release();
            engine::Log::Warning(std::string(LogPrefix) + " Manifest not loaded: " + detail);
            Fail("HybridCLR manifest was not found at address 'hybridclr/manifest'.");
            co_return;
        }
        try {
            manifest = HybridCLRRuntimeManifest::FromJson(load->Result()->Text());
        } catch (const ManifestFormatError& e) {
            load.Release();
            Fail(std::string("HybridCLR manifest is invalid: ") + engine::OutsideText(e.what()));
            co_return;
        }
    }
    if (!manifest || !manifest->hotUpdateAssemblyAddress || manifest->hotUpdateAssemblyAddress->empty()) {
        Fail("HybridCLR manifest does not contain a hot-update assembly address.");
        co_return;
    }
    // Downloaded code is only run once checked: without its plain length and digest, and the digest of its
    // enciphered form, a changed payload could not be told from the one that was packed.
    if (std::string missing = MissingPayloadCheck(*manifest); !missing.empty()) {
        Fail("HybridCLR manifest does not contain " + missing +
             "; the hot-update assembly is only loaded once its length and digests are checked.");
        co_return;
    }
    const std::string address = *manifest->hotUpdateAssemblyAddress;
    const std::string shownAddress = engine::OutsideText(address);
    const std::vector<std::string> supplements = manifest->aotMetadataAddresses.value_or(std::vector<std::string>{});
    Log("Manifest loaded. hotUpdate=" + shownAddress + ", " + Format("aotMetadataCount={0}", supplements.size()));

    // Metadata supplements.
    const int count = static_cast<int>(supplements.size());
    for (int i = 0; i < count; ++i) {
        const std::string& supplement = supplements[static_cast<size_t>(i)];
        const std::string shown = engine::OutsideText(supplement);
        Log(Format("Loading AOT metadata {0}/{1}. address={2}", i + 1, count, shown));
        ReportProgress(static_cast<float>(i + 1) * 0.45f / static_cast<float>(std::max(1, count)) + 0.2f,
                       "Loading AOT metadata...");
        // The runtime trusts a supplement's bytes, so the index must give their size and SHA-256 and the
        // catalogue refuses the load when they differ.
        HeldHandle load(Catalogue::LoadTextAsync(supplement, engine::EntryChecks::Required));
        co_await load->Operation();
        if (load->Status() != OperationStatus::Succeeded || !load->Result()) {
            std::string detail = ErrorDetail(*load);
            load.Release();
            engine::Log::Warning(std::string(LogPrefix) + " AOT metadata '" + shown + "' not loaded: " +
                                 detail);
            Fail("Failed to load AOT metadata '" + shown + "'.");
            co_return;
        }
        std::shared_ptr<engine::TextAsset> asset = load->Result();
        engine::MetadataLoadResult result = engine::ManagedRuntime::LoadMetadataSupplement(asset->Bytes());
        load.Release();
        if (result != engine::MetadataLoadResult::Ok) {
            Fail(Format("Failed to load AOT metadata '{0}': {1}.", shown, engine::MetadataLoadResultName(result)));
            co_return;
        }
        Log(Format("AOT metadata loaded. address={0}, result={1}", shown, engine::MetadataLoadResultName(result)));
    }

    // Cache: a failure here only warns.
    ReportProgress(0.75f, "Loading game code...");
    Log("Clearing cached hot-update dependencies. address=" + shownAddress);
    {
        HeldHandle clear(Catalogue::ClearDependencyCacheAsync(address));
        co_await clear->Operation();
        if (clear->Status() == OperationStatus::Succeeded) {
            bool removed = clear->Result();
            clear.Release();
            Log("Cached hot-update dependencies cleared. address=" + shownAddress + ", " +
                Format("removed={0}", removed));
        } else {
            std::string detail = ErrorDetail(*clear);
            clear.Release();
            engine::Log::Warning(std::string(LogPrefix) +
                                 " Failed to clear cached hot-update dependencies; continuing with local bundle. "
                                 "address=" +
                                 shownAddress + ", error=" + detail);
        }
    }

    // Payload.
    Log("Loading hot-update assembly. address=" + shownAddress);
    {
        HeldHandle load(Catalogue::LoadTextAsync(address));
        co_await load->Operation();
        if (load->Status() != OperationStatus::Succeeded || !load->Result()) {
            std::string detail = ErrorDetail(*load);
            load.Release();
            engine::Log::Warning(std::string(LogPrefix) + " Hot-update assembly '" + shownAddress +
                                 "' not loaded: " + detail);
            Fail("Failed to load hot-update assembly '" + shownAddress + "'.");
            co_return;
        }
        std::string report;
        try {
            std::span<const std::uint8_t> encrypted = load->Result()->Bytes();
            std::string encryptedSha = ComputeSha256(encrypted);
            Log(Format("Hot-update encrypted payload received. bytes={0}, ", encrypted.size()) +
                Format("sha256={0}, expectedBytes={1}, ", encryptedSha, manifest->hotUpdateEncryptedLength) +
                "expectedSha256=" + Escaped(manifest->hotUpdateEncryptedSha256));
            ValidatePayload("encrypted", static_cast<std::int64_t>(encrypted.size()), encryptedSha,
                            manifest->hotUpdateEncryptedLength, manifest->hotUpdateEncryptedSha256);

            std::vector<std::uint8_t> plain = DllDecryptor::DecryptDllToBytes(encrypted);
            std::string plainSha = ComputeSha256(plain);
            bool hasMZ = plain.size() >= 2 && plain[0] == 0x4D && plain[1] == 0x5A;
            Log(Format("Hot-update payload decrypted. bytes={0}, sha256={1}, ", plain.size(), plainSha) +
                Format("hasMZ={0}, expectedBytes={1}, ", hasMZ, manifest->hotUpdatePlainLength) +
                "expectedSha256=" + Escaped(manifest->hotUpdatePlainSha256));
            if (!hasMZ)
                throw HotUpdateError("BadImageFormatError",
                                     "Decrypted hot-update assembly does not start with the MZ header.",
                                     "DriverDll.LoadHotUpdateAssembly");
            ValidatePayload("plain", static_cast<std::int64_t>(plain.size()), plainSha, manifest->hotUpdatePlainLength,
                            manifest->hotUpdatePlainSha256);

            engine::AssemblyLoadResult loaded = engine::ManagedRuntime::LoadAssembly(plain, "Assembly-Logic.dll");
            if (!loaded.assembly)
                throw HotUpdateError("AssemblyLoadError", loaded.error, "ManagedRuntime.LoadAssembly");
            hotUpdateAssembly = loaded.assembly;
            Log(Format("Hot-update assembly decrypted. encryptedBytes={0}, ", encrypted.size()) +
                Format("assemblyBytes={0}", plain.size()));
        } catch (const HotUpdateError& e) {
            report = e.FullReport();
        } catch (const std::exception& e) {
            report = std::string("Error: ") + engine::OutsideText(e.what());
        }
        load.Release();
        if (!report.empty()) {
            Fail("Assembly-Logic.dll load failed: " + report);
            co_return;
        }
    }
    Log("Hot-update assembly loaded. name=" + engine::OutsideText(hotUpdateAssembly->Name()));

    // Persistent scene.
    co_await InitializePersistentScene();
    if (_failed) co_return;
    ReportProgress(1.0f, "Game code loaded.");
    Complete(Format("Bootstrap completed in {0:F2}s.", ElapsedSeconds()));
}

engine::Routine DriverDll::InitializePersistentScene() {
    ReportProgress(0.9f, "Initializing game data...");
    Log(std::string("Loading prerequisite scene. address=") + PersistentSceneAddress);
    // Additive leaves the open scenes in place; a load that replaced them could destroy this
    // component, and the running routine with it.
    HeldHandle load(Catalogue::LoadSceneAsync(PersistentSceneAddress, engine::LoadSceneMode::Additive));
    co_await load->Operation();
    if (load->Status() != OperationStatus::Succeeded || !load->Result().Get()) {
        std::string detail = ErrorDetail(*load);
        load.Release();
        Fail(std::string("Prerequisite scene load failed. address=") + PersistentSceneAddress + ", error=" + detail);
        co_return;
    }
    // One persistent scene handle is held at a time: a second loader's load takes the place of the first.
    if (_persistentSceneHandleRetained && _persistentSceneHandle.IsValid()) Catalogue::Release(_persistentSceneHandle);
    // Take passes the handle on without releasing it, so the local holder does nothing when it
    // goes out of scope. The earlier handle has to be released before this assignment overwrites
    // it.
    _persistentSceneHandle = load.Take();
    _persistentSceneHandleRetained = true;
    // Marking the roots is enough to keep the whole scene, since the objects below them live as
    // long as their root.
    std::vector<engine::GameObject*> roots = _persistentSceneHandle.Result().Get()->GetRootGameObjects();
    for (engine::GameObject* root : roots) engine::DontDestroyOnLoad(root);
    Log(Format("Prerequisite scene activated. address={0}, rootCount={1}", PersistentSceneAddress, roots.size()));
    Log(std::string("Prerequisite scene initialization completed; Catalogs dependencies retained. ") +
        Format("address={0}, handleValid={1}", PersistentSceneAddress,
               _persistentSceneHandleRetained && _persistentSceneHandle.IsValid()));
}
