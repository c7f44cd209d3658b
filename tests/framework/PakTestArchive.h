/*
 * Turns a list of records into archive bytes in stages: Plain lays out the directory and data,
 * Scrambled encodes the result, and WriteArchive does both and saves the file. Tests that need a
 * damaged archive call the stages themselves and alter the bytes in between.
 */
#pragma once
// Archives built byte by byte for the tests, independent of PakWriter.
#include "framework/PakFormat.h"
#include "tests/support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace paktest {

struct Record {
    std::string name;
    std::string data;
    uint32_t timeLow = 0;
    uint32_t timeHigh = 0;
};

inline void PutLE32(std::string* out, uint32_t value)
{
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i)
        out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Header, directory records with the sizes of their data, the end byte, the data.
inline std::string Plain(const std::vector<Record>& records, uint32_t magic = kPakMagic, uint32_t version = kPakVersion)
{
    std::string out;
    PutLE32(&out, magic);
    PutLE32(&out, version);
    for (const Record& r : records) {
        out.push_back(0);
        // The length has a single byte, so names must stay within 255 bytes.
        out.push_back(static_cast<char>(r.name.size()));
        out += r.name;
        PutLE32(&out, static_cast<uint32_t>(r.data.size()));
        PutLE32(&out, r.timeLow);
        PutLE32(&out, r.timeHigh);
    }
    out.push_back(static_cast<char>(kPakEndOfDirectory));
    // No offsets are stored. The data must follow in record order, because positions come from
    // adding up the sizes.
    for (const Record& r : records)
        out += r.data;
    return out;
}

inline std::string Scrambled(std::string bytes)
{
    // XOR with the same key undoes itself, so applying this twice restores the bytes.
    for (char& c : bytes)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ kPakScrambleKey);
    return bytes;
}

inline bool WriteArchive(const std::string& path, const std::vector<Record>& records)
{
    return ovltest::WriteFile(path, Scrambled(Plain(records)));
}

} // namespace paktest
