/*
 * Lists the ELF objects loaded in the process and maps a run-time address to one of their
 * segments. RefreshLoadedModules walks the loader's list, lets AddObject fill the table that is
 * not published, then switches the published index. CopyLoadedModules takes a snapshot of that
 * table into the caller's array, and FindModuleForAddress searches such a snapshot without
 * touching the shared tables.
 */
#include "platform/symbols/LoadedModules.h"

#include "platform/symbols/FaultFilter.h"

#include <atomic>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
// Two tables: the handler reads the published one while a refresh fills the other.
LoadedModule gTables[2][kMaxModules];
int gCounts[2];
// Holds -1 until the first refresh has finished, then the index (0 or 1) of the table to read.
std::atomic<int> gPublished{-1};
std::mutex gRefreshLock;

struct Collecting {
    LoadedModule* rows;
    int count;
};

int AddObject(dl_phdr_info* info, size_t, void* data)
{
    auto* collecting = static_cast<Collecting*>(data);
    // A nonzero return ends dl_iterate_phdr, so objects beyond the last row are left out.
    if (collecting->count >= kMaxModules)
        return 1;
    LoadedModule& row = collecting->rows[collecting->count];
    row = LoadedModule();
    const char* name = info->dlpi_name;
    if (collecting->count == 0 || !name || !*name) {
        // The program itself has no name in the loader's list.
        const ssize_t length = readlink("/proc/self/exe", row.path, sizeof(row.path) - 1);
        // readlink adds no terminator, hence the byte kept free above; when it fails the path is
        // empty.
        row.path[length > 0 ? length : 0] = 0;
    } else {
        FaultCopyText(row.path, sizeof(row.path), name, std::strlen(name));
    }
    row.base = info->dlpi_addr;
    for (int i = 0; i < info->dlpi_phnum && row.segmentCount < kMaxModuleSegments; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        ModuleSegment& segment = row.segments[row.segmentCount++];
        segment.start = header.p_vaddr;
        segment.size = header.p_memsz > header.p_filesz ? header.p_memsz : header.p_filesz;
    }
    // The vDSO has a name but no file; an object without segments holds no address.
    if (row.segmentCount > 0)
        ++collecting->count;
    return 0;
}
} // namespace

void RefreshLoadedModules()
{
    std::lock_guard<std::mutex> lock(gRefreshLock);
    const int target = gPublished.load() == 0 ? 1 : 0;
    Collecting collecting{gTables[target], 0};
    dl_iterate_phdr(AddObject, &collecting);
    gCounts[target] = collecting.count;
    // Stored last, so a reader that sees the new index also sees the rows and count written before
    // it.
    gPublished.store(target);
}

int CopyLoadedModules(LoadedModule* modules, int capacity)
{
    const int published = gPublished.load();
    if (published < 0)
        return 0;
    const int count = gCounts[published] < capacity ? gCounts[published] : capacity;
    std::memcpy(static_cast<void*>(modules), gTables[published], sizeof(LoadedModule) * static_cast<size_t>(count));
    return count;
}

const LoadedModule* FindModuleForAddress(const LoadedModule* modules, int count, uint64_t address,
                                         uint32_t* segment, uint32_t* offset)
{
    for (int m = 0; m < count; ++m) {
        const LoadedModule& row = modules[m];
        // Skipping these keeps the unsigned subtraction from wrapping. With base 0x5000 and a
        // segment at 0x1000 of size 0x200, address 0x6010 becomes file address 0x1010, offset
        // 0x10.
        if (address < row.base)
            continue;
        const uint64_t fileAddress = address - row.base;
        for (int s = 0; s < row.segmentCount && s < kMaxModuleSegments; ++s) {
            const ModuleSegment& part = row.segments[s];
            if (fileAddress >= part.start && fileAddress < part.start + part.size) {
                *segment = static_cast<uint32_t>(s + 1);
                *offset = static_cast<uint32_t>(fileAddress - part.start);
                return &row;
            }
        }
    }
    return nullptr;
}

} // namespace platform
