/*
 * Exercises three engine services through their static interfaces: the random generator, the
 * preferences store and the device identifier. The random tests seed or script the generator
 * before drawing, because each draw depends on the state the last one left. The preferences tests
 * compare what is held in memory with what a reload or a first lookup finds in the file on disk.
 * The identifier test points SystemInfo at a file of its own, and sets the path to the system's
 * machine id when it is done.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/DeviceInfo.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

class RandomGenerator : public testsupport::EngineTest {};

TEST_F(RandomGenerator, IntegerRangesExcludeTheMaximumFloatRangesIncludeBothEnds) {
    Random::InitState(7);
    bool sawLow = false;
    for (int i = 0; i < 2000; ++i) {
        int v = Random::Range(0, 4);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 4);
        // With 2000 draws over four values, a run without a single 0 would mean that the lower
        // bound is left out.
        sawLow |= v == 0;
        float f = Random::Range(0.0f, 0.2f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 0.2f);
    }
    EXPECT_TRUE(sawLow);
    // An empty range gives its minimum, although the maximum is otherwise excluded.
    EXPECT_EQ(Random::Range(5, 5), 5);
    // Fractions are used up in order and place the result between the bounds: 0 gives the lower
    // one, 1 exactly the upper one.
    Random::ScriptFractions({0.0f, 1.0f});
    EXPECT_EQ(Random::Range(0.0f, 0.2f), 0.0f);
    EXPECT_EQ(Random::Range(0.0f, 0.2f), 0.2f);
    Random::ScriptIntegers({3, 9});
    EXPECT_EQ(Random::Range(0, 4), 3);
    EXPECT_EQ(Random::Range(0, 4), 3) << "scripted values are clamped into the range";
}

TEST_F(RandomGenerator, StateCanBeSavedSeededAndRestored) {
    Random::InitState(42);
    // The state is taken before the draws, so restoring it must replay a and b in the same order.
    RandomState saved = Random::GetState();
    int a = Random::Range(0, 1000000), b = Random::Range(0, 1000000);
    Random::SetState(saved);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::Range(0, 1000000), b);
    Random::InitState(42);
    EXPECT_EQ(Random::GetState(), saved);
}

class Preferences : public testsupport::EngineTest {};

TEST_F(Preferences, SavedValuesSurviveARestartAndUnsavedOnesDoNot) {
    EXPECT_FALSE(PlayerPrefs::HasKey("PrivacyPolicy"));
    PlayerPrefs::SetInt("PrivacyPolicy", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Set after the save, so this value exists in memory alone and the reload drops it.
    PlayerPrefs::SetInt("Other", 5);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("PrivacyPolicy"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("Other"));
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(PlayerPrefs::FilePath()).parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left";
}

TEST_F(Preferences, ACorruptFileIsSetAsideWithAWarningNotLost) {
    std::filesystem::create_directories(std::filesystem::path(PlayerPrefs::FilePath()).parent_path());
    // The closing brace is missing, so the text is not valid JSON. The lookup below is what loads
    // the file and sets it aside.
    std::ofstream(PlayerPrefs::FilePath()) << "{\"PrivacyPolicy\": 1";
    EXPECT_FALSE(PlayerPrefs::HasKey("PrivacyPolicy"));
    EXPECT_EQ(log->Count(LogLevel::Warning, "moved to"), 1u);
    int aside = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(PlayerPrefs::FilePath()).parent_path()))
        if (e.path().filename().string().find("preferences.json.corrupt-") == 0) {
            ++aside;
            std::ifstream in(e.path());
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "{\"PrivacyPolicy\": 1");
        }
    EXPECT_EQ(aside, 1);
}

TEST(DeviceIdentifier, IsAKeyedDigestOfTheMachineIdNeverTheIdItself) {
    auto dir = testsupport::MakeTempDir("machine");
    std::ofstream(dir + "/id") << "0123456789abcdef0123456789abcdef\n";
    SystemInfo::SetMachineIdFile(dir + "/id");
    std::string id = SystemInfo::DeviceUniqueIdentifier();
    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id.find("0123456789abcdef0123456789abcdef"), std::string::npos);
    EXPECT_EQ(id, SystemInfo::DeviceUniqueIdentifier());
    std::ofstream(dir + "/id") << "ffffffffffffffffffffffffffffffff\n";
    // A changed id file must change the identifier at once, so an answer remembered from the
    // earlier calls would fail here.
    EXPECT_NE(id, SystemInfo::DeviceUniqueIdentifier());
    SystemInfo::SetMachineIdFile("/etc/machine-id");
}
