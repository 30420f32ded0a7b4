#pragma once
// Device and application information.
#include <string>

namespace engine {

class SystemInfo {
public:
    // Stable per machine and application: HMAC-SHA256 of the machine id keyed with the application id,
    // as 64 hex digits. The raw machine id is never exposed.
    static std::string DeviceUniqueIdentifier();
    static std::string DeviceModel();
    static std::string DeviceName();
    static std::string OperatingSystem();
    // Test hook: the file read for the machine id (default /etc/machine-id).
    static void SetMachineIdFile(std::string path);
};

class ApplicationInfo {
public:
    static constexpr const char* Identifier = "games.tilecards";
    static std::string Version();
    // "LinuxPlayer" on desktops.
    static std::string Platform();
    static void SetPlatform(std::string name);  // test hook: pretend to run on another platform ("Android")
    static bool IsMobilePlatform() { return false; }
    static bool TouchSupported();
    static void SetTouchSupported(bool value);
    // The folder of the read-only files packed with the application (the content folder).
    static std::string StreamingAssetsPath();
};

}  // namespace engine
