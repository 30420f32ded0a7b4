#pragma once
// Packs the updatable code for the asset catalogue: enciphers the assembly (AES-128-CBC, PKCS#7) with the
// hot-update key pair, copies the metadata supplements, and writes under <content>/hybridclr/:
//   Assembly-Logic.dll.bytes     the payload             (address "hybridclr/Assembly-Logic.dll")
//   aot/<name>.bytes             each supplement         (address "hybridclr/aot/<name>")
//   manifest.json                the manifest            (address "hybridclr/manifest")
//   catalogue.json               the catalogue index of those addresses, listed by the content's main index
// Every file is written whole or not at all.
#include <string>
#include <vector>

#include "startup/HotUpdateKey.h"

struct PackRequest {
    std::string assemblyFile;              // the compiled assembly (must start with "MZ")
    std::string assemblyName = "Assembly-Logic";
    std::vector<std::string> supplements;  // metadata supplement files, in manifest order
    std::string contentDir;                // the content folder that the catalogue reads
    HotUpdateKey key;
};

struct PackResult {
    bool ok = false;
    std::string error;    // what went wrong, on failure
    std::string summary;  // one line for the build log, on success
};

PackResult PackHotUpdate(const PackRequest& request);
