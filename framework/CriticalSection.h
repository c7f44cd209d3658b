/*
 * Wraps a Win32 critical section so that entering and leaving pair up through a stack object:
 * ScopedLock enters in its constructor and leaves in its destructor, on an early return too.
 */
#pragma once
#include "platform/win32/Threads.h"

// A re-entrant lock: the holder may enter again and must leave as often.
class CriticalSection {
public:
    CRITICAL_SECTION section;

    CriticalSection() { InitializeCriticalSection(&section); }
    ~CriticalSection() { DeleteCriticalSection(&section); }
    // Win32 does not allow an initialised CRITICAL_SECTION to be copied or moved.
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { EnterCriticalSection(&section); }
    bool TryEnter() { return TryEnterCriticalSection(&section) != FALSE; }
    void Leave() { LeaveCriticalSection(&section); }
};

class ScopedLock {
public:
    CriticalSection* lock;
    // Code that leaves the lock before the scope ends must clear this, or the destructor leaves a
    // second time.
    bool held;

    explicit ScopedLock(CriticalSection* l) : lock(l), held(true) { lock->Enter(); }
    explicit ScopedLock(CriticalSection& l) : ScopedLock(&l) {}
    ~ScopedLock()
    {
        if (held)
            lock->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
};
