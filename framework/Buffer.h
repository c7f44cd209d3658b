#pragma once
#include <cstdint>
#include <vector>

// A byte buffer with bit counters (the read and write positions are kept but unused).
class Buffer {
public:
    std::vector<uint8_t> data;
    int32_t dataBitSize = 0;
    int32_t readBitPos = 0;
    int32_t writeBitPos = 0;

    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    void SetData(const void* bytes, int32_t length);
    const uint8_t* GetDataPtr() const { return data.empty() ? nullptr : data.data(); }
    uint8_t* GetDataPtr() { return data.empty() ? nullptr : data.data(); }
    int32_t GetDataLen() const { return (dataBitSize + 7) / 8; }
};
