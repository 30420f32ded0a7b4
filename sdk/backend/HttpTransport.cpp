#include <arpa/inet.h>

#include <algorithm>
#include <cassert>
#include <set>

#include "engine/core/Engine.h"
#include "engine/net/AddressText.h"
#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpClient.h"
#include "sdk/backend/BackendTransport.h"

namespace sdk {
namespace {

std::string SchemeOf(const std::string& address) {
    size_t colon = address.find("://");
    if (colon == std::string::npos) return {};
    std::string scheme = address.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

bool FollowedScheme(const std::string& address) {
    std::string scheme = SchemeOf(address);
    return scheme == "http" || scheme == "https";
}

}  // namespace

bool CheckServiceAddress(const std::string& address, std::string& error) {
    if (!engine::CurlLibrary::Api()) {
        error = "the backend address cannot be read: " + engine::CurlLibrary::Error();
        return false;
    }
    auto parts = engine::CurlLibrary::ReadSchemeAndHost(address);
    if (!parts) {
        error = "the backend address is not a valid address";
        return false;
    }
    const std::string& s = parts->scheme;
    std::string h = parts->host;
    for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    in_addr ipv4{};
    bool loopback = h == "localhost" || h == "[::1]" ||
                    (inet_pton(AF_INET, h.c_str(), &ipv4) == 1 && (ntohl(ipv4.s_addr) >> 24) == 127);
    if (s == "https" || (s == "http" && loopback)) return true;
    error = s == "http" ? "the backend address must use https unless it is on this machine"
                        : "the backend address must be an http or https address";
    return false;
}

std::string AddressForLog(const std::string& address) { return engine::AddressForLog(address); }

struct HttpTransport::Impl {
    std::string base;
    long timeoutSeconds;
    std::set<engine::HttpClient::Id> inFlight;
    std::vector<std::pair<ReplyFunc, TransportReply>> finished;  // delivered at the next poll
    int hookId = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // read by the frame hook

    void Start(engine::HttpRequest request, ReplyFunc done) {
        if (!FollowedScheme(request.url)) {
            finished.emplace_back(std::move(done),
                                  TransportReply{false, 0, {}, "only http and https addresses are followed"});
            return;
        }
        request.maxRedirects = 5;
        request.connectTimeoutMs = std::min(timeoutSeconds, 10L) * 1000;
        request.timeoutMs = timeoutSeconds * 1000;
        request.headers.push_back("Expect:");
        const std::optional<std::int64_t> limit = request.maxResponseBytes;
        // The id is known only once Send returns; the completion reads it from here.
        auto id = std::make_shared<engine::HttpClient::Id>(0);
        std::string startError;
        *id = engine::HttpClient::Send(
            std::move(request),
            [this, id, done, limit](engine::HttpResponse response) mutable {
                inFlight.erase(*id);
                TransportReply reply;
                if (response.outcome == engine::HttpResponse::Outcome::Answered)
                    reply = {true, static_cast<int>(response.status), std::move(response.body), {}};
                else if (response.outcome == engine::HttpResponse::Outcome::TooLarge) {
                    reply.error = "the answer is larger than " + std::to_string(*limit) + " bytes";
                    reply.tooLarge = true;
                }
                else
                    reply.error = response.ErrorText();
                finished.emplace_back(std::move(done), std::move(reply));
            },
            {}, &startError);
        if (!*id) {
            finished.emplace_back(std::move(done), TransportReply{false, 0, {}, startError});
            return;
        }
        inFlight.insert(*id);
    }
};

HttpTransport::HttpTransport(std::string base, long timeoutSeconds) : impl(std::make_unique<Impl>()) {
    [[maybe_unused]] std::string error;
    assert(CheckServiceAddress(base, error));
    while (!base.empty() && base.back() == '/') base.pop_back();
    impl->base = std::move(base);
    impl->timeoutSeconds = timeoutSeconds;
    // The hook holds its own share of `alive`, so it can read the flag even after the transport is
    // gone, and it touches `this` only while the flag is true.
    impl->hookId = engine::Engine::AddHook(engine::FramePhase::Async, [this, alive = impl->alive] {
        if (*alive) Poll();
    });
}

HttpTransport::~HttpTransport() {
    *impl->alive = false;
    engine::Engine::RemoveHook(impl->hookId);
    // The completions of these transfers hold a raw pointer to the Impl, which is freed right
    // after this destructor. Replies not yet delivered are dropped without a callback.
    for (auto id : impl->inFlight) engine::HttpClient::Cancel(id);
}

void HttpTransport::Call(const std::string& action, std::string request, const std::string& sessionTicket,
                         ReplyFunc done) {
    engine::HttpRequest r;
    r.method = "POST";
    r.url = impl->base + "/api/" + action;
    r.body = std::move(request);
    r.headers.push_back("Content-Type: application/json");
    r.maxResponseBytes = MaxCallAnswerBytes;
    if (!sessionTicket.empty()) r.headers.push_back("X-Session-Ticket: " + sessionTicket);
    // No redirects for calls: the ticket header must reach only the configured service.
    r.followRedirects = false;
    impl->Start(std::move(r), std::move(done));
}

void HttpTransport::Get(const std::string& address, ReplyFunc done) {
    engine::HttpRequest r;
    r.url = address;
    // Redirects are acceptable here because the request carries no session ticket.
    r.followRedirects = true;
    r.maxResponseBytes = MaxFileBytes;
    impl->Start(std::move(r), std::move(done));
}

void HttpTransport::Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) {
    engine::HttpRequest r;
    r.method = "PUT";
    r.url = address;
    r.body.assign(bytes.begin(), bytes.end());
    r.headers.push_back("Content-Type: application/octet-stream");
    r.followRedirects = false;
    r.maxResponseBytes = MaxCallAnswerBytes;
    impl->Start(std::move(r), std::move(done));
}

// `finished` is delivered even with nothing in flight, since refused and unstarted requests leave
// their replies there. The list is moved to a local first: a callback that sends another request
// may append to the member, and that reply waits for the next poll.
void HttpTransport::Poll() {
    if (!impl->inFlight.empty()) engine::HttpClient::Poll();
    // Delivered after the bookkeeping, so that a reply may send the next request.
    std::vector<std::pair<ReplyFunc, TransportReply>> finished = std::move(impl->finished);
    impl->finished.clear();
    for (auto& [done, reply] : finished) {
        if (done) done(std::move(reply));
    }
}

// Counts requests that are still running and replies that wait for delivery. Replies in the batch
// Poll is delivering right now are no longer included.
size_t HttpTransport::InFlight() const { return impl->inFlight.size() + impl->finished.size(); }

}  // namespace sdk
