#pragma once
#include "framework/CriticalSection.h"

#include <map>
#include <string>

// A named-content table: an ordered map from a case-sensitive wide name to a value. Looking up
// a missing name inserts it with the value type's default, as every reader of the tables
// expects. The loading thread fills the tables while the main thread reads them, so every
// operation takes the table's lock (writers on other threads use Set, which stores under
// the lock); entries are never moved by an insert, so a reference
// handed out stays valid until that entry is erased.
template <typename V>
class ContentTable {
public:
    using Map = std::map<std::wstring, V>;

    V& operator[](const std::wstring& name)
    {
        ScopedLock lock(mLock);
        return mMap[name];
    }

    // The stored value, without inserting a missing name.
    bool TryGet(const std::wstring& name, V* out) const
    {
        ScopedLock lock(mLock);
        auto it = mMap.find(name);
        if (it == mMap.end())
            return false;
        if (out)
            *out = it->second;
        return true;
    }

    bool Contains(const std::wstring& name) const { return TryGet(name, nullptr); }

    void Set(const std::wstring& name, const V& value)
    {
        ScopedLock lock(mLock);
        mMap[name] = value;
    }

    bool Erase(const std::wstring& name)
    {
        ScopedLock lock(mLock);
        return mMap.erase(name) != 0;
    }

    void Clear()
    {
        ScopedLock lock(mLock);
        mMap.clear();
    }

    size_t Size() const
    {
        ScopedLock lock(mLock);
        return mMap.size();
    }

    // Calls fn(name, value) for every entry in name order, under the lock; fn must not
    // add to or erase from this table.
    template <typename Fn>
    void ForEach(Fn fn)
    {
        ScopedLock lock(mLock);
        for (auto& entry : mMap)
            fn(entry.first, entry.second);
    }

    // For longer walks: hold GetLock() while using Entries().
    CriticalSection& GetLock() const { return mLock; }
    Map& Entries() { return mMap; }
    const Map& Entries() const { return mMap; }

private:
    mutable CriticalSection mLock;
    Map mMap;
};
