#pragma once
// The archive layout, shared by the reader (PakInterface) and the writer (PakWriter).
// Little-endian: magic, version, directory records (flags, name length, name, size, file
// time) ended by a record whose flags have bit 7 set, then the data back to back. Every
// byte of the file is stored exclusive-ored with the key.
#include <cstddef>
#include <cstdint>

constexpr uint32_t kPakMagic = 0xBAC04AC0u;
constexpr uint32_t kPakVersion = 0;
constexpr uint8_t kPakScrambleKey = 0xF7;
constexpr uint8_t kPakEndOfDirectory = 0x80;
constexpr size_t kPakHeaderSize = 8;
constexpr size_t kPakMaxNameLength = 255;
// Flags, name length, size, file time: a record's bytes besides its name.
constexpr size_t kPakRecordFixedSize = 1 + 1 + 4 + 8;
