/*
 * Checks that the catalogue cuts off downloads that would never end, either at a byte cap or at a
 * deadline. A local HTTP server on its own thread serves an index and two unending files; the
 * fixture points the catalogue at it with a 2 s deadline. The test then loads three addresses and
 * compares the returned error and the log lines. The server has to be listening before the
 * catalogue is configured, since its root address contains the port chosen at start.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "engine/catalogue/Catalogue.h"
#include "engine/catalogue/ContentSource.h"
#include "tests/engine/catalogue/CatalogueFixture.h"

namespace engine {
namespace {

using tilecards_test::CatalogueTest;

// A remote root whose files never end: "endless.bin" streams as fast as it can, "drip.bin" at about 2 KB/s.
class HostileServer {
public:
    // The index is captured by value because the handler runs long after the constructor's
    // parameter is gone.
    explicit HostileServer(std::string index) {
        server.Get("/catalogue.json", [index](const httplib::Request&, httplib::Response& res) {
            res.set_content(index, "application/json");
        });
        server.Get("/endless.bin", [this](const httplib::Request&, httplib::Response& res) {
            // A chunked response announces no length, so the client cannot tell from the headers
            // how much will come.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                static const std::string block(64 << 10, 'e');
                // Returning false ends the response. Blocks are 65536 bytes, so 1024 of them reach
                // the cap of 67108864 bytes and the next one passes it.
                return !stopping && sink.write(block.data(), block.size());
            });
        });
        server.Get("/drip.bin", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                // 205 bytes every 100 ms make about 4 KB in 2 s, far below the cap, so only the
                // deadline can end this download.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                static const std::string drop(205, 'd');
                return !stopping && sink.write(drop.data(), drop.size());
            });
        });
        port = server.bind_to_any_port("127.0.0.1");
        // Listening blocks, hence the thread; the constructor returns only once the server is
        // running.
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~HostileServer() {
        // Set first so that a provider still streaming gives up; otherwise the join below could
        // wait on an endless response.
        stopping = true;
        server.stop();
        thread.join();
    }
    std::string Root() const { return "http://127.0.0.1:" + std::to_string(port); }

private:
    httplib::Server server;
    std::atomic<bool> stopping = false;
    int port = 0;
    std::thread thread;
};

class DownloadLimitsTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        // The local index is empty, so the three addresses can come only from the server.
        WriteIndex(local, {});
        // The first two entries name the same file and differ only in the stated size, which
        // selects the cap: the general one or 1000 bytes.
        std::string index = R"({"entries": [)" + Entry("endless", "text", "endless.bin") + ", " +
                            Entry("endless sized", "text", "endless.bin", 1000) + ", " +
                            Entry("drip", "text", "drip.bin") + "]}";
        server = std::make_unique<HostileServer>(index);
        // A short deadline for the test; the real one is DownloadDeadlineSeconds.
        Catalogue::Configure({local, server->Root(), cache, 2});
        Initialize();
    }
    void TearDown() override {
        // The catalogue is reset while the server it was configured with still exists.
        Catalogue::Reset();
        server.reset();
        CatalogueTest::TearDown();
    }
    std::unique_ptr<HostileServer> server;
};

// Each ends in a failure that says why, logged as a warning after the line that announced the download.
TEST_F(DownloadLimitsTest, ADownloadThatNeverEndsIsCutAtItsCapOrItsDeadline) {
    const std::string root = server->Root();
    struct Case {
        const char* address;
        std::string announced;
        std::string error;
    } cases[] = {
        {"endless", "downloading " + root + "/endless.bin (size not given; at most 67108864 bytes, within 2 s)",
         root + "/endless.bin sent more than the 67108864 bytes a download without a size in its index may bring"},
        {"endless sized", "downloading " + root + "/endless.bin (at most 1000 bytes, within 2 s)",
         root + "/endless.bin sent more than the 1000 bytes its index gives"},
        {"drip", "downloading " + root + "/drip.bin (size not given; at most 67108864 bytes, within 2 s)",
         "cannot download " + root + "/drip.bin: it did not finish within its deadline of 2 s ("},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the counts of exactly one cover this download alone.
        log->Clear();
        const std::string text = LoadText(c.address);
        // Compares only the beginning, since the "drip" message goes on after its open bracket
        // with text the test leaves open.
        EXPECT_EQ(text.rfind("error: " + c.error, 0), 0u) << c.address << ": " << text.substr(0, 200);
        EXPECT_EQ(log->Count(LogLevel::Info, "Catalogue: " + c.announced), 1u) << c.address;
        EXPECT_EQ(log->Count(LogLevel::Warning, "Catalogue: " + c.error), 1u) << c.address;
    }
}

}  // namespace
}  // namespace engine
