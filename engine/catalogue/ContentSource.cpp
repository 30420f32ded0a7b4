/*
 * Hands out fetch jobs of one shape whether the bytes come from disk or over the network. Open
 * picks the source from the start of the root. The folder source fills the job before Fetch
 * returns; the HTTP source passes a request to HttpClient and keeps a Transfer beside the job,
 * which Progress and Finish update from the client's callbacks. Poll drives the client and then
 * drops finished transfers, so polling has to go on until the job's `done` is set. A failure ends
 * up as text in the job's `error`.
 */
#include "engine/catalogue/ContentSource.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Paths.h"
#include "engine/net/AddressText.h"
#include "engine/net/HttpClient.h"

namespace engine {
namespace {

class FolderSource : public ContentSource {
public:
    explicit FolderSource(std::string r) : root(std::move(r)) {}

    // Tests run from cheap to costly, and the bytes are read only in the last one, so a folder, a
    // device or an oversized file is refused without loading it.
    std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) override {
        auto job = std::make_shared<FetchJob>();
        job->limit = limit;
        // The dereference relies on this class's LocalPath returning a path for every file.
        std::string path = *LocalPath(file);
        const std::string shown = AddressForLog(path);
        std::error_code ec;
        auto status = std::filesystem::status(path, ec);
        if (ec) {
            job->error = "cannot read " + shown + ": " + ec.message();
        } else if (std::filesystem::is_directory(status)) {
            job->error = "cannot read " + shown + ": it is a folder, not a file";
        } else if (!std::filesystem::is_regular_file(status)) {
            job->error = "cannot read " + shown + ": it is not a regular file";
        } else if (auto size = std::filesystem::file_size(path, ec); ec) {
            // `size` is declared inside this condition and stays in scope for the branches below,
            // which compare it with the limit.
            job->error = "cannot read " + shown + ": " + ec.message();
        } else if (limit && static_cast<std::int64_t>(size) > *limit) {
            // A file of exactly the limit passes: with a limit of 100, 100 bytes are read and 101
            // are refused. A smaller file also passes here.
            job->error = shown + " holds " + std::to_string(size) + " bytes, more than the " +
                         std::to_string(*limit) + " its index gives";
        } else if (!ReadFile(path, job->data)) {
            job->error = "cannot read " + shown;
        } else {
            job->ok = true;
            job->received = job->expected = static_cast<std::int64_t>(job->data.size());
        }
        // Set on success and failure alike, so a folder job needs no Poll.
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
    // The unsigned type matters: bytes of 0x80 and up would be negative in a signed char and make
    // `c >> 4` a negative index into `hex`.
    for (unsigned char c : file) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '_' || c == '-' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            // A space (0x20) becomes %20, from digits 2 and 0. A percent sign becomes %25, so
            // `file` must arrive unencoded or it is encoded twice.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

class HttpSource : public ContentSource {
public:
    HttpSource(std::string r, long deadline) : root(std::move(r)), deadlineSeconds(deadline) {
        while (!root.empty() && root.back() == '/') root.pop_back();
    }
    // Jobs are shared with their readers and may outlive the source; cancelling ends them, so that
    // no reader waits for a `done` that cannot come.
    ~HttpSource() override { CancelAll(); }

    std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) override {
        auto job = std::make_shared<FetchJob>();
        // Unlike a folder job, an HTTP job has a limit in every case; the log line below and
        // Finish dereference it without a test.
        job->limit = limit.value_or(MaxDownloadBytes);
        std::string url = root + "/" + EncodePath(file);
        const long deadline = deadlineSeconds > 0 ? deadlineSeconds : DownloadDeadlineSeconds(limit);
        HttpRequest request;
        request.url = url;
        request.followRedirects = true;
        request.maxRedirects = 5;
        request.connectTimeoutMs = 15000;
        request.timeoutMs = deadline * 1000;
        // A transfer slower than 1 KiB/s for 30 s is given up before its deadline.
        request.lowSpeedBytesPerSecond = 1024;
        request.lowSpeedSeconds = 30;
        request.maxResponseBytes = job->limit;
        // Both callbacks hold a share of the transfer, so it stays valid for them even after Poll
        // or CancelAll has taken it off the list.
        auto transfer = std::make_shared<Transfer>();
        transfer->shownUrl = AddressForLog(url);
        transfer->job = job;
        transfer->deadlineSeconds = deadline;
        transfer->sizeGiven = limit.has_value();
        std::string startError;
        HttpClient::Id id = HttpClient::Send(
            std::move(request), [transfer](HttpResponse response) { Finish(*transfer, std::move(response)); },
            [transfer](std::int64_t received, std::int64_t total) { Progress(*transfer, received, total); },
            &startError);
        // A request that did not start is never listed: the job goes back already done, with the
        // reason in `error`.
        if (!id) {
            job->done = true;
            job->error = "cannot download " + transfer->shownUrl + ": " + startError;
            Log::Warning("Catalogue: " + job->error);
            return job;
        }
        // The id is known only once Send returns; CancelAll needs it to stop this transfer.
        transfer->id = id;
        Log::Info("Catalogue: downloading " + transfer->shownUrl + " (" + (limit ? "" : "size not given; ") +
                  "at most " + std::to_string(*job->limit) + " bytes, within " + std::to_string(deadline) + " s)");
        transfers.push_back(transfer);
        return job;
    }

    void Poll() override {
        if (transfers.empty()) return;
        HttpClient::Poll();
        // Erasing waits until the client's Poll has returned, since Finish marks jobs done and
        // does not touch the list itself.
        std::erase_if(transfers, [](const std::shared_ptr<Transfer>& t) { return t->job->done; });
    }

    void CancelAll() override {
        for (auto& t : transfers) {
            HttpClient::Cancel(t->id);
            // A job that finished but has not been swept by Poll yet keeps its own result.
            if (!t->job->done) {
                t->job->done = true;
                t->job->error = "the download of " + t->shownUrl + " was cancelled";
            }
        }
        transfers.clear();
    }

    const std::string& Root() const override { return root; }
    std::optional<std::string> LocalPath(const std::string&) const override { return std::nullopt; }

private:
    // A progress line at most this often while a download runs.
    static constexpr double ProgressLineSeconds = 10;

    struct Transfer {
        HttpClient::Id id = 0;
        std::string shownUrl;  // as it may be logged
        std::shared_ptr<FetchJob> job;
        long deadlineSeconds = 0;
        bool sizeGiven = false;
        double startedAt = Log::SecondsSinceStart();
        // Must stay declared after `startedAt`, which it copies. The first progress line therefore
        // comes no sooner than ten seconds into the download.
        double lastLineAt = startedAt;
    };

    static void Progress(Transfer& t, std::int64_t received, std::int64_t total) {
        t.job->received = received;
        // With no positive total, `expected` keeps its earlier value, -1 at first, meaning
        // unknown.
        if (total > 0) t.job->expected = total;
        const double now = Log::SecondsSinceStart();
        // Calls at 4, 11, 15 and 21 s log at 11 and 21 only; the byte counts above are updated on
        // each call.
        if (now - t.lastLineAt < ProgressLineSeconds) return;
        t.lastLineAt = now;
        Log::Info("Catalogue: downloading " + t.shownUrl + ": " + std::to_string(received) + " bytes after " +
                  std::to_string(static_cast<long>(now - t.startedAt)) + " s");
    }

    static void Finish(Transfer& t, HttpResponse response) {
        FetchJob& job = *t.job;
        job.done = true;
        // Taken before the success branch moves the body away.
        const std::string received = std::to_string(response.body.size()) + " bytes received";
        if (response.outcome == HttpResponse::Outcome::TooLarge) {
            job.error = t.shownUrl + " sent more than the " + std::to_string(*job.limit) +
                        (t.sizeGiven ? " bytes its index gives" : " bytes a download without a size in its index may bring");
        } else if (response.outcome == HttpResponse::Outcome::Failed && response.timedOut) {
            job.error = "cannot download " + t.shownUrl + ": it did not finish within its deadline of " +
                        std::to_string(t.deadlineSeconds) + " s (" + received + ")";
        } else if (response.outcome == HttpResponse::Outcome::Failed) {
            // Error text may carry words from outside the program, so it goes through OutsideText
            // before it reaches the message and the log.
            job.error = "cannot download " + t.shownUrl + ": " + OutsideText(response.ErrorText());
        } else if (response.status != 200) {
            // Only 200 counts as success; other 2xx answers such as 204 or 206 fail too.
            job.error = "cannot download " + t.shownUrl + ": HTTP status " + std::to_string(response.status);
        } else {
            job.ok = true;
            job.data = std::move(response.body);
            job.received = static_cast<std::int64_t>(job.data.size());
            job.expected = job.received;
            return;
        }
        // Every failing branch arrives here, success having returned above. What was received
        // stays in `response`, so a failed job carries no data.
        job.data.clear();
        job.data.shrink_to_fit();
        Log::Warning("Catalogue: " + job.error);
    }

    std::string root;
    long deadlineSeconds = 0;  // 0: DownloadDeadlineSeconds of each file
    std::vector<std::shared_ptr<Transfer>> transfers;
};

}  // namespace

long DownloadDeadlineSeconds(std::optional<std::int64_t> size) {
    // Whole seconds, rounded down: 6,553,600 bytes at 65,536 a second give 60 + 100 = 160 s. No
    // size counts as 0 bytes and gives 60 s.
    return DownloadBaseSeconds + static_cast<long>(size.value_or(0) / DownloadSlowBytesPerSecond);
}

std::unique_ptr<ContentSource> ContentSource::Open(const std::string& root, long deadlineSeconds) {
    std::string head = root.substr(0, 8);
    for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0)
        return std::make_unique<HttpSource>(root, deadlineSeconds);
    return std::make_unique<FolderSource>(root);
}

}  // namespace engine
