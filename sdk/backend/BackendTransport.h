#pragma once
// How the backend client reaches the service: calls with a JSON request, and plain GET and PUT of the
// service's download and upload addresses. Replies arrive on the main loop, never inside the call that
// sent the request.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sdk {

class BackendService;

struct TransportReply {
    bool delivered = false;  // false: the service could not be reached; `error` says why
    int status = 0;          // the service's status (HTTP status over HTTP)
    std::string body;
    std::string error;
    bool tooLarge = false;   // not delivered because the answer went past the transport's limit
};

class BackendTransport {
public:
    using ReplyFunc = std::function<void(TransportReply)>;
    virtual ~BackendTransport() = default;
    // `sessionTicket` is empty for calls made without a session.
    virtual void Call(const std::string& action, std::string request, const std::string& sessionTicket,
                      ReplyFunc done) = 0;
    virtual void Get(const std::string& address, ReplyFunc done) = 0;
    virtual void Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) = 0;
};

// Calls the service of this process directly; replies are posted to the main loop. Addresses that the
// service did not hand out are refused.
class InProcessTransport : public BackendTransport {
public:
    explicit InProcessTransport(std::shared_ptr<BackendService> service);
    void Call(const std::string& action, std::string request, const std::string& sessionTicket,
              ReplyFunc done) override;
    void Get(const std::string& address, ReplyFunc done) override;
    void Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) override;

private:
    std::shared_ptr<BackendService> service;
};

// The address of a backend service over HTTP, checked. Only http and https addresses are accepted, and
// plain http only to this machine (localhost, 127.x.x.x, [::1]): the session ticket and the custom id
// are never sent unencrypted over a network. Returns false with the reason in `error`.
bool CheckServiceAddress(const std::string& address, std::string& error);

// `address` without its query and fragment, for log lines: download and upload addresses carry their
// token in the query.
std::string AddressForLog(const std::string& address);

// Talks to a service at an HTTP address with libcurl, polled once a frame from the engine's main loop.
// Calls are POST <base>/api/<action> with the JSON request as the body and the ticket in the header
// "X-Session-Ticket". TLS peer and host verification stay on; only http and https are followed
// (redirects included). A request that cannot be made (closed port, unknown host, timeout) replies
// with delivered false.
class HttpTransport : public BackendTransport {
public:
    // Answers are taken whole in memory and parsed on the main thread, so their size is bounded: a longer
    // answer ends the transfer and replies with delivered false and an error naming the limit.
    static constexpr std::int64_t MaxCallAnswerBytes = std::int64_t{8} << 20;  // a call's JSON answer
    static constexpr std::int64_t MaxFileBytes = std::int64_t{64} << 20;       // a file fetched with Get

    // `base` must pass CheckServiceAddress (asserted).
    explicit HttpTransport(std::string base, long timeoutSeconds = 30);
    ~HttpTransport() override;
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    void Call(const std::string& action, std::string request, const std::string& sessionTicket,
              ReplyFunc done) override;
    void Get(const std::string& address, ReplyFunc done) override;
    void Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) override;

    // Advances the transfers and delivers the finished ones. Run by the frame hook; tests may call it.
    void Poll();
    size_t InFlight() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace sdk
