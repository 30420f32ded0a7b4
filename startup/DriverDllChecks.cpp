// The payload checks of DriverDll.
#include <algorithm>

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/crypto/Sha256.h"
#include "startup/DriverDll.h"
#include "startup/HotUpdateError.h"

// Turns a digest failure into a HotUpdateError, so that the loader reports it with its kind and
// place like the other payload errors.
std::string DriverDll::ComputeSha256(std::span<const std::uint8_t> bytes) {
    auto digest = engine::Sha256Hex(bytes);
    if (!digest) throw HotUpdateError("DigestError", digest.Error(), "DriverDll.ComputeSha256");
    return digest.Value();
}

void DriverDll::ValidatePayload(const std::string& stage, std::int64_t actualLength, const std::string& actualSha256,
                                std::int64_t expectedLength, const std::optional<std::string>& expectedSha256) {
    if (expectedLength >= 1 && actualLength != expectedLength)
        throw HotUpdateError("InvalidDataError",
                             engine::Format("Hot-update {0} length mismatch. actual={1}, expected={2}.", stage,
                                            actualLength, expectedLength),
                             "DriverDll.ValidatePayload");
    if (!expectedSha256 || expectedSha256->empty()) return;
    auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    if (std::equal(actualSha256.begin(), actualSha256.end(), expectedSha256->begin(), expectedSha256->end(),
                   [&](char a, char b) { return lower(a) == lower(b); }))
        return;
    // The expected digest comes from the manifest: its control characters are escaped.
    throw HotUpdateError("InvalidDataError",
                         "Hot-update " + stage + " SHA-256 mismatch. actual=" + actualSha256 +
                             ", expected=" + engine::OutsideText(*expectedSha256) + ".",
                         "DriverDll.ValidatePayload");
}
