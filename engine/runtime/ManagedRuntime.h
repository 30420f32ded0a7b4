#pragma once
// The managed-code runtime (Mono, embedded). One runtime per process: it starts on the first call that needs it
// (or an explicit Initialize) and lives until the process ends; it is never shut down, because Mono cannot be
// started a second time in one process. Every call is made on the engine's main thread.
//
// Managed code reaches the host through internal calls registered at start-up:
//   Engine.Log::Info(string line)  writes `line` (control characters escaped) to the engine log at
//                                   information level. The managed declaration is engine/runtime/managed/EngineLog.cs.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/runtime/ManagedAssembly.h"

namespace engine {

// The outcome of handing a metadata supplement to the runtime: 0 is success, and every code has a name
// (MetadataLoadResultName) that can be written into a text.
enum class MetadataLoadResult : int {
    Ok = 0,
    RuntimeNotReady = 1,     // the runtime could not start (see ManagedRuntime::InitializeError)
    EmptyImage = 2,          // no bytes at all
    NotCliImage = 3,         // the bytes are not a CLI (PE/ECMA-335) image
    NoAssemblyManifest = 4,  // a CLI image, but a module without an assembly manifest
};
const char* MetadataLoadResultName(MetadataLoadResult result);

struct AssemblyLoadResult {
    std::optional<ManagedAssembly> assembly;  // set on success
    std::string error;                        // what was wrong, on failure
};

class ManagedRuntime {
public:
    // Starts the runtime once; later calls return the first outcome. Fails with a message (and without starting
    // Mono, which would end the process) when the runtime's core library is not installed.
    static bool Initialize(std::string* error = nullptr);
    static bool IsReady();
    static const std::string& InitializeError();

    // The installed core library (mscorlib.dll of the 4.5 profile), which the runtime needs to start.
    static std::string CoreLibraryPath();
    // Mono writes its crash dumps into the working folder, readable by all: makes `folder` (created private to
    // the user) the working folder and every file the process creates from now on private to the user.
    // Relative paths the program holds must be made absolute first. False with `error` when it cannot.
    static bool KeepCrashDumpsIn(const std::string& folder, std::string& error);

    // Accepts a metadata supplement for ahead-of-time compiled code in superset mode: any CLI image that carries
    // an assembly manifest is taken, whether or not an assembly of that name is loaded. Nothing of the bytes is
    // kept: this runtime compiles generic code as it runs and has no use for ahead-of-time metadata.
    static MetadataLoadResult LoadMetadataSupplement(std::span<const std::uint8_t> bytes);
    // Every image (supplement or assembly) is first checked by CheckCliImage (CliImageCheck.h): one that fails
    // is refused (NotCliImage, or an assembly load error) and the runtime never opens it.
    // Called with the bytes of every image right before the runtime opens it; none to stop (tests).
    static void SetImageObserver(std::function<void(std::span<const std::uint8_t>)> observer);
    // Number of supplements accepted so far in this process.
    static int MetadataSupplementCount();

    // Loads an assembly image from bytes (copied). `name` names the image in the runtime's errors and traces.
    // Loading an assembly whose simple name is already loaded gives the one loaded first.
    static AssemblyLoadResult LoadAssembly(std::span<const std::uint8_t> bytes, std::string_view name);
};

}  // namespace engine
