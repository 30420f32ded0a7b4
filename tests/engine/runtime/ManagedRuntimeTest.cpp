/*
 * Checks that C# assemblies can be loaded from bytes in memory, searched for types and public
 * static methods, and run, with failures handed back as values instead of ending the process. The
 * suite compiles two C# images once and keeps their bytes in static members; helpers then go from
 * assembly to type to method. Managed output is observed by capturing the engine log, which is
 * reset after each test. The last two tests feed unusable images to the two loading calls and
 * check how each refusal is reported.
 */
#include "engine/runtime/ManagedRuntime.h"

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/engine/runtime/ToolFixtures.h"

namespace engine {
namespace {

using tilecards_test::Bytes;
using tilecards_test::CompileCSharp;
using tilecards_test::ScratchDir;

// Compiled together with the managed log source, because Hello and NullDeref call Engine.Log. The
// members of Greeter give one example for each lookup result the tests expect. In this raw string
// the \n stays two characters, so it is the C# compiler that turns it into a newline.
const char* const EntrySource = R"(
public class Greeter
{
    public static void Hello() { Engine.Log.Info("hello from managed code\nsecond line"); }
    public static void Throw() { throw new System.InvalidOperationException("managed failure"); }
    public static void NullDeref() { string s = null; Engine.Log.Info(s.Length.ToString()); }
    public static int Answer() { return 42; }

    static void Hidden() {}
    public void Instance() {}
    public static void Twice() {}
    public static void Twice(int x) {}
    public static void WithParameter(int x) {}
}

public class Base { public static void Inherited() {} }
public class Derived : Base {}

namespace Spaced { public static class Greeter { public static void Hello() {} } }
)";

class ManagedRuntimeTest : public ::testing::Test {
protected:
    // Running mcs is slow compared with the tests, so the images are built once for the suite. The
    // bytes are read into memory, and the tests do not need the files again.
    static void SetUpTestSuite() {
        dir = new ScratchDir;
        library = CompileCSharp(*dir, "Greeter.dll", {EntrySource, tilecards_test::EngineLogSource()});
        // A netmodule is a valid CLI image that has metadata but no assembly manifest, which makes
        // it the borderline input for both loaders.
        module = CompileCSharp(*dir, "Piece.netmodule", {"public class Piece {}"}, "module");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    // A failed compile leaves its byte vector empty. A fatal failure in SetUp makes gtest skip the
    // test body, so no test goes on with missing images.
    void SetUp() override { ASSERT_FALSE(library.empty() || module.empty()) << "the C# fixtures did not compile"; }
    // Undoes the log capture of a test even when an ASSERT left its body early.
    void TearDown() override { Log::ResetToDefault(); }

    static ManagedAssembly LoadGreeter() {
        auto loaded = ManagedRuntime::LoadAssembly(library, "Greeter.dll");
        // EXPECT is used because ASSERT returns void and cannot stand in a function with a result;
        // value_or then supplies an empty assembly.
        EXPECT_TRUE(loaded.assembly) << loaded.error;
        return loaded.assembly.value_or(ManagedAssembly{});
    }
    static ManagedMethod Method(const char* name) {
        auto type = LoadGreeter().FindType("Greeter");
        EXPECT_TRUE(type);
        auto found = type->FindPublicStaticMethod(name);
        EXPECT_EQ(found.lookup, MethodLookup::Found) << name;
        return found.method.value_or(ManagedMethod{});
    }

    static inline ScratchDir* dir = nullptr;
    static inline Bytes library, module;
};

TEST_F(ManagedRuntimeTest, StartsOnceAndStaysReady) {
    std::string error;
    ASSERT_TRUE(ManagedRuntime::Initialize(&error)) << error;
    EXPECT_TRUE(ManagedRuntime::Initialize());
    EXPECT_TRUE(ManagedRuntime::IsReady());
}

TEST_F(ManagedRuntimeTest, LoadsAnAssemblyFromBytesAndRunsItsCodeIntoTheEngineLog) {
    ManagedAssembly assembly = LoadGreeter();
    EXPECT_EQ(assembly.Name(), "Greeter");
    auto log = Log::Capture();
    InvokeResult result = Method("Hello").Invoke();
    ASSERT_TRUE(result.ok) << result.report;
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].level, LogLevel::Info);
    // The managed newline arrives as a backslash and an n, so a message with two lines still makes
    // one log entry.
    EXPECT_EQ(log->Lines()[0].text, "hello from managed code\\nsecond line");
}

TEST_F(ManagedRuntimeTest, LoadingTheSameAssemblyAgainGivesTheFirstOne) {
    EXPECT_EQ(LoadGreeter(), LoadGreeter());
}

TEST_F(ManagedRuntimeTest, AResultOfTheMethodIsDropped) {
    // Answer returns 42, but the caller learns only that the call succeeded.
    EXPECT_TRUE(Method("Answer").Invoke().ok);
}

TEST_F(ManagedRuntimeTest, ManagedExceptionsAreReportedAndTheProcessGoesOn) {
    struct Case {
        const char* method;
        const char* type;
        const char* fragment;
    } cases[] = {
        {"Throw", "System.InvalidOperationException", "managed failure"},
        // Mono turns this one into an exception from a segmentation fault signal.
        {"NullDeref", "System.NullReferenceException", "Object reference not set"},
    };
    for (const auto& c : cases) {
        InvokeResult result = Method(c.method).Invoke();
        EXPECT_FALSE(result.ok) << c.method;
        EXPECT_EQ(result.exceptionType, c.type);
        EXPECT_NE(result.report.find(c.type), std::string::npos) << result.report;
        EXPECT_NE(result.report.find(c.fragment), std::string::npos) << result.report;
        // For the first case this looks for "Greeter.Throw", so the report must contain the
        // managed stack and not just the message.
        EXPECT_NE(result.report.find(std::string("Greeter.") + c.method), std::string::npos)
            << "the report says where it was raised: " << result.report;
    }
    // A normal call after both failures shows that neither the exception nor the signal left the
    // runtime unusable.
    EXPECT_TRUE(Method("Hello").Invoke().ok);
}

TEST_F(ManagedRuntimeTest, MethodLookupTellsApartWhyAMethodCannotBeUsed) {
    auto greeter = LoadGreeter().FindType("Greeter");
    ASSERT_TRUE(greeter);
    struct Case {
        const char* name;
        MethodLookup expected;
    } cases[] = {
        {"Hello", MethodLookup::Found},          {"Missing", MethodLookup::NoSuchMethod},
        {"hello", MethodLookup::NoSuchMethod},   {"Hidden", MethodLookup::NotPublic},
        {"Instance", MethodLookup::NotStatic},   {"Twice", MethodLookup::Overloaded},
        {"WithParameter", MethodLookup::HasParameters},
    };
    for (const auto& c : cases) {
        auto found = greeter->FindPublicStaticMethod(c.name);
        EXPECT_EQ(found.lookup, c.expected) << c.name << ": " << MethodLookupName(found.lookup);
        // A method is handed out exactly when the lookup says Found; for the other results the
        // optional is empty.
        EXPECT_EQ(found.method.has_value(), c.expected == MethodLookup::Found) << c.name;
    }

    auto derived = LoadGreeter().FindType("Derived");
    ASSERT_TRUE(derived);
    EXPECT_EQ(derived->FindPublicStaticMethod("Inherited").lookup, MethodLookup::NoSuchMethod)
        << "only methods the type declares count";
}

TEST_F(ManagedRuntimeTest, TypesAreFoundByExactNameOutsideAnyNamespace) {
    ManagedAssembly assembly = LoadGreeter();
    EXPECT_TRUE(assembly.FindType("Greeter"));
    EXPECT_FALSE(assembly.FindType("greeter"));
    // Even the full name with its namespace is refused, so the lookup of "Greeter" above cannot be
    // confused with the class in Spaced.
    EXPECT_FALSE(assembly.FindType("Spaced.Greeter"));
    EXPECT_FALSE(assembly.FindType("Nothing"));
}

TEST_F(ManagedRuntimeTest, RefusesBytesThatAreNotAnAssembly) {
    struct Case {
        const char* name;
        Bytes bytes;
        const char* fragment;
    } cases[] = {
        {"empty", {}, "no bytes"},
        {"junk", Bytes(300, 0x41), "no DOS header"},
        {"module", module, "without an assembly manifest"},
    };
    for (const auto& c : cases) {
        auto loaded = ManagedRuntime::LoadAssembly(c.bytes, "Broken.dll");
        EXPECT_FALSE(loaded.assembly) << c.name;
        // The error joins a prefix naming the assembly, taken from the caller's argument, with the
        // specific cause checked on the next line.
        EXPECT_NE(loaded.error.find("cannot load assembly 'Broken.dll': "), std::string::npos) << loaded.error;
        EXPECT_NE(loaded.error.find(c.fragment), std::string::npos) << c.name << ": " << loaded.error;
    }
}

TEST_F(ManagedRuntimeTest, MetadataSupplementsMustBeCliAssemblies) {
    Bytes coreLibrary = tilecards_test::ReadBytes(ManagedRuntime::CoreLibraryPath());
    ASSERT_FALSE(coreLibrary.empty());
    // Has the two magic bytes and zeros after them, so it passes a check of the signature alone
    // but holds no PE or CLI headers.
    Bytes mz(256, 0);
    mz[0] = 'M';
    mz[1] = 'Z';
    struct Case {
        const char* name;
        Bytes bytes;
        MetadataLoadResult expected;
    } cases[] = {
        {"core library", coreLibrary, MetadataLoadResult::Ok},
        {"a loaded assembly's image", library, MetadataLoadResult::Ok},
        {"empty", {}, MetadataLoadResult::EmptyImage},
        {"junk", Bytes(1000, 0x5a), MetadataLoadResult::NotCliImage},
        {"only an MZ header", mz, MetadataLoadResult::NotCliImage},
        {"module", module, MetadataLoadResult::NoAssemblyManifest},
    };
    for (const auto& c : cases) {
        int before = ManagedRuntime::MetadataSupplementCount();
        auto result = ManagedRuntime::LoadMetadataSupplement(c.bytes);
        EXPECT_EQ(result, c.expected) << c.name << ": " << MetadataLoadResultName(result);
        // Compared as a difference because the count belongs to the whole process and grows as the
        // cases run: one more for Ok, unchanged for a refusal.
        EXPECT_EQ(ManagedRuntime::MetadataSupplementCount() - before, result == MetadataLoadResult::Ok ? 1 : 0);
    }
    // Pins the number itself, so reordering the enumerators fails here.
    EXPECT_EQ(static_cast<int>(MetadataLoadResult::Ok), 0);
    EXPECT_STREQ(MetadataLoadResultName(MetadataLoadResult::NotCliImage), "NotCliImage");
}

}  // namespace
}  // namespace engine
