#pragma once
// A web GET request run by the HTTP client and polled from the frame loop (the Async phase): nothing blocks
// and no thread is started. A routine waits for it with `co_await request->SendWebRequest();`.
//
// Only http and https addresses are fetched, redirects included; TLS certificates are verified. A transfer
// that exceeds `timeoutSeconds` or whose body exceeds `maxResponseBytes` ends with an error. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/AsyncOperation.h"

namespace engine {

struct HttpResponse;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result {
        InProgress,           // not sent yet, or not finished
        Success,              // an answer with a status below 400
        ConnectionError,      // no answer: bad address, refused, resolve or TLS failure, timeout, aborted
        ProtocolError,        // an answer with status 400 or above
        DataProcessingError,  // the answer could not be taken (too large)
    };

    static std::shared_ptr<WebRequest> Get(std::string url);
    ~WebRequest();

    // The largest response body taken unless the caller sets another limit.
    static constexpr std::size_t MaxResponseBytes = std::size_t{16} << 20;

    double timeoutSeconds = 30.0;
    std::size_t maxResponseBytes = MaxResponseBytes;

    // Starts the transfer (once; later calls return the same operation). The operation completes in the frame
    // loop when the transfer ends, however it ends; an address that is not http or https completes at once.
    std::shared_ptr<AsyncOperation> SendWebRequest();
    // Ends a transfer in flight as a ConnectionError "Request aborted".
    void Abort();

    const std::string& Url() const { return url; }
    bool IsDone() const { return done; }
    Result GetResult() const { return result; }
    // The HTTP status of the answer; 0 without one.
    long ResponseCode() const { return responseCode; }
    // The response body as received (also for a ProtocolError).
    const std::string& Text() const { return body; }
    // What went wrong; empty on success.
    const std::string& Error() const { return error; }

    // Transfers in flight in the process (tests).
    static std::size_t InFlightCount();

private:
    explicit WebRequest(std::string url);

    void Complete(HttpResponse response);
    void Finish(Result r, std::string message);

    std::string url;
    std::shared_ptr<AsyncOperation> operation;
    std::uint64_t transfer = 0;  // the HTTP client's transfer while in flight
    bool done = false;
    Result result = Result::InProgress;
    long responseCode = 0;
    std::string body;
    std::string error;
};

// Whether `url` is an absolute http or https address with a host, free of blanks and control characters.
bool IsWebAddress(const std::string& url);

}  // namespace engine
