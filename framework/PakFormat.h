#pragma once
// The archive layout, shared by the reader (PakInterface) and the writer (PakWriter).
// Little-endian: magic, version, directory records (flags, name length, name, size, file
// time) ended by a record whose flags have bit 7 set, then the data back to back. Every
// byte of the file is stored exclusive-ored with the key.
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
constexpr uint8_t kPakScrambleKey = 0xF7;
constexpr uint8_t kPakEndOfDirectory = 0x80;
constexpr size_t kPakHeaderSize = 8;
constexpr size_t kPakMaxNameLength = 255;
// Flags, name length, size, file time: a record's bytes besides its name.
constexpr size_t kPakRecordFixedSize = 1 + 1 + 4 + 8;

// to[i] = from[i] ^ key for n bytes (from may equal to). Sixteen bytes a step (SSE2 is in
// every x86-64 processor), four steps a round: reading an archive entry runs at the speed of
// a copy.
inline void XorWithPakKey(const uint8_t* from, uint8_t* to, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i key = _mm_set1_epi8(static_cast<char>(kPakScrambleKey));
    for (; i + 64 <= n; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_xor_si128(a, key));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 16), _mm_xor_si128(b, key));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 32), _mm_xor_si128(c, key));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 48), _mm_xor_si128(d, key));
    }
#endif
    constexpr uint64_t kWideKey = 0x0101010101010101ull * kPakScrambleKey;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        std::memcpy(&word, from + i, sizeof(word));
        word ^= kWideKey;
        std::memcpy(to + i, &word, sizeof(word));
    }
    for (; i < n; ++i)
        to[i] = static_cast<uint8_t>(from[i] ^ kPakScrambleKey);
}
