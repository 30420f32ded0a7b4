#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/EngineFixture.h"

namespace engine {
namespace {

class SettingsFileTest : public testsupport::EngineTest {
protected:
    void WriteSettings(const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(Settings::FilePath()).parent_path());
        std::ofstream(Settings::FilePath(), std::ios::binary) << text;
        Settings::Reload();
    }
};

// A settings file holds keys and tokens: what is wrong with it is told by place, never by what it holds.
TEST_F(SettingsFileTest, ABrokenFileIsReportedByLineAndColumnWithoutItsText) {
    struct Case {
        const char* name;
        std::string text;
        std::string where;
    } cases[] = {
        {"value cut short", "{\n  \"TOKEN\": \"s3cr3t-MARKER", ": line 2, column 26: not valid JSON; it is ignored"},
        {"key without a value", "{\"s3cr3t-MARKER\"}", ": line 1, column 17: not valid JSON; it is ignored"},
        {"bare word", "{\"A\": s3cr3t-MARKER}", ": line 1, column 7: not valid JSON; it is ignored"},
        {"control character", "{\"A\": \"s3cr3t-MARKER\x01\"}", ": line 1, column 21: not valid JSON; it is ignored"},
    };
    for (const auto& c : cases) {
        log->Clear();
        WriteSettings(c.text);
        EXPECT_EQ(Settings::Get("A"), std::nullopt) << c.name;
        auto warnings = log->Texts(LogLevel::Warning);
        ASSERT_EQ(warnings.size(), 1u) << c.name;
        EXPECT_EQ(warnings[0], "Settings file " + Settings::FilePath() + c.where) << c.name;
        EXPECT_FALSE(log->Contains("MARKER")) << c.name;
    }
}

TEST_F(SettingsFileTest, AnEntryThatIsNotATextIsNamedByItsKeyAlone) {
    WriteSettings(R"({"TILECARDS_X": {"token": "s3cr3t-MARKER"}, "TILECARDS_Y": "ok"})");
    EXPECT_EQ(Settings::Get("TILECARDS_X"), std::nullopt);
    EXPECT_EQ(Settings::Get("TILECARDS_Y"), "ok");
    EXPECT_EQ(log->Texts(LogLevel::Warning),
              std::vector<std::string>{"Setting TILECARDS_X in " + Settings::FilePath() + " is not a text; it is ignored"});
    EXPECT_FALSE(log->Contains("MARKER"));
}

}  // namespace
}  // namespace engine
