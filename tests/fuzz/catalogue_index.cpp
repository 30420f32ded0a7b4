// The content index: a document is read or refused with a message; every file of a read document is a safe
// relative path, and no address is listed twice.
#include <set>

#include "engine/catalogue/CatalogueIndex.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::CatalogueIndexDocument document;
    std::string error;
    if (!engine::ParseCatalogueIndex(fuzz::AsText(data, size), "catalogue.json", document, error)) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    std::set<std::string> addresses;
    for (const auto& entry : document.entries) {
        if (!engine::IsSafeRelativeFile(entry.file)) __builtin_trap();
        if (!addresses.insert(entry.address).second) __builtin_trap();
        if (entry.sha256 && entry.sha256->size() != 64) __builtin_trap();
    }
    for (const auto& file : document.catalogues)
        if (!engine::IsSafeRelativeFile(file)) __builtin_trap();
    return 0;
}
