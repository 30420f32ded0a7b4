/*
 * Wraps one GET request in an object with a result and an awaitable operation. SendWebRequest
 * checks the library and the address, then hands the transfer to HttpClient with a callback that
 * holds a shared pointer to the request. The callback runs Complete, which sorts the response into
 * a result; Abort cancels the transfer instead. These paths meet in Finish, which records the
 * outcome once and completes the operation.
 */
#include "engine/net/WebRequest.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/net/CurlLibrary.h"
#include "engine/net/HttpClient.h"

namespace engine {

namespace {

// The characters pass as unsigned char because tolower is undefined for negative values, which a
// byte above 127 would be where char is signed.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

}  // namespace

bool IsWebAddress(const std::string& url) {
    if (url.empty()) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    // curl accepts "http:host" style spellings; only the usual "scheme://" form is taken. Checked first, so
    // that a text which is no web address (a folder) never loads the library.
    std::string head = Lower(url.substr(0, 8));
    if (head.rfind("http://", 0) != 0 && head.rfind("https://", 0) != 0) return false;
    auto parts = CurlLibrary::ReadSchemeAndHost(url);
    if (!parts) return false;
    std::string s = Lower(parts->scheme);
    return (s == "http" || s == "https") && !parts->host.empty();
}

namespace {

std::size_t inFlight = 0;

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::shared_ptr<WebRequest>(new WebRequest(std::move(url)));
}

WebRequest::WebRequest(std::string u) : url(std::move(u)) {}

// A request in flight is kept alive by its transfer's completion.
WebRequest::~WebRequest() = default;

std::shared_ptr<AsyncOperation> WebRequest::SendWebRequest() {
    if (operation) return operation;
    operation = std::make_shared<AsyncOperation>();
    // Asked before the address check, which also fails without the library; in the other order a
    // missing library would be reported as a bad address.
    if (!CurlLibrary::Api()) {
        Finish(Result::ConnectionError, "The web client cannot run: " + CurlLibrary::Error());
        return operation;
    }
    if (!IsWebAddress(url)) {
        Finish(Result::ConnectionError, "Only http and https addresses can be requested");
        return operation;
    }
    HttpRequest request;
    request.url = url;
    request.followRedirects = true;
    request.maxRedirects = 8;
    request.acceptCompressed = true;
    // The floor of one millisecond matters because HttpClient reads 0 as no limit. The default of
    // 30 seconds gives 30000 ms here and a connect limit of 15000 ms; a timeout of 5 seconds gives
    // 5000 for both.
    request.timeoutMs = static_cast<long>(std::max(0.001, timeoutSeconds) * 1000.0);
    request.connectTimeoutMs = std::min(request.timeoutMs, 15000L);
    request.userAgent = "Tilecards/" + Application::Version();
    // A limit too big for the signed type is left unset, which means no limit, instead of wrapping
    // to a negative one.
    if (maxResponseBytes <= static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max()))
        request.maxResponseBytes = static_cast<std::int64_t>(maxResponseBytes);
    std::string startError;
    // Send does not call the completion itself, so transfer and inFlight are both set before
    // Complete can run.
    transfer = HttpClient::Send(
        std::move(request), [self = shared_from_this()](HttpResponse response) { self->Complete(std::move(response)); },
        {}, &startError);
    if (!transfer) {
        Finish(Result::ConnectionError, startError);
        return operation;
    }
    ++inFlight;
    return operation;
}

void WebRequest::Complete(HttpResponse response) {
    transfer = 0;
    --inFlight;
    responseCode = response.status;
    body = std::move(response.body);
    switch (response.outcome) {
    case HttpResponse::Outcome::Answered:
        // A status of 399 is still a success and 404 gives "HTTP error 404". The body was stored
        // above, so the text of an error page can be read either way.
        if (responseCode >= 400)
            Finish(Result::ProtocolError, Format("HTTP error {0}", responseCode));
        else
            Finish(Result::Success, "");
        break;
    case HttpResponse::Outcome::TooLarge:
        Finish(Result::DataProcessingError, Format("The response is larger than {0} bytes", maxResponseBytes));
        break;
    case HttpResponse::Outcome::Failed: {
        std::string message = response.errorSummary;
        if (!response.errorDetail.empty()) message += ": " + response.errorDetail;
        Finish(Result::ConnectionError, message);
        break;
    }
    }
}

void WebRequest::Abort() {
    if (done) return;
    if (transfer) {
        // Cancelling drops the completion, and with it a shared owner: keep this request alive to the end.
        auto keep = shared_from_this();
        HttpClient::Cancel(transfer);
        transfer = 0;
        --inFlight;
        Finish(Result::ConnectionError, "Request aborted");
        return;
    }
    // An abort before sending also leaves a completed operation behind, so a later SendWebRequest
    // returns that one and starts no transfer.
    if (!operation) operation = std::make_shared<AsyncOperation>();
    Finish(Result::ConnectionError, "Request aborted");
}

void WebRequest::Finish(Result r, std::string message) {
    // The first outcome stands. The fields are written before the operation completes, so code
    // that reacts to the completion reads the final result.
    if (done) return;
    done = true;
    result = r;
    error = std::move(message);
    if (operation) operation->Complete();
}

std::size_t WebRequest::InFlightCount() { return inFlight; }

}  // namespace engine
