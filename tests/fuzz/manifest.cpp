// The hot-update manifest: any text gives a record or a ManifestFormatError, nothing else.
#include "startup/HybridCLRRuntimeManifest.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto manifest = HybridCLRRuntimeManifest::FromJson(fuzz::AsText(data, size));
        if (manifest && manifest->aotMetadataAddresses)
            for (const auto& address : *manifest->aotMetadataAddresses) (void)address.size();
    } catch (const ManifestFormatError& e) {
        if (!*e.what()) __builtin_trap();  // an error must say why
    }
    return 0;
}
