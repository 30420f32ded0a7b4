#include "engine/catalogue/ContentSource.h"

#include <curl/curl.h>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

class FolderSource : public ContentSource {
public:
    explicit FolderSource(std::string r) : root(std::move(r)) {}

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
    for (unsigned char c : file) {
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
    explicit HttpSource(std::string r) : root(std::move(r)) {
        static bool once = (curl_global_init(CURL_GLOBAL_DEFAULT), true);
        (void)once;
        multi = curl_multi_init();
        while (!root.empty() && root.back() == '/') root.pop_back();
    }
    ~HttpSource() override {
        CancelAll();
        curl_multi_cleanup(multi);
    }

    std::shared_ptr<FetchJob> Fetch(const std::string& file, std::optional<std::int64_t> limit) override {
        auto transfer = std::make_unique<Transfer>();
        transfer->job = std::make_shared<FetchJob>();
        transfer->job->limit = limit;
        transfer->url = root + "/" + EncodePath(file);
        CURL* easy = transfer->easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 15L);
        // A transfer slower than 1 KiB/s for 30 s is given up.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1024L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, 30L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        curl_multi_add_handle(multi, easy);
        auto job = transfer->job;
        transfers.push_back(std::move(transfer));
        return job;
    }

    void Poll() override {
        if (transfers.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            Finish(*t, msg->data.result);
        }
        std::erase_if(transfers, [this](const std::unique_ptr<Transfer>& t) {
            if (!t->job->done) return false;
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            return true;
        });
    }

    void CancelAll() override {
        for (auto& t : transfers) {
            if (!t->job->done) {
                t->job->done = true;
                t->job->error = "the download of " + t->url + " was cancelled";
            }
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
        }
        transfers.clear();
    }

    const std::string& Root() const override { return root; }
    std::optional<std::string> LocalPath(const std::string&) const override { return std::nullopt; }

private:
    struct Transfer {
        CURL* easy = nullptr;
        std::string url;
        std::shared_ptr<FetchJob> job;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        bool tooLarge = false;

        static size_t Write(char* data, size_t size, size_t count, void* self) {
            auto* t = static_cast<Transfer*>(self);
            size_t n = size * count;
            auto& job = *t->job;
            if (job.limit && static_cast<std::int64_t>(job.data.size() + n) > *job.limit) {
                t->tooLarge = true;
                return 0;  // ends the transfer with a write error
            }
            job.data.append(data, n);
            job.received = static_cast<std::int64_t>(job.data.size());
            return n;
        }
        static int Progress(void* self, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
            auto* t = static_cast<Transfer*>(self);
            if (total > 0) t->job->expected = total;
            return 0;
        }
    };

    void Finish(Transfer& t, CURLcode result) {
        auto& job = *t.job;
        job.done = true;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (t.tooLarge) {
            job.error = t.url + " sent more than the " + std::to_string(*job.limit) + " bytes its index gives";
        } else if (result != CURLE_OK) {
            job.error = "cannot download " + t.url + ": " +
                        (t.errorBuffer[0] ? std::string(t.errorBuffer) : curl_easy_strerror(result));
        } else if (status != 200) {
            job.error = "cannot download " + t.url + ": HTTP status " + std::to_string(status);
        } else {
            job.ok = true;
            job.expected = job.received;
            return;
        }
        job.data.clear();
    }

    std::string root;
    CURLM* multi = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers;
};

}  // namespace

std::unique_ptr<ContentSource> ContentSource::Open(const std::string& root) {
    if (root.rfind("http://", 0) == 0 || root.rfind("https://", 0) == 0) return std::make_unique<HttpSource>(root);
    return std::make_unique<FolderSource>(root);
}

}  // namespace engine
