/*
 * Turns JSON documents into game objects. BuildScene reads a scene file and the Instantiate
 * functions start from a template or an earlier object's description; both hand descriptions to
 * DocumentReader::BuildObject, which recurses through children and placed templates. References by
 * path wait as fixups, since their targets may be built later. The order is build, RunFixups, then
 * FinishCreation, or DiscardBuilt when anything failed, so a faulty document leaves no half-built
 * objects behind. Objects keep a share of their document, which lets them be copied again later.
 */
#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Assets.h"
#include "engine/reflect/DocumentReader.h"

namespace engine::reflect {

namespace {

// The templates being placed, outermost first. A template that places itself, directly or through others,
// would be built without end: it is refused.
std::vector<std::string> placingTemplates;

// Holds an address on the list for as long as its scope lasts, so each early return also takes it
// off. If A places B and B places A, the list reads A, B when A comes up again, and Contains stops
// the recursion.
struct PlacingTemplate {
    explicit PlacingTemplate(const std::string& address) { placingTemplates.push_back(address); }
    ~PlacingTemplate() { placingTemplates.pop_back(); }
    static bool Contains(const std::string& address) {
        return std::find(placingTemplates.begin(), placingTemplates.end(), address) != placingTemplates.end();
    }
};

// Returns whether the key is present, not whether its value was good: a malformed value is
// reported through ctx. Without the key, out is left alone, so callers keep the current value. out
// must point to n consecutive floats.
bool ReadVec(const Json& j, const char* key, float* out, int n, ReadContext& ctx) {
    auto it = j.find(key);
    if (it == j.end()) return false;
    Scope s(ctx, key);
    ReadFloats(*it, out, n, ctx);
    return true;
}

}  // namespace

// Keeps the first failure, since later ones are often its consequences. The place comes from the
// scopes open at this moment, so it must be called while those of the faulty field still exist.
void DocumentReader::Fail(const std::string& message) {
    if (!error.empty()) return;
    std::string where = FieldPath();
    error = document + ": " + (where.empty() ? "" : where + ": ") + message;
}

std::string DocumentReader::FieldPath() const {
    std::string out;
    for (auto& p : parts) {
        // Indexes and names in parentheses attach without a dot. The parts objects, [0], (Shop),
        // transform, position give "objects[0](Shop).transform.position".
        if (!out.empty() && !p.empty() && p[0] != '[' && p[0] != '(') out += '.';
        out += p;
    }
    return out;
}

std::shared_ptr<void> DocumentReader::LoadAsset(std::type_index type, const std::string& address, std::string& err) {
    return Assets::LoadUntyped(type, address, err);
}

GameObject* DocumentReader::FindObject(const std::string& path) {
    GameObject* start = nullptr;
    std::string rest;
    // With a template root, paths start below that root and do not name it. Callers therefore set
    // templateRoot after building and before RunFixups, or the paths would be looked up among the
    // roots instead.
    if (templateRoot) {
        if (path.empty() || path == ".") return templateRoot;
        start = templateRoot;
        rest = path;
    } else {
        // For "Canvas/Panel/Title" the root is Canvas and the rest "Panel/Title" is searched below
        // it. When two roots share a name, the first one built is taken.
        size_t slash = path.find('/');
        std::string first = path.substr(0, slash);
        for (GameObject* r : roots)
            if (r->GetName() == first) {
                start = r;
                break;
            }
        if (!start) return nullptr;
        if (slash == std::string::npos) return start;
        rest = path.substr(slash + 1);
    }
    Transform* t = start->GetTransform().Find(rest);
    return t ? &t->GetGameObject() : nullptr;
}

void DocumentReader::ReadTransform(const Json& j, GameObject& object) {
    if (auto it = j.find("transform"); it != j.end()) {
        Scope s(*this, "transform");
        if (!it->is_object()) return Fail("expected an object");
        // Names are checked before any value is applied, so a misspelt field is reported instead
        // of leaving its setting silently unchanged.
        for (auto f = it->begin(); f != it->end(); ++f)
            if (f.key() != "position" && f.key() != "rotation" && f.key() != "scale") {
                Scope k(*this, f.key());
                return Fail("unknown field of a transform");
            }
        Transform& t = object.GetTransform();
        glm::vec3 v;
        if (ReadVec(*it, "position", &v.x, 3, *this)) t.SetLocalPosition(v);
        if (ReadVec(*it, "rotation", &v.x, 3, *this)) t.SetLocalEulerAngles(v);
        if (ReadVec(*it, "scale", &v.x, 3, *this)) t.SetLocalScale(v);
    }
    if (auto it = j.find("rect"); it != j.end()) {
        Scope s(*this, "rect");
        if (!it->is_object()) return Fail("expected an object");
        // A new object is created with the rectangle flag when its description has "rect". A
        // placed template's root already exists by now, so this fails if that root was made
        // without a layout rectangle.
        auto* rect = dynamic_cast<RectTransform*>(&object.GetTransform());
        if (!rect) return Fail("the object has no layout rectangle");
        static const char* known[] = {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta",
                                      "rotation",  "scale",     "z"};
        for (auto f = it->begin(); f != it->end(); ++f) {
            bool ok = false;
            for (auto* k : known) ok = ok || f.key() == k;
            if (!ok) {
                Scope k(*this, f.key());
                return Fail("unknown field of a layout rectangle");
            }
        }
        ReadVec(*it, "anchorMin", &rect->anchorMin.x, 2, *this);
        ReadVec(*it, "anchorMax", &rect->anchorMax.x, 2, *this);
        ReadVec(*it, "pivot", &rect->pivot.x, 2, *this);
        ReadVec(*it, "anchoredPosition", &rect->anchoredPosition.x, 2, *this);
        ReadVec(*it, "sizeDelta", &rect->sizeDelta.x, 2, *this);
        glm::vec3 v;
        if (ReadVec(*it, "rotation", &v.x, 3, *this)) rect->SetLocalEulerAngles(v);
        if (ReadVec(*it, "scale", &v.x, 3, *this)) rect->SetLocalScale(v);
        if (auto z = it->find("z"); z != it->end()) {
            Scope k(*this, "z");
            double d = 0;
            ReadReal(*z, d, *this);
            rect->positionZ = static_cast<float>(d);
        }
    }
}

// Builds one object and everything below it. Failures before the object exists, or inside a placed
// template, return null; later ones return the partly built object, so callers must ask Failed()
// and not rely on the pointer. The scene is passed for roots only. What was built is listed in
// built, which is how DiscardBuilt finds it after a failure.
GameObject* DocumentReader::BuildObject(const Json& j, Transform* parent, Scene* scene) {
    if (!j.is_object()) {
        Fail("expected an object description");
        return nullptr;
    }
    static const char* known[] = {"name", "active", "transform", "rect", "components", "children", "template"};
    for (auto f = j.begin(); f != j.end(); ++f) {
        bool ok = false;
        for (auto* k : known) ok = ok || f.key() == k;
        if (!ok) {
            Scope k(*this, f.key());
            Fail("unknown field of an object");
            return nullptr;
        }
    }
    std::string name = "GameObject";
    if (auto it = j.find("name"); it != j.end()) {
        Scope s(*this, "name");
        ReadText(*it, name, *this);
    }
    if (Failed()) return nullptr;
    // Opened once the name is known, so that messages from here on show which object they concern.
    Scope named(*this, "(" + name + ")");

    GameObject* object = nullptr;
    if (auto it = j.find("template"); it != j.end()) {
        Scope s(*this, "template");
        if (!it->is_string()) {
            Fail("expected a template address");
            return nullptr;
        }
        std::string err;
        auto tmpl = Assets::Load<Template>(it->get<std::string>(), &err);
        if (!tmpl) {
            Fail(err);
            return nullptr;
        }
        if (PlacingTemplate::Contains(tmpl->address)) {
            Fail("the template \"" + tmpl->address + "\" places itself");
            return nullptr;
        }
        PlacingTemplate placing(tmpl->address);
        // The template gets a reader of its own, so its messages name its own document and its
        // paths are resolved from its own root, not from the document that places it.
        auto inner = std::make_unique<DocumentReader>(tmpl->address + ".json");
        inner->source = std::make_shared<SourceDocument>(SourceDocument{tmpl->address + ".json", tmpl->root});
        // The build makes the target scene the active one and puts the previous one back
        // afterwards, whether or not it succeeded. Children come with a null scene and leave the
        // active scene alone.
        Scene* previous = SceneManager::GetActiveScene();
        if (scene) SceneManager::SetActiveScene(scene);
        object = inner->BuildObject(*tmpl->root, parent, scene);
        if (scene) SceneManager::SetActiveScene(previous);
        if (object) {
            inner->templateRoot = object;
            // The placed root also joins this reader's roots, so paths in the scene document can
            // begin with its name.
            if (!parent && scene) roots.push_back(object);
        }
        // Handed over before the failure check, so that the outer DiscardBuilt also removes what a
        // failed template had already built.
        for (auto& b : inner->built) built.push_back(b);
        inner->built.clear();
        if (inner->Failed()) {
            Fail(inner->Error());
            return nullptr;
        }
        for (auto& f : inner->fixups) fixups.push_back(std::move(f));
        inner->fixups.clear();
        // The fixups just taken over hold raw pointers to the inner reader as their context. It
        // must therefore live until this reader has run them.
        nested.push_back(std::move(inner));
        // Without a "name" the object keeps the template's own. The contains test tells a missing
        // name from one written out as "GameObject", which does rename it.
        object->SetName(name == "GameObject" && !j.contains("name") ? object->GetName() : name);
    } else {
        bool rect = j.contains("rect");
        Scene* previous = SceneManager::GetActiveScene();
        if (scene && !parent) SceneManager::SetActiveScene(scene);
        object = GameObject::Create(name, parent, rect);
        if (scene && !parent) SceneManager::SetActiveScene(previous);
        // Marks the object as waiting until FinishCreation, so its callbacks do not run while the
        // document may still fail.
        object->creationPending = true;
        built.emplace_back(object);
        if (!parent && scene) roots.push_back(object);
        if (source) {
            // The description is a plain pointer into the JSON tree, and the shared source keeps
            // that tree alive. So j must belong to the tree that source owns.
            object->sourceDocument = source;
            object->sourceDescription = &j;
        }
    }

    // From here on new objects and placed templates are treated alike. For a template these fields
    // are applied on top of what it built: its transform changes only where a key is given, and
    // components and children are added to its own.
    ReadTransform(j, *object);
    if (Failed()) return object;

    if (auto it = j.find("components"); it != j.end()) {
        Scope s(*this, "components");
        if (!it->is_array()) {
            Fail("expected an array");
            return object;
        }
        for (size_t i = 0; i < it->size() && !Failed(); ++i) {
            const Json& c = (*it)[i];
            Scope index(*this, "[" + std::to_string(i) + "]");
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                Fail("a component needs a \"type\"");
                break;
            }
            std::string type = c["type"].get<std::string>();
            Scope typed(*this, "(" + type + ")");
            const TypeInfo* info = Registry::Find(type);
            if (!info || info->kind != TypeKind::Component) {
                Fail("unknown component type \"" + type + "\"");
                break;
            }
            // The component joins its object before its fields are read, so a failure in a field
            // leaves it owned by the object and it goes when the object is discarded.
            engine::Component* comp = object->AddComponentObject(info->createComponent());
            if (auto en = c.find("enabled"); en != c.end()) {
                Scope e(*this, "enabled");
                bool v = true;
                ReadBool(*en, v, *this);
                comp->SetEnabled(v);
            }
            ReadFields(*info, c, comp, *this, {"type", "enabled"});
        }
    }
    if (Failed()) return object;

    if (auto it = j.find("children"); it != j.end()) {
        Scope s(*this, "children");
        if (!it->is_array()) {
            Fail("expected an array");
            return object;
        }
        for (size_t i = 0; i < it->size() && !Failed(); ++i) {
            Scope index(*this, "[" + std::to_string(i) + "]");
            // A null scene keeps children out of roots, so a path cannot begin with a child's
            // name; the parent alone decides where they belong.
            BuildObject((*it)[i], &object->GetTransform(), nullptr);
        }
    }
    // Applied after components and children are in place. Without the key a placed template keeps
    // the state its own description gave it.
    if (auto it = j.find("active"); it != j.end() && !Failed()) {
        Scope s(*this, "active");
        bool v = true;
        ReadBool(*it, v, *this);
        object->SetActive(v);
    }
    return object;
}

void DocumentReader::Defer(std::function<bool(std::string& error)> fixup) {
    // The place is captured now, because the scopes that describe it have closed by the time the
    // fixup runs. A fixup returns true, or false with only the bare reason in error; the place is
    // put in front of it here.
    std::string where = FieldPath();
    fixups.push_back([where = document + ": " + (where.empty() ? "" : where + ": "),
                      fixup = std::move(fixup)](std::string& err) {
        if (fixup(err)) return true;
        err = where + err;
        return false;
    });
}

void DocumentReader::RunFixups() {
    // Must run when the whole document is built, so that a path may name an object that comes
    // later in it. The first failure ends the run.
    for (auto& f : fixups) {
        if (Failed()) return;
        std::string err;
        // The message names its own document (a template's references are resolved by the placing reader).
        if (!f(err)) error = err;
    }
}

void DocumentReader::FinishCreation() {
    // Works on a copy of the list, so the loop does not depend on built staying unchanged. Each
    // handle is asked just before use, because finishing one object may destroy another, whose
    // handle then reads as none.
    auto list = built;
    for (auto& ref : list)
        if (GameObject* o = ref.Get()) o->FinishCreation();
}

void DocumentReader::DiscardBuilt() {
    // Built objects wait for their creation, so they run no callbacks. In document order a parent comes
    // before its children and takes them along; the handles of those read as none afterwards.
    for (auto& ref : built)
        if (GameObject* o = ref.Get()) DestroyNow(o);
    built.clear();
}

// ---- codecs that need the reader ----

void CheckTemplateBuilds(const TemplateRef& tmpl, ReadContext& ctx) {
    // Builds a trial copy of the template, resolves its references and throws the copy away, so
    // that a fault in it is reported with the document that refers to it and not at the first
    // Instantiate.
    const Template* t = tmpl.asset.get();
    if (!t || !t->root || PlacingTemplate::Contains(t->address)) return;  // its own build checks it
    // Listed during the trial, so a template that refers back to itself, directly or through
    // others, returns at the check above instead of building trials without end.
    PlacingTemplate placing(t->address);
    auto* outer = dynamic_cast<DocumentReader*>(&ctx);
    // ctx need not be a DocumentReader, and a reader need not have a scene; the active scene
    // serves in both cases.
    Scene* scene = outer && outer->scene ? outer->scene : SceneManager::GetActiveScene();
    if (!scene) return;  // no scene to build in: the copies will report what fails
    DocumentReader reader(t->address + ".json");
    reader.source = std::make_shared<SourceDocument>(SourceDocument{t->address + ".json", t->root});
    reader.scene = scene;
    Scene* previous = SceneManager::GetActiveScene();
    SceneManager::SetActiveScene(scene);
    GameObject* root = reader.BuildObject(*t->root, nullptr, scene);
    SceneManager::SetActiveScene(previous);
    if (root) reader.templateRoot = root;
    // Wired calls and other paths are only checked by the fixups, so a build without this step
    // would miss a wrong target.
    if (!reader.Failed()) reader.RunFixups();
    // Runs on success as well: the trial copy is never finished, so its objects run no callbacks
    // and must not stay in the scene.
    reader.DiscardBuilt();
    if (reader.Failed()) ctx.Fail(reader.Error());
}

void Codec<TemplateRef>::Read(const Json& j, TemplateRef& v, ReadContext& ctx) {
    // Starts from an empty reference, which is also what null leaves. A text names a template
    // asset, and an object with the single key "object" refers to a game object by path.
    v = {};
    if (j.is_null()) return;
    if (j.is_string()) {
        std::string err;
        auto p = ctx.LoadAsset(typeid(Template), j.get<std::string>(), err);
        if (!p) return ctx.Fail(err);
        v.asset = std::static_pointer_cast<Template>(p);
        return;
    }
    if (j.is_object() && j.size() == 1 && j.contains("object") && j["object"].is_string()) {
        Codec<Ref<GameObject>>::Read(j["object"], v.object, ctx);
        return;
    }
    ctx.Fail("expected a template address or {\"object\": path}");
}

void Codec<Event>::Read(const Json& j, Event& v, ReadContext& ctx) {
    // Reading replaces the wired calls already present instead of adding to them.
    v.ClearPersistent();
    if (!j.is_array()) return ctx.Fail("expected an array of wired calls");
    for (size_t i = 0; i < j.size(); ++i) {
        Scope s(ctx, "[" + std::to_string(i) + "]");
        const Json& call = j[i];
        if (!call.is_object() || !call.contains("target") || !call["target"].is_string() || !call.contains("method") ||
            !call["method"].is_string())
            return ctx.Fail("a wired call needs the texts \"target\" and \"method\"");
        for (auto f = call.begin(); f != call.end(); ++f)
            if (f.key() != "target" && f.key() != "method" && f.key() != "type" && f.key() != "argument")
                return ctx.Fail("unknown field \"" + f.key() + "\" of a wired call");
        std::string target = call["target"].get<std::string>();
        std::string method = call["method"].get<std::string>();
        std::string type = call.contains("type") && call["type"].is_string() ? call["type"].get<std::string>() : "";
        std::string argument =
            call.contains("argument") && call["argument"].is_string() ? call["argument"].get<std::string>() : "";
        bool hasArgument = call.contains("argument");
        // The fixup below keeps raw pointers to this event and its context, so neither may move or
        // go away before RunFixups. The texts are captured by copy and need no such care.
        Event* slot = &v;
        ReadContext* c = &ctx;
        // The form of a call is checked at once, but its objects are looked up later, since the
        // target may not have been built yet.
        ctx.Defer([=](std::string& error) {
            GameObject* go = c->FindObject(target);
            if (!go) {
                error = "wired call: no object at path \"" + target + "\"";
                return false;
            }
            engine::Component* comp = nullptr;
            const MethodInfo* m = nullptr;
            // Takes the first component, in the object's order, that has the method. If two
            // components both have a method Open, "type" is what selects the second. Components
            // whose type is not registered are passed over.
            for (auto& owned : go->Components()) {
                const engine::Component& component = *owned;
                const TypeInfo* info = Registry::Find(typeid(component));
                if (!info || (!type.empty() && info->name != type)) continue;
                if (const MethodInfo* found = info->FindMethod(method)) {
                    comp = owned.get();
                    m = found;
                    break;
                }
            }
            if (!m) {
                error = "wired call: no public method \"" + method + "\" on \"" + target + "\"" +
                        (type.empty() ? "" : " of type " + type);
                return false;
            }
            // Judged by the presence of the "argument" key, so a missing argument and a
            // superfluous one are both reported here rather than when the event fires.
            if (m->hasArgument != hasArgument) {
                error = "wired call: \"" + method + "\" " +
                        (m->hasArgument ? "takes one object argument" : "takes no argument");
                return false;
            }
            Ref<Object> arg;
            if (hasArgument) {
                GameObject* argObject = c->FindObject(argument);
                // The path names a game object, while the method may take something found on it.
                // findArgument makes that choice, and null means the object has nothing that fits.
                Object* a = argObject ? m->findArgument(*argObject) : nullptr;
                if (!a) {
                    error = "wired call: the argument \"" + argument + "\" of \"" + method + "\" is missing";
                    return false;
                }
                arg = Ref<Object>(a);
            }
            auto invoke = m->invoke;
            // The call keeps handles instead of pointers, and the argument is looked up at every
            // call, so one destroyed in the meantime arrives as null.
            slot->AddPersistent({Ref<Object>(comp), [invoke, arg](Object* t) { invoke(t, arg.Get()); }});
            return true;
        });
    }
}

// ---- scenes and templates ----

namespace {

// The scene builder given to SceneManager. On false, error says why and the objects built so far
// are gone; on true, each object has finished its creation.
bool BuildScene(Scene& scene, const std::string& path, std::string& error,
                const std::function<void()>& beforeCreation) {
    std::string text;
    if (!ReadFile(path, text)) {
        error = "cannot read " + path;
        return false;
    }
    std::string name = path;
    std::string content = Paths::ContentDir() + "/";
    // Messages and sources use the name relative to the content folder: with the folder
    // /data/content, the path /data/content/scenes/Town.json becomes scenes/Town.json. A path
    // outside it stays whole.
    if (name.rfind(content, 0) == 0) name = name.substr(content.size());
    auto read = ParseJson(text, name, error);
    if (!read) return false;
    // Shared because the built objects keep pointers into this tree and will outlive this
    // function.
    auto parsed = std::make_shared<const Json>(std::move(*read));
    const Json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = name + ": a scene document must be an object with an array \"objects\"";
        return false;
    }
    DocumentReader reader(name);
    reader.source = std::make_shared<SourceDocument>(SourceDocument{name, parsed});
    reader.scene = &scene;
    {
        Scope s(reader, "objects");
        const Json& objects = doc["objects"];
        for (size_t i = 0; i < objects.size() && !reader.Failed(); ++i) {
            Scope index(reader, "[" + std::to_string(i) + "]");
            reader.BuildObject(objects[i], nullptr, &scene);
        }
    }
    if (!reader.Failed()) reader.RunFixups();
    if (reader.Failed()) {
        error = reader.Error();
        reader.DiscardBuilt();
        return false;
    }
    // Called only once the document has built and its references are resolved, and before the
    // first object finishes its creation. A caller can thus put off what it cannot undo until the
    // document is known to build.
    if (beforeCreation) beforeCreation();
    reader.FinishCreation();
    return true;
}

// Shared by the Instantiate functions. description must lie inside the tree that owner holds,
// since the new objects keep pointers to it.
GameObject* InstantiateDescription(const std::string& docName, std::shared_ptr<const Json> owner,
                                   const Json& description, Transform* parent) {
    DocumentReader reader(docName);
    reader.source = std::make_shared<SourceDocument>(SourceDocument{docName, std::move(owner)});
    // With a parent the copy goes below it and no scene is passed; without one it becomes a root
    // of the active scene.
    GameObject* root = reader.BuildObject(description, parent, parent ? nullptr : SceneManager::GetActiveScene());
    // Makes paths resolve inside the copy, so each copy is wired to its own objects and not to
    // those of another.
    if (root) reader.templateRoot = root;
    if (!reader.Failed()) reader.RunFixups();
    if (reader.Failed()) {
        Log::Error("Cannot instantiate " + reader.Error());
        reader.DiscardBuilt();
        return nullptr;
    }
    reader.FinishCreation();
    return root;
}

}  // namespace

// Until this has run, SceneManager has no builder from here, so it must come before the first
// scene document is opened.
void InstallDocumentLoader() { SceneManager::SetSceneBuilder(BuildScene); }

}  // namespace engine::reflect

namespace engine {

GameObject* Instantiate(const Template& original, Transform* parent) {
    if (!original.root) {
        Log::Error("Cannot instantiate an empty template");
        return nullptr;
    }
    return reflect::InstantiateDescription(original.address + ".json", original.root, *original.root, parent);
}

GameObject* Instantiate(const TemplateRef& original, Transform* parent) {
    // The asset is preferred when both are set. A referenced object goes to the overload below,
    // which fails if that object has no document behind it.
    if (original.asset) return Instantiate(*original.asset, parent);
    if (GameObject* o = original.object.Get()) return Instantiate(*o, parent);
    Log::Error("Cannot instantiate a template that is none");
    return nullptr;
}

GameObject* Instantiate(const GameObject& original, Transform* parent) {
    // Copies from the description the object was built from, not from its present state, so
    // changes made since then do not carry over. An object created in code has no description and
    // gives null with a logged error.
    const auto& source = original.sourceDocument;
    if (!source || !source->root || !original.sourceDescription) {
        Log::Error("Cannot copy \"" + original.GetName() + "\": it was not built from a document");
        return nullptr;
    }
    return reflect::InstantiateDescription(source->name, source->root,
                                           *original.sourceDescription, parent);
}

}  // namespace engine
