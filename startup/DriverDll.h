#pragma once
// The hot-update loader (being built up: the payload checks first).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

class DriverDll {
public:
    // The payload checks of the bootstrap routine (public so that they can be exercised on their own).

    // SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
    static std::string ComputeSha256(std::span<const std::uint8_t> bytes);
    // Raises HotUpdateError (kind "InvalidDataError") when `expectedLength` is 1 or more and differs from
    // `actualLength` (this test comes first), or when `expectedSha256` is present, not empty, and differs from
    // `actualSha256` ignoring letter case. `stage` is "encrypted" or "plain".
    static void ValidatePayload(const std::string& stage, std::int64_t actualLength, const std::string& actualSha256,
                                std::int64_t expectedLength, const std::optional<std::string>& expectedSha256);
};
