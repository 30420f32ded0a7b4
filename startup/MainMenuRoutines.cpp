// The start-up screen's catalogue-update, pre-download, scene-loading and connectivity routines.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/catalogue/Catalogue.h"
#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "engine/core/Scene.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/net/WebRequest.h"
#include "startup/HeldHandle.h"
#include "startup/MainMenuManager.h"

namespace {

// Counts 1048576 bytes to the megabyte, so 1572864 bytes show as 1.50. The float result is for
// display only; the sums stay in 64-bit integers.
float Megabytes(std::int64_t bytes) { return static_cast<float>(bytes) / 1048576.0f; }

// Keeps empty parts and does not trim: "a,,b" gives "a", "" and "b", and "a, b" gives "a" and "
// b". The part after the last comma is added before the loop returns, so the result holds at least
// one part, and text without a comma comes back whole.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) return parts;
        start = comma + 1;
    }
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

}  // namespace

// Runs its steps strictly in turn, each waiting for the operation before it. completeFunc is taken
// by value so that it lives in the coroutine's own frame across the waits; a reference could
// outlive the caller's argument.
engine::Routine MainMenuManager::PreloadResources(std::function<void()> completeFunc) {
    using engine::Catalogue;
    using engine::Log;
    using engine::OperationStatus;

    SetText("Checking for updates...");
    HeldHandle init(Catalogue::InitializeAsync());
    co_await init->Operation();
    init.Release();

    HeldHandle check(Catalogue::CheckForCatalogUpdates());
    co_await check->Operation();
    // A failed check and a check that found nothing are treated alike: the update is skipped and
    // the routine goes on to the labels.
    if (check->Status() == OperationStatus::Succeeded && !check->Result().empty()) {
        HeldHandle update(Catalogue::UpdateCatalogs(check->Result()));
        co_await update->Operation();
        for (const auto& locator : update->Result()) Log::Info("Catalog updated: " + engine::OutsideText(locator));
        SetText("Updating catalogs...");
        update.Release();
    }
    check.Release();

    std::vector<std::string> labels;
    HeldHandle labelConfig(Catalogue::LoadTextAsync("labelconfig"));
    co_await labelConfig->Operation();
    if (labelConfig->Status() == OperationStatus::Succeeded && labelConfig->Result())
        labels = SplitAtCommas(labelConfig->Result()->Text());
    labelConfig.Release();

    // Splitting yields at least one part, so this is true only when "labelconfig" did not load or
    // gave no result. The callback still runs here, so whoever waits for it is not left hanging.
    if (labels.empty()) {
        Log::Error("No labels provided for downloading.");
        if (completeFunc) completeFunc();
        co_return;
    }

    Log::Info("Starting preload...");
    std::int64_t totalloadedSize = 0;  // final bytes of the labels already downloaded
    std::int64_t totalSize = 0;
    std::int64_t downloadedSize = 0;  // bytes so far of the label being downloaded
    int labelCount = static_cast<int>(labels.size());
    Log::Info("Starting pre-download for labels: " + engine::OutsideText(Join(labels, ", ")));

    // A first pass over all labels, because the progress text needs the full total before the
    // first download begins. A label whose size cannot be read adds nothing, so the megabytes
    // loaded may end up above the total shown.
    for (const auto& label : labels) {
        HeldHandle size(Catalogue::GetDownloadSizeAsync(label));
        co_await size->Operation();
        if (size->Status() == OperationStatus::Succeeded)
            totalSize += size->Result();
        else
            Log::Error("Failed to get size for label: " + engine::OutsideText(label));
        size.Release();
    }
    Log::Info(engine::Format("Total size to download: {0:F2} MB", Megabytes(totalSize)));

    std::vector<std::string> failed;
    // Labels are downloaded one after another. A failed one is remembered in `failed` and the loop
    // moves on to the next.
    for (int i = 0; i < static_cast<int>(labels.size()); ++i) {
        const std::string label = labels[static_cast<size_t>(i)];
        Log::Info("Downloading assets for label: " + engine::OutsideText(label));
        HeldHandle download(Catalogue::DownloadDependenciesAsync(label));
        downloadedSize = 0;
        while (true) {
            // Tested before any progress is shown, so a download that is already done goes
            // straight on to the next label without spending a frame.
            if (download->IsDone()) {
                // The bytes the label finished with, which the last progress frame may not have seen.
                totalloadedSize += download->GetDownloadStatus().downloadedBytes;
                downloadedSize = 0;
                if (download->Status() == OperationStatus::Succeeded) {
                    Log::Info("Successfully downloaded assets for label: " + engine::OutsideText(label));
                } else {
                    Log::Error("Failed to download assets for label: " + engine::OutsideText(label));
                    failed.push_back(label);
                }
                download.Release();
                break;
            }
            downloadedSize = download->GetDownloadStatus().downloadedBytes;
            // Each label fills an equal share of the bar whatever its size. With 4 labels, the
            // second one (i = 1) at 0.6 gives (0.6 + 1) / 4 = 0.4, shown as 40%. The megabytes
            // beside it count real bytes, so the two need not agree.
            float progress = (download->PercentComplete() + static_cast<float>(i)) / static_cast<float>(labelCount);
            SetSlider(progress);
            SetText(engine::Format("{0:F0}% - {1:F2} MB / {2:F2} MB", progress * 100.0f,
                                   Megabytes(downloadedSize + totalloadedSize), Megabytes(totalSize)));
            co_await engine::NextFrame{};
        }
    }

    // The loop shows no progress for a finished download, so the bar is filled here. It is filled
    // after failures too; the text below tells the two outcomes apart.
    SetSlider(1.0f);
    if (failed.empty()) {
        SetText(engine::Format("Load Complete! {0:F2} MB downloaded.", Megabytes(totalloadedSize)));
        Log::Info("All assets downloaded successfully.");
    } else {
        SetText(engine::Format("Download incomplete: {0} of {1} labels failed. {2:F2} MB downloaded.",
                               static_cast<int>(failed.size()), labelCount, Megabytes(totalloadedSize)));
        Log::Error(engine::Format("{0} of {1} labels failed to download: ", static_cast<int>(failed.size()),
                                  labelCount) +
                   engine::OutsideText(Join(failed, ", ")));
    }
    // Leaves the closing text readable for half a second before the callback, which may replace
    // the screen. The callback runs whether or not labels failed.
    co_await engine::Seconds{0.5};
    if (completeFunc) completeFunc();
}

// A null operation skips the loop, and the display stays as it was. The loop follows the operation
// and not the bar, so a quick load can end before the bar is full.
engine::Routine MainMenuManager::LoadSceneAsync(std::string sceneName) {
    auto operation = engine::SceneManager::LoadSceneAsync(sceneName, engine::LoadSceneMode::Single);
    float shown = 0.0f;
    const float speed = 3.0f;
    while (operation && !operation->IsDone()) {
        // From 0.9 on, the target jumps to 1, so the bar can fill while the operation is still
        // finishing. The parsing text at 0.99 therefore appears only after that point.
        float target = operation->Progress() < 0.9f ? operation->Progress() : 1.0f;
        float step = engine::Time::DeltaTime() * speed;
        // Moves at most `step` towards the target and lands on it exactly instead of swinging
        // around it. With a frame of 0.02 s the step is 0.06: from 0.5 towards 0.6 the bar shows
        // 0.56, then 0.6.
        shown = std::abs(target - shown) <= step ? target : shown + (target > shown ? step : -step);
        SetSlider(shown);
        if (shown >= 0.99f)
            SetText("正在解析资源...请耐心等待");
        else
            SetText(engine::Format("{0:F0}%", shown * 100.0f));
        co_await engine::NextFrame{};
    }
}

// An unset slider or label is logged but does not stop the routine: the displays skip it and the
// scene is still loaded.
engine::Routine MainMenuManager::LoadScene(std::string sceneName) {
    if (!loadingSlider || !loadingText)
        engine::Log::Error("MainMenuManager.LoadScene: the slider or the text label is not set on " + GetName());
    co_await engine::EndOfFrame{};
    const float start = static_cast<float>(engine::Time::GameTime());
    const float duration = 1.0f;
    // The condition itself refreshes `elapsed` before each pass, so the body always sees a value
    // below `duration`. The pass that would reach 1 never runs, which is why the full bar is set
    // after the loop.
    for (float elapsed = 0.0f; (elapsed = static_cast<float>(engine::Time::GameTime()) - start) < duration;) {
        float fraction = elapsed / duration;
        SetSlider(fraction);
        SetText(engine::Format("{0:F0}%", fraction * 100.0f));
        co_await engine::NextFrame{};
    }
    SetSlider(1.0f);
    SetText("正在加载场景...请耐心等待");
    // The load that follows is a direct call, so the full bar and its text are set before this
    // wait and not after it.
    co_await engine::EndOfFrame{};
    engine::SceneManager::LoadScene(sceneName);
}

// Without the setting no request is made. Success and failure are both logged at Info level, so a
// failed probe does not count as an error in the log.
engine::Routine MainMenuManager::GetGoogle() {
    auto address = engine::Settings::Get(ProbeSetting);
    if (!address) {
        engine::Log::Info(std::string("Error: no probe address is set (setting ") + ProbeSetting + ")");
        co_return;
    }
    auto request = engine::WebRequest::Get(*address);
    co_await request->SendWebRequest();
    if (request->GetResult() == engine::WebRequest::Result::Success)
        engine::Log::Info(engine::OutsideText(request->Text()));
    else
        engine::Log::Info("Error: " + engine::OutsideText(request->Error()));
}
