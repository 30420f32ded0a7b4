#pragma once
// The type registry of content documents. Each component, asset and record type registers its fields and
// its wired methods once, from a static RegisterType() of the class (so private fields can be named):
//
//   void GameBoard::RegisterType() {
//       engine::reflect::Component<GameBoard>("GameBoard")
//           .Field("tileDimension", &GameBoard::tileDimension)
//           .Field("appearanceDuration", &GameBoard::appearanceDuration, engine::reflect::Min(0))
//           .Method("Reset", &GameBoard::Reset);
//   }
//
// Field types: bool, int, int64_t, float, double, std::string, registered enums (by name), glm::vec2/3/4,
// glm::ivec2, colours (glm::vec4 from "#RRGGBB[AA]" or [r, g, b, a]), std::vector of any of these,
// registered records, std::shared_ptr<T> of an asset type (by address), engine::Ref<T> of a component or
// GameObject (by object path), engine::TemplateRef (a template address, or {"object": path}) and
// engine::Event (wired calls). Wired methods take nothing or one object (a component or GameObject) named
// in the wiring.
#include <functional>
#include <glm/glm.hpp>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/reflect/Event.h"
#include "engine/reflect/Template.h"

namespace engine::reflect {

using Json = nlohmann::json;

// Where a value is read: collects the first error with the field path, loads assets, defers references.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // Records an error at the current field path; reading goes on only to report the first error.
    virtual void Fail(const std::string& message) = 0;
    virtual bool Failed() const = 0;
    virtual std::shared_ptr<void> LoadAsset(std::type_index type, const std::string& address, std::string& error) = 0;
    // Object paths are resolved after the whole document is built; the fixup returns false with a message.
    virtual void Defer(std::function<bool(std::string& error)> fixup) = 0;
    // The object a path names in the document being read (after building), or none.
    virtual GameObject* FindObject(const std::string& path) = 0;
    // Pushes a field name onto the path for messages.
    virtual void Enter(const std::string& part) = 0;
    virtual void Leave() = 0;
};

struct Scope {
    ReadContext& ctx;
    Scope(ReadContext& c, const std::string& part) : ctx(c) { ctx.Enter(part); }
    ~Scope() { ctx.Leave(); }
};

struct FieldInfo {
    std::string name;
    std::function<void(const Json&, void* object, ReadContext&)> read;
    bool required = false;  // a document that leaves it out is refused
};

struct MethodInfo {
    std::string name;
    bool hasArgument = false;
    // Finds the argument on the object named in the wiring (a component of the right type, or the object).
    std::function<Object*(GameObject&)> findArgument;
    std::function<void(Object* target, Object* argument)> invoke;
};

enum class TypeKind { Component, Asset, Record };

struct TypeInfo {
    std::string name;
    TypeKind kind;
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // Run once every field present was read: what one field needs of the others (ctx.Fail to refuse).
    std::function<void(const Json& object, void* target, ReadContext&)> check;
    std::function<std::unique_ptr<engine::Component>()> createComponent;
    std::function<engine::Component*(GameObject&)> findComponent;
    std::function<std::shared_ptr<void>()> createAsset;
    // Replaces an asset's value by a default one, which drops its references (assets may refer in cycles).
    std::function<void(void*)> resetAsset;
    const FieldInfo* FindField(const std::string& n) const;
    const MethodInfo* FindMethod(const std::string& n) const;
};

class Registry {
public:
    static TypeInfo& Add(const std::string& name, TypeKind kind, std::type_index type);
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
    // Enumerations: names by value.
    static void AddEnum(std::type_index type, const std::string& name, std::vector<std::pair<std::string, long long>> values);
    static const std::vector<std::pair<std::string, long long>>* EnumValues(std::type_index type);
    static std::string EnumName(std::type_index type);
};

// Reads every field of `info` present in `object` (JSON) into `target`; unknown fields and missing required
// ones are errors; then runs the type's check. Keys in `skip` are left to the caller.
void ReadFields(const TypeInfo& info, const Json& object, void* target, ReadContext& ctx,
                std::initializer_list<const char*> skip = {});

// ---- value codecs ----

template <class V, class = void>
struct Codec {
    static void Read(const Json&, V&, ReadContext& ctx) {
        ctx.Fail("this field's type cannot be read from a document");
    }
};

void ReadBool(const Json& j, bool& v, ReadContext& ctx);
void ReadInteger(const Json& j, long long& v, long long lo, long long hi, ReadContext& ctx);
void ReadReal(const Json& j, double& v, ReadContext& ctx);
void ReadText(const Json& j, std::string& v, ReadContext& ctx);
void ReadFloats(const Json& j, float* out, int count, ReadContext& ctx);
void ReadColor(const Json& j, float* rgba, ReadContext& ctx);
void ReadEnum(const Json& j, std::type_index type, long long& v, ReadContext& ctx);

template <>
struct Codec<bool> {
    static void Read(const Json& j, bool& v, ReadContext& ctx) { ReadBool(j, v, ctx); }
};
template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool>>> {
    static void Read(const Json& j, I& v, ReadContext& ctx) {
        long long x = 0;
        ReadInteger(j, x, static_cast<long long>(std::numeric_limits<I>::min()),
                    static_cast<long long>(std::numeric_limits<I>::max()), ctx);
        v = static_cast<I>(x);
    }
};
template <class F>
struct Codec<F, std::enable_if_t<std::is_floating_point_v<F>>> {
    static void Read(const Json& j, F& v, ReadContext& ctx) {
        double x = 0;
        ReadReal(j, x, ctx);
        v = static_cast<F>(x);
    }
};
template <>
struct Codec<std::string> {
    static void Read(const Json& j, std::string& v, ReadContext& ctx) { ReadText(j, v, ctx); }
};
template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(const Json& j, E& v, ReadContext& ctx) {
        long long x = 0;
        ReadEnum(j, typeid(E), x, ctx);
        v = static_cast<E>(x);
    }
};
template <>
struct Codec<glm::vec2> {
    static void Read(const Json& j, glm::vec2& v, ReadContext& ctx) { ReadFloats(j, &v.x, 2, ctx); }
};
template <>
struct Codec<glm::vec3> {
    static void Read(const Json& j, glm::vec3& v, ReadContext& ctx) { ReadFloats(j, &v.x, 3, ctx); }
};
// A vec4 is a colour when given as "#RRGGBB[AA]"; otherwise four numbers.
template <>
struct Codec<glm::vec4> {
    static void Read(const Json& j, glm::vec4& v, ReadContext& ctx) { ReadColor(j, &v.x, ctx); }
};
template <>
struct Codec<glm::ivec2> {
    static void Read(const Json& j, glm::ivec2& v, ReadContext& ctx) {
        if (!j.is_array() || j.size() != 2) return ctx.Fail("expected an array of 2 integers");
        for (int i = 0; i < 2; ++i) {
            long long x = 0;
            Scope s(ctx, "[" + std::to_string(i) + "]");
            ReadInteger(j[static_cast<size_t>(i)], x, INT32_MIN, INT32_MAX, ctx);
            v[i] = static_cast<int>(x);
        }
    }
};
template <class X>
struct Codec<std::vector<X>> {
    static void Read(const Json& j, std::vector<X>& v, ReadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected an array");
        v.clear();
        v.resize(j.size());  // filled in place: deferred references point into the elements
        for (size_t i = 0; i < j.size() && !ctx.Failed(); ++i) {
            Scope s(ctx, "[" + std::to_string(i) + "]");
            Codec<X>::Read(j[i], v[i], ctx);
        }
    }
};
// Registered records (plain structs) and assets by address.
template <class R>
struct Codec<R, std::enable_if_t<std::is_class_v<R> && std::is_default_constructible_v<R> &&
                                 std::is_same_v<decltype(R::RegisterType()), void>>> {
    static void Read(const Json& j, R& v, ReadContext& ctx) {
        const TypeInfo* info = Registry::Find(typeid(R));
        if (!info) return ctx.Fail("record type is not registered");
        if (!j.is_object()) return ctx.Fail("expected an object");
        ReadFields(*info, j, &v, ctx);
    }
};
template <class T>
struct Codec<std::shared_ptr<T>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, ReadContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) return ctx.Fail("expected an asset address (text) or null");
        std::string error;
        auto p = ctx.LoadAsset(typeid(T), j.get<std::string>(), error);
        if (!p) return ctx.Fail(error);
        v = std::static_pointer_cast<T>(p);
    }
};
template <class T>
struct Codec<Ref<T>> {
    static void Read(const Json& j, Ref<T>& v, ReadContext& ctx) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        if (!j.is_string()) return ctx.Fail("expected an object path (text) or null");
        std::string path = j.get<std::string>();
        Ref<T>* slot = &v;
        ReadContext* c = &ctx;
        ctx.Defer([slot, path, c](std::string& error) {
            GameObject* go = c->FindObject(path);
            if (!go) {
                error = "no object at path \"" + path + "\"";
                return false;
            }
            if constexpr (std::is_same_v<T, GameObject>) {
                *slot = Ref<T>(go);
            } else {
                T* comp = go->GetComponent<T>();
                if (!comp) {
                    error = "the object at \"" + path + "\" has no component of the field's type";
                    return false;
                }
                *slot = Ref<T>(comp);
            }
            return true;
        });
    }
};
template <>
struct Codec<TemplateRef> {
    static void Read(const Json& j, TemplateRef& v, ReadContext& ctx);
};
template <>
struct Codec<Event> {
    static void Read(const Json& j, Event& v, ReadContext& ctx);
};

// ---- builders ----

// Constructors rather than bare aggregates: clang 14 has no parenthesized aggregate initialisation.
struct Min {
    constexpr explicit Min(double v) : value(v) {}
    double value;
};
struct Range {
    constexpr Range(double lo, double hi) : min(lo), max(hi) {}
    double min, max;
};

void CheckRange(const Json& j, double min, double max, ReadContext& ctx);

// A template field whose copies are made after the document is loaded (spots built when a screen wakes): the
// template is built once while the document is read, and thrown away, so that what it names (its assets)
// fails the document's load rather than a later copy.
struct BuiltWithDocument {};
// Builds the template once and throws the copy away, without callbacks; fails `ctx` with the reason.
void CheckTemplateBuilds(const TemplateRef& tmpl, ReadContext& ctx);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& i) : info(i) {}

    template <class M>
    TypeBuilder& Field(const std::string& name, M T::*member) {
        info.fields.push_back({name, [member](const Json& j, void* o, ReadContext& ctx) {
                                   Codec<M>::Read(j, static_cast<T*>(o)->*member, ctx);
                               }});
        return *this;
    }
    template <class M>
    TypeBuilder& Field(const std::string& name, M T::*member, Min min) {
        return Field(name, member, Range{min.value, std::numeric_limits<double>::infinity()});
    }
    template <class M>
    TypeBuilder& Field(const std::string& name, M T::*member, Range range) {
        info.fields.push_back({name, [member, range](const Json& j, void* o, ReadContext& ctx) {
                                   CheckRange(j, range.min, range.max, ctx);
                                   if (!ctx.Failed()) Codec<M>::Read(j, static_cast<T*>(o)->*member, ctx);
                               }});
        return *this;
    }
    TypeBuilder& Field(const std::string& name, TemplateRef T::*member, BuiltWithDocument) {
        info.fields.push_back({name, [member](const Json& j, void* o, ReadContext& ctx) {
                                   Codec<TemplateRef>::Read(j, static_cast<T*>(o)->*member, ctx);
                                   if (!ctx.Failed()) CheckTemplateBuilds(static_cast<T*>(o)->*member, ctx);
                               }});
        return *this;
    }
    // Marks fields registered before as required.
    TypeBuilder& Require(std::initializer_list<const char*> names) {
        for (const char* name : names)
            for (auto& field : info.fields)
                if (field.name == name) field.required = true;
        return *this;
    }
    // What the fields need of each other, checked on the value read.
    TypeBuilder& Check(std::function<void(const Json& object, const T& value, ReadContext&)> check) {
        info.check = [check](const Json& object, void* target, ReadContext& ctx) {
            check(object, *static_cast<const T*>(target), ctx);
        };
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)()) {
        MethodInfo m;
        m.name = name;
        m.invoke = [fn](Object* target, Object*) {
            if (auto* t = dynamic_cast<T*>(target)) (t->*fn)();
        };
        info.methods.push_back(std::move(m));
        return *this;
    }
    template <class A>
    TypeBuilder& Method(const std::string& name, void (T::*fn)(A*)) {
        MethodInfo m;
        m.name = name;
        m.hasArgument = true;
        m.findArgument = [](GameObject& go) -> Object* {
            if constexpr (std::is_same_v<A, GameObject>)
                return &go;
            else
                return go.GetComponent<A>();
        };
        m.invoke = [fn](Object* target, Object* argument) {
            if (auto* t = dynamic_cast<T*>(target)) (t->*fn)(dynamic_cast<A*>(argument));
        };
        info.methods.push_back(std::move(m));
        return *this;
    }

private:
    TypeInfo& info;
};

template <class T>
TypeBuilder<T> Component(const std::string& name) {
    static_assert(std::is_base_of_v<engine::Component, T>);
    TypeInfo& info = Registry::Add(name, TypeKind::Component, typeid(T));
    info.createComponent = [] {
        auto made = std::make_unique<T>();
        made->template NoteCallbacksOf<T>();
        return std::unique_ptr<engine::Component>(std::move(made));
    };
    info.findComponent = [](GameObject& go) -> engine::Component* { return go.GetComponent<T>(); };
    return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> Asset(const std::string& name) {
    TypeInfo& info = Registry::Add(name, TypeKind::Asset, typeid(T));
    info.createAsset = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    info.resetAsset = [](void* p) { *static_cast<T*>(p) = T(); };
    return TypeBuilder<T>(info);
}

template <class T>
TypeBuilder<T> Record(const std::string& name) {
    return TypeBuilder<T>(Registry::Add(name, TypeKind::Record, typeid(T)));
}

template <class E>
void Enum(const std::string& name, std::initializer_list<std::pair<const char*, E>> values) {
    std::vector<std::pair<std::string, long long>> list;
    for (auto& [n, v] : values) list.emplace_back(n, static_cast<long long>(v));
    Registry::AddEnum(typeid(E), name, std::move(list));
}

// The enumeration name of a value, or its number when it has none.
template <class E>
std::string EnumToString(E value) {
    if (auto* values = Registry::EnumValues(typeid(E)))
        for (auto& [n, v] : *values)
            if (v == static_cast<long long>(value)) return n;
    return std::to_string(static_cast<long long>(value));
}

// The registered name of a component's type ("Component" when unregistered).
std::string TypeNameOf(const engine::Object& object);

}  // namespace engine::reflect
