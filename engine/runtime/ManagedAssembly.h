#pragma once
// Handles of loaded managed code: an assembly, a type in it, a method of that type. They are plain values that
// stay valid for the whole process (loaded assemblies are never unloaded). Made only by ManagedRuntime.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Why a public static parameterless method could not be used, or Found.
enum class MethodLookup {
    Found,
    NoSuchMethod,   // the type declares no method of that name
    NotPublic,      // the only methods of that name are not public
    NotStatic,      // a public method of that name exists, but no static one
    Overloaded,     // more than one public static method of that name
    HasParameters,  // the one public static method of that name takes parameters
};
const char* MethodLookupName(MethodLookup lookup);

// The outcome of calling managed code: either it returned, or it raised an exception that was caught.
struct InvokeResult {
    bool ok = false;
    std::string exceptionType;  // full name of the exception's type, such as "System.InvalidOperationException"
    std::string report;         // the exception's full text: type, message and stack trace
};

class ManagedMethod {
public:
    const std::string& Name() const { return name; }
    // Calls the method with no target and no arguments; the result, if any, is dropped. A managed exception is
    // caught and reported, never let through to end the process.
    InvokeResult Invoke() const;

private:
    friend class ManagedType;
    void* method = nullptr;
    std::string name;
};

class ManagedType {
public:
    struct MethodResult {
        MethodLookup lookup = MethodLookup::NoSuchMethod;
        std::optional<ManagedMethod> method;  // set when lookup is Found
    };

    const std::string& Name() const { return name; }
    // Among the methods this type itself declares (inherited ones are not looked at), the public static method
    // `methodName` (exact case) without parameters.
    MethodResult FindPublicStaticMethod(std::string_view methodName) const;

private:
    friend class ManagedAssembly;
    void* klass = nullptr;
    std::string name;
};

class ManagedAssembly {
public:
    // The assembly's simple name, such as "Assembly-Logic".
    const std::string& Name() const { return name; }
    // The type of that exact name (case included) declared outside any namespace; none when there is none.
    std::optional<ManagedType> FindType(std::string_view typeName) const;

    bool operator==(const ManagedAssembly& other) const { return assembly == other.assembly; }

private:
    friend class ManagedRuntime;
    void* assembly = nullptr;
    std::string name;
};

}  // namespace engine
