#pragma once
// The local copies of a remote root's files: <cache>/<root id>/files/<sha256 of the address>.bin and, for the
// root's index documents, <cache>/<root id>/index/<sha256 of the index file>.json. File names are digests,
// so nothing from an index or a caller becomes part of a path, and the cache only ever removes its own files.
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

class DownloadCache {
public:
    // `cacheRoot` is the catalogue's cache folder; `remoteRoot` names the root whose files it keeps.
    DownloadCache(const std::string& cacheRoot, const std::string& remoteRoot);

    const std::string& Folder() const { return folder; }
    // Empty when the folder is there (made if need be) and takes files; otherwise why it cannot be used (read
    // only, a file in its place, ...).
    std::string Unusable() const;
    std::string FilePath(const std::string& address) const;
    std::string IndexPath(const std::string& indexFile) const;

    // The cached bytes of `address` when present and matching the size and digest given (either may be none).
    std::optional<std::string> Read(const std::string& address, std::optional<std::int64_t> size,
                                    const std::optional<std::string>& sha256) const;
    bool Has(const std::string& address, std::optional<std::int64_t> size,
             const std::optional<std::string>& sha256) const;
    // Writes whole or not at all; false with a message.
    bool Write(const std::string& address, const std::string& data, std::string& error) const;

    struct RemoveResult {
        bool ok = false;
        bool removed = false;  // something was there and is gone
        std::string error;
    };
    RemoveResult Remove(const std::string& address) const;

    std::optional<std::string> ReadIndex(const std::string& indexFile) const;
    bool WriteIndex(const std::string& indexFile, const std::string& text, std::string& error) const;

private:
    std::string folder;
};

}  // namespace engine
