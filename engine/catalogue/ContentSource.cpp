/*
 * Fetches files, named by relative path, from one root that is either a folder on disk or an
 * HTTP(S) address. ContentSource::Open picks the implementation from the root's prefix, and both
 * return a shared FetchJob whose done flag the caller watches. A folder job is already finished
 * when Fetch returns. An HTTP job is filled in by callbacks handed to HttpClient, while the source
 * lists its transfers so that Poll can drop finished ones and CancelAll can end the rest.
 */
#include "engine/catalogue/ContentSource.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/net/AddressText.h"
#include "engine/net/HttpClient.h"

namespace engine {
namespace {

class FolderSource : public ContentSource {
public:
    explicit FolderSource(std::string r) : root(std::move(r)) {}

    // Does all its work before returning, so the job comes back with done set on success and
    // failure alike. The size is looked up first, so a file above the limit is refused without
    // being loaded; one exactly at the limit passes.
    std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) override {
        auto job = std::make_shared<FetchJob>();
        job->limit = limit;
        std::string path = *LocalPath(file);
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            job->error = "cannot read " + path + ": " + ec.message();
        } else if (limit && static_cast<std::int64_t>(size) > *limit) {
            job->error = path + " holds " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(*limit) + " its index gives";
        } else if (!ReadFile(path, job->data)) {
            job->error = "cannot read " + path;
        } else {
            job->ok = true;
            // Counted from the bytes actually read, because the file may have changed since its
            // size was looked up.
            job->received = job->expected = static_cast<std::int64_t>(job->data.size());
        }
        job->done = true;
        return job;
    }
    const std::string& Root() const override { return root; }
    std::optional<std::string> LocalPath(const std::string& file) const override { return root + "/" + file; }

private:
    std::string root;
};

// Percent-encodes each segment of a relative file (the slashes stay).
std::string EncodePath(const std::string& file) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes from 0x80 up non-negative, so both halves are valid indexes
    // into hex. Text is encoded byte by byte: a two-byte C3 A9 becomes %C3%A9.
    for (unsigned char c : file) {
        // A percent sign is not plain either, so a name that is already encoded gets encoded
        // again: a%20b becomes a%2520b.
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class HttpSource : public ContentSource {
public:
    // Trailing slashes go because Fetch puts its own between root and file.
    explicit HttpSource(std::string r) : root(std::move(r)) {
        while (!root.empty() && root.back() == '/') root.pop_back();
    }
    // Callers share the jobs and may outlive the source; ending them here keeps a reader from
    // waiting forever on done.
    ~HttpSource() override { CancelAll(); }

    std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) override {
        auto job = std::make_shared<FetchJob>();
        job->limit = limit;
        std::string url = root + "/" + EncodePath(file);
        HttpRequest request;
        request.url = url;
        request.followRedirects = true;
        request.maxRedirects = 5;
        request.connectTimeoutMs = 15000;
        // A transfer slower than 1 KiB/s for 30 s is given up.
        request.lowSpeedBytesPerSecond = 1024;
        request.lowSpeedSeconds = 30;
        request.maxResponseBytes = limit;
        std::string startError;
        // The callbacks hold the job by shared_ptr and do not capture the source, so they do not
        // depend on its lifetime. Messages use the AddressForLog form, not the raw url.
        HttpClient::Id id = HttpClient::Send(
            std::move(request), [job, shown = AddressForLog(url)](HttpResponse response) {
                Finish(*job, shown, std::move(response));
            },
            [job](std::int64_t received, std::int64_t total) {
                job->received = received;
                // A total of zero or less counts as unknown and leaves expected as it was, -1 at
                // the start.
                if (total > 0) job->expected = total;
            },
            &startError);
        // Without an id there is no transfer to follow, so the job ends here and stays out of the
        // list.
        if (!id) {
            job->done = true;
            job->error = "cannot download " + AddressForLog(url) + ": " + startError;
            return job;
        }
        transfers.push_back({id, AddressForLog(url), job});
        return job;
    }

    void Poll() override {
        if (transfers.empty()) return;
        HttpClient::Poll();
        // Erasing after the client's poll lets transfers that finished during it leave the list in
        // the same call.
        std::erase_if(transfers, [](const Transfer& t) { return t.job->done; });
    }

    void CancelAll() override {
        for (auto& t : transfers) {
            HttpClient::Cancel(t.id);
            // A job that has finished but is still listed keeps its own result; only unfinished
            // ones get the cancel error.
            if (!t.job->done) {
                t.job->done = true;
                t.job->error = "the download of " + t.shownUrl + " was cancelled";
            }
        }
        transfers.clear();
    }

    const std::string& Root() const override { return root; }
    std::optional<std::string> LocalPath(const std::string&) const override { return std::nullopt; }

private:
    struct Transfer {
        HttpClient::Id id = 0;
        std::string shownUrl;  // as it may be logged
        std::shared_ptr<FetchJob> job;
    };

    // Only the success branch returns early. The failures fall through to the final clear, so a
    // failed job carries an error and no data, with ok still false.
    static void Finish(FetchJob& job, const std::string& shownUrl, HttpResponse response) {
        job.done = true;
        if (response.outcome == HttpResponse::Outcome::TooLarge) {
            // Reading limit without a test relies on the client reporting TooLarge only when Fetch
            // gave it a limit.
            job.error = shownUrl + " sent more than the " + std::to_string(*job.limit) + " bytes its index gives";
        } else if (response.outcome == HttpResponse::Outcome::Failed) {
            // The outcome is tested before the status, and only 200 succeeds: a 204 or 206 is an
            // error too.
            job.error = "cannot download " + shownUrl + ": " + response.ErrorText();
        } else if (response.status != 200) {
            job.error = "cannot download " + shownUrl + ": HTTP status " + std::to_string(response.status);
        } else {
            job.ok = true;
            job.data = std::move(response.body);
            job.received = static_cast<std::int64_t>(job.data.size());
            job.expected = job.received;
            return;
        }
        job.data.clear();
    }

    std::string root;
    std::vector<Transfer> transfers;
};

}  // namespace

std::unique_ptr<ContentSource> ContentSource::Open(const std::string& root) {
    if (root.rfind("http://", 0) == 0 || root.rfind("https://", 0) == 0) return std::make_unique<HttpSource>(root);
    return std::make_unique<FolderSource>(root);
}

}  // namespace engine
