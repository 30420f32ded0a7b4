// tilecards_pack_hotupdate: enciphers and packs the updatable code into a content folder (see HotUpdatePacker.h).
//   --assembly FILE       the compiled assembly
//   --content DIR         the content folder to write into
//   --supplement FILE     a further metadata supplement (the runtime's core library is always packed first)
//   --no-core-library     do not pack the runtime's core library
//   --dev-key-file FILE   with neither key setting set, use (creating it when missing) this development key file
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Settings.h"

#include "engine/runtime/ManagedRuntime.h"
#include "hotupdate/pack/HotUpdatePacker.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "tilecards_pack_hotupdate: error: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    PackRequest request;
    std::string devKeyFile;
    bool coreLibrary = true;
    std::vector<std::string> extra;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--no-core-library") {
            coreLibrary = false;
            continue;
        }
        if (arg != "--assembly" && arg != "--content" && arg != "--supplement" && arg != "--dev-key-file")
            return Fail("unknown argument " + arg);
        if (!(v = value())) return Fail(arg + " needs a value");
        if (arg == "--assembly") request.assemblyFile = v;
        if (arg == "--content") request.contentDir = v;
        if (arg == "--supplement") extra.push_back(v);
        if (arg == "--dev-key-file") devKeyFile = v;
    }
    if (request.assemblyFile.empty() || request.contentDir.empty()) return Fail("--assembly and --content are needed");
    if (coreLibrary) request.supplements.push_back(engine::ManagedRuntime::CoreLibraryPath());
    request.supplements.insert(request.supplements.end(), extra.begin(), extra.end());

    bool keySettingsAbsent =
        !engine::Settings::Get(HotUpdateKeys::KeySetting) && !engine::Settings::Get(HotUpdateKeys::IvSetting);
    if (keySettingsAbsent && !devKeyFile.empty())
        if (std::string error = HotUpdateKeys::CreateDevKeyFile(devKeyFile); !error.empty()) return Fail(error);
    auto keys = HotUpdateKeys::Load(devKeyFile);
    if (!keys.value) return Fail(keys.error);
    request.key = *keys.value;

    PackResult result = PackHotUpdate(request);
    if (!result.ok) return Fail(result.error);
    std::printf("%s\n", result.summary.c_str());
    return 0;
}
