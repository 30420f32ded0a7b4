/*
 * Works out the program's folders from the environment, and reads and writes whole files. The
 * config, state and cache folders are computed anew on each call, while the content folder is a
 * single stored value that can be replaced. Neither file function throws away the caller's old
 * data on failure: a write goes to a temporary file first, and a read fills a local string first.
 */
#include "engine/core/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#ifndef TILECARDS_DEFAULT_CONTENT_DIR
#define TILECARDS_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

std::string XdgDir(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    std::string base;
    // A variable set to nothing counts as unset. XDG_CACHE_HOME=/c gives /c/tilecards; without it,
    // HOME=/h gives /h/.cache/tilecards.
    if (value && *value) {
        base = value;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/" + fallback;
    }
    return base + "/tilecards";
}

std::string& ContentDirValue() {
    // The environment is read once, on the first use; after that only SetContentDir changes the
    // value.
    static std::string dir = [] {
        const char* env = std::getenv("TILECARDS_CONTENT");
        return std::string(env && *env ? env : TILECARDS_DEFAULT_CONTENT_DIR);
    }();
    return dir;
}

}  // namespace

std::string Paths::ConfigDir() { return XdgDir("XDG_CONFIG_HOME", ".config"); }
std::string Paths::StateDir() { return XdgDir("XDG_STATE_HOME", ".local/state"); }
std::string Paths::CacheDir() { return XdgDir("XDG_CACHE_HOME", ".cache"); }
std::string Paths::ContentDir() { return ContentDirValue(); }
void Paths::SetContentDir(std::string dir) { ContentDirValue() = std::move(dir); }

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* error) {
    namespace fs = std::filesystem;
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        return false;
    };
    std::error_code ec;
    fs::path target(path);
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Kept in the target's folder, since rename cannot cross file systems; the process id keeps
    // two running programs off each other's file.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + temp);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            // Interrupted before any byte was written, so the same range is tried again.
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("cannot write " + temp);
        }
        // A write may take only part: of 10 bytes, 4 may go first and the loop then sends the
        // other 6.
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot flush " + temp);
    }
    // Must follow the fsync, or a crash could leave the final name on incomplete data.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot rename " + temp);
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out) {
    // Read straight into the result, without a stream buffer's copy: supplements run to megabytes.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    // The file was opened at its end, so the position is its size.
    std::streamoff size = in.tellg();
    if (size < 0) return false;
    in.seekg(0);
    std::string data(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(data.data(), size)) return false;
    out = std::move(data);
    return true;
}

}  // namespace engine
