/*
 * Maps handle numbers to shared kernel objects under one mutex. RegisterHandle issues a number,
 * LookupHandle returns a share of the object, and CloseHandle drops the table's share, so an
 * object still in use elsewhere survives the closing of its handle.
 */
#include "platform/win32/Handles.h"
#include "platform/win32/Errors.h"

#include <map>
#include <mutex>

namespace {

struct HandleTable {
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<platform::KernelObject>> objects;
    // Handles run 0x104, 0x108, 0x10C and are not reissued after closing, so an old number cannot
    // reach a newer object.
    uintptr_t next = 0x104;
};

HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}

} // namespace

BOOL CloseHandle(HANDLE handle)
{
    // Outlives the lock below, so a destructor that closes other handles does not deadlock.
    std::shared_ptr<platform::KernelObject> doomed;
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    doomed = std::move(it->second);
    table.objects.erase(it);
    return TRUE;
}

namespace platform {

HANDLE RegisterHandle(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    uintptr_t value = table.next;
    table.next += 4;
    table.objects[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

} // namespace platform
