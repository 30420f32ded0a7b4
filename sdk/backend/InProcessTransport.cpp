/*
 * Answers backend requests from a service object in the same process. Each method only packs its
 * arguments into a task for the main loop; the service is called and the reply delivered when that
 * task runs. The tasks share ownership of the service and do not refer to the transport, so they
 * still complete if the transport is destroyed first.
 */
#include "engine/core/Engine.h"
#include "sdk/backend/BackendService.h"
#include "sdk/backend/BackendTransport.h"

namespace sdk {

InProcessTransport::InProcessTransport(std::shared_ptr<BackendService> s) : service(std::move(s)) {}

// The service handles each request when its reply is delivered, in the next frame, as a remote one would.
void InProcessTransport::Call(const std::string& action, std::string request, const std::string& sessionTicket,
                              ReplyFunc done) {
    engine::Engine::Post([service = service, action, request = std::move(request), sessionTicket,
                          done = std::move(done)] {
        ServiceAnswer answer = service->Call(action, request, sessionTicket);
        if (done) done({true, answer.status, std::move(answer.body), {}});
    });
}

void InProcessTransport::Get(const std::string& address, ReplyFunc done) {
    // The capture copies the shared pointer rather than `this`, which keeps the service alive
    // until the task has run.
    engine::Engine::Post([service = service, address, done = std::move(done)] {
        // Starts out as the refusal and is replaced only if the service recognises the address.
        TransportReply reply{false, 0, {}, "the address is not one of the in-process backend's"};
        if (service->ServesAddress(address)) {
            // The service takes the address without its base: with a contentBase of 10 characters,
            // the text from index 10 on is passed. ServesAddress has to be asked first, because
            // substr throws when the address is shorter than the base.
            ServiceAnswer answer = service->GetContent(address.substr(service->GetOptions().contentBase.size()));
            reply = {true, answer.status, std::move(answer.body), {}};
        }
        if (done) done(std::move(reply));
    });
}

void InProcessTransport::Put(const std::string& address, std::vector<std::uint8_t> bytes, ReplyFunc done) {
    engine::Engine::Post([service = service, address, bytes = std::move(bytes), done = std::move(done)] {
        TransportReply reply{false, 0, {}, "the address is not one of the in-process backend's"};
        if (service->ServesAddress(address)) {
            // A view onto the bytes owned by the task, so it is valid only until the task ends.
            std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            ServiceAnswer answer = service->PutContent(address.substr(service->GetOptions().contentBase.size()), content);
            reply = {true, answer.status, std::move(answer.body), {}};
        }
        if (done) done(std::move(reply));
    });
}

}  // namespace sdk
