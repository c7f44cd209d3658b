#pragma once
#include <cstdint>

// An object taken out of the widget tree, deleted once the loop-step nesting is back at the
// depth where it was queued. The deleter remembers the object's static type, so the list can
// delete through the virtual destructor without seeing the widget classes.
struct SafeDeleteEntry {
    int32_t depth = 0;
    void* object = nullptr;
    void (*destroy)(void* object) = nullptr;

    template <typename T> static SafeDeleteEntry For(int32_t depth, T* object)
    {
        return {depth, object, [](void* p) { delete static_cast<T*>(p); }};
    }
};
