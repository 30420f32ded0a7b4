/*
 * Works out the program's folders from environment variables, and reads and writes whole files
 * through POSIX calls. The per-user folders are looked up again on each call, while the content
 * folder is held in one static string that SetContentDir replaces. Both file functions return
 * false on failure and put the reason in an optional string; ReadFile hands over its output only
 * once the whole file is in.
 */
#include "engine/core/Paths.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

#ifndef TILECARDS_DEFAULT_CONTENT_DIR
#define TILECARDS_DEFAULT_CONTENT_DIR "content"
#endif

namespace engine {
namespace {

// Empty when neither the variable nor HOME is set: there is no folder of the user's own to fall back on.
std::string XdgDir(const char* variable, const char* fallback) {
    // A variable set to the empty text counts as unset. With XDG_CONFIG_HOME=/a the settings
    // folder is /a/tilecards; with only HOME=/b it is /b/.config/tilecards.
    if (const char* value = std::getenv(variable); value && *value) return std::string(value) + "/tilecards";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + fallback + "/tilecards";
    return "";
}

std::string& ContentDirValue() {
    // The environment is read once, at the first use; after that only SetContentDir changes the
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
std::string Paths::MissingFolders() {
    std::string missing;
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        if (const char* value = std::getenv(variable); value && *value) continue;
        missing += std::string(missing.empty() ? "" : ", ") + variable;
    }
    // HOME alone stands in for all three variables. Without it, one unset variable is enough for a
    // message.
    if (const char* home = std::getenv("HOME"); (home && *home) || missing.empty()) return "";
    return "HOME is not set, nor " + missing +
           ": there is no folder of the user's own for the settings, the log and the game's state";
}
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
    // A failure here is not reported from ec: the open below then fails and gives the reason.
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    // Placed beside the target because a rename cannot cross file systems; the process id keeps
    // two processes from writing to the same temporary file.
    std::string temp = path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail("cannot create " + temp);
    size_t done = 0;
    while (done < data.size()) {
        // One write may take only part of the data, so the loop goes on from `done`.
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail("cannot write " + temp);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot flush " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail("cannot rename " + temp);
    }
    return true;
}

bool ReadFile(const std::string& path, std::string& out, std::string* error, bool* missing) {
    auto fail = [&](const std::string& why, bool absent = false) {
        if (error) *error = why;
        if (missing) *missing = absent;
        return false;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        // ENOTDIR means that a part of the path is not a folder, so nothing can exist at `path`
        // either.
        if (code == ENOENT || code == ENOTDIR) return fail("not found", true);
        return fail(std::string("cannot be opened: ") + std::strerror(code));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) return fail(std::string("cannot be examined: ") + std::strerror(errno));
    // Checked on the open descriptor, so the file examined is the one that is read, even if the
    // path is replaced meanwhile.
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");
    if (static_cast<unsigned long long>(info.st_size) > MaxReadFileBytes)
        return fail("larger than " + std::to_string(MaxReadFileBytes >> 20) + " MiB");
    // Read to the end rather than to st_size: files of /sys report a size they do not have.
    std::string data(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 bytes does. A 10-byte
        // file fills its buffer, which grows to 4096, then the next read gives 0 and the text is
        // trimmed to 10.
        if (done == data.size()) {
            if (data.size() > MaxReadFileBytes)
                return fail("larger than " + std::to_string(MaxReadFileBytes >> 20) + " MiB");
            // The cap is one byte above the limit: a file of exactly the limit ends with a read of
            // 0, while one that fills the extra byte is refused on the next pass.
            data.resize(std::min(MaxReadFileBytes + 1, std::max<size_t>(4096, data.size() * 2)));
        }
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(std::string("cannot be read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    data.resize(done);
    out = std::move(data);
    return true;
}

}  // namespace engine
