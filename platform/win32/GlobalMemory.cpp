/*
 * Hands out zeroed heap blocks and finds them again by handle in a map guarded by one mutex.
 * GlobalLock only turns a handle into an address and counts nothing, so that address stays valid
 * until GlobalFree, whether or not GlobalUnlock is called.
 */
#include "platform/win32/GlobalMemory.h"
#include "platform/win32/Errors.h"

#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
};

std::mutex gMutex;
// A fixed block's handle is its memory; a movable block's handle is its record.
std::map<HGLOBAL, std::unique_ptr<Block>> gBlocks;

// The caller must hold gMutex, also while it uses the returned block.
Block* Find(HGLOBAL memory)
{
    auto it = gBlocks.find(memory);
    return it == gBlocks.end() ? nullptr : it->second.get();
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    auto block = std::make_unique<Block>();
    try {
        // A request for 0 bytes gets 1, so a fixed block has a real address as its handle;
        // GlobalSize then reports 1.
        block->bytes.assign(bytes ? bytes : 1, 0); // always zeroed, GMEM_ZEROINIT or not
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Moving the unique_ptr into the map moves neither the record nor its bytes, so both kinds of
    // handle stay valid.
    HGLOBAL handle = (flags & GMEM_MOVEABLE) ? static_cast<HGLOBAL>(block.get()) : block->bytes.data();
    std::lock_guard<std::mutex> lock(gMutex);
    gBlocks[handle] = std::move(block);
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Block* block = Find(memory);
    if (!block) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return block->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!Find(memory))
        SetLastError(ERROR_INVALID_HANDLE);
    // FALSE means "no longer locked", which is always so.
    return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Block* block = Find(memory);
    // Live blocks hold at least one byte, so 0 can only mean an unknown handle.
    return block ? block->bytes.size() : 0;
}

// Null means success; a refused handle is returned unchanged.
HGLOBAL GlobalFree(HGLOBAL memory)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (!gBlocks.erase(memory)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    return nullptr;
}
