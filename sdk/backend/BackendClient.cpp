/*
 * Turns typed backend calls into JSON requests, sends them through a transport picked on first
 * use, and turns each reply into a typed result or a BackendError. The JSON calls pair a request
 * with a small parser and pass both to Send, which attaches the session ticket, lets Decode sort
 * the reply and then runs the parser. File transfers go through Plain instead, which sends no
 * ticket and reports a failure as one text. Both paths share one process-wide state, and a login's
 * parser writes the ticket there, so calls that need a session must wait for the login's success
 * callback.
 */
#include "sdk/backend/BackendClient.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/Format.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Settings.h"
#include "sdk/backend/BackendService.h"
#include "sdk/backend/BackendTransport.h"

namespace sdk {
namespace {

using Json = nlohmann::ordered_json;
namespace Code = BackendErrorCode;

constexpr const char* AddressSetting = "TILECARDS_BACKEND_ADDRESS";

// After Transport() has run, either `transport` is set or `unusableAddress` says why it is not.
// Both empty means the choice is still to be made.
struct ClientState {
    std::shared_ptr<BackendTransport> transport;
    std::string unusableAddress;  // why the configured address cannot be used
    // Empty until a login answer has been parsed; a later login that fails leaves the previous
    // ticket in place.
    std::string sessionTicket;
};

// A function-local static is built on first use, so calls made during static initialization of
// other code find it ready.
ClientState& S() {
    static ClientState s;
    return s;
}

// Returns null only when the configured address was rejected. The choice sticks: a changed setting
// is not read again until Reset or SetTransport clears the state.
BackendTransport* Transport() {
    auto& s = S();
    // Testing the stored reason as well keeps a rejected address from being checked and logged
    // again on each call.
    if (!s.transport && s.unusableAddress.empty()) {
        if (auto address = engine::Settings::Get(AddressSetting)) {
            std::string why;
            if (CheckServiceAddress(*address, why)) {
                s.transport = std::make_shared<HttpTransport>(*address);
            } else {
                s.unusableAddress = std::string("the setting ") + AddressSetting + " is not usable: " + why;
                engine::Log::Error("Backend: " + s.unusableAddress);
            }
        } else {
            s.transport = std::make_shared<InProcessTransport>(BackendService::CreateDefault());
        }
    }
    // The state keeps ownership; do not hold this pointer across a Reset or SetTransport.
    return s.transport.get();
}

// Keeps the HTTP status beside the client's own code, so a broken body sent with status 200 is
// reported as BadAnswer, HTTP 200.
BackendError Bad(int status, std::string message) { return {status, Code::BadAnswer, "BadAnswer", std::move(message)}; }

// A whole number of an answer's data. A fraction, a number past the range or a negative count is a malformed
// answer (the conversion of such a number is undefined), reported like any other through a JSON exception.
template <class Integer>
Integer WholeNumber(const Json& value, const char* key) {
    // For long long this is 9223372036854775807, so an answer holding 9223372036854775808 is
    // refused instead of wrapping to a negative number.
    constexpr auto most = static_cast<std::uint64_t>(std::numeric_limits<Integer>::max());
    // The parser stores 5 as unsigned and -5 as signed, and is_number_integer is true for both, so
    // the unsigned case is taken first. With long long -5 fits; with uint64_t it is refused, as
    // 5.0 is for either type. Both types used here are 64 bits wide, so a negative number needs no
    // lower bound.
    const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= most
                                                 : value.is_number_integer() &&
                                                       (std::is_signed_v<Integer> || value.get<std::int64_t>() >= 0);
    if (!fits) throw Json::type_error::create(302, std::string("\"") + key + "\" is not a whole number in range", &value);
    return value.get<Integer>();
}
// The fallback stands in for an absent key only; a key holding null or "7" still throws.
long long WholeNumberOr(const Json& data, const char* key, long long fallback) {
    auto it = data.find(key);
    return it == data.end() ? fallback : WholeNumber<long long>(*it, key);
}

// The answer's data, or the error it reports.
std::optional<Json> Decode(const TransportReply& reply, BackendError& error) {
    // Must come before the `delivered` test: an oversized answer also has `delivered` false and
    // would otherwise be reported as a lost connection.
    if (reply.tooLarge) {
        error = Bad(reply.status, "the backend's answer is too large: " + reply.error);
        return std::nullopt;
    }
    if (!reply.delivered) {
        error = {0, Code::ConnectionFailed, "ConnectionFailed", "the backend cannot be reached: " + reply.error};
        return std::nullopt;
    }
    std::string parseError;
    auto parsed = engine::ParseJson<Json>(reply.body, "the answer", parseError);
    if (!parsed || !parsed->is_object()) {
        // An empty `parsed` means the text was not JSON and parseError explains it; valid JSON
        // such as [1] gets the other message.
        error = Bad(reply.status, parsed ? "the answer is not a JSON object" : parseError);
        return std::nullopt;
    }
    Json& body = *parsed;
    // Success needs exactly status 200 and an object under "data". A 200 whose data is a list or
    // missing falls through to the error checks.
    if (reply.status == 200 && body.contains("data") && body["data"].is_object()) return body["data"];
    const Json* e = body.contains("error") ? &body["error"] : nullptr;
    // Looking up with a null default makes a missing field fail the same type test as a wrong one,
    // without throwing. That matters because Send calls Decode outside its try block. The
    // is_object test has to come first, since value() throws on anything else.
    if (e && e->is_object() && e->value("code", Json()).is_number_integer() && e->value("name", Json()).is_string() &&
        e->value("message", Json()).is_string()) {
        error = {reply.status, (*e)["code"].get<int>(), (*e)["name"].get<std::string>(), (*e)["message"].get<std::string>()};
        return std::nullopt;
    }
    error = Bad(reply.status, "the answer holds neither data nor an error");
    return std::nullopt;
}

// Common path of the JSON calls. A handled reply leads to one of the two callbacks, and an empty
// callback is skipped. `parse` may throw JSON exceptions, which become BadAnswer, so parsers can
// use at() and get() without checks of their own.
template <class Result, class Parse>
void Send(const char* action, const Json& request, Parse parse, BackendClient::Success<Result> success,
          BackendClient::Failure failure) {
    // Posts the failure so that a refusal found here arrives after the call has returned, as a
    // transport's reply does. `failure` is copied because the posted task outlives this function.
    auto fail = [&](BackendError error) {
        engine::Engine::Post([failure, error = std::move(error)] {
            if (failure) failure(error);
        });
    };
    BackendTransport* transport = Transport();
    if (!transport) return fail({0, Code::ConnectionFailed, "ConnectionFailed", S().unusableAddress});
    std::string text;
    try {
        // dump() throws on text that is not UTF-8, such as a file name with a stray 0xFF byte, so
        // the request is refused before anything is sent.
        text = request.dump();
    } catch (const Json::exception&) {
        return fail({0, Code::InvalidRequest, "InvalidRequest", "the request holds text that is not valid UTF-8"});
    }
    // The ticket is read now, not when the reply comes: a call issued right after a login, before
    // its answer is handled, still carries the old or empty ticket.
    transport->Call(action, std::move(text), S().sessionTicket,
                    [parse, success = std::move(success), failure = std::move(failure)](TransportReply reply) {
                        BackendError error;
                        std::optional<Result> result;
                        if (auto data = Decode(reply, error)) {
                            try {
                                result = parse(*data);
                            } catch (const Json::exception& e) {
                                error = Bad(reply.status, std::string("the answer's data is malformed: ") + e.what());
                            }
                        }
                        // Outside the guard: an exception of the caller's callback is the caller's.
                        if (result) {
                            if (success) success(*result);
                        } else if (failure) {
                            failure(error);
                        }
                    });
}

// Each inner pair starts with a text, so the JSON library builds an object rather than a list: id
// "a" and type "b" give {"id":"a","type":"b"}.
Json EntityJson(const EntityKey& e) { return Json{{"id", e.id}, {"type", e.type}}; }

// Shared by get-files and finalize-file-uploads, whose answers have the same shape. One entry
// lacking a name, address or valid size rejects the whole answer.
GetFilesResult ParseFiles(const Json& data) {
    GetFilesResult result;
    for (auto& [name, file] : data.at("files").items()) {
        result.metadata[name] = {file.at("fileName").get<std::string>(), file.at("downloadUrl").get<std::string>(),
                                 WholeNumber<std::uint64_t>(file.at("size"), "size")};
    }
    return result;
}

std::string FailureText(const std::string& address, const TransportReply& reply) {
    // The query holds the transfer token, so the address is shortened before it enters a text that
    // callers may log.
    std::string where = AddressForLog(address);
    if (!reply.delivered) return "cannot reach " + where + ": " + reply.error;
    std::string text = engine::Format("HTTP {0} from {1}", reply.status, where);
    // With exceptions turned off, a body that is not JSON gives a discarded value; is_object is
    // then false and the text ends after the status.
    Json body = Json::parse(reply.body, nullptr, false);
    if (body.is_object() && body.contains("error") && body["error"].is_object() && body["error"].contains("message") &&
        body["error"]["message"].is_string()) {
        text += ": " + body["error"]["message"].get<std::string>();
    }
    return text;
}

// Sends the address as given and hands back the raw body, without Decode, since a file need not be
// JSON. Any status from 200 to 299 counts as success. `bytes` is used only for a put.
void Plain(bool put, const std::string& address, BackendClient::Bytes bytes,
           std::function<void(const BackendClient::Bytes&)> success, std::function<void(const std::string&)> failure) {
    BackendTransport* transport = Transport();
    auto done = [address, success = std::move(success), failure = std::move(failure)](TransportReply reply) {
        if (reply.delivered && reply.status >= 200 && reply.status < 300) {
            if (success) success(BackendClient::Bytes(reply.body.begin(), reply.body.end()));
        } else if (failure) {
            failure(FailureText(address, reply));
        }
    };
    if (!transport) {
        // Runs the same handler on a made-up undelivered reply, so a rejected setting reads like
        // any other unreachable address. The reason is copied now because the state may be reset
        // before the task runs.
        engine::Engine::Post([done, why = S().unusableAddress] { done({false, 0, {}, why}); });
    } else if (put) {
        transport->Put(address, std::move(bytes), std::move(done));
    } else {
        transport->Get(address, std::move(done));
    }
}

}  // namespace

std::string BackendError::Report() const {
    // Status 0 means no answer came, so the HTTP part is left out: code 2 gives "ConnectionFailed
    // (2): ..." with no status.
    std::string report = httpStatus ? engine::Format("{0} ({1}), HTTP {2}: {3}", name, code, httpStatus, message)
                                    : engine::Format("{0} ({1}): {2}", name, code, message);
    return engine::OutsideText(report);
}

// On success the new ticket replaces any earlier one for all later calls.
void BackendClient::LoginWithCustomId(const std::string& customId, bool createAccount, Success<LoginResult> success,
                                      Failure failure) {
    Json request{{"customId", customId}, {"createAccount", createAccount}};
    Send<LoginResult>(
        "login-custom-id", request,
        [](const Json& data) {
            LoginResult result;
            result.playFabId = data.at("playFabId").get<std::string>();
            result.newlyCreated = data.value("newlyCreated", false);
            std::string ticket = data.at("sessionTicket").get<std::string>();
            // An answer without an entity still logs in and leaves `entity` empty, but an entity
            // with only an id or only a type fails the login.
            if (data.contains("entityToken") && data["entityToken"].contains("entity")) {
                const Json& e = data["entityToken"]["entity"];
                result.entity = EntityKey{e.at("id").get<std::string>(), e.at("type").get<std::string>()};
            }
            // Stored after every conversion that can throw, so a malformed answer does not disturb
            // the current session, and before the success callback, so calls made there already
            // carry the new ticket.
            S().sessionTicket = ticket;
            return result;
        },
        std::move(success), std::move(failure));
}

void BackendClient::GetTitleData(Success<TitleDataResult> success, Failure failure) {
    Send<TitleDataResult>(
        "get-title-data", Json::object(),
        [](const Json& data) {
            TitleDataResult result;
            // A value that is not text throws and rejects the whole answer, not just its own key.
            for (auto& [key, value] : data.at("data").items()) result.data[key] = value.get<std::string>();
            return result;
        },
        std::move(success), std::move(failure));
}

void BackendClient::UpdateUserData(const std::map<std::string, std::string>& data, Success<UpdateUserDataResult> success,
                                   Failure failure) {
    Json request{{"data", data}};
    Send<UpdateUserDataResult>(
        "update-user-data", request,
        [](const Json& d) { return UpdateUserDataResult{WholeNumberOr(d, "dataVersion", 0)}; }, std::move(success),
        std::move(failure));
}

void BackendClient::GetUserData(const std::string& playFabId, Success<UserDataResult> success, Failure failure) {
    Json request{{"playFabId", playFabId}};
    Send<UserDataResult>(
        "get-user-data", request,
        [](const Json& d) {
            UserDataResult result;
            result.dataVersion = WholeNumberOr(d, "dataVersion", 0);
            if (d.contains("data")) {
                // Created before the loop so that "data": {} gives an empty map, while an absent
                // "data" leaves the optional empty.
                result.data.emplace();
                for (auto& [key, record] : d.at("data").items()) {
                    (*result.data)[key] = {record.at("value").get<std::string>(),
                                           record.value("lastUpdated", std::string()),
                                           record.value("permission", std::string())};
                }
            }
            return result;
        },
        std::move(success), std::move(failure));
}

void BackendClient::WritePlayerEvent(const std::string& eventName, const EventBody& body,
                                     Success<WriteEventResult> success, Failure failure) {
    // Starts as an object so that an event without entries sends {} rather than null.
    Json bodyJson = Json::object();
    // The ordered JSON type keeps the entries' order. A repeated key keeps its first place but
    // takes the last value: a=1, b=2, a=3 sends {"a":"3","b":"2"}.
    for (const auto& [key, value] : body) bodyJson[key] = value;
    Json request{{"eventName", eventName}, {"body", bodyJson}};
    Send<WriteEventResult>(
        "write-player-event", request, [](const Json& d) { return WriteEventResult{d.value("eventId", std::string())}; },
        std::move(success), std::move(failure));
}

void BackendClient::GetFiles(const EntityKey& entity, Success<GetFilesResult> success, Failure failure) {
    Send<GetFilesResult>("get-files", Json{{"entity", EntityJson(entity)}}, ParseFiles, std::move(success),
                         std::move(failure));
}

// First step of an upload: put the bytes to each returned address with SimplePut, then call
// FinalizeFileUploads, or AbortFileUploads to give up. While an upload is pending the service
// refuses with FileOperationPending.
void BackendClient::InitiateFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                        Success<InitiateUploadsResult> success, Failure failure) {
    Send<InitiateUploadsResult>(
        "initiate-file-uploads", Json{{"entity", EntityJson(entity)}, {"fileNames", fileNames}},
        [](const Json& d) {
            InitiateUploadsResult result;
            // Details keep the answer's order and are not compared with `fileNames`, so pair them
            // by file name rather than by position.
            for (const auto& detail : d.at("uploadDetails")) {
                result.uploadDetails.push_back(
                    {detail.at("fileName").get<std::string>(), detail.at("uploadUrl").get<std::string>()});
            }
            return result;
        },
        std::move(success), std::move(failure));
}

void BackendClient::FinalizeFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                        Success<GetFilesResult> success, Failure failure) {
    Send<GetFilesResult>("finalize-file-uploads", Json{{"entity", EntityJson(entity)}, {"fileNames", fileNames}},
                         ParseFiles, std::move(success), std::move(failure));
}

void BackendClient::AbortFileUploads(const EntityKey& entity, const std::vector<std::string>& fileNames,
                                     Success<AbortUploadsResult> success, Failure failure) {
    // The parser ignores the data, yet Decode still requires a "data" object for the abort to
    // count as a success.
    Send<AbortUploadsResult>(
        "abort-file-uploads", Json{{"entity", EntityJson(entity)}, {"fileNames", fileNames}},
        [](const Json&) { return AbortUploadsResult{}; }, std::move(success), std::move(failure));
}

void BackendClient::SimpleGet(const std::string& address, std::function<void(const Bytes&)> success,
                              std::function<void(const std::string&)> failure) {
    Plain(false, address, {}, std::move(success), std::move(failure));
}

void BackendClient::SimplePut(const std::string& address, Bytes bytes, std::function<void(const Bytes&)> success,
                              std::function<void(const std::string&)> failure) {
    Plain(true, address, std::move(bytes), std::move(success), std::move(failure));
}

// Tells only that a ticket is held. A SessionInvalid refusal does not clear it, so this can stay
// true after the service has dropped the session.
bool BackendClient::IsLoggedIn() { return !S().sessionTicket.empty(); }

void BackendClient::SetTransport(std::shared_ptr<BackendTransport> transport) {
    // Clears the old ticket and any rejected-address reason first. Passing null therefore works
    // like Reset, and the next call chooses a transport from the setting.
    S() = ClientState{};
    S().transport = std::move(transport);
}

void BackendClient::Reset() { S() = ClientState{}; }

}  // namespace sdk
