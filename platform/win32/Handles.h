#pragma once
// Win32 stand-in, kernel handles: CloseHandle for every object behind a HANDLE (open files,
// file mappings, mutexes). Handles are numbers in a table, so a stale or foreign handle is
// refused rather than followed. Other stand-ins add objects by deriving from
// platform::KernelObject.
// Not provided: DuplicateHandle, inheritance, waiting on handles.
#include "platform/win32/WinTypes.h"

#include <memory>

BOOL CloseHandle(HANDLE handle);

namespace platform {

struct KernelObject {
    virtual ~KernelObject() = default;
};

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object);
// The live object behind a handle, or null.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

template <typename T> std::shared_ptr<T> LookupHandleAs(HANDLE handle)
{
    return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

} // namespace platform
