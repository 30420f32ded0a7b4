#pragma once
// Reads one document: keeps the field path for messages, the first error, the objects it built (in
// document order) and the references to resolve once everything is built.
#include <functional>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"

namespace engine {
class Scene;
struct SourceDocument;
class Transform;
}  // namespace engine

namespace engine::reflect {

class DocumentReader : public ReadContext {
public:
    explicit DocumentReader(std::string documentName) : document(std::move(documentName)) {}

    void Fail(const std::string& message) override;
    bool Failed() const override { return !error.empty(); }
    const std::string& Error() const { return error; }
    std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& address, std::string& err) override;
    // The fixup's message is given the document and the field path of the reference.
    void Defer(std::function<bool(std::string& error)> fixup) override;
    GameObject* FindObject(const std::string& path) override;
    void Enter(const std::string& part) override { parts.push_back(part); }
    void Leave() override { parts.pop_back(); }

    // Builds an object description (and its children) under `parent`, or as a root of `scene`.
    GameObject* BuildObject(const Json& description, Transform* parent, Scene* scene);
    // Resolves every deferred reference (stops at the first failure).
    void RunFixups();
    // Runs the creation callbacks of every built object, in document order.
    void FinishCreation();
    // Destroys everything built (after a failure).
    void DiscardBuilt();

    // Paths: in a scene, the first part names a root; in a template, paths are relative to its root
    // ("" or "." is the root itself).
    std::vector<GameObject*> roots;
    GameObject* templateRoot = nullptr;
    std::vector<Ref<GameObject>> built;
    // The document being read, shared with every object built from it (none: the objects cannot be copied).
    std::shared_ptr<const SourceDocument> source;
    // The scene being built (none for a template copied at run time).
    Scene* scene = nullptr;

private:
    std::string FieldPath() const;
    void ReadTransform(const Json& description, GameObject& object);

    std::string document;
    std::string error;
    std::vector<std::string> parts;
    std::vector<std::function<bool(std::string&)>> fixups;
    std::vector<std::unique_ptr<DocumentReader>> nested;  // templates placed inside this document
};

// Installs the scene builder of SceneManager and the template loader. Called by RegisterEngineTypes.
void InstallDocumentLoader();

}  // namespace engine::reflect
