/*
 * Keeps one process-wide table of registered types and enumerations, and turns JSON values into
 * C++ fields through it. ReadFields walks an object, finds each key's FieldInfo and calls its read
 * function, which ends in one of the value readers below for plain values. Errors are not thrown:
 * a reader calls ctx.Fail and returns, so callers test ctx.Failed() before relying on a result.
 * Types and enumerations must be registered before a document that uses them is read.
 */
#include "engine/reflect/Registry.h"

#include <cassert>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

namespace engine::reflect {
namespace {

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;
};

// byName owns the TypeInfo objects; byType holds plain pointers to the same ones, so an entry must
// never be dropped from byName alone.
struct State {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumInfo> enums;
};

// Built on first use, so registration works even from another file's static initialiser.
State& S() {
    static State s;
    return s;
}

}  // namespace

// The match is exact, and the first of two equal names wins. The pointer goes into the vector, so
// registering more fields may invalidate it.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
    for (auto& m : methods)
        if (m.name == n) return &m;
    return nullptr;
}

TypeInfo& Registry::Add(const std::string& name, TypeKind kind, std::type_index type) {
    auto& s = S();
    auto it = s.byName.find(name);
    if (it != s.byName.end()) {
        // Registering again replaces the fields (registration functions may run more than once in tests).
        assert(it->second->type == type && "two types registered under one name");
        // The TypeInfo object itself stays, which keeps the pointer in byType and those handed out
        // by Find valid. Pointers to its old fields and methods do not survive.
        it->second->fields.clear();
        it->second->methods.clear();
        it->second->check = nullptr;
        return *it->second;
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->kind = kind;
    info->type = type;
    TypeInfo* raw = info.get();
    s.byName[name] = std::move(info);
    s.byType[type] = raw;
    return *raw;
}

const TypeInfo* Registry::Find(const std::string& name) {
    auto& s = S();
    auto it = s.byName.find(name);
    return it == s.byName.end() ? nullptr : it->second.get();
}

const TypeInfo* Registry::Find(std::type_index type) {
    auto& s = S();
    auto it = s.byType.find(type);
    return it == s.byType.end() ? nullptr : it->second;
}

// A second call for the same type replaces the name and the whole list.
void Registry::AddEnum(std::type_index type, const std::string& name,
                       std::vector<std::pair<std::string, long long>> values) {
    S().enums[type] = {name, std::move(values)};
}

const std::vector<std::pair<std::string, long long>>* Registry::EnumValues(std::type_index type) {
    auto& s = S();
    auto it = s.enums.find(type);
    return it == s.enums.end() ? nullptr : &it->second.values;
}

std::string Registry::EnumName(std::type_index type) {
    auto& s = S();
    auto it = s.enums.find(type);
    return it == s.enums.end() ? std::string("enumeration") : it->second.name;
}

// typeid looks up the object's exact run-time type, so an unregistered subclass of a registered
// type gives "Component", not its base's name.
std::string TypeNameOf(const engine::Object& object) {
    if (auto* info = Registry::Find(typeid(object))) return info->name;
    return "Component";
}

// `target` must really be of the type `info` describes, since the field readers cast it unchecked.
// Keys come in the JSON library's sorted order, not document order, which decides which of several
// errors is met first.
void ReadFields(const TypeInfo& info, const Json& object, void* target, ReadContext& ctx,
                std::initializer_list<const char*> skip) {
    if (!object.is_object()) return ctx.Fail("expected an object");
    for (auto it = object.begin(); it != object.end() && !ctx.Failed(); ++it) {
        bool skipped = false;
        for (const char* k : skip)
            if (it.key() == k) skipped = true;
        if (skipped) continue;
        const FieldInfo* field = info.FindField(it.key());
        // Entered before the null test so that the message for an unknown field carries its path
        // too.
        Scope scope(ctx, it.key());
        if (!field) {
            ctx.Fail("unknown field of " + info.name);
            return;
        }
        field->read(it.value(), target, ctx);
    }
    for (auto& field : info.fields) {
        if (ctx.Failed()) return;
        // Presence is tested on the JSON, so a null value or a skipped key still counts as given.
        if (!field.required || object.contains(field.name)) continue;
        Scope scope(ctx, field.name);
        ctx.Fail("missing: " + info.name + " needs this field");
    }
    // References put off with Defer are not resolved yet when the check runs.
    if (!ctx.Failed() && info.check) info.check(object, target, ctx);
}

void ReadBool(const Json& j, bool& v, ReadContext& ctx) {
    if (!j.is_boolean()) return ctx.Fail("expected true or false");
    v = j.get<bool>();
}

void ReadInteger(const Json& j, long long& v, long long lo, long long hi, ReadContext& ctx) {
    if (j.is_number_integer()) {
        if (j.is_number_unsigned()) {
            // Compared as unsigned, so a number too big for long long cannot wrap to a negative
            // one and pass. Callers give a `lo` of zero or less, so only the upper bound matters
            // here.
            auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(hi)) return ctx.Fail("integer out of range");
            v = static_cast<long long>(u);
            return;
        }
        long long x = j.get<long long>();
        if (x < lo || x > hi) return ctx.Fail("integer out of range");
        v = x;
        return;
    }
    if (j.is_number_float()) {
        double d = j.get<double>();
        // Whole numbers written as reals are accepted: 3.0 gives 3, while 3.5 falls through to the
        // error.
        if (std::floor(d) == d && d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) {
            v = static_cast<long long>(d);
            return;
        }
    }
    ctx.Fail("expected an integer");
}

void ReadReal(const Json& j, double& v, ReadContext& ctx) {
    if (!j.is_number()) return ctx.Fail("expected a number");
    v = j.get<double>();
    if (!std::isfinite(v)) ctx.Fail("expected a finite number");
}

void ReadText(const Json& j, std::string& v, ReadContext& ctx) {
    if (!j.is_string()) return ctx.Fail("expected a text");
    v = j.get<std::string>();
}

void ReadFloats(const Json& j, float* out, int count, ReadContext& ctx) {
    if (!j.is_array() || static_cast<int>(j.size()) != count)
        return ctx.Fail("expected an array of " + std::to_string(count) + " numbers");
    // Stops at the first bad element; those before it are already written to `out`.
    for (int i = 0; i < count && !ctx.Failed(); ++i) {
        Scope s(ctx, "[" + std::to_string(i) + "]");
        double d = 0;
        ReadReal(j[static_cast<size_t>(i)], d, ctx);
        out[i] = static_cast<float>(d);
    }
}

void ReadColor(const Json& j, float* rgba, ReadContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        if (s.size() != 7 && s.size() != 9) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        if (s[0] != '#') return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        // Alpha is opaque unless a fourth pair overwrites it. "#FF8000" gives 255/255 = 1, 128/255
        // = about 0.502, 0 and alpha 1. The length test above leaves an even number of digits, so
        // s[i + 1] stays inside the text.
        rgba[3] = 1.0f;
        for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
            int hi = hex(s[i]), lo = hex(s[i + 1]);
            if (hi < 0 || lo < 0) return ctx.Fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
            rgba[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return;
    }
    if (j.is_array() && j.size() == 3) {
        ReadFloats(j, rgba, 3, ctx);
        rgba[3] = 1.0f;
        return;
    }
    // Array numbers are stored as given, not divided by 255. Values of any other shape also end
    // here and get the error for four numbers.
    ReadFloats(j, rgba, 4, ctx);
}

void ReadEnum(const Json& j, std::type_index type, long long& v, ReadContext& ctx) {
    auto* values = Registry::EnumValues(type);
    if (!values) return ctx.Fail("enumeration type is not registered");
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        for (auto& [n, x] : *values)
            if (n == s) {
                v = x;
                return;
            }
        return ctx.Fail("\"" + s + "\" is not a value of " + Registry::EnumName(type));
    }
    // A number is accepted only if it equals a registered value, so a cast to the enumeration
    // never yields an unlisted one.
    if (j.is_number_integer()) {
        long long x = j.get<long long>();
        for (auto& [n, y] : *values)
            if (y == x) {
                v = x;
                return;
            }
        return ctx.Fail(std::to_string(x) + " is not a value of " + Registry::EnumName(type));
    }
    ctx.Fail("expected a name of " + Registry::EnumName(type));
}

// Tests the raw JSON before the field is read. For an array each direct element is tested, but the
// message names the field without an index.
void CheckRange(const Json& j, double min, double max, ReadContext& ctx) {
    // Whole bounds are written as integers: "between 0 and 99", not "0.0 and 99.0".
    auto text = [](double v) {
        // Below 1e15 a whole double converts to long long exactly; other bounds, such as 0.5, are
        // printed as JSON numbers.
        return std::floor(v) == v && std::fabs(v) < 1e15 ? std::to_string(static_cast<long long>(v)) : Json(v).dump();
    };
    auto check = [&](const Json& x) {
        // Non-numbers pass here, so that the field's own reader reports the wrong type.
        if (!x.is_number()) return;
        double d = x.get<double>();
        if (d < min || d > max) {
            std::string bound = std::isinf(max) ? "at least " + text(min) : "between " + text(min) + " and " + text(max);
            ctx.Fail("value " + x.dump() + " out of range: must be " + bound);
        }
    };
    if (j.is_array())
        for (auto& x : j) check(x);
    else
        check(j);
}

}  // namespace engine::reflect
