#pragma once
// The process's one HTTP client: transfers run by libcurl's multi interface and polled from the frame loop
// (the Async phase, and whenever an owner calls Poll); nothing blocks and no thread is started. Main thread only.
//
// Every transfer is limited to http and https, redirects included, and verifies TLS peer and host. Whether
// redirects are followed at all is the caller's choice: a request carrying a secret header should not follow
// them, so that the secret reaches only the host it was meant for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HttpRequest {
    std::string method = "GET";         // GET, POST or PUT
    std::string url;
    std::vector<std::string> headers;   // "Name: value" lines, sent in this order
    std::string body;                   // sent for POST and PUT
    bool followRedirects = false;
    long maxRedirects = 5;
    long timeoutMs = 0;                 // the whole transfer; 0: no limit
    long connectTimeoutMs = 0;          // 0: libcurl's default
    long lowSpeedBytesPerSecond = 0;    // with lowSpeedSeconds: a transfer slower than this for that long ends
    long lowSpeedSeconds = 0;
    std::optional<std::int64_t> maxResponseBytes;  // a longer body ends the transfer as TooLarge
    bool acceptCompressed = false;      // offer every encoding libcurl can decode
    std::string userAgent;              // empty: no User-Agent header
};

struct HttpResponse {
    enum class Outcome {
        Answered,  // the server answered; `status` holds its status, whatever it is
        Failed,    // no complete answer: address, connection, TLS, timeout
        TooLarge,  // the body went past maxResponseBytes
    };
    Outcome outcome = Outcome::Failed;
    long status = 0;           // 0 without an answer
    std::string body;          // as received; only a part of it unless Answered
    std::string errorSummary;  // libcurl's text for its result code, when Failed
    std::string errorDetail;   // libcurl's own explanation, when it gave one
    bool timedOut = false;     // Failed because the transfer ran past timeoutMs (or the connect timeout)

    // The detail when there is one, else the summary.
    std::string ErrorText() const { return errorDetail.empty() ? errorSummary : errorDetail; }
};

class HttpClient {
public:
    using Id = std::uint64_t;
    using DoneFunc = std::function<void(HttpResponse)>;
    // Bytes of the body received so far, and the total the server announced (0 when unknown).
    using ProgressFunc = std::function<void(std::int64_t received, std::int64_t total)>;

    // Starts a transfer. `done` is called exactly once from a later Poll, unless the transfer is cancelled
    // first. Returns 0, with the reason in `*startError`, when the transfer cannot be started; `done` is then
    // never called.
    static Id Send(HttpRequest request, DoneFunc done, ProgressFunc progress = {},
                   std::string* startError = nullptr);
    // Ends a transfer without calling its `done`; false when `id` is not in flight.
    static bool Cancel(Id id);
    // Moves every transfer along and calls `done` for the finished ones. Run every frame; owners that wait
    // on transfers in their own step may call it too. A call made from inside a `done` does nothing.
    static void Poll();
    // Transfers in flight in the process.
    static std::size_t InFlight();
};

}  // namespace engine
