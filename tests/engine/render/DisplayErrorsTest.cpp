// What a protocol error of the display does: one about the program's own window ends the program (nothing can
// be drawn any more), any other is logged and the game goes on, without flooding the log. The end is at once:
// status 1, the message logged, and neither exit handlers nor static destructors run under the live scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/render/DisplayErrors.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class DisplayErrorsTest : public testsupport::EngineTest {
protected:
    void TearDown() override {
        DisplayErrors::Reset();
        EngineTest::TearDown();
    }
    static ProtocolError About(unsigned long resource) {
        ProtocolError e;
        e.resource = resource;
        e.code = 3;
        e.request = 12;
        e.text = "BadWindow (invalid Window parameter)";
        return e;
    }
};

TEST_F(DisplayErrorsTest, OnlyAnErrorAboutTheWatchedWindowEndsTheProgram) {
    using V = DisplayErrors::Verdict;
    struct Case {
        const char* name;
        unsigned long watched;
        unsigned long resource;
        V verdict;
    } cases[] = {
        {"the watched window", 0x400008, 0x400008, V::End},
        {"another window", 0x400008, 0x400009, V::GoOn},
        {"no window watched, resource 0", 0, 0, V::GoOn},
        {"no window watched", 0, 0x400008, V::GoOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayErrors::Reset();
        log->Clear();
        DisplayErrors::WatchWindow(c.watched);
        EXPECT_EQ(DisplayErrors::Judge(About(c.resource)), c.verdict);
        // What goes on is logged naming the error; what ends leaves its message to EndAtOnce.
        EXPECT_EQ(log->Count(LogLevel::Warning, "BadWindow (invalid Window parameter) (code 3) on request 12.0"),
                  c.verdict == V::GoOn ? 1u : 0u);
    }
    DisplayErrors::WatchWindow(0x400008);
    DisplayErrors::ForgetWindow();
    EXPECT_EQ(DisplayErrors::Judge(About(0x400008)), V::GoOn) << "a closed window is still watched";

    std::string end = DisplayErrors::EndText(About(0x400008));
    EXPECT_NE(end.find("the program's window"), std::string::npos) << end;
    EXPECT_NE(end.find("BadWindow (invalid Window parameter) (code 3) on request 12.0 about resource 0x400008"),
              std::string::npos) << end;
}

TEST_F(DisplayErrorsTest, ARepeatedErrorIsLoggedAFewTimesThenNoted) {
    for (int i = 0; i < 3 * DisplayErrors::MaxLogged; ++i)
        EXPECT_EQ(DisplayErrors::Judge(About(0x1234)), DisplayErrors::Verdict::GoOn);
    EXPECT_EQ(log->Count(LogLevel::Warning, "the display refused a request"), size_t(DisplayErrors::MaxLogged));
    EXPECT_EQ(log->Count(LogLevel::Warning, "further errors of the display are not logged"), 1u);
}

struct SaysWhenDestroyed {
    ~SaysWhenDestroyed() { std::fputs("static destructor ran\n", stderr); }
};

TEST_F(DisplayErrorsTest, EndAtOnceLogsAndEndsWithStatusOneRunningNoExitHandlers) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto end = [] {
        Log::ResetToDefault();
        static SaysWhenDestroyed destroyed;
        std::atexit([] { std::fputs("exit handler ran\n", stderr); });
        DisplayErrors::EndAtOnce("Window: the connection to the display is lost; the program ends");
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(1),
                testing::AllOf(testing::HasSubstr("[error] Window: the connection to the display is lost"),
                               testing::Not(testing::HasSubstr("ran"))));
}

}  // namespace
