/*
 * Tests an entry's bytes against its recorded size and SHA-256, stopping at the first failure. The
 * returned text is both verdict and message, so callers test whether it is empty.
 */
#include "engine/catalogue/EntryCheck.h"

#include "engine/core/Log.h"
#include "engine/crypto/Sha256.h"

namespace engine {

std::string CheckEntryBytes(std::string_view address, std::span<const std::uint8_t> data,
                            std::optional<std::int64_t> size, const std::optional<std::string>& sha256,
                            EntryChecks checks) {
    const std::string quoted = "'" + EscapeControl(std::string(address)) + "'";
    // When both are missing, the message names only the size.
    if (checks == EntryChecks::Required && (!size || !sha256))
        return "the index records no " + std::string(!size ? "size" : "SHA-256") + " for " + quoted +
               ", and its bytes are only used once checked";
    if (size && static_cast<std::int64_t>(data.size()) != *size)
        return "the file of " + quoted + " has " + std::to_string(data.size()) + " bytes; its index gives " +
               std::to_string(*size);
    if (sha256) {
        auto digest = Sha256Hex(data);
        // A digest that cannot be computed counts as a failure, so the bytes do not pass untested.
        if (!digest) return "cannot compute the SHA-256 of " + quoted + ": " + digest.Error();
        if (digest.Value() != *sha256) return "the file of " + quoted + " does not match the SHA-256 its index gives";
    }
    return {};
}

}  // namespace engine
