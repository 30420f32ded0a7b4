#pragma once
// Test fixtures made with the system's own tools: a scratch folder, commands run through the shell, C# compiled
// with mcs and bytes enciphered with `openssl enc`. Header-only so that every test folder can use it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tilecards_test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with its contents at the end of its scope.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tilecards-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a scratch folder";
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return path; }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

private:
    std::filesystem::path path;
};

inline void WriteBytes(const std::string& file, const Bytes& bytes) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline void WriteText(const std::string& file, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline Bytes ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return {};
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Runs a shell command; a failure is reported with its output. True on exit code 0.
inline bool RunCommand(const std::string& command, std::string* output = nullptr) {
    std::string full = command + " 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (!pipe) return false;
    std::string text;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
    int status = ::pclose(pipe);
    if (output) *output = text;
    if (status != 0) ADD_FAILURE() << "command failed: " << command << "\n" << text;
    return status == 0;
}

// Compiles C# sources with mcs into `out` (a library unless `target` says otherwise); the bytes, or none.
inline Bytes CompileCSharp(const ScratchDir& dir, const std::string& out, const std::vector<std::string>& sources,
                           const std::string& target = "library") {
    std::string command = "mcs -nologo -target:" + target + " -out:" + (dir / out);
    for (size_t i = 0; i < sources.size(); ++i) {
        std::string file = dir / (out + "." + std::to_string(i) + ".cs");
        WriteText(file, sources[i]);
        command += " " + file;
    }
    if (!RunCommand(command)) return {};
    return ReadBytes(dir / out);
}

// AES-128-CBC with PKCS#7 padding through `openssl enc`; key and iv as hexadecimal digits.
inline Bytes OpenSslEncrypt(const ScratchDir& dir, const Bytes& plain, const std::string& keyHex,
                            const std::string& ivHex, const std::string& extra = "") {
    static int counter = 0;
    std::string in = dir / ("plain" + std::to_string(counter) + ".bin");
    std::string out = dir / ("cipher" + std::to_string(counter++) + ".bin");
    WriteBytes(in, plain);
    if (!RunCommand("openssl enc -aes-128-cbc " + extra + " -K " + keyHex + " -iv " + ivHex + " -in " + in +
                    " -out " + out))
        return {};
    return ReadBytes(out);
}

// The source of engine/runtime/managed/EngineLog.cs, the managed side of the host's log call.
inline std::string EngineLogSource() {
    std::ifstream in(std::string(TILECARDS_SOURCE_DIR) + "/engine/runtime/managed/EngineLog.cs");
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tilecards_test
