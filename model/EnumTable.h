#pragma once
// A table indexed by an enumeration (sprites by resource, tile templates by terrain). A document that gives
// fewer than `Required` entries, or an empty one among them, is a load error naming the field.
#include <vector>

template <class T, int Required>
struct EnumTable {
    static constexpr int required = Required;
    std::vector<T> entries;

    // The entry at the enumeration value's position, or none outside the table.
    template <class E>
    const T* At(E value) const {
        int index = static_cast<int>(value);
        if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
        return &entries[static_cast<size_t>(index)];
    }
    size_t size() const { return entries.size(); }
};
