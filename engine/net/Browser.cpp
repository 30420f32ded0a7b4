#include "engine/net/Browser.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/AddressText.h"
#include "engine/net/WebRequest.h"

extern char** environ;

namespace engine {

namespace {

struct State {
    std::string opener = "xdg-open";
    std::vector<pid_t> children;
    bool hooked = false;
};

State& S() {
    static State s;
    return s;
}

}  // namespace

void Browser::SetOpener(std::string program) { S().opener = std::move(program); }

const std::string& Browser::Opener() { return S().opener; }

int Browser::RunningCount() { return static_cast<int>(S().children.size()); }

void Browser::Reap() {
    auto& children = S().children;
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

bool Browser::OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Error("Browser: refused to open \"" + AddressForLog(url) + "\": only http and https addresses are opened");
        return false;
    }
    auto& s = S();
    if (!s.hooked) {
        s.hooked = true;
        Engine::AddHook(FramePhase::Async, [] { Reap(); });
    }
    std::vector<char*> argv{const_cast<char*>(s.opener.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    int rc = s.opener.find('/') == std::string::npos
                 ? ::posix_spawnp(&pid, s.opener.c_str(), nullptr, nullptr, argv.data(), environ)
                 : ::posix_spawn(&pid, s.opener.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Error("Browser: cannot start " + s.opener + " to open " + AddressForLog(url) + ": " + std::strerror(rc));
        return false;
    }
    s.children.push_back(pid);
    Log::Info("Browser: opening " + AddressForLog(url));
    return true;
}

}  // namespace engine
