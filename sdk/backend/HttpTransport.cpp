#include <arpa/inet.h>
#include <curl/curl.h>

#include <cassert>
#include <map>
#include <mutex>

#include "engine/core/Engine.h"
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

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

bool CheckServiceAddress(const std::string& address, std::string& error) {
    CURLU* url = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    bool ok = false;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK) {
        error = "the backend address is not a valid address";
    } else {
        std::string s(scheme), h(host);
        for (char& c : h) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        in_addr ipv4{};
        bool loopback = h == "localhost" || h == "[::1]" ||
                        (inet_pton(AF_INET, h.c_str(), &ipv4) == 1 && (ntohl(ipv4.s_addr) >> 24) == 127);
        if (s == "https" || (s == "http" && loopback)) {
            ok = true;
        } else if (s == "http") {
            error = "the backend address must use https unless it is on this machine";
        } else {
            error = "the backend address must be an http or https address";
        }
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(url);
    return ok;
}

std::string AddressForLog(const std::string& address) {
    return address.substr(0, address.find_first_of("?#"));
}

struct HttpTransport::Impl {
    struct Request {
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string response;
        char errorText[CURL_ERROR_SIZE] = {};
        ReplyFunc done;
    };

    std::string base;
    long timeoutSeconds;
    CURLM* multi = nullptr;
    std::map<CURL*, std::unique_ptr<Request>> requests;
    std::vector<std::pair<ReplyFunc, TransportReply>> refused;  // delivered at the next poll
    int hookId = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // read by the frame hook

    void Start(const std::string& url, bool followRedirects, std::unique_ptr<Request> r,
               const std::function<void(CURL*)>& configure) {
        if (!FollowedScheme(url)) {
            refused.emplace_back(std::move(r->done), TransportReply{false, 0, {}, "only http and https addresses are followed"});
            return;
        }
        CURL* easy = curl_easy_init();
        r->easy = easy;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, followRedirects ? 1L : 0L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, std::min(timeoutSeconds, 10L));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, timeoutSeconds);
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, r->errorText);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, AppendBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &r->response);
        r->headers = curl_slist_append(r->headers, "Expect:");
        configure(easy);
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, r->headers);
        curl_multi_add_handle(multi, easy);
        requests.emplace(easy, std::move(r));
    }
};

HttpTransport::HttpTransport(std::string base, long timeoutSeconds) : impl(std::make_unique<Impl>()) {
    [[maybe_unused]] std::string error;
    assert(CheckServiceAddress(base, error));
    while (!base.empty() && base.back() == '/') base.pop_back();
    GlobalInit();
    impl->base = std::move(base);
    impl->timeoutSeconds = timeoutSeconds;
    impl->multi = curl_multi_init();
    impl->hookId = engine::Engine::AddHook(engine::FramePhase::Async, [this, alive = impl->alive] {
        if (*alive) Poll();
    });
}

HttpTransport::~HttpTransport() {
    *impl->alive = false;
    engine::Engine::RemoveHook(impl->hookId);
    for (auto& [easy, r] : impl->requests) {
        curl_multi_remove_handle(impl->multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(r->headers);
    }
    curl_multi_cleanup(impl->multi);
}

void HttpTransport::Call(const std::string& action, std::string request, const std::string& sessionTicket,
                         ReplyFunc done) {
    auto r = std::make_unique<Impl::Request>();
    r->done = std::move(done);
    r->headers = curl_slist_append(r->headers, "Content-Type: application/json");
    if (!sessionTicket.empty()) r->headers = curl_slist_append(r->headers, ("X-Session-Ticket: " + sessionTicket).c_str());
    // No redirects for calls: the ticket header must reach only the configured service.
    impl->Start(impl->base + "/api/" + action, false, std::move(r), [&](CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.c_str());
    });
}

void HttpTransport::Get(const std::string& address, ReplyFunc done) {
    auto r = std::make_unique<Impl::Request>();
    r->done = std::move(done);
    impl->Start(address, true, std::move(r), [](CURL* easy) { curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L); });
}

void HttpTransport::Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) {
    auto r = std::make_unique<Impl::Request>();
    r->done = std::move(done);
    r->headers = curl_slist_append(r->headers, "Content-Type: application/octet-stream");
    impl->Start(address, false, std::move(r), [&](CURL* easy) {
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bytes.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data()));
    });
}

void HttpTransport::Poll() {
    std::vector<std::pair<ReplyFunc, TransportReply>> finished = std::move(impl->refused);
    impl->refused.clear();
    if (!impl->requests.empty()) {
        int running = 0;
        curl_multi_perform(impl->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(impl->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            auto node = impl->requests.extract(easy);
            auto& r = node.mapped();
            TransportReply reply;
            if (msg->data.result == CURLE_OK) {
                long status = 0;
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
                reply = {true, static_cast<int>(status), std::move(r->response), {}};
            } else {
                reply.error = r->errorText[0] ? r->errorText : curl_easy_strerror(msg->data.result);
            }
            curl_multi_remove_handle(impl->multi, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(r->headers);
            finished.emplace_back(std::move(r->done), std::move(reply));
        }
    }
    // Delivered after the bookkeeping, so that a reply may send the next request.
    for (auto& [done, reply] : finished) {
        if (done) done(std::move(reply));
    }
}

size_t HttpTransport::InFlight() const { return impl->requests.size() + impl->refused.size(); }

}  // namespace sdk
