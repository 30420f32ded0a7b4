#pragma once
// The identifiers and keys of the outside SDKs. Their values are settings of the same names (environment
// variable first, then the settings file); none is written in code, and no value is ever logged.
#include <string>

class GameStaticKey {
public:
    GameStaticKey() = default;

    static std::string PLOVIK_CLIENT_ID;
    static std::string PLOVIK_CLIENT_TOKEN;
    static std::string UMENG_CLIENT_ID_ANDROID;  // required: the analytics SDK's app key
    static std::string UMENG_CLIENT_ID_IOS;
    static std::string ZUNO_APP_ID;
    static std::string ZUNO_APP_KEY;
    static std::string ZUNO_INTERSTITIAL_PLACEMENT_ID;
    static std::string ZUNO_REWARDVIDEO_PLACEMENT_ID;
    static std::string META_APP_KEY;
    static std::string QELT_GAME_ID;  // required: the store's game identifier

    // Fills the fields from the settings, once per process; readers call it before reading. A missing
    // required key, or one not of its form, is logged as an error; an optional key not of its form as a
    // warning. Lines name the key, never the value; a malformed value is kept, a missing one reads as empty.
    static void Load();
    // Reads the settings again (tests).
    static void Reload();
};
