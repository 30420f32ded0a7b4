// The checks a metadata supplement passes before the managed runtime sees it: its size and SHA-256 against
// what the content index records, then the structure of its CLI image headers. Input: what the index records
// (1 byte), then the supplement. Bytes that match a correct record always pass the first check; the image
// check reads nothing outside the bytes and says what is wrong.
#include "engine/catalogue/EntryCheck.h"
#include "engine/crypto/Sha256.h"
#include "engine/runtime/CliImageCheck.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t record = data[0];
    std::span<const std::uint8_t> image(data + 1, size - 1);

    const std::int64_t actual = static_cast<std::int64_t>(image.size());
    std::optional<std::int64_t> recordedSize;
    if (record & 1) recordedSize = (record & 2) ? actual + (record >> 5) - 4 : actual;
    std::optional<std::string> recordedDigest;
    if (record & 4) {
        auto digest = engine::Sha256Hex(image);
        if (!digest.Ok()) __builtin_trap();
        recordedDigest = digest.Value();
        if (record & 8) (*recordedDigest)[record % 64] = (*recordedDigest)[record % 64] == '0' ? '1' : '0';
    }
    const auto checks = (record & 16) ? engine::EntryChecks::Required : engine::EntryChecks::WhenRecorded;
    const std::string entryError = engine::CheckEntryBytes("hybridclr/aot/Fuzz.dll", image, recordedSize,
                                                           recordedDigest, checks);
    const bool sizeRight = !recordedSize || *recordedSize == actual;
    const bool digestRight = !recordedDigest || !(record & 8);
    const bool complete = recordedSize && recordedDigest;
    const bool shouldPass = sizeRight && digestRight && (complete || checks == engine::EntryChecks::WhenRecorded);
    if (entryError.empty() != shouldPass) __builtin_trap();

    const std::string imageError = engine::CheckCliImage(image);
    (void)imageError;
    return 0;
}
