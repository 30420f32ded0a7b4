/*
 * Runs HTTP transfers on one libcurl multi handle without blocking. Send copies the request into a
 * heap-held Transfer, sets up a curl handle from it and files it under a new id. Poll, hooked to
 * the Async phase by the shared state's constructor, lets curl work, turns each finished transfer
 * into a response and then calls its completion. Cancel takes a transfer out of the same map, so
 * its completion is not called. The function table is fetched by Send, and the other functions
 * touch curl only for transfers that Send has filed.
 */
#include "engine/net/HttpClient.h"

#include <map>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/net/CurlLibrary.h"

namespace engine {
namespace {

// Set by the first Send that finds the library; every transfer, and so every other call, comes after it.
const CurlApi* curl = nullptr;

// One request from Send to completion. curl keeps raw pointers into it (the write and progress
// data, the error buffer, the POST body), so it must stay at one address while the handle lives;
// the map therefore holds it by unique_ptr and only the pointer moves.
struct Transfer {
    HttpRequest request;
    HttpClient::DoneFunc done;
    HttpClient::ProgressFunc progress;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    bool finished = false;  // out of curl, waiting for its `done` in this poll
    HttpResponse response;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Gives the curl handle back; safe to call twice.
    void Release(CURLM* multi) {
        // The handle leaves the multi before its cleanup, as libcurl requires. The header list
        // goes last, because curl does not copy the list and may use it as long as the handle
        // exists.
        if (easy) {
            curl->multiRemoveHandle(multi, easy);
            curl->easyCleanup(easy);
            easy = nullptr;
        }
        if (headers) curl->slistFreeAll(headers);
        headers = nullptr;
    }

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        size_t n = size * count;
        auto& cap = t->request.maxResponseBytes;
        // The check comes before the append, so the kept body never exceeds the limit. With a
        // limit of 100 and 90 bytes held, a chunk of 10 is taken, while a chunk of 11 is refused
        // whole and the body stays at 90.
        if (cap && static_cast<std::int64_t>(t->body.size() + n) > *cap) {
            t->tooLarge = true;
            return 0;  // ends the transfer with a write error
        }
        t->body.append(data, n);
        if (t->progress) t->progress(static_cast<std::int64_t>(t->body.size()), 0);
        return n;
    }

    static int Progress(void* self, curl_off_t total, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        // Reports the bytes kept in body, not curl's own download count, so the figure agrees with
        // the one Write gives. Returning anything but 0 here would make curl abort the transfer.
        t->progress(static_cast<std::int64_t>(t->body.size()), static_cast<std::int64_t>(total));
        return 0;
    }
};

struct State {
    CURLM* multi = nullptr;
    std::map<HttpClient::Id, std::unique_ptr<Transfer>> transfers;
    HttpClient::Id nextId = 1;
    bool polling = false;

    // Runs on the first use of S(), so polling joins the frame loop without a separate setup call.
    State() { Engine::AddHook(FramePhase::Async, [] { HttpClient::Poll(); }); }

    // At exit: transfers still in flight are dropped without completing.
    ~State() {
        for (auto& [id, t] : transfers) t->Release(multi);
        transfers.clear();
        if (multi) curl->multiCleanup(multi);
    }
};

State& S() {
    static State state;
    return state;
}

void Configure(Transfer& t) {
    CURL* easy = t.easy;
    const HttpRequest& r = t.request;
    curl->easySetopt(easy, CURLOPT_URL, r.url.c_str());
    curl->easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl->easySetopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
    curl->easySetopt(easy, CURLOPT_MAXREDIRS, r.maxRedirects);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl->easySetopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process.
    curl->easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easySetopt(easy, CURLOPT_TIMEOUT_MS, r.timeoutMs);
    curl->easySetopt(easy, CURLOPT_CONNECTTIMEOUT_MS, r.connectTimeoutMs);
    if (r.lowSpeedBytesPerSecond > 0 && r.lowSpeedSeconds > 0) {
        curl->easySetopt(easy, CURLOPT_LOW_SPEED_LIMIT, r.lowSpeedBytesPerSecond);
        curl->easySetopt(easy, CURLOPT_LOW_SPEED_TIME, r.lowSpeedSeconds);
    }
    if (r.acceptCompressed) curl->easySetopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    if (!r.userAgent.empty()) curl->easySetopt(easy, CURLOPT_USERAGENT, r.userAgent.c_str());
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    // The address of t goes to curl here, so Configure must be given the Transfer that will be
    // kept, not a temporary copy.
    curl->easySetopt(easy, CURLOPT_WRITEDATA, &t);
    if (t.progress) {
        curl->easySetopt(easy, CURLOPT_NOPROGRESS, 0L);
        curl->easySetopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::Progress);
        curl->easySetopt(easy, CURLOPT_XFERINFODATA, &t);
    }
    curl->easySetopt(easy, CURLOPT_ERRORBUFFER, t.errorBuffer);
    if (r.method == "POST" || r.method == "PUT") {
        // POSTFIELDS makes the request a POST with a body; CUSTOMREQUEST then only replaces the
        // method word, so a PUT sends its body the same way.
        if (r.method == "PUT") curl->easySetopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        // The explicit size lets a body contain zero bytes. curl does not copy the data, so it
        // reads from the request stored in the Transfer.
        curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
        curl->easySetopt(easy, CURLOPT_POSTFIELDS, r.body.data());
    } else {
        curl->easySetopt(easy, CURLOPT_HTTPGET, 1L);
    }
    for (const auto& h : r.headers) t.headers = curl->slistAppend(t.headers, h.c_str());
    if (t.headers) curl->easySetopt(easy, CURLOPT_HTTPHEADER, t.headers);
}

// Fills the response from the ended transfer. It must run before Release, because the status is
// read from the curl handle.
void Conclude(Transfer& t, CURLcode code) {
    HttpResponse& out = t.response;
    curl->easyGetinfo(t.easy, CURLINFO_RESPONSE_CODE, &out.status);
    // A write error alone does not prove the limit was hit, so the flag set by Write must agree;
    // otherwise it is reported as Failed.
    if (code == CURLE_WRITE_ERROR && t.tooLarge) {
        out.outcome = HttpResponse::Outcome::TooLarge;
    } else if (code != CURLE_OK) {
        out.outcome = HttpResponse::Outcome::Failed;
        out.errorSummary = curl->easyStrerror(code);
        out.errorDetail = t.errorBuffer;
        out.timedOut = code == CURLE_OPERATION_TIMEDOUT;
    } else {
        out.outcome = HttpResponse::Outcome::Answered;
    }
    out.body = std::move(t.body);
    t.finished = true;
}

}  // namespace

HttpClient::Id HttpClient::Send(HttpRequest request, DoneFunc done, ProgressFunc progress, std::string* startError) {
    auto& s = S();
    auto fail = [&](const std::string& why) -> Id {
        if (startError) *startError = why;
        return 0;
    };
    if (!curl) {
        const CurlApi* api = CurlLibrary::Api();
        if (!api) return fail("The web client cannot run: " + CurlLibrary::Error());
        curl = api;
        s.multi = curl->multiInit();
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    t->done = std::move(done);
    t->progress = std::move(progress);
    t->easy = curl->easyInit();
    if (!t->easy || !s.multi) {
        t->Release(s.multi);
        return fail("The web client could not be started");
    }
    Configure(*t);
    if (curl->multiAddHandle(s.multi, t->easy) != CURLM_OK) {
        // The handle never joined the multi, so it is cleaned up directly and cleared; Release
        // then has only the header list left to free.
        curl->easyCleanup(t->easy);
        t->easy = nullptr;
        t->Release(s.multi);
        return fail("The web client could not start the transfer");
    }
    Id id = s.nextId++;
    s.transfers.emplace(id, std::move(t));
    return id;
}

bool HttpClient::Cancel(Id id) {
    auto& s = S();
    auto it = s.transfers.find(id);
    if (it == s.transfers.end()) return false;
    auto t = std::move(it->second);
    s.transfers.erase(it);
    t->Release(s.multi);
    return true;
}

void HttpClient::Poll() {
    auto& s = S();
    // Besides stopping nested calls, this leaves early when nothing was ever sent, a state in
    // which curl and the multi handle are still null.
    if (s.polling || s.transfers.empty()) return;
    s.polling = true;
    int running = 0;
    curl->multiPerform(s.multi, &running);
    std::vector<Id> finished;
    int left = 0;
    while (CURLMsg* msg = curl->multiInfoRead(s.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto& [id, t] : s.transfers) {
            if (t->easy != msg->easy_handle) continue;
            // The result is read before Release, since removing the handle invalidates the
            // message. The map entry stays until the loop below, so no iterator is disturbed here.
            Conclude(*t, msg->data.result);
            t->Release(s.multi);
            finished.push_back(id);
            break;
        }
    }
    // Called after the bookkeeping, so that a `done` may send or cancel transfers; one cancelled by an
    // earlier `done` of this poll is skipped.
    for (Id id : finished) {
        auto it = s.transfers.find(id);
        if (it == s.transfers.end()) continue;
        // Taken out of the map before the call, so inside its own completion a transfer no longer
        // counts as in flight and Cancel on its id returns false.
        auto t = std::move(it->second);
        s.transfers.erase(it);
        if (t->done) t->done(std::move(t->response));
    }
    s.polling = false;
}

std::size_t HttpClient::InFlight() { return S().transfers.size(); }

}  // namespace engine
