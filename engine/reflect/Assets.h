#pragma once
// Authored assets by address. An address is a relative name under the content folder without extension
// ("cards/Farm", "sprites/food"); it may not contain "..", a leading "/" or a backslash.
// Document assets are content/<address>.json holding {"type": "<registered asset type>", fields...}.
// Other kinds (sprites, clips, fonts) register a loader for their type. Assets are cached: one address
// gives one shared object, so documents can refer to each other in cycles.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

class Assets {
public:
    using Loader = std::function<std::shared_ptr<void>(const std::string& address, std::string& error)>;

    template <class T>
    static std::shared_ptr<T> Load(const std::string& address, std::string* error = nullptr) {
        std::string e;
        auto p = LoadUntyped(typeid(T), address, e);
        if (!p && error) *error = e;
        return std::static_pointer_cast<T>(p);
    }
    static std::shared_ptr<void> LoadUntyped(std::type_index type, const std::string& address, std::string& error);

    template <class T>
    static void RegisterLoader(std::function<std::shared_ptr<T>(const std::string& address, std::string& error)> fn) {
        RegisterLoaderUntyped(typeid(T), [fn](const std::string& a, std::string& e) {
            return std::static_pointer_cast<void>(fn(a, e));
        });
    }
    static void RegisterLoaderUntyped(std::type_index type, Loader loader);

    // The file of an address with an extension (".png"), or empty with an error for an invalid address.
    static std::string FilePath(const std::string& address, const std::string& extension, std::string& error);
    static bool IsValidAddress(const std::string& address);
    // Forgets every cached asset (tests, and content reloads).
    static void ClearCache();
};

}  // namespace engine
