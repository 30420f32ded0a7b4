/*
 * Builds every output in memory first and writes to disk only at the end. Reading, enciphering,
 * hashing and the duplicate check all come before the first write, so a failure in any of them
 * leaves the content folder untouched. The order of the list matters: payload, supplements and
 * manifest go in, the index is computed from those entries, and then the index itself is appended.
 * A failed write ends the run with an error, while files written before it stay in place.
 */
#include "hotupdate/pack/HotUpdatePacker.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Sha256.h"

namespace {

// One file to be written, held in memory; the index entries are derived from this list.
struct Output {
    std::string address;
    std::string file;  // relative to the content folder
    std::string data;
};

std::string Text(const engine::ByteBuffer& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

PackResult PackHotUpdate(const PackRequest& request) {
    PackResult result;
    // Returns a copy of result with the error set; ok stays false because only the end of the
    // function sets it.
    auto fail = [&](std::string error) {
        result.error = std::move(error);
        return result;
    };

    std::string plain;
    if (!engine::ReadFile(request.assemblyFile, plain)) return fail("cannot read the assembly " + request.assemblyFile);
    // The size test comes first so that reading bytes 0 and 1 is valid for an empty or one-byte
    // file.
    if (plain.size() < 2 || plain[0] != 'M' || plain[1] != 'Z')
        return fail("the assembly " + request.assemblyFile + " does not start with the MZ header");

    auto cipher = engine::Aes128CbcEncrypt(request.key.key, request.key.iv, engine::BytesOf(plain));
    if (!cipher) return fail(cipher.Error());
    auto plainSha = engine::Sha256Hex(engine::BytesOf(plain));
    auto cipherSha = engine::Sha256Hex(cipher.Value());
    if (!plainSha) return fail(plainSha.Error());
    if (!cipherSha) return fail(cipherSha.Error());

    const std::string payloadAddress = "hybridclr/" + request.assemblyName + ".dll";
    std::vector<Output> outputs;
    outputs.push_back({payloadAddress, payloadAddress + ".bytes", Text(cipher.Value())});

    nlohmann::ordered_json supplementAddresses = nlohmann::ordered_json::array();
    for (const auto& file : request.supplements) {
        std::string bytes;
        if (!engine::ReadFile(file, bytes)) return fail("cannot read the metadata supplement " + file);
        if (bytes.empty()) return fail("the metadata supplement " + file + " is empty");
        std::string name = std::filesystem::path(file).filename().string();
        std::string address = "hybridclr/aot/" + name;
        // Only the file name enters the address, so a/x.dll and b/x.dll would both become
        // hybridclr/aot/x.dll and the second would overwrite the first.
        for (const auto& o : outputs)
            if (o.address == address) return fail("two metadata supplements are named " + name);
        outputs.push_back({address, address + ".bytes", std::move(bytes)});
        supplementAddresses.push_back(address);
    }

    nlohmann::ordered_json manifest;
    manifest["hotUpdateAssemblyAddress"] = payloadAddress;
    manifest["hotUpdateAssemblyName"] = request.assemblyName;
    // Padding makes the enciphered length larger than the plain one, so the manifest carries both
    // lengths, and a hash for each form.
    manifest["hotUpdatePlainLength"] = static_cast<std::int64_t>(plain.size());
    manifest["hotUpdateEncryptedLength"] = static_cast<std::int64_t>(cipher.Value().size());
    manifest["hotUpdatePlainSha256"] = plainSha.Value();
    manifest["hotUpdateEncryptedSha256"] = cipherSha.Value();
    manifest["aotMetadataAddresses"] = supplementAddresses;
    outputs.push_back({"hybridclr/manifest", "hybridclr/manifest.json", manifest.dump(2) + "\n"});

    nlohmann::ordered_json entries = nlohmann::ordered_json::array();
    // Runs before the index is appended, so the index does not list itself. Size and hash cover
    // the bytes as stored: for the payload that is the enciphered form, and its sha256 equals
    // hotUpdateEncryptedSha256.
    for (const auto& o : outputs) {
        auto sha = engine::Sha256Hex(engine::BytesOf(o.data));
        if (!sha) return fail(sha.Error());
        nlohmann::ordered_json entry;
        entry["address"] = o.address;
        entry["kind"] = "text";
        entry["file"] = o.file;
        entry["size"] = o.data.size();
        entry["sha256"] = sha.Value();
        entry["labels"] = nlohmann::ordered_json::array({"hotupdate"});
        entries.push_back(std::move(entry));
    }
    nlohmann::ordered_json index;
    index["entries"] = std::move(entries);
    outputs.push_back({"", "hybridclr/catalogue.json", index.dump(2) + "\n"});

    // The index goes last: a reader never sees entries whose files are not written yet.
    for (const auto& o : outputs) {
        std::string error;
        std::string path = (std::filesystem::path(request.contentDir) / o.file).string();
        if (!engine::WriteFileAtomic(path, o.data, &error)) return fail("cannot write " + path + ": " + error);
        // Content is read by whoever runs the game, not only by whoever built it.
        namespace fs = std::filesystem;
        // With an error_code the call does not throw, so a refused permission change does not stop
        // the pack.
        std::error_code ec;
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::others_read, ec);
    }
    result.ok = true;
    result.summary = "packed " + request.assemblyFile + " (" + std::to_string(plain.size()) + " bytes, " +
                     std::to_string(cipher.Value().size()) + " enciphered) with " +
                     std::to_string(request.supplements.size()) + " metadata supplement(s) into " +
                     request.contentDir + "/hybridclr";
    return result;
}
