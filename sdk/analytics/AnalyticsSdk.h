#pragma once
// The analytics SDK: started with an app key and a channel name, it records events by name as JSON lines
// ({"time", "channel", "event"}) in <state folder>/analytics/events.jsonl. The app key is only checked to
// be present: it is never stored, sent or logged. Main thread only.
#include <stdexcept>
#include <string>

namespace sdk {

class AnalyticsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnalyticsSdk {
public:
    // Without an app key nothing is started: a warning is logged and events are refused until a start with one.
    static void Start(const std::string& appKey, const std::string& channel);
    static bool IsStarted();
    // Appends one record. Throws AnalyticsError when not started or when the record cannot be written.
    static void RecordEvent(const std::string& eventName);
    static std::string RecordPath();
    // Forgets the start (tests).
    static void Reset();
};

}  // namespace sdk
