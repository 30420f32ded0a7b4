/*
 * Appends named events to a local file of JSON lines. Start puts the channel into one shared
 * state, which RecordEvent requires and copies into each record; the file is opened and closed
 * again for every event.
 */
#include "sdk/analytics/AnalyticsSdk.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace sdk {
namespace {

struct AnalyticsState {
    bool started = false;
    std::string channel;
};

AnalyticsState& S() {
    static AnalyticsState s;
    return s;
}

std::string NowText() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buf[40];
    size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    // strftime has no field for fractions of a second, so the milliseconds are appended by hand,
    // padded to three digits: 7 ms gives ".007Z".
    std::snprintf(buf + n, sizeof buf - n, ".%03dZ", static_cast<int>(millis));
    return buf;
}

}  // namespace

void AnalyticsSdk::Start(const std::string& appKey, const std::string& channel) {
    if (appKey.empty()) {
        engine::Log::Warning("Analytics SDK: no app key; events are not recorded");
        return;
    }
    S().started = true;
    S().channel = channel;
}

bool AnalyticsSdk::IsStarted() { return S().started; }

std::string AnalyticsSdk::RecordPath() { return engine::Paths::StateDir() + "/analytics/events.jsonl"; }

void AnalyticsSdk::RecordEvent(const std::string& eventName) {
    if (!S().started) throw AnalyticsError("the analytics SDK has not been started");
    nlohmann::ordered_json record{{"time", NowText()}, {"channel", S().channel}, {"event", eventName}};
    std::string path = RecordPath();
    std::error_code ec;
    // A failure here is not reported by itself; it shows when the file cannot be opened and the
    // check below throws.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::app | std::ios::binary);
    // Invalid UTF-8 is replaced rather than thrown on, and the unindented form keeps each record
    // on one line.
    out << record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    // Buffered output can fail as late as the flush, so the stream is checked after it.
    out.flush();
    if (!out) throw AnalyticsError("cannot write the analytics record " + path);
}

void AnalyticsSdk::Reset() { S() = AnalyticsState{}; }

}  // namespace sdk
