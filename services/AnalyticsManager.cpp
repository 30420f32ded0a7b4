#include "services/AnalyticsManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/LogText.h"
#include "sdk/analytics/AnalyticsSdk.h"

void AnalyticsManager::SendEventInternal(const std::string& eventName) {
    bool blank = std::all_of(eventName.begin(), eventName.end(), [](unsigned char c) {
        return c == ' ' || (c >= '\t' && c <= '\r');
    });
    if (blank) return;
    try {
        engine::Log::Warning("AnalyticsManager: " + engine::OutsideText(eventName));
        sdk::AnalyticsSdk::RecordEvent(eventName);
    } catch (...) {
        // An analytics failure must never stop the caller's work.
    }
}
