/*
 * Pins down how little the cloud save hooks of SupportManager do: they write log lines, and none
 * of them marks the cloud archive as initialised. The asynchronous pull is awaited from a
 * component's routine, whose flag turns true once control comes back to it.
 */
#include "services/SupportManager.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

struct SupportManagerProbe {
    static bool Inited() { return SupportManager::IsCloudArchiveInited; }
};

namespace {

class Awaiter : public engine::Component {
public:
    engine::Routine Pull(float timeout) {
        co_await SupportManager::PullCloudArchiveAsync(timeout);
        done = true;
    }
    bool done = false;
};

class SupportManagerTest : public testsupport::EngineTest {};

TEST_F(SupportManagerTest, CloudSaveHooksLogOnlyTheUploadAndNeverInitialise) {
    SupportManager::UploadCloudArchive("{}");
    SupportManager::UploadCloudArchive("");
    SupportManager::PullCloudArchive("save");
    // Two lines for three calls: the empty upload is logged like the other one, and the plain pull
    // adds nothing at this level.
    EXPECT_EQ(log->Texts(engine::LogLevel::Info), (std::vector<std::string>{"开始上传云存档", "开始上传云存档"}));
    EXPECT_FALSE(SupportManagerProbe::Inited());
    EXPECT_EQ(SupportManager::GetVideoLimitConfigParam(), 0);
    EXPECT_FALSE(SupportManager::PreloadCloudJson);
}

TEST_F(SupportManagerTest, TheAsynchronousPullLogsAtOnceAndCompletesOneFrameLater) {
    auto* awaiter = engine::GameObject::Create("awaiter")->AddComponent<Awaiter>();
    for (float timeout : {0.0f, 30.0f}) {
        SCOPED_TRACE(timeout);
        log->Clear();
        awaiter->done = false;
        awaiter->StartRoutine(awaiter->Pull(timeout));
        EXPECT_EQ(log->Texts(engine::LogLevel::Info), std::vector<std::string>{"开始拉取云存档"});
        EXPECT_FALSE(awaiter->done);
        // With a timeout of 0 or of 30 s the routine must finish on this one frame, so the pull
        // does not wait its timeout out.
        Frames(1);
        EXPECT_TRUE(awaiter->done);
    }
}

}  // namespace
