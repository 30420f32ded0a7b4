/*
 * Checks the two places an analytics event can reach: the log, which gets a warning line, and the
 * record kept by the analytics SDK. The log line does not depend on the SDK, so a refused record
 * still leaves it behind. The SDK is static state and is reset around each test.
 */
#include "services/AnalyticsManager.h"

#include <gtest/gtest.h>

#include "engine/core/Paths.h"
#include "sdk/analytics/AnalyticsSdk.h"
#include "tests/support/EngineFixture.h"

namespace {

class AnalyticsManagerTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        sdk::AnalyticsSdk::Reset();
    }
    void TearDown() override {
        sdk::AnalyticsSdk::Reset();
        EngineTest::TearDown();
    }
    // The result of the read is ignored, so an empty text also stands for a record that does not
    // exist.
    std::string Recorded() {
        std::string text;
        engine::ReadFile(sdk::AnalyticsSdk::RecordPath(), text);
        return text;
    }
};

TEST_F(AnalyticsManagerTest, AnEventIsLoggedAtWarningLevelThenRecorded) {
    sdk::AnalyticsSdk::Start("0123456789abcdef01234567", "qelt");
    AnalyticsManager::SendEventInternal("main_menu_open");
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(log->Lines()[0].text, "AnalyticsManager: main_menu_open");
    // Looks for the name and value as a fragment, so other fields in the record do not matter.
    EXPECT_NE(Recorded().find("\"event\":\"main_menu_open\""), std::string::npos);
}

TEST_F(AnalyticsManagerTest, BlankNamesSendAndLogNothing) {
    sdk::AnalyticsSdk::Start("0123456789abcdef01234567", "qelt");
    // Spaces, tabs and line breaks count as blank, just like an empty name.
    for (const char* name : {"", "   ", "\t \n"}) AnalyticsManager::SendEventInternal(name);
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(Recorded(), "");
}

TEST_F(AnalyticsManagerTest, AFailingAnalyticsSdkLeavesOnlyTheWarningLine) {
    // Not started: the SDK refuses every record.
    EXPECT_NO_THROW(AnalyticsManager::SendEventInternal("channel_login"));
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].text, "AnalyticsManager: channel_login");
    EXPECT_EQ(Recorded(), "");
}

TEST_F(AnalyticsManagerTest, PerEventMethodsHaveNoEffect) {
    // Started on purpose: with a stopped SDK the empty record would prove nothing about the calls
    // below.
    sdk::AnalyticsSdk::Start("0123456789abcdef01234567", "qelt");
    AnalyticsManager::GameStart(-1, 0);
    AnalyticsManager::GameQuit();
    AnalyticsManager::GameComplete(3);
    AnalyticsManager::StartMineGame();
    AnalyticsManager::VideoClick("");
    AnalyticsManager::VideoPlay("x");
    AnalyticsManager::VideoSuccess("x");
    AnalyticsManager::VideoFail("x");
    AnalyticsManager::DevelopLevelUp("", 1, "", 2);
    AnalyticsManager::ActiveUnlockTicket("", 1);
    AnalyticsManager::ActiveComplete("", 1);
    EXPECT_TRUE(log->Lines().empty());
    EXPECT_EQ(Recorded(), "");
}

}  // namespace
