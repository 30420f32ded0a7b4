/*
 * Turns an asset address into one shared object per type, kept in a process-wide cache.
 * LoadUntyped answers from the cache or picks a way to load: a registered loader, LoadTemplate for
 * templates, or LoadDocumentAsset for the rest. Document assets enter the cache before their
 * fields are read, which lets documents refer to each other in cycles; if the reading fails, that
 * entry and the document assets cached during it are taken out again.
 */
#include "engine/reflect/Assets.h"

#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <vector>

#include "engine/core/JsonText.h"
#include "engine/core/Paths.h"
#include "engine/reflect/DocumentReader.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/Template.h"

namespace engine {
namespace {

struct State {
    // The type is part of the key: one address loaded as two types gives two objects.
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache;
    std::unordered_map<std::type_index, Assets::Loader> loaders;
    // Document assets cached while an outer document is still being read: they may refer to it, so they go
    // with it when it fails.
    std::vector<std::pair<std::type_index, std::string>> reading;
};

State& S() {
    static State s;
    return s;
}

std::shared_ptr<void> LoadDocumentAsset(std::type_index type, const std::string& address, std::string& error) {
    const reflect::TypeInfo* info = reflect::Registry::Find(type);
    if (!info || info->kind != reflect::TypeKind::Asset) {
        error = "asset \"" + address + "\": its type is not a registered asset type";
        return nullptr;
    }
    std::string path = Assets::FilePath(address, ".json", error);
    if (path.empty()) return nullptr;
    std::string text;
    if (!ReadFile(path, text)) {
        error = "asset \"" + address + "\": cannot read " + path;
        return nullptr;
    }
    std::string docName = address + ".json";
    auto parsed = ParseJson(text, docName, error);
    if (!parsed) return nullptr;
    nlohmann::json& doc = *parsed;
    if (!doc.is_object()) {
        error = docName + ": not a JSON object";
        return nullptr;
    }
    auto typeIt = doc.find("type");
    if (typeIt == doc.end() || !typeIt->is_string()) {
        error = docName + ": type: missing (expected \"" + info->name + "\")";
        return nullptr;
    }
    if (typeIt->get<std::string>() != info->name) {
        error = docName + ": type: is \"" + typeIt->get<std::string>() + "\", expected \"" + info->name + "\"";
        return nullptr;
    }
    auto object = info->createAsset();
    auto key = std::make_pair(type, address);
    auto& s = S();
    // The mark is this document's place in the nesting. If A (mark 0) loads B (mark 1) and B
    // fails, B and the documents it loaded are dropped while A stays; if A fails afterwards, a B
    // that succeeded goes as well.
    size_t mark = s.reading.size();
    s.reading.push_back(key);
    s.cache[key] = object;  // before reading, so that documents can refer to each other in cycles
    reflect::DocumentReader reader(docName);
    reflect::ReadFields(*info, doc, object.get(), reader, {"type"});
    if (!reader.Failed()) reader.RunFixups();
    if (reader.Failed()) {
        // Reset what is dropped: those assets may refer to each other in cycles.
        for (size_t i = mark; i < s.reading.size(); ++i)
            if (auto it = s.cache.find(s.reading[i]); it != s.cache.end()) {
                if (const reflect::TypeInfo* dropped = reflect::Registry::Find(it->first.first);
                    dropped && dropped->resetAsset)
                    dropped->resetAsset(it->second.get());
                s.cache.erase(it);
            }
        s.reading.erase(s.reading.begin() + static_cast<std::ptrdiff_t>(mark), s.reading.end());
        error = reader.Error();
        return nullptr;
    }
    // Only the outermost document may forget the list: an inner success must stay on it until the
    // documents around it have succeeded too.
    if (mark == 0) s.reading.clear();
    return object;
}

// Only the shape of the top level is checked here. What is inside "root" is read when the template
// is placed, so mistakes there show up then.
std::shared_ptr<Template> LoadTemplate(const std::string& address, std::string& error) {
    std::string path = Assets::FilePath(address, ".json", error);
    if (path.empty()) return nullptr;
    std::string text;
    if (!ReadFile(path, text)) {
        error = "template \"" + address + "\": cannot read " + path;
        return nullptr;
    }
    auto parsed = ParseJson(text, address + ".json", error);
    if (!parsed) return nullptr;
    nlohmann::json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object()) {
        error = address + ".json: a template document must be an object with an object \"root\"";
        return nullptr;
    }
    auto t = std::make_shared<Template>();
    t->address = address;
    // A copy of its own, shared with the objects built from it, which point into this tree; the
    // rest of the document is dropped.
    t->root = std::make_shared<const nlohmann::json>(doc["root"]);
    return t;
}

}  // namespace

bool Assets::IsValidAddress(const std::string& address) {
    if (address.empty() || address[0] == '/' || address.find('\\') != std::string::npos) return false;
    if (address.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Runs with start equal to the size as well: "cards/" leaves an empty last part at 6 and is
    // refused for it. "a//b" and "a/./b" fail the same test.
    while (start <= address.size()) {
        size_t slash = address.find('/', start);
        std::string part = address.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

std::string Assets::FilePath(const std::string& address, const std::string& extension, std::string& error) {
    if (!IsValidAddress(address)) {
        error = "\"" + address + "\" is not a valid asset address";
        return {};
    }
    return Paths::ContentDir() + "/" + address + extension;
}

std::shared_ptr<void> Assets::LoadUntyped(std::type_index type, const std::string& address, std::string& error) {
    auto& s = S();
    auto key = std::make_pair(type, address);
    // Needs no address check, since only valid addresses get into the cache.
    if (auto it = s.cache.find(key); it != s.cache.end()) return it->second;
    if (!IsValidAddress(address)) {
        error = "\"" + address + "\" is not a valid asset address";
        return nullptr;
    }
    std::shared_ptr<void> result;
    if (auto it = s.loaders.find(type); it != s.loaders.end()) {
        result = it->second(address, error);
    } else if (type == std::type_index(typeid(Template))) {
        result = LoadTemplate(address, error);
    } else {
        // Returned directly: LoadDocumentAsset looks after the cache itself, because its entry
        // must be there before the reading.
        return LoadDocumentAsset(type, address, error);
    }
    // A failure is not cached, so the next call tries again.
    if (result) s.cache[key] = result;
    return result;
}

void Assets::RegisterLoaderUntyped(std::type_index type, Loader loader) { S().loaders[type] = std::move(loader); }

void Assets::ClearCache() {
    // Document assets may refer to each other in cycles: reset them so that every one is freed.
    auto cache = std::move(S().cache);
    // A moved-from map need not be empty. The resets that follow also reach assets that callers
    // still hold.
    S().cache.clear();
    for (auto& [key, object] : cache)
        if (const reflect::TypeInfo* info = reflect::Registry::Find(key.first);
            info && info->kind == reflect::TypeKind::Asset && info->resetAsset && object)
            info->resetAsset(object.get());
}

}  // namespace engine
