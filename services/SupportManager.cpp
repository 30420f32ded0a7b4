/*
 * Runs the cloud-save calls: upload and pull call CloudArchiveInit while the shared flag is false,
 * whereas the async pull does not look at it and hands back a one-frame routine.
 */
#include "services/SupportManager.h"

#include "engine/core/Log.h"

std::optional<std::string> SupportManager::PreloadCloudJson;
bool SupportManager::IsCloudArchiveInited = false;

namespace {

engine::Routine WaitForNextFrame() { co_await engine::NextFrame{}; }

}  // namespace

void SupportManager::UploadCloudArchive(const std::string&) {
    if (!IsCloudArchiveInited) CloudArchiveInit();
    engine::Log::Info("开始上传云存档");
}

void SupportManager::PullCloudArchive(const std::string&) {
    if (!IsCloudArchiveInited) CloudArchiveInit();
}

engine::Routine SupportManager::PullCloudArchiveAsync(float) {
    engine::Log::Info("开始拉取云存档");
    return WaitForNextFrame();
}
