#include "engine/net/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cassert>
#include <map>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"

namespace engine {

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    if (url.empty()) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    CURLU* parsed = curl_url();
    if (!parsed) return false;
    bool ok = false;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
            std::string s = Lower(scheme);
            ok = (s == "http" || s == "https") && host[0] != '\0';
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    // curl accepts "http:host" style spellings; only the usual "scheme://" form is taken.
    std::string head = Lower(url.substr(0, 8));
    return ok && (head.rfind("http://", 0) == 0 || head.rfind("https://", 0) == 0);
}

// The one curl multi handle of the process, driven by a frame-loop hook.
struct WebClient {
    CURLM* multi = nullptr;
    std::map<CURL*, std::shared_ptr<WebRequest>> inFlight;

    static WebClient& Get() {
        static WebClient client;
        return client;
    }

    WebClient() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        multi = curl_multi_init();
        Engine::AddHook(FramePhase::Async, [] { Get().Poll(); });
    }

    // At exit: transfers still in flight are dropped without completing.
    ~WebClient() {
        for (auto& [easy, request] : inFlight) {
            curl_multi_remove_handle(multi, easy);
            curl_easy_cleanup(easy);
            request->easy = nullptr;
        }
        inFlight.clear();
        if (multi) curl_multi_cleanup(multi);
    }

    static size_t OnData(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        size_t n = size * count;
        if (request->body.size() + n > request->maxResponseBytes) {
            request->overflow = true;
            return 0;  // ends the transfer with CURLE_WRITE_ERROR
        }
        request->body.append(data, n);
        return n;
    }

    void Start(const std::shared_ptr<WebRequest>& request) {
        CURL* easy = curl_easy_init();
        if (!easy || !multi) {
            if (easy) curl_easy_cleanup(easy);
            request->Finish(WebRequest::Result::ConnectionError, "The web client could not be started");
            return;
        }
        curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        long timeoutMs = static_cast<long>(std::max(0.001, request->timeoutSeconds) * 1000.0);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 15000L));
        std::string agent = "Tilecards/" + Application::Version();
        curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebClient::OnData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorBuffer);
        curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
        if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            request->Finish(WebRequest::Result::ConnectionError, "The web client could not start the transfer");
            return;
        }
        request->easy = easy;
        inFlight[easy] = request;
    }

    // Takes a transfer out of the multi handle; the request's shared owner is returned so it outlives the call.
    std::shared_ptr<WebRequest> Remove(CURL* easy) {
        std::shared_ptr<WebRequest> request;
        if (auto it = inFlight.find(easy); it != inFlight.end()) {
            request = it->second;
            inFlight.erase(it);
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        if (request) request->easy = nullptr;
        return request;
    }

    void Poll() {
        if (inFlight.empty()) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            auto request = Remove(easy);
            if (!request) continue;
            request->responseCode = status;
            if (code == CURLE_OK) {
                if (status >= 400)
                    request->Finish(WebRequest::Result::ProtocolError, Format("HTTP error {0}", status));
                else
                    request->Finish(WebRequest::Result::Success, "");
            } else if (code == CURLE_WRITE_ERROR && request->overflow) {
                request->Finish(WebRequest::Result::DataProcessingError,
                                Format("The response is larger than {0} bytes", request->maxResponseBytes));
            } else {
                std::string message = curl_easy_strerror(code);
                if (request->errorBuffer[0]) message += std::string(": ") + request->errorBuffer;
                request->Finish(WebRequest::Result::ConnectionError, message);
            }
        }
    }
};

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::WebRequest(std::string u) : url(std::move(u)) {}

WebRequest::~WebRequest() { assert(!easy && "a request in flight is owned by the web client"); }

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    if (operation) return operation;
    operation = std::make_shared<AsyncOperation>();
    if (!IsWebAddress(url)) {
        Finish(Result::ConnectionError, "Only http and https addresses can be requested");
        return operation;
    }
    // The client keeps the request alive while it is in flight.
    WebClient::Get().Start(shared_from_this());
    return operation;
}

void WebRequest::Abort() {
    if (done) return;
    if (easy) {
        auto keep = WebClient::Get().Remove(static_cast<CURL*>(easy));
        Finish(Result::ConnectionError, "Request aborted");
        return;
    }
    if (!operation) operation = std::make_shared<AsyncOperation>();
    Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Finish(Result r, std::string message) {
    if (done) return;
    done = true;
    result = r;
    error = std::move(message);
    if (operation) operation->Complete();
}

std::size_t WebRequest::InFlightCount() { return WebClient::Get().inFlight.size(); }

}  // namespace engine
