/*
 * Checks the analytics recorder through the file it writes: one JSON object per line, in call
 * order, with the channel and a time. The recorder's state is static, so it is reset before and
 * after each test, and Start must be given a key before RecordEvent is accepted.
 */
#include "sdk/analytics/AnalyticsSdk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Paths.h"
#include "tests/support/EngineFixture.h"

namespace {

using sdk::AnalyticsSdk;

class AnalyticsSdkTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        AnalyticsSdk::Reset();
    }
    void TearDown() override {
        AnalyticsSdk::Reset();
        EngineTest::TearDown();
    }
};

TEST_F(AnalyticsSdkTest, RecordsEventsAsJsonLinesWithTheChannelAndNeverTheAppKey) {
    AnalyticsSdk::Start("0123456789abcdef01234567", "qelt");
    AnalyticsSdk::RecordEvent("main_menu_open");
    AnalyticsSdk::RecordEvent("channel_login");

    std::string text;
    ASSERT_TRUE(engine::ReadFile(AnalyticsSdk::RecordPath(), text));
    // The search covers the raw file text, so the key would be found in any field, not just an
    // expected one.
    EXPECT_EQ(text.find("0123456789abcdef01234567"), std::string::npos);
    std::ifstream in(AnalyticsSdk::RecordPath());
    std::vector<std::string> events;
    for (std::string line; std::getline(in, line);) {
        auto record = nlohmann::json::parse(line);
        EXPECT_EQ(record["channel"], "qelt");
        EXPECT_TRUE(record["time"].is_string());
        events.push_back(record["event"]);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"main_menu_open", "channel_login"}));
}

TEST_F(AnalyticsSdkTest, RefusesEventsWhenNotStartedOrWhenTheRecordCannotBeWritten) {
    EXPECT_THROW(AnalyticsSdk::RecordEvent("early"), sdk::AnalyticsError);

    // An empty key leaves the recorder stopped with one warning, and the error surfaces only when
    // an event is recorded.
    AnalyticsSdk::Start("", "qelt");
    EXPECT_FALSE(AnalyticsSdk::IsStarted());
    EXPECT_EQ(log->Count(engine::LogLevel::Warning, "no app key"), 1u);
    EXPECT_THROW(AnalyticsSdk::RecordEvent("keyless"), sdk::AnalyticsError);

    // Starting first means the refusal below comes from the write, not from a stopped recorder.
    AnalyticsSdk::Start("0123456789abcdef01234567", "qelt");
    // A state folder that is a file: nothing can be written under it.
    ASSERT_TRUE(engine::WriteFileAtomic(tempDir + "/blocked", "x"));
    setenv("XDG_STATE_HOME", (tempDir + "/blocked").c_str(), 1);
    EXPECT_THROW(AnalyticsSdk::RecordEvent("lost"), sdk::AnalyticsError);
}

}  // namespace
