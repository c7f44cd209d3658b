#pragma once
// The archive layout, shared by the reader (PakInterface) and the writer (PakWriter).
// Little-endian: magic, version, directory records (flags, name length, name, size, file
// time) ended by a record whose flags have bit 7 set, then the data back to back. Every
// byte of the file is stored exclusive-ored with the key.
#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
constexpr uint8_t kPakScrambleKey = 0xF7;
constexpr uint8_t kPakEndOfDirectory = 0x80;
constexpr size_t kPakHeaderSize = 8;
constexpr size_t kPakMaxNameLength = 255;
// Flags, name length, size, file time: a record's bytes besides its name.
constexpr size_t kPakRecordFixedSize = 1 + 1 + 4 + 8;

// to[i] = from[i] ^ key for n bytes (from may equal to). Eight bytes at a time: reading an
// archive entry runs at the speed of a copy.
inline void XorWithPakKey(const uint8_t* from, uint8_t* to, size_t n)
{
    constexpr uint64_t kWideKey = 0x0101010101010101ull * kPakScrambleKey;
    size_t i = 0;
    for (; i + 32 <= n; i += 32) {
        uint64_t words[4];
        std::memcpy(words, from + i, sizeof(words));
        for (uint64_t& w : words)
            w ^= kWideKey;
        std::memcpy(to + i, words, sizeof(words));
    }
    for (; i < n; ++i)
        to[i] = static_cast<uint8_t>(from[i] ^ kPakScrambleKey);
}
