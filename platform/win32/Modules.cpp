/*
 * Answers the dynamic library calls from a table that maps module names to tables of entry points
 * compiled into the program. A lookup by name yields the address of the module's table entry as
 * its handle, and later calls accept a handle only if it is still the address of an entry that has
 * entry points. Overrides swap the pointer inside an entry and leave the entry in place, so
 * handles keep their value across an override and a reset. One lock guards the table, which is
 * built by the first call that needs it.
 */
#include "platform/win32/Modules.h"
#include "platform/win32/Errors.h"
#include "platform/win32/Shell.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Version.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

struct Module {
    const platform::ProcTable* procs = nullptr; // null: no stand-in provides the module
};

struct ModuleTable {
    std::mutex mutex;
    // Keyed by the lower-case base name; nodes never move, so a Module's address is its handle.
    std::map<std::string, Module> modules;
};

// Function addresses are kept as void* so one map can hold every signature. GetProcAddress casts
// them back to FARPROC, and the caller must cast to the real type before calling.
template <typename F> void* Proc(F* function) { return reinterpret_cast<void*>(function); }

const platform::ProcTable& User32Procs()
{
    static const platform::ProcTable table = {{"GetLastInputInfo", Proc(&GetLastInputInfo)}};
    return table;
}

const platform::ProcTable& Shell32Procs()
{
    static const platform::ProcTable table = {{"SHGetFolderPathA", Proc(&SHGetFolderPathA)}};
    return table;
}

const platform::ProcTable& VersionProcs()
{
    static const platform::ProcTable table = {
        {"GetFileVersionInfoSizeA", Proc(&GetFileVersionInfoSizeA)},
        {"GetFileVersionInfoA", Proc(&GetFileVersionInfoA)},
        {"VerQueryValueA", Proc(&VerQueryValueA)},
    };
    return table;
}

void FillDefaults(std::map<std::string, Module>& modules)
{
    // Clears every entry first, so a module that only an override added is unavailable after a
    // reset. Entries are not erased, because their addresses have been given out as handles.
    for (auto& entry : modules)
        entry.second.procs = nullptr;
    modules["user32.dll"].procs = &User32Procs();
    modules["shell32.dll"].procs = &Shell32Procs();
    // Both names share one table of entry points but have different handles.
    modules["shfolder.dll"].procs = &Shell32Procs();
    modules["version.dll"].procs = &VersionProcs();
    modules["dsound.dll"].procs = &platform::DSoundModuleProcs();
    modules["bass.dll"].procs = &platform::BassModuleProcs();
}

// Filled on first use, so the stand-ins' own tables are complete by then.
ModuleTable& Table()
{
    static ModuleTable* table = [] {
        auto* t = new ModuleTable;
        FillDefaults(t->modules);
        return t;
    }();
    return *table;
}

// A folder prefix ('\\' or '/') is ignored; the rest is compared without case.
std::string BaseName(LPCSTR name)
{
    // "C:\Windows\USER32.DLL" becomes "user32.dll". A name that ends in a slash becomes empty and
    // matches no built-in module.
    std::string text = name;
    size_t slash = text.find_last_of("\\/");
    if (slash != std::string::npos)
        text = text.substr(slash + 1);
    // tolower is undefined for negative values, so the char goes through unsigned char.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only its address matters: it is a unique, non-null handle for the program itself. It is not in
// the table, so GetProcAddress and FreeLibrary refuse it.
char gInstanceTag;
HMODULE InstanceHandle() { return reinterpret_cast<HMODULE>(&gInstanceTag); }

HMODULE Find(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.modules.find(BaseName(name));
    if (it == table.modules.end() || !it->second.procs) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<HMODULE>(&it->second);
}

// Caller holds the table's lock.
const Module* Lookup(ModuleTable& table, HMODULE module)
{
    // Compares addresses and never follows the handle, so a handle that did not come from this
    // table is rejected without being read. An entry whose entry points were taken away counts as
    // unknown too.
    for (const auto& entry : table.modules)
        if (reinterpret_cast<HMODULE>(const_cast<Module*>(&entry.second)) == module && entry.second.procs)
            return &entry.second;
    return nullptr;
}

} // namespace

HMODULE LoadLibraryA(LPCSTR name) { return Find(name); }

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name)
        return InstanceHandle();
    return Find(name);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    if (!module || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    const Module* found = Lookup(table, module);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Entry-point names are matched with case, unlike module names.
    auto it = found->procs->find(procName);
    if (it == found->procs->end() || !it->second) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(it->second);
}

// Only checks the handle: the module stays usable afterwards, however often it is freed.
BOOL FreeLibrary(HMODULE module)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (!module || !Lookup(table, module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    // Null and the instance handle both mean the executable and need no lookup.
    if (module && module != InstanceHandle()) {
        ModuleTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        if (!Lookup(table, module)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return 0;
        }
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string& path = platform::ExecutablePath();
    // As the platform does: a path that does not fit is cut, terminated, and reported with
    // the buffer's size.
    if (path.size() >= size) {
        // With a 20-character path, a size of 20 copies 19 characters and the terminator and
        // returns 20. A size of 21 fits the whole path and also returns 20, but sets no error.
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

namespace platform {

const std::string& ExecutablePath()
{
    static const std::string path = [] {
        char buffer[PATH_MAX];
        // readlink writes no terminator, so the string is built from the returned length. On
        // failure the path is empty, and that result is kept for the life of the process.
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

// Keeps the pointer, not a copy: the table must outlive the override. A name not seen before gets
// a new entry.
void OverrideBuiltinModule(const std::string& name, const ProcTable* procs)
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.modules[BaseName(name.c_str())].procs = procs;
}

void ResetBuiltinModules()
{
    ModuleTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    FillDefaults(table.modules);
}

} // namespace platform
