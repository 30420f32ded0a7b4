#pragma once
// The check of an entry's bytes against what its index records. The catalogue applies it to every entry it
// reads, local or remote, before anyone sees the bytes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

// Whether a load may go on when the index records no size or no SHA-256 for the entry.
enum class EntryChecks {
    WhenRecorded,  // check what the index records; an entry that records nothing passes
    Required,      // the index must record both, and both must match
};

// Empty when `data` has the size and SHA-256 (64 lower-case hexadecimal digits) given (a missing one is not
// tested, unless `checks` is Required); otherwise the error, naming `address`. The size is compared first,
// so a file of the wrong size is refused without reading its digest.
std::string CheckEntryBytes(std::string_view address, std::span<const std::uint8_t> data,
                            std::optional<std::int64_t> size, const std::optional<std::string>& sha256,
                            EntryChecks checks = EntryChecks::WhenRecorded);

}  // namespace engine
