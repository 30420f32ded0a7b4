#pragma once
// A backend for each test, reached in-process or over HTTP on a loopback port (the test's parameter),
// with its data in the test's temporary folder. Header-only: the services tests use it too.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Paths.h"
#include "sdk/backend/BackendClient.h"
#include "sdk/backend/BackendService.h"
#include "sdk/backend/BackendTransport.h"
#include "tests/sdk/support/LoopbackBackend.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

enum class BackendRoute { InProcess, Http };

inline std::string RouteName(const ::testing::TestParamInfo<BackendRoute>& info) {
    return info.param == BackendRoute::Http ? "Http" : "InProcess";
}

class BackendTest : public EngineTest, public ::testing::WithParamInterface<BackendRoute> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        options = {tempDir + "/backend", tempDir + "/titledata.json", std::string(sdk::BackendService::InProcessBase)};
        if (GetParam() == BackendRoute::Http) {
            server = std::make_unique<LoopbackBackend>(options);
            service = server->Service();
            options = service->GetOptions();
            sdk::BackendClient::SetTransport(std::make_shared<sdk::HttpTransport>(server->Address(), 5));
        } else {
            service = std::make_shared<sdk::BackendService>(options);
            sdk::BackendClient::SetTransport(std::make_shared<sdk::InProcessTransport>(service));
        }
    }

    void TearDown() override {
        sdk::BackendClient::Reset();
        server.reset();
        EngineTest::TearDown();
    }

    // Runs frames until `done` holds (over HTTP the server answers between frames); false after 5 s.
    bool FramesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2500; ++i) {
            if (done()) return true;
            Frames(1);
            if (GetParam() == BackendRoute::Http) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }

    // Runs frames until no reply is left to come: nothing posted, nothing in flight.
    void Settle(int frames = 40) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            if (GetParam() == BackendRoute::Http) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    void WriteTitleData(const std::string& json) { ASSERT_TRUE(engine::WriteFileAtomic(options.titleDataPath, json)); }

    sdk::BackendService::Options options;
    std::shared_ptr<sdk::BackendService> service;
    std::unique_ptr<LoopbackBackend> server;
};

}  // namespace testsupport
