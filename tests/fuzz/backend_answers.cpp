// Answers of the backend service to each call of the client: exactly one of the call's callbacks runs, and
// a failure names what was wrong. Input: the call (1 byte), the status (1 byte), then the answer's body.
#include <memory>

#include "sdk/backend/BackendClient.h"
#include "sdk/backend/BackendTransport.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

// Replies to the one request of the run with the input's answer, after the call returned.
class ScriptedTransport : public sdk::BackendTransport {
public:
    // Holds the callback until the harness runs it; the request itself is dropped, so nothing goes
    // over the network.
    ReplyFunc pending;
    void Call(const std::string&, std::string, const std::string&, ReplyFunc done) override { pending = std::move(done); }
    void Get(const std::string&, ReplyFunc done) override { pending = std::move(done); }
    void Put(const std::string&, std::vector<std::uint8_t>, ReplyFunc done) override { pending = std::move(done); }
};

// Repeating 200 gives more of the inputs a success status, so their bodies are tried as real
// answers.
constexpr int kStatuses[] = {200, 200, 200, 200, 201, 204, 301, 400, 401, 403, 404, 409, 429, 500, 503, 0};

}  // namespace

// Picks one client call from the first byte, lets the transport catch its callback, then answers
// with the rest of the input. The outcome lambdas share one counter, and a trap marks a broken
// promise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::QuietLog();
    if (size < 2) return 0;
    auto transport = std::make_shared<ScriptedTransport>();
    sdk::BackendClient::SetTransport(transport);
    int outcomes = 0;
    auto fail = [&](const sdk::BackendError& e) {
        ++outcomes;
        if (e.Report().empty()) __builtin_trap();
    };
    auto failText = [&](const std::string& text) {
        ++outcomes;
        if (text.empty()) __builtin_trap();
    };
    // Takes any result type, so one lambda serves every call.
    auto ok = [&](const auto&) { ++outcomes; };
    const sdk::EntityKey entity{"ENTITY", "title_player_account"};
    const std::vector<std::string> files{"save.json"};
    using namespace sdk;
    switch (data[0] % 11) {
        case 0: BackendClient::LoginWithCustomId("player", true, ok, fail); break;
        case 1: BackendClient::GetTitleData(ok, fail); break;
        case 2: BackendClient::UpdateUserData({{"k", "v"}}, ok, fail); break;
        case 3: BackendClient::GetUserData("PLAYER", ok, fail); break;
        case 4: BackendClient::WritePlayerEvent("battle_won", {{"battle", "Valley"}}, ok, fail); break;
        case 5: BackendClient::GetFiles(entity, ok, fail); break;
        case 6: BackendClient::InitiateFileUploads(entity, files, ok, fail); break;
        case 7: BackendClient::FinalizeFileUploads(entity, files, ok, fail); break;
        case 8: BackendClient::AbortFileUploads(entity, files, ok, fail); break;
        // The two plain transfers report failure as text rather than as a BackendError.
        case 9: BackendClient::SimpleGet("http://127.0.0.1/download?token=t", ok, failText); break;
        default: BackendClient::SimplePut("http://127.0.0.1/upload?token=t", {1, 2, 3}, ok, failText); break;
    }
    // A call that sent no request could never be answered.
    if (!transport->pending) __builtin_trap();
    sdk::TransportReply reply;
    // The byte 0xff means no delivery, and 255 % 16 = 15 picks status 0 for it. A byte such as
    // 0x0f also gives status 0, but as a delivered reply.
    reply.delivered = data[1] != 0xff;
    reply.status = kStatuses[data[1] % std::size(kStatuses)];
    reply.body.assign(reinterpret_cast<const char*>(data + 2), size - 2);
    if (!reply.delivered) reply.error = "connection refused";
    // Taken out first, so a request made inside a callback cannot overwrite the function being
    // run.
    auto done = std::move(transport->pending);
    done(std::move(reply));
    // Catches both a lost answer (0) and a double one (2 or more).
    if (outcomes != 1) __builtin_trap();
    // Inputs share one process, so the client is reset before the next.
    sdk::BackendClient::Reset();
    return 0;
}
