#pragma once
// The backend service behind HTTP on a loopback port, served by cpp-httplib on its own thread, for tests
// that run the backend cases over the network. Header-only: the services tests include it too.
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>

#include "tests/support/Loopback.h"
#include <thread>

#include "sdk/backend/BackendService.h"

namespace testsupport {

class LoopbackBackend {
public:
    // `options.contentBase` is replaced by this server's address.
    explicit LoopbackBackend(sdk::BackendService::Options options) {
        port = server.bind_to_any_port("127.0.0.1");
        options.contentBase = Address();
        service = std::make_shared<sdk::BackendService>(options);
        server.Post(R"(/api/([a-z-]+))", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(res, service->Call(req.matches[1].str(), req.body, req.get_header_value("X-Session-Ticket")),
                  "application/json");
        });
        server.Get(R"(/content/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(res, service->GetContent(req.target), "application/octet-stream");
        });
        server.Put(R"(/content/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            Reply(res, service->PutContent(req.target, req.body), "application/json");
        });
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    ~LoopbackBackend() {
        server.stop();
        thread.join();
    }

    std::string Address() const { return "http://127.0.0.1:" + std::to_string(port); }
    const std::shared_ptr<sdk::BackendService>& Service() const { return service; }

    // An address on which nothing listens: a port that was free a moment ago.
    static std::string ClosedAddress() { return testsupport::ClosedLoopbackAddress(); }

private:
    static void Reply(httplib::Response& res, const sdk::ServiceAnswer& answer, const char* type) {
        res.status = answer.status;
        res.set_content(answer.body, answer.status == 200 ? type : "application/json");
    }

    httplib::Server server;
    int port = 0;
    std::shared_ptr<sdk::BackendService> service;
    std::thread thread;
};

}  // namespace testsupport
