/*
 * Finds a type in a loaded Mono assembly, picks one of its public static methods without
 * parameters and runs it. Each stage hands its raw Mono pointer to the next: FindType fills a
 * ManagedType, FindPublicStaticMethod a ManagedMethod, and Invoke calls that. Failures come back
 * as values: an empty optional, a MethodLookup reason, or the type and text of the managed
 * exception.
 */
#include "engine/runtime/ManagedAssembly.h"

#include <mono/jit/jit.h>
#include <mono/metadata/appdomain.h>
#include <mono/metadata/assembly.h>
#include <mono/metadata/attrdefs.h>
#include <mono/metadata/class.h>
#include <mono/metadata/loader.h>
#include <mono/metadata/metadata.h>
#include <mono/metadata/object.h>

namespace engine {
namespace {

// Mono allocates the UTF-8 copy, so it is freed with mono_free once the text is in the string. A
// null text gives an empty one.
std::string TakeMonoText(MonoString* text) {
    if (!text) return {};
    char* utf8 = mono_string_to_utf8(text);
    std::string out = utf8 ? utf8 : "";
    mono_free(utf8);
    return out;
}

std::string FullClassName(MonoClass* klass) {
    std::string space = mono_class_get_namespace(klass);
    std::string name = mono_class_get_name(klass);
    return space.empty() ? name : space + "." + name;
}

// The exception's own ToString(): type, message and stack trace. Called through the invoke path, because
// mono_object_to_string aborts the process on this Mono when ToString runs a static constructor.
std::string ExceptionText(MonoObject* exception, const std::string& typeName) {
    // Looked up once, on the base exception class; the virtual lookup then finds the override of
    // the actual exception. If ToString itself throws, secondary is set and the type name stands
    // in for the text.
    static MonoMethod* toString = mono_class_get_method_from_name(mono_get_exception_class(), "ToString", 0);
    MonoMethod* method = toString ? mono_object_get_virtual_method(exception, toString) : nullptr;
    MonoObject* secondary = nullptr;
    MonoObject* text = method ? mono_runtime_invoke(method, exception, nullptr, &secondary) : nullptr;
    if (!text || secondary) return typeName + " (its text could not be read)";
    return TakeMonoText(reinterpret_cast<MonoString*>(text));
}

}  // namespace

const char* MethodLookupName(MethodLookup lookup) {
    switch (lookup) {
        case MethodLookup::Found: return "Found";
        case MethodLookup::NoSuchMethod: return "NoSuchMethod";
        case MethodLookup::NotPublic: return "NotPublic";
        case MethodLookup::NotStatic: return "NotStatic";
        case MethodLookup::Overloaded: return "Overloaded";
        case MethodLookup::HasParameters: return "HasParameters";
    }
    // Reached only by a value outside the enumeration.
    return "Unknown";
}

std::optional<ManagedType> ManagedAssembly::FindType(std::string_view typeName) const {
    // Mono needs a terminated string, which a string_view does not promise.
    const std::string name(typeName);
    MonoImage* image = mono_assembly_get_image(static_cast<MonoAssembly*>(assembly));
    MonoClass* klass = mono_class_from_name(image, "", name.c_str());
    if (!klass) return std::nullopt;
    ManagedType type;
    type.klass = klass;
    type.name = name;
    return type;
}

// Counts every method of that name before deciding, so the answer does not depend on their order.
// A public static one takes precedence: one beside a private overload is still found, but two are
// Overloaded even if just one has no parameters. With no match the result keeps its initial lookup
// value.
ManagedType::MethodResult ManagedType::FindPublicStaticMethod(std::string_view methodName) const {
    MethodResult result;
    int publicStatic = 0, publicInstance = 0, other = 0;
    MonoMethod* candidate = nullptr;
    // Mono keeps its place in the iteration here; it must start as null.
    void* iterator = nullptr;
    while (MonoMethod* m = mono_class_get_methods(static_cast<MonoClass*>(klass), &iterator)) {
        if (methodName != mono_method_get_name(m)) continue;
        uint32_t implFlags = 0;
        uint32_t flags = mono_method_get_flags(m, &implFlags);
        bool isPublic = (flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC;
        bool isStatic = (flags & MONO_METHOD_ATTR_STATIC) != 0;
        if (isPublic && isStatic) {
            ++publicStatic;
            candidate = m;
        } else if (isPublic) {
            ++publicInstance;
        } else {
            ++other;
        }
    }
    if (publicStatic > 1) {
        result.lookup = MethodLookup::Overloaded;
    } else if (publicStatic == 1) {
        if (mono_signature_get_param_count(mono_method_signature(candidate)) != 0) {
            result.lookup = MethodLookup::HasParameters;
        } else {
            ManagedMethod method;
            method.method = candidate;
            method.name = std::string(methodName);
            result.method = std::move(method);
            result.lookup = MethodLookup::Found;
        }
    } else if (publicInstance > 0) {
        result.lookup = MethodLookup::NotStatic;
    } else if (other > 0) {
        result.lookup = MethodLookup::NotPublic;
    }
    return result;
}

// Passing no object and no arguments is right only for the static, parameterless methods that
// FindPublicStaticMethod accepts. The method's return value is dropped.
InvokeResult ManagedMethod::Invoke() const {
    InvokeResult result;
    MonoObject* exception = nullptr;
    // With the last argument given, Mono stores a managed exception there instead of leaving it
    // unhandled.
    mono_runtime_invoke(static_cast<MonoMethod*>(method), nullptr, nullptr, &exception);
    if (!exception) {
        result.ok = true;
        return result;
    }
    // The type name is read first because ExceptionText falls back on it.
    result.exceptionType = FullClassName(mono_object_get_class(exception));
    result.report = ExceptionText(exception, result.exceptionType);
    return result;
}

}  // namespace engine
