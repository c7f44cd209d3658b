#pragma once
// Win32 stand-in, threads and locks: re-entrant critical sections (with TryEnter) over
// POSIX recursive mutexes, interlocked counters, thread priorities (kept per thread, no
// effect on scheduling), the current thread's id.
// The runtime's _beginthread starts a detached POSIX thread (its handle cannot be waited on).
// Not provided: other thread creation, events, waits on handles.
#include "platform/win32/WinTypes.h"

#include <pthread.h>

typedef struct _CRITICAL_SECTION {
    pthread_mutex_t mutex;
} CRITICAL_SECTION, *LPCRITICAL_SECTION;

void InitializeCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);

LONG InterlockedIncrement(LONG volatile* value);
LONG InterlockedDecrement(LONG volatile* value);
LONG InterlockedExchange(LONG volatile* target, LONG value);

#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7fffffff

// The pseudo handle of the calling thread; priorities are recorded per thread.
HANDLE GetCurrentThread();
int GetThreadPriority(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
DWORD GetCurrentThreadId();

// -1 (as an unsigned value) when the thread cannot be started; stackSize 0 is the default.
uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument);
DWORD GetCurrentProcessId();
