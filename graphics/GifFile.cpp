/*
 * Decodes the first picture of a GIF into 32-bit pixels. ReadGIFImage checks the header, loads the
 * colour table and skips extension blocks until an image descriptor appears, then pulls one
 * palette index per pixel from an LzwDecoder. The decoder reads lazily: Refill runs codes through
 * DecodeOne until its stack holds bytes, and Pop hands them out in picture order. Everything
 * shares one file position, so the reads must stay in the order in which the format stores its
 * parts.
 */
#include "graphics/GifFile.h"

#include "framework/PakFile.h"

#include <cstring>
#include <memory>

namespace {

const int kMaxCodes = 4096;
// One more than the code table, because a code equal to nextCode pushes one extra byte before its
// chain of prefixes is walked.
const int kStackSize = 4097;

// Closes the file on every way out.
struct GifFileCloser {
    PakFile* file;
    ~GifFileCloser() { PakFClose(file); }
};

uint16_t ReadU16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Fills a palette of 256 entries from a colour table of 2^(size + 1) entries; entries the
// table does not have stay 0, so no pixel index reads outside it.
bool ReadColorTable(PakFile* file, int sizeBits, uint32_t palette[256])
{
    // sizeBits is 0 to 7, which gives 2 to 256 entries, so the table below fits the largest case
    // exactly.
    int count = 2 << sizeBits;
    unsigned char table[3 * 256];
    if (PakFRead(table, 3, static_cast<size_t>(count), file) != count)
        return false;
    for (int i = 0; i < 256; ++i)
        palette[i] = 0;
    for (int i = 0; i < count; ++i)
        palette[i] = 0xFF000000u | uint32_t(table[3 * i]) << 16 | uint32_t(table[3 * i + 1]) << 8 | table[3 * i + 2];
    return true;
}

// The decoder's state for one image.
struct LzwDecoder {
    PakFile* file = nullptr;
    int minimumCodeSize = 0;
    int clearCode = 0;
    int endCode = 0;
    int codeSize = 0;
    int codeMask = 0;
    int nextCode = 0;
    // The code decoded before this one, or -1 right after a clear, when there is no string to
    // extend.
    int oldCode = -1;
    // First byte of the string decoded last; it completes the next table entry.
    int firstChar = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    int blockLength = 0;
    int blockPosition = 0;
    int stackSize = 0;
    bool ended = false;
    int16_t prefix[kMaxCodes] = {};
    unsigned char suffix[kMaxCodes] = {};
    unsigned char stack[kStackSize] = {};
    unsigned char block[256] = {};

    // Must run once before Refill. The literal entries are filled only here: new entries start at
    // clearCode + 2, so a later clear need not restore them.
    void Start(PakFile* f, int codeSizeBits)
    {
        file = f;
        minimumCodeSize = codeSizeBits;
        clearCode = 1 << minimumCodeSize;
        endCode = clearCode + 1;
        ResetCodes();
        for (int code = 0; code < clearCode; ++code) {
            prefix[code] = 0;
            suffix[code] = static_cast<unsigned char>(code);
        }
    }

    // With a minimum size of 2 the clear code is 4 and the end code 5, so codes restart at 3 bits,
    // the mask at 7 and the first free entry at 6. Older entries stay in the arrays but cannot be
    // reached, as DecodeOne rejects codes above nextCode.
    void ResetCodes()
    {
        codeSize = minimumCodeSize + 1;
        codeMask = (1 << codeSize) - 1;
        nextCode = clearCode + 2;
        oldCode = -1;
    }

    // Every push is bounded: a crafted code sequence must not run past the stack.
    bool Push(unsigned char value)
    {
        if (stackSize >= kStackSize)
            return false;
        stack[stackSize++] = value;
        return true;
    }

    // The next code, or -1 when the sub-blocks run out.
    int ReadCode()
    {
        while (bitCount < codeSize) {
            if (blockPosition >= blockLength) {
                blockLength = ReadGifSubBlock(file, block);
                blockPosition = 0;
                if (blockLength <= 0)
                    return -1;
            }
            bitBuffer |= uint32_t(block[blockPosition++]) << bitCount;
            bitCount += 8;
        }
        // Codes are packed from the low bit up. With 3-bit codes the byte 0x8C gives 4, then 1,
        // and leaves 2 bits to be joined by the next byte.
        int code = static_cast<int>(bitBuffer & static_cast<uint32_t>(codeMask));
        bitBuffer >>= codeSize;
        bitCount -= codeSize;
        return code;
    }

    // Expands codes onto the stack until it holds something; false when decoding ended.
    bool Refill()
    {
        // A loop, because a clear code succeeds without pushing anything. On failure, bytes
        // already pushed for the broken code are dropped.
        while (stackSize == 0) {
            if (ended || !DecodeOne()) {
                ended = true;
                stackSize = 0;
                return false;
            }
        }
        return true;
    }

    bool DecodeOne()
    {
        int code = ReadCode();
        if (code < 0 || code > nextCode || code == endCode)
            return false;
        if (code == clearCode) {
            ResetCodes();
            return true;
        }
        if (oldCode == -1) {
            // Without a previous string only the literal codes mean anything.
            if (code >= clearCode)
                return false;
            oldCode = code;
            firstChar = code;
            return Push(suffix[code]);
        }
        int inCode = code;
        // The code names the entry this very step will create, whose string is the previous one
        // plus its own first byte. With a minimum size of 2, the codes 1 then 6 take this path: 6
        // is still free, so it yields 1, 1 and is then stored.
        if (code == nextCode) {
            if (!Push(static_cast<unsigned char>(firstChar)))
                return false;
            code = oldCode;
        }
        // Walks from the last byte of the string to its first, so popping returns them in the
        // right order. A prefix is always lower than its own entry, which is why the walk ends.
        while (code >= clearCode) {
            if (!Push(suffix[code]))
                return false;
            code = prefix[code];
        }
        firstChar = suffix[code];
        if (!Push(static_cast<unsigned char>(firstChar)))
            return false;
        // A full table is legal (a deferred clear): codes go on at 12 bits, adding nothing.
        if (nextCode >= kMaxCodes) {
            oldCode = inCode;
            return true;
        }
        prefix[nextCode] = static_cast<int16_t>(oldCode);
        suffix[nextCode] = static_cast<unsigned char>(firstChar);
        ++nextCode;
        // Codes widen once the next free entry no longer fits: at nextCode 8 with mask 7 the size
        // goes from 3 to 4 and the mask to 15. It stops at 12 bits.
        if ((nextCode & codeMask) == 0 && nextCode < kMaxCodes) {
            ++codeSize;
            codeMask += nextCode;
        }
        oldCode = inCode;
        return true;
    }

    // Valid only after Refill has returned true; it does not check for an empty stack.
    unsigned char Pop() { return stack[--stackSize]; }
};

} // namespace

int ReadGifSubBlock(PakFile* file, unsigned char* buffer)
{
    unsigned char count = 0;
    if (PakFRead(&count, 1, 1, file) != 1 || count == 0)
        return 0;
    int read = PakFRead(buffer, 1, count, file);
    return read > 0 ? read : 0;
}

ImageData* ReadGIFImage(const std::string& path)
{
    PakFile* file = PakFOpen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    GifFileCloser closer{file};

    unsigned char header[6];
    if (PakFRead(header, 1, 6, file) != 6 ||
        (std::memcmp(header, "GIF87", 5) != 0 && std::memcmp(header, "GIF89", 5) != 0))
        return nullptr;

    unsigned char screen[7];
    if (PakFRead(screen, 1, 7, file) != 7)
        return nullptr;
    uint32_t palette[256] = {};
    if ((screen[4] & 0x80) && !ReadColorTable(file, screen[4] & 7, palette))
        return nullptr;

    int transparentIndex = -1;
    unsigned char buffer[256];
    for (;;) {
        int c = PakFGetC(file);
        if (c == EOF || c == 0x3B)
            return nullptr;
        if (c == 0x2C)
            break;
        if (c != 0x21)
            continue;
        int label = PakFGetC(file);
        if (label == EOF)
            return nullptr;
        if (label == 0xF9) {
            // The last sub-block's bytes stay in the buffer; a short one leaves zeros.
            std::memset(buffer, 0, sizeof(buffer));
            // Reads to the terminator, so the loop outside resumes at the next block.
            while (ReadGifSubBlock(file, buffer) > 0) {
            }
            if (buffer[0] & 1)
                transparentIndex = buffer[3];
        } else {
            while (ReadGifSubBlock(file, buffer) > 0) {
            }
        }
    }

    unsigned char descriptor[9];
    if (PakFRead(descriptor, 1, 9, file) != 9)
        return nullptr;
    const int width = ReadU16(descriptor + 4);
    const int height = ReadU16(descriptor + 6);
    const unsigned char packed = descriptor[8];
    // A local colour table replaces the global one completely, including entries beyond its own
    // size.
    if ((packed & 0x80) && !ReadColorTable(file, packed & 7, palette))
        return nullptr;
    const bool interlaced = (packed & 0x40) != 0;
    if (!ImageSizeAllowed(width, height))
        return nullptr;

    // Outside 2..11 the codes would not fit the tables.
    int codeSizeBits = PakFGetC(file);
    if (codeSizeBits < 2 || codeSizeBits > 11)
        return nullptr;

    auto decoder = std::make_unique<LzwDecoder>();
    decoder->Start(file, codeSizeBits);
    auto image = std::make_unique<ImageData>();
    uint32_t* pixels = AllocateImageBits(width, height);
    image->width = width;
    image->height = height;
    image->bits = pixels;

    static const int kPassStart[4] = {0, 4, 2, 1};
    static const int kPassStep[4] = {8, 8, 4, 2};
    int y = 0;
    int pass = 0;
    for (int row = 0; row < height && y < height && !decoder->ended; ++row) {
        uint32_t* target = pixels + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            if (!decoder->Refill())
                break;
            // Stack bytes are 0 to 255, so the index stays inside the palette.
            int index = decoder->Pop();
            target[x] = index == transparentIndex ? 0u : palette[index];
        }
        if (!interlaced) {
            ++y;
            continue;
        }
        // For a height of 3 the rows come as 0, 2, 1: pass 0 gives row 0, pass 1 would start at 4
        // and is skipped, pass 2 gives row 2 and pass 3 row 1.
        y += kPassStep[pass];
        // Short pictures skip whole passes: rows 2 to 4 high have nothing in pass 1 or 2.
        while (y >= height && pass < 3) {
            ++pass;
            y = kPassStart[pass];
        }
    }
    return image.release();
}
