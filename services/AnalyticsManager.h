#pragma once
// The one way the system records analytics events. The per-event methods are the interface for other
// code and do nothing.
#include <string>

class AnalyticsManager {
public:
    AnalyticsManager() = default;

    // A blank name (empty or white space only) is refused: nothing is logged or recorded. Otherwise logs
    // "AnalyticsManager: <name>" at warning level and records the event; every error of either step is
    // swallowed, so the caller never sees an analytics failure.
    static void SendEventInternal(const std::string& eventName);

    static void GameStart([[maybe_unused]] int level, [[maybe_unused]] int model_level_param1) {}
    static void GameQuit() {}
    static void GameComplete([[maybe_unused]] int param1) {}
    static void StartMineGame() {}
    static void VideoClick([[maybe_unused]] const std::string& eventname) {}
    static void VideoPlay([[maybe_unused]] const std::string& eventname) {}
    static void VideoSuccess([[maybe_unused]] const std::string& eventname) {}
    static void VideoFail([[maybe_unused]] const std::string& eventname) {}
    static void DevelopLevelUp([[maybe_unused]] const std::string& name, [[maybe_unused]] int level,
                               [[maybe_unused]] const std::string& type, [[maybe_unused]] int mode_level) {}
    static void ActiveUnlockTicket([[maybe_unused]] const std::string& ticketName, [[maybe_unused]] int level) {}
    static void ActiveComplete([[maybe_unused]] const std::string& activityName, [[maybe_unused]] int level) {}
};
