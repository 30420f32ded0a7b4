#pragma once
// Platform-support hooks (sharing, feedback, rating, policies, cloud save, video limit). Placeholders:
// most do nothing; the cloud-save upload and pull write a log line.
#include <optional>
#include <string>
#include <vector>

#include "engine/routine/Routine.h"

class SupportManager {
public:
    SupportManager() = default;

    static std::optional<std::string> PreloadCloudJson;

    static void Setup() {}
    static void ShareApp([[maybe_unused]] int Sharetype, [[maybe_unused]] const std::string& title,
                         [[maybe_unused]] const std::string& content, [[maybe_unused]] const std::string& imgFile,
                         [[maybe_unused]] const std::vector<std::string>& Args, [[maybe_unused]] int count) {}
    static void ShowFeedback() {}
    static void ShowEvaluate() {}
    static void GotoPrivacyPolicyStatic() {}
    static void GotoUserPolicyStatic() {}

    // Logs "开始上传云存档" on every call; `value` is not used.
    static void UploadCloudArchive(const std::string& value);
    static void PullCloudArchive(const std::string& key);
    static int GetVideoLimitConfigParam() { return 0; }
    // Logs "开始拉取云存档" inside the call, then returns a routine that ends one frame after it is awaited.
    static engine::Routine PullCloudArchiveAsync(float timeoutSeconds);

private:
    friend struct SupportManagerProbe;
    static bool IsCloudArchiveInited;
    static void CloudArchiveInit() {}
};
