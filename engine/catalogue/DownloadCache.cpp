/*
 * Keeps downloaded files and index documents on disk under names made by hashing, one folder per
 * remote root. Paths are computed from the key on each call and no list of entries is held in
 * memory, so the disk is the only state. File entries are checked when they are read, not when
 * they are written. Unusable also creates the two subfolders, so it belongs before the first
 * write.
 */
#include "engine/catalogue/DownloadCache.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

#include "engine/core/Paths.h"
#include "engine/crypto/Sha256.h"

namespace engine {
namespace {

std::string Digest(const std::string& text) {
    auto hex = Sha256Hex(BytesOf(text));
    return hex ? hex.Value() : std::string(64, '0');
}

bool Matches(const std::string& data, std::optional<std::int64_t> size, const std::optional<std::string>& sha256) {
    // The length is compared first, which spares hashing data that cannot match. The digest is
    // compared as text, so letter case counts.
    if (size && static_cast<std::int64_t>(data.size()) != *size) return false;
    if (sha256 && Digest(data) != *sha256) return false;
    return true;
}

}  // namespace

DownloadCache::DownloadCache(const std::string& cacheRoot, const std::string& remoteRoot)
    : folder(cacheRoot + "/" + Digest(remoteRoot).substr(0, 16)) {}

std::string DownloadCache::Unusable() const {
    for (const std::string& sub : {folder + "/files", folder + "/index"}) {
        std::error_code ec;
        std::filesystem::create_directories(sub, ec);
        if (ec) return "cannot make " + sub + ": " + ec.message();
        // A file written and removed again: the folder's mode bits do not tell (the owner may be root, the
        // file system mounted read-only).
        const std::string probe = sub + "/.probe" + std::to_string(::getpid());
        // O_EXCL makes the probe create a new file rather than open one that exists; the process
        // id in the name keeps two processes from colliding.
        int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return "cannot write in " + sub + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(probe.c_str());
    }
    return "";
}

std::string DownloadCache::FilePath(const std::string& address) const {
    return folder + "/files/" + Digest(address) + ".bin";
}

std::string DownloadCache::IndexPath(const std::string& indexFile) const {
    return folder + "/index/" + Digest(indexFile) + ".json";
}

std::optional<std::string> DownloadCache::Read(const std::string& address, std::optional<std::int64_t> size,
                                               const std::optional<std::string>& sha256) const {
    std::error_code ec;
    std::string path = FilePath(address);
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::string data;
    // A missing, unreadable or mismatched entry gives the same empty result, and a mismatched file
    // stays on disk.
    if (!ReadFile(path, data) || !Matches(data, size, sha256)) return std::nullopt;
    return data;
}

bool DownloadCache::Has(const std::string& address, std::optional<std::int64_t> size,
                        const std::optional<std::string>& sha256) const {
    std::error_code ec;
    std::string path = FilePath(address);
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // Without a digest the file's length settles it and nothing is read; with neither size nor
    // digest, being there is enough. A digest costs a full read and hash.
    if (!sha256) return !size || static_cast<std::int64_t>(std::filesystem::file_size(path, ec)) == *size;
    return Read(address, size, sha256).has_value();
}

bool DownloadCache::Write(const std::string& address, const std::string& data, std::string& error) const {
    // The data is stored as given, with no size or digest to test it against.
    return WriteFileAtomic(FilePath(address), data, &error);
}

DownloadCache::RemoveResult DownloadCache::Remove(const std::string& address) const {
    RemoveResult result;
    std::error_code ec;
    // remove() takes a file or an empty folder and nothing else: a cache entry that is anything more stays and
    // is reported.
    result.removed = std::filesystem::remove(FilePath(address), ec);
    // A missing file is no error to remove(): it leaves `ec` clear and returns false, so the
    // result is ok with `removed` false.
    if (ec) {
        result.error = "cannot remove the cached copy " + FilePath(address) + ": " + ec.message();
        return result;
    }
    result.ok = true;
    return result;
}

// Index text comes back unchecked, as there is no recorded size or digest to hold it against.
std::optional<std::string> DownloadCache::ReadIndex(const std::string& indexFile) const {
    std::error_code ec;
    std::string text;
    if (!std::filesystem::is_regular_file(IndexPath(indexFile), ec) || !ReadFile(IndexPath(indexFile), text))
        return std::nullopt;
    return text;
}

bool DownloadCache::WriteIndex(const std::string& indexFile, const std::string& text, std::string& error) const {
    return WriteFileAtomic(IndexPath(indexFile), text, &error);
}

}  // namespace engine
