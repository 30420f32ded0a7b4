#include "engine/runtime/ManagedRuntime.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <mono/jit/jit.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/blob.h>
#include <mono/metadata/image.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/mono-config.h>
#include <mono/metadata/object.h>

#include "engine/core/Log.h"
#include "engine/runtime/CliImageCheck.h"

namespace engine {
namespace {

struct RuntimeState {
    bool attempted = false;
    bool ready = false;
    std::string error;
    int supplements = 0;
    // Empty when nobody listens, so OpenImage tests it before calling.
    std::function<void(std::span<const std::uint8_t>)> observer;
};

// A function-local static is built on first use, so it does not depend on the initialisation order
// of other files.
RuntimeState& State() {
    static RuntimeState state;
    return state;
}

// Runs when managed code calls the registered internal call. A null managed string is logged as an
// empty line.
void ManagedLogInfo(MonoString* line) {
    if (!line) {
        Log::Info("");
        return;
    }
    // Mono allocates this copy, so it has to go back through mono_free and not through free or
    // delete.
    char* text = mono_string_to_utf8(line);
    Log::Info(EscapeControl(text ? text : ""));
    mono_free(text);
}

// Needs a started runtime, so Initialize calls it after the JIT is up. The name has to match the
// namespace, class and method of the managed declaration, or the managed call finds no
// implementation.
void RegisterInternalCalls() {
    mono_add_internal_call("Engine.Log::Info", reinterpret_cast<const void*>(&ManagedLogInfo));
}

// Opens `bytes` as a CLI image; null with `status` set when they are not one. With `copy` the runtime reads its own
// copy of them, else `bytes` itself until the image is closed. Only images whose headers have been checked
// (CheckCliImage) may come here.
MonoImage* OpenImage(std::span<const std::uint8_t> bytes, const std::string& name, bool copy,
                     MonoImageOpenStatus& status) {
    status = MONO_IMAGE_IMAGE_INVALID;
    if (bytes.size() > UINT32_MAX) return nullptr;
    if (State().observer) State().observer(bytes);
    MonoImage* image = mono_image_open_from_data_with_name(
        reinterpret_cast<char*>(const_cast<std::uint8_t*>(bytes.data())), static_cast<uint32_t>(bytes.size()),
        /*need_copy=*/copy ? 1 : 0, &status, /*refonly=*/0, name.c_str());
    if (image && status != MONO_IMAGE_OK) {
        mono_image_close(image);
        return nullptr;
    }
    return image;
}

}  // namespace

const char* MetadataLoadResultName(MetadataLoadResult result) {
    switch (result) {
        case MetadataLoadResult::Ok: return "Ok";
        case MetadataLoadResult::RuntimeNotReady: return "RuntimeNotReady";
        case MetadataLoadResult::EmptyImage: return "EmptyImage";
        case MetadataLoadResult::NotCliImage: return "NotCliImage";
        case MetadataLoadResult::NoAssemblyManifest: return "NoAssemblyManifest";
    }
    return "Unknown";
}

std::string ManagedRuntime::CoreLibraryPath() { return "/usr/lib/mono/4.5/mscorlib.dll"; }

bool ManagedRuntime::KeepCrashDumpsIn(const std::string& folder, std::string& error) {
    ::umask(077);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder " + folder + ": " + ec.message();
        return false;
    }
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || ::chmod(folder.c_str(), 0700) != 0 ||
        ::chdir(folder.c_str()) != 0) {
        error = "cannot use the folder " + folder + ": " + std::strerror(errno ? errno : ENOTDIR);
        return false;
    }
    return true;
}

bool ManagedRuntime::Initialize(std::string* error) {
    auto& s = State();
    if (!s.attempted) {
        // Set before the work starts, so a failure is final: later calls skip this block and
        // report the stored error.
        s.attempted = true;
        std::error_code ec;
        // Mono ends the process when it cannot find its core library, so look first.
        if (!std::filesystem::is_regular_file(CoreLibraryPath(), ec)) {
            s.error = "the managed runtime's core library " + CoreLibraryPath() +
                      " is not installed (Debian package mono-mcs)";
        } else {
            mono_config_parse(nullptr);
            if (!mono_jit_init_version("Tilecards", "v4.0.30319")) {
                s.error = "the managed runtime (Mono) did not start";
            } else {
                RegisterInternalCalls();
                s.ready = true;
            }
        }
    }
    // `error` is written on failure alone; after a successful start the caller's string keeps what
    // it held.
    if (!s.ready && error) *error = s.error;
    return s.ready;
}

bool ManagedRuntime::IsReady() { return State().ready; }

const std::string& ManagedRuntime::InitializeError() { return State().error; }

MetadataLoadResult ManagedRuntime::LoadMetadataSupplement(std::span<const std::uint8_t> bytes) {
    if (!Initialize()) return MetadataLoadResult::RuntimeNotReady;
    if (bytes.empty()) return MetadataLoadResult::EmptyImage;
    if (std::string wrong = CheckCliImage(bytes); !wrong.empty()) {
        Log::Warning("Managed runtime: a metadata supplement is refused unopened: " + wrong);
        return MetadataLoadResult::NotCliImage;
    }
    auto& s = State();
    // Mono compiles generic code when it first runs it and never reads ahead-of-time metadata, so nothing would
    // read the image again: it is opened on the caller's bytes to be checked, and closed.
    MonoImageOpenStatus status;
    MonoImage* image =
        OpenImage(bytes, "metadata-supplement-" + std::to_string(s.supplements), /*copy=*/false, status);
    if (!image) return MetadataLoadResult::NotCliImage;
    const bool hasManifest = mono_image_get_table_rows(image, MONO_TABLE_ASSEMBLY) >= 1;
    mono_image_close(image);
    if (!hasManifest) return MetadataLoadResult::NoAssemblyManifest;
    ++s.supplements;
    return MetadataLoadResult::Ok;
}

void ManagedRuntime::SetImageObserver(std::function<void(std::span<const std::uint8_t>)> observer) {
    State().observer = std::move(observer);
}

int ManagedRuntime::MetadataSupplementCount() { return State().supplements; }

AssemblyLoadResult ManagedRuntime::LoadAssembly(std::span<const std::uint8_t> bytes, std::string_view name) {
    AssemblyLoadResult result;
    std::string initError;
    if (!Initialize(&initError)) {
        result.error = "the managed runtime is not available: " + initError;
        return result;
    }
    const std::string imageName(name);
    if (bytes.empty()) {
        result.error = "cannot load assembly '" + imageName + "': no bytes";
        return result;
    }
    if (std::string wrong = CheckCliImage(bytes); !wrong.empty()) {
        result.error = "cannot load assembly '" + imageName + "': " + wrong;
        return result;
    }
    // Mono keeps images by name: each load gets a name of its own, or a later load would get an earlier image.
    static int loads = 0;
    const std::string uniqueName = "memory/" + std::to_string(++loads) + "/" + imageName;
    MonoImageOpenStatus status;
    MonoImage* image = OpenImage(bytes, uniqueName, /*copy=*/true, status);
    if (!image) {
        result.error = "cannot load assembly '" + imageName + "': " + mono_image_strerror(status);
        return result;
    }
    if (mono_image_get_table_rows(image, MONO_TABLE_ASSEMBLY) < 1) {
        mono_image_close(image);
        result.error = "cannot load assembly '" + imageName + "': the image is a module without an assembly manifest";
        return result;
    }
    MonoAssembly* assembly = mono_assembly_load_from_full(image, uniqueName.c_str(), &status, 0);
    // The assembly holds the image from here on (or, when one of that name was loaded before, our image is spare).
    mono_image_close(image);
    if (!assembly) {
        result.error = "cannot load assembly '" + imageName + "': " + mono_image_strerror(status);
        return result;
    }
    ManagedAssembly loaded;
    loaded.assembly = assembly;
    loaded.name = mono_assembly_name_get_name(mono_assembly_get_name(assembly));
    result.assembly = std::move(loaded);
    return result;
}

}  // namespace engine
