#pragma once
// Where the catalogue's files come from: a folder, or an HTTP(S) address read with libcurl. Files are named
// by their relative path from an index (already checked with IsSafeRelativeFile); a source never builds a
// path or address from anything else.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// A download whose index gives no size is refused past this many bytes.
constexpr std::int64_t MaxDownloadBytes = std::int64_t{64} << 20;
// Every download ends by this deadline, finished or not: a fixed allowance, plus time for the bytes it may bring
// at a slow but working rate.
constexpr long DownloadBaseSeconds = 60;
constexpr std::int64_t DownloadSlowBytesPerSecond = 64 << 10;
long DownloadDeadlineSeconds(std::optional<std::int64_t> size);

// One file being fetched. The source fills it in; the reader polls `done`.
struct FetchJob {
    bool done = false;
    bool ok = false;
    std::string data;
    std::string error;              // what went wrong, when done and not ok
    std::int64_t received = 0;      // bytes so far
    std::int64_t expected = -1;     // total bytes when known
    std::optional<std::int64_t> limit;  // refuse more than this many bytes
};

class ContentSource {
public:
    virtual ~ContentSource() = default;
    // Starts fetching `file`. A folder finishes at once; HTTP finishes over later Poll calls.
    virtual std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) = 0;
    // Moves transfers along; called once per frame by the catalogue.
    virtual void Poll() {}
    // Stops every transfer (its jobs end with an error).
    virtual void CancelAll() {}
    // The root, for messages.
    virtual const std::string& Root() const = 0;
    // The local file of `file` for a folder source; none for HTTP.
    virtual std::optional<std::string> LocalPath(const std::string& file) const = 0;

    // A folder path, or an address beginning with http:// or https:// (in any letter case). A deadline of
    // more than 0 seconds replaces DownloadDeadlineSeconds for every HTTP download (tests).
    static std::unique_ptr<ContentSource> Open(const std::string& root, long deadlineSeconds = 0);
};

}  // namespace engine
