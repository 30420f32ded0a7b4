#pragma once
// A catalogue handle held by a routine and released when the routine ends, however it ends (a routine dies
// with its component). Release() gives it up earlier, at the point the routine's order asks for.
#include <utility>

#include "engine/catalogue/Catalogue.h"

template <class T>
class HeldHandle {
public:
    explicit HeldHandle(engine::CatalogueHandle<T> h) : handle(std::move(h)) {}
    HeldHandle(const HeldHandle&) = delete;
    HeldHandle& operator=(const HeldHandle&) = delete;
    ~HeldHandle() { Release(); }

    const engine::CatalogueHandle<T>& operator*() const { return handle; }
    const engine::CatalogueHandle<T>* operator->() const { return &handle; }
    void Release() {
        if (held && handle.IsValid()) engine::Catalogue::Release(handle);
        held = false;
    }
    // The handle leaves this holder (it is kept elsewhere).
    engine::CatalogueHandle<T> Take() {
        held = false;
        return handle;
    }

private:
    engine::CatalogueHandle<T> handle;
    bool held = true;
};
