#pragma once
// The hot-update loader. Added to an object by the start-up screen, which sets the three callbacks; when the
// engine starts it (or when BeginLoad is called first) it runs the bootstrap routine once:
//   catalogue → manifest → metadata supplements → cache clearing → payload (checked, deciphered, checked,
//   loaded, published) → the persistent scene, kept across scene loads → completion.
// The first failure ends the load: one error line, one ErrorFunc call, and no completion ever after. Only a
// failed cache clearing is a warning, after which the load goes on. Each catalogue handle is released when
// its result has been used, also when the routine ends early (its component destroyed); only the persistent
// scene's handle is held, for the rest of the process.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/Component.h"
#include "engine/runtime/ManagedAssembly.h"

class DriverDll : public engine::Component {
public:
    static constexpr const char* ManifestAddress = "hybridclr/manifest";
    static constexpr const char* PersistentSceneAddress = "Persistent";

    std::function<void()> CompleteFunc;
    std::function<void(const std::string&)> ErrorFunc;
    std::function<void(float, const std::string&)> ProgressFunc;

    // The loaded hot-update assembly, published for the whole process once a payload has loaded.
    static const std::optional<engine::ManagedAssembly>& HotUpdateAssembly() { return hotUpdateAssembly; }
    static bool IsLoaded() { return hotUpdateAssembly.has_value(); }

    // Starts the load, once per component.
    void BeginLoad();

    // The payload checks of the bootstrap routine (public so that they can be exercised on their own).

    // SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
    static std::string ComputeSha256(std::span<const std::uint8_t> bytes);
    // Raises HotUpdateError (kind "InvalidDataError") when `expectedLength` is 1 or more and differs from
    // `actualLength` (this test comes first), or when `expectedSha256` is present, not empty, and differs from
    // `actualSha256` ignoring letter case. `stage` is "encrypted" or "plain".
    static void ValidatePayload(const std::string& stage, std::int64_t actualLength, const std::string& actualSha256,
                                std::int64_t expectedLength, const std::optional<std::string>& expectedSha256);

    const char* TypeName() const override { return "DriverDll"; }
    static void RegisterType();

    // Forgets the published assembly and the persistent scene's handle, as in a new process (tests).
    static void ForgetProcessState();

protected:
    void Start() override;

private:
    static constexpr const char* LogPrefix = "[HybridCLRFlow]";

    engine::Routine LoadHotUpdateAssembly();
    engine::Routine InitializePersistentScene();
    void ReportProgress(float value, const std::string& message);
    void Fail(const std::string& message);
    void Log(const std::string& message);
    void Complete(const std::string& message);
    float ElapsedSeconds() const;

    bool _started = false;
    float _startTime = 0.0f;
    bool _failed = false;

    static std::optional<engine::ManagedAssembly> hotUpdateAssembly;
    static engine::CatalogueHandle<engine::SceneInstance> _persistentSceneHandle;
    static bool _persistentSceneHandleRetained;
};
