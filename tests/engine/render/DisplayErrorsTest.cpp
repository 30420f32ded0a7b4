// What a protocol error of the display does: one saying the program's own window is gone ends the program
// (nothing can be drawn any more), any other is logged and the game goes on, without flooding the log. The end is at once:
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
    static ProtocolError About(unsigned long resource, int code = 3, const char* text = "BadWindow (invalid Window parameter)") {
        ProtocolError e;
        e.resource = resource;
        e.code = code;
        e.request = 12;
        e.text = text;
        return e;
    }
};

TEST_F(DisplayErrorsTest, OnlyTheLossOfTheWatchedWindowEndsTheProgram) {
    using V = DisplayErrors::Verdict;
    struct Case {
        const char* name;
        unsigned long watched;
        unsigned long resource;
        int code;
        V verdict;
    } cases[] = {
        {"the watched window, BadWindow", 0x400008, 0x400008, 3, V::End},
        {"the watched window, BadDrawable", 0x400008, 0x400008, 9, V::End},
        {"the watched window, BadMatch (a refused focus)", 0x400008, 0x400008, 8, V::GoOn},
        {"another window", 0x400008, 0x400009, 3, V::GoOn},
        {"no window watched, resource 0", 0, 0, 3, V::GoOn},
        {"no window watched", 0, 0x400008, 3, V::GoOn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayErrors::Reset();
        log->Clear();
        DisplayErrors::WatchWindow(c.watched);
        EXPECT_EQ(DisplayErrors::Judge(About(c.resource, c.code, "an X error")), c.verdict);
        // What goes on is logged naming the error; what ends leaves its message to EndAtOnce.
        EXPECT_EQ(log->Count(LogLevel::Warning, "an X error (code " + std::to_string(c.code) + ") on request 12.0"),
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
