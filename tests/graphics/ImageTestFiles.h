#pragma once
// Hand-made picture bytes for the image reader tests.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace imagetest {

inline void PutU16(std::string& out, int v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// An 18-byte TGA header followed by the pixels as little-endian words.
inline std::string TgaBytes(int width, int height, const std::vector<uint32_t>& pixels, int depth = 32,
                            int descriptor = 0x28)
{
    std::string out;
    out.push_back(0); // ID length
    out.push_back(0); // no colour map
    out.push_back(2); // uncompressed true colour
    PutU16(out, 0);
    PutU16(out, 0);
    out.push_back(0);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    out.push_back(static_cast<char>(depth));
    out.push_back(static_cast<char>(descriptor));
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>((p >> (8 * i)) & 0xFF));
    return out;
}

// Packs LZW codes least significant bit first, widening the codes exactly as a decoder does
// (each code after the first since a clear adds a table entry).
class LzwCodes {
public:
    explicit LzwCodes(int minimumCodeSize) : minimum_(minimumCodeSize) { Reset(); }

    int Clear() const { return 1 << minimum_; }
    int End() const { return Clear() + 1; }

    LzwCodes& Code(int code)
    {
        Put(code, width_);
        if (code == Clear()) {
            Reset();
        } else if (code != End()) {
            if (havePrevious_ && next_ < 4096) {
                ++next_;
                if ((next_ & ((1 << width_) - 1)) == 0 && next_ < 4096)
                    ++width_;
            }
            havePrevious_ = true;
        }
        return *this;
    }
    LzwCodes& Codes(std::initializer_list<int> codes)
    {
        for (int c : codes)
            Code(c);
        return *this;
    }

    // The packed bytes, the last partial byte included.
    std::string Bytes() const
    {
        std::string out = bytes_;
        if (bitCount_ > 0)
            out.push_back(static_cast<char>(bits_ & 0xFF));
        return out;
    }

private:
    void Reset()
    {
        width_ = minimum_ + 1;
        next_ = Clear() + 2;
        havePrevious_ = false;
    }
    void Put(int code, int width)
    {
        bits_ |= static_cast<uint64_t>(code) << bitCount_;
        bitCount_ += width;
        while (bitCount_ >= 8) {
            bytes_.push_back(static_cast<char>(bits_ & 0xFF));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    int minimum_;
    int width_ = 0;
    int next_ = 0;
    bool havePrevious_ = false;
    std::string bytes_;
    uint64_t bits_ = 0;
    int bitCount_ = 0;
};

// Data split into sub-blocks of at most 255 bytes, with the terminator.
inline std::string SubBlocks(const std::string& data, bool terminate = true)
{
    std::string out;
    for (size_t i = 0; i < data.size(); i += 255) {
        size_t n = std::min<size_t>(255, data.size() - i);
        out.push_back(static_cast<char>(n));
        out += data.substr(i, n);
    }
    if (terminate)
        out.push_back(0);
    return out;
}

// The colour table bytes of the given 0xRRGGBB colours (their count a power of two >= 2).
inline std::string ColorTable(const std::vector<uint32_t>& colors)
{
    std::string out;
    for (uint32_t c : colors) {
        out.push_back(static_cast<char>((c >> 16) & 0xFF));
        out.push_back(static_cast<char>((c >> 8) & 0xFF));
        out.push_back(static_cast<char>(c & 0xFF));
    }
    return out;
}

// The size bits N of a table with 2^(N+1) entries.
inline int TableSizeBits(size_t entries)
{
    int n = 0;
    while ((2u << n) < entries)
        ++n;
    return n;
}

inline std::string GifHeader(const std::vector<uint32_t>& globalColors, const char* version = "GIF89a")
{
    std::string out = version;
    PutU16(out, 100); // screen size, ignored
    PutU16(out, 100);
    out.push_back(static_cast<char>(globalColors.empty() ? 0 : 0x80 | TableSizeBits(globalColors.size())));
    out.push_back(0);
    out.push_back(0);
    out += ColorTable(globalColors);
    return out;
}

inline std::string GraphicControl(bool transparent, int index)
{
    std::string out = "\x21\xF9";
    out.push_back(4);
    out.push_back(transparent ? 1 : 0);
    PutU16(out, 0);
    out.push_back(static_cast<char>(index));
    out.push_back(0);
    return out;
}

// An image descriptor, its local table and the code stream (already packed).
inline std::string GifImage(int width, int height, int minimumCodeSize, const std::string& codeBytes,
                            bool interlaced = false, const std::vector<uint32_t>& localColors = {})
{
    std::string out = ",";
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, width);
    PutU16(out, height);
    int packed = (interlaced ? 0x40 : 0) | (localColors.empty() ? 0 : 0x80 | TableSizeBits(localColors.size()));
    out.push_back(static_cast<char>(packed));
    out += ColorTable(localColors);
    out.push_back(static_cast<char>(minimumCodeSize));
    out += SubBlocks(codeBytes);
    return out;
}

} // namespace imagetest
