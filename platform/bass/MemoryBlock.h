#pragma once
// BASS stand-in: a read position over the caller's memory block, for the decoders' libraries
// that read through callbacks.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::bass {

struct MemoryBlock {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t position = 0;

    size_t Read(void* out, size_t bytes)
    {
        const size_t n = bytes < size - position ? bytes : size - position;
        std::memcpy(out, data + position, n);
        position += n;
        return n;
    }

    // whence as in fseek; false (position unchanged) outside the block.
    bool Seek(int64_t offset, int whence)
    {
        int64_t base = 0;
        if (whence == 1) {
            base = static_cast<int64_t>(position);
        } else if (whence == 2) {
            base = static_cast<int64_t>(size);
        } else if (whence != 0) {
            return false;
        }
        if (offset < -base || offset > static_cast<int64_t>(size) - base) {
            return false;
        }
        position = static_cast<size_t>(base + offset);
        return true;
    }
};

} // namespace platform::bass
