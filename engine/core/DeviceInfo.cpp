/*
 * Answers questions about the machine and the application from system files, uname and the host
 * name, each with a fallback so that a caller gets text even when a source can't be read. The
 * device identifier is the one derived value: it hashes the machine id, or the host name if there
 * is none. The machine id path, touch flag and platform name are process-wide settings that the
 * setters replace.
 */
#include "engine/core/DeviceInfo.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace engine {
namespace {

std::string& MachineIdFile() {
    static std::string path = "/etc/machine-id";
    return path;
}

bool& Touch() {
    static bool touch = false;
    return touch;
}

std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

}  // namespace

void SystemInfo::SetMachineIdFile(std::string path) { MachineIdFile() = std::move(path); }

std::string SystemInfo::DeviceUniqueIdentifier() {
    std::string machine;
    if (!ReadFile(MachineIdFile(), machine) || Trim(machine).empty()) {
        // Also tried when the first file reads but is blank. Clearing after a failed read lets the
        // host name step below take over.
        if (!ReadFile("/var/lib/dbus/machine-id", machine)) machine.clear();
    }
    machine = Trim(machine);
    if (machine.empty()) {
        Log::Warning("No machine id is readable; the device identifier falls back to the host name");
        machine = DeviceName();
    }
    // The key is part of the result, so changing Identifier changes the id on every machine.
    const std::string key = ApplicationInfo::Identifier;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(machine.data()),
         machine.size(), out, &len);
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (unsigned int i = 0; i < len; ++i) {
        // High four bits first: byte 0xAF gives "a" (10), then "f" (15).
        id += hex[out[i] >> 4];
        id += hex[out[i] & 15];
    }
    return id;
}

std::string SystemInfo::DeviceModel() {
    std::string model;
    if (ReadFile("/sys/devices/virtual/dmi/id/product_name", model) && !Trim(model).empty()) return Trim(model);
    struct utsname u {};
    if (uname(&u) == 0) return u.machine;
    return "Unknown";
}

std::string SystemInfo::DeviceName() {
    // Zero filled and passed one byte short, so the name stays terminated even if it is cut.
    char buf[256] = {};
    if (gethostname(buf, sizeof buf - 1) == 0 && buf[0]) return buf;
    return "Unknown";
}

std::string SystemInfo::OperatingSystem() {
    struct utsname u {};
    if (uname(&u) == 0) return std::string(u.sysname) + " " + u.release;
    return "Linux";
}

std::string ApplicationInfo::Version() { return Application::Version(); }
static std::string platformName = "LinuxPlayer";
std::string ApplicationInfo::Platform() { return platformName; }
void ApplicationInfo::SetPlatform(std::string name) { platformName = std::move(name); }
bool ApplicationInfo::TouchSupported() { return Touch(); }
void ApplicationInfo::SetTouchSupported(bool value) { Touch() = value; }
std::string ApplicationInfo::StreamingAssetsPath() { return Paths::ContentDir(); }

}  // namespace engine
