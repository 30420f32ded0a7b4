#pragma once
// Plain value pairs and triples, copied on assignment and compared field by field.
#include <utility>

template <class T1, class T2>
struct Set2 {
    T1 value1{};
    T2 value2{};

    Set2() = default;
    Set2(T1 v1, T2 v2) : value1(std::move(v1)), value2(std::move(v2)) {}

    bool operator==(const Set2&) const = default;

    // Registers the instance as a document record; defined for the instances that documents author.
    static void RegisterType();
};

template <class T1, class T2, class T3>
struct Set3 {
    T1 value1{};
    T2 value2{};
    T3 value3{};

    Set3() = default;
    Set3(T1 v1, T2 v2, T3 v3) : value1(std::move(v1)), value2(std::move(v2)), value3(std::move(v3)) {}

    bool operator==(const Set3&) const = default;
};
