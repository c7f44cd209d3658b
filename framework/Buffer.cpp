/*
 * Empties a byte buffer or replaces its contents with a copy, keeping the bit count matched; a
 * non-positive length leaves it empty.
 */
#include "framework/Buffer.h"

#include <cstring>

void Buffer::Clear()
{
    data.clear();
    dataBitSize = 0;
    readBitPos = 0;
    writeBitPos = 0;
}

void Buffer::SetData(const void* bytes, int32_t length)
{
    data.clear();
    if (length > 0) {
        data.resize(static_cast<size_t>(length));
        std::memcpy(data.data(), bytes, static_cast<size_t>(length));
    }
    dataBitSize = length > 0 ? length * 8 : 0;
}
