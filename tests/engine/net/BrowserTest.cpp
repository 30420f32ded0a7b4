#include "engine/net/Browser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// An opener that writes the number of its arguments and then each argument on a line of its own.
class Browsers : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        script = tempDir + "/opener.sh";
        record = tempDir + "/opened.txt";
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << record << "'\n";
        ::chmod(script.c_str(), 0755);
        Browser::SetOpener(script);
    }
    void TearDown() override {
        WaitForOpeners();
        Browser::SetOpener("xdg-open");
        EngineTest::TearDown();
    }
    void WaitForOpeners() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (Browser::RunningCount() > 0 && std::chrono::steady_clock::now() < deadline) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string Recorded() {
        std::ifstream in(record);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string script, record;
};

}  // namespace

TEST_F(Browsers, TheAddressReachesTheOpenerAsOneArgumentUntouchedByAShell) {
    std::string url = "https://example.com/a;touch${IFS}" + tempDir + "/pwned?q=$(id)&r=`id`|x'y\"z";
    ASSERT_TRUE(Browser::OpenURL(url));
    WaitForOpeners();
    EXPECT_EQ(Browser::RunningCount(), 0) << "the finished opener is reaped by the frame loop";
    EXPECT_EQ(Recorded(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(tempDir + "/pwned"));
    EXPECT_TRUE(log->Contains("Browser: opening " + url.substr(0, url.find('?'))));
    EXPECT_FALSE(log->Contains("q=$(id)")) << "the query is not logged";
}

TEST_F(Browsers, AddressesOtherThanHttpAndHttpsAreRefusedAndNothingIsStarted) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "-a calc", "mailto:a@b.c",
                            "https://exa mple.com/", "http://example.com/\nrm -rf", ""}) {
        SCOPED_TRACE(url);
        log->Clear();
        EXPECT_FALSE(Browser::OpenURL(url));
        EXPECT_EQ(log->Count(LogLevel::Error, "only http and https addresses are opened"), 1u);
        EXPECT_EQ(log->Count(LogLevel::Error, "\n"), 0u) << "the refused address is logged escaped";
    }
    EXPECT_EQ(Browser::RunningCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(record));
}

// A refused link is still named, but what it may carry for someone (user, password, query, fragment) is not.
TEST_F(Browsers, ARefusedLinkIsLoggedWithoutItsUserInformationQueryOrFragment) {
    struct Case {
        const char* url;
        const char* shown;
    } cases[] = {
        {"ftp:listing?token=MARK-1#MARK-2", "ftp:listing"},
        {"mailto:MARK-1@example.org?subject=MARK-2", "example.org"},
        {"ftp://user:MARK-1@files.example/list?MARK-2", "ftp://files.example/list"},
        {"HTTPS//user:MARK-1@host/?MARK-2", "host/"},
    };
    for (const auto& c : cases) {
        log->Clear();
        EXPECT_FALSE(Browser::OpenURL(c.url)) << c.url;
        EXPECT_EQ(log->Texts(LogLevel::Error), std::vector<std::string>{std::string("Browser: refused to open \"") +
                                                                       c.shown +
                                                                       "\": only http and https addresses are opened"});
        EXPECT_FALSE(log->Contains("MARK")) << c.url;
    }
}

TEST_F(Browsers, AnUpperCaseSchemeIsAWebAddress) {
    ASSERT_TRUE(Browser::OpenURL("HTTPS://example.com/page?x=MARK"));
    WaitForOpeners();
    EXPECT_TRUE(log->Contains("Browser: opening HTTPS://example.com/page"));
    EXPECT_FALSE(log->Contains("MARK"));
}

TEST_F(Browsers, AMissingOpenerIsALoggedErrorNotACrash) {
    Browser::SetOpener(tempDir + "/no-such-opener");
    EXPECT_FALSE(Browser::OpenURL("https://example.com/"));
    EXPECT_EQ(log->Count(LogLevel::Error, "cannot start " + tempDir + "/no-such-opener"), 1u);
    Browser::SetOpener("tilecards-no-such-opener-on-path");
    EXPECT_FALSE(Browser::OpenURL("https://example.com/"));
    EXPECT_EQ(Browser::RunningCount(), 0);
}
