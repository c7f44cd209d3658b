/*
 * Reads a file as a stream of decoded characters. OpenFile picks a reader from the byte-order
 * mark, then GetCharSlow serves pushed-back characters first and decodes the rest through ReadUtf8
 * or ReadUtf16, both fed from a block buffer by NextByte. Text without a mark is read as UTF-8
 * with a fallback to single bytes; marked UTF-8 must be valid.
 */
#include "framework/EncodingParser.h"

#include "framework/PakFile.h"
#include "framework/StringUtils.h"

#include <cstdio>

EncodingParser::EncodingParser() = default;

EncodingParser::~EncodingParser() { CloseFile(); }

void EncodingParser::Init()
{
    lineNum = 1;
    hasFailed = false;
    errorText.clear();
    atStart = true;
    swapBytes = false;
}

void EncodingParser::CloseFile()
{
    if (file) {
        PakFClose(file);
        file = nullptr;
    }
    // Drops buffered bytes and a held UTF-16 unit, which would otherwise turn up in the next file.
    readPos = readEnd = 0;
    pendingUnit = -1;
}

bool EncodingParser::OpenFile(const std::string& path)
{
    // A parser opened again must not leak the previous file or read its leftovers.
    CloseFile();
    putBack.clear();

    file = PakFOpen(path.c_str(), "rb");
    if (!file) {
        lineNum = 0;
        Fail(L"Unable to open file " + StringToWString(path));
        return false;
    }

    PakFSeek(file, 0, SEEK_END);
    int32_t size = PakFTell(file);
    PakFSeek(file, 0, SEEK_SET);

    // The mark is probed with block reads and a seek back: characters pushed back through
    // the file functions would not survive an archive entry starting with a carriage return.
    reader = READER_UNMARKED;
    uint8_t probe[3] = {0, 0, 0};
    if (size >= 2 && PakFRead(probe, 1, 2, file) == 2) {
        if ((probe[0] == 0xFF && probe[1] == 0xFE) || (probe[0] == 0xFE && probe[1] == 0xFF))
            reader = READER_UTF16;
        // Seeks back over the mark too: ReadUtf16 needs it to learn the byte order, and ReadUtf8
        // drops it itself.
        PakFSeek(file, 0, SEEK_SET);
    }
    if (reader == READER_UNMARKED && size >= 3 && PakFRead(probe, 1, 3, file) == 3) {
        if (probe[0] == 0xEF && probe[1] == 0xBB && probe[2] == 0xBF)
            reader = READER_UTF8;
        PakFSeek(file, 0, SEEK_SET);
    }

    fileName = path;
    // Runs only after a successful open, so it clears old errors without wiping the failure
    // recorded above.
    Init();
    return true;
}

void EncodingParser::Fail(const std::wstring& text)
{
    hasFailed = true;
    errorText = text;
}

inline bool EncodingParser::NextByte(uint8_t* out)
{
    if (readPos == readEnd) {
        if (!file)
            return false;
        int got = PakFRead(readBuffer, 1, sizeof(readBuffer), file);
        if (got <= 0)
            return false;
        // After a successful read readPos is at least 1, even just after a refill; ReadUtf8 relies
        // on that to step back one byte.
        readPos = 0;
        readEnd = static_cast<size_t>(got);
    }
    *out = readBuffer[readPos++];
    return true;
}

bool EncodingParser::GetCharSlow(wchar_t* out)
{
    wchar_t c;
    if (!putBack.empty()) {
        // Last in, first out: whoever pushes several characters must push them in reverse.
        c = putBack.back();
        putBack.pop_back();
    } else {
        Decoded result;
        switch (reader) {
        case READER_UNMARKED: result = ReadUtf8(&c, true); break;
        case READER_UTF16: result = ReadUtf16(&c); break;
        default: result = ReadUtf8(&c, false); break;
        }
        if (result == DECODED_BAD) {
            Fail(L"Illegal Character");
            return false;
        }
        if (result == DECODED_END)
            return false;
    }
    if (c == L'\n')
        ++lineNum;
    *out = c;
    return true;
}

// In unmarked text a bad sequence yields its lead byte as a character of that value. For E9 61 the
// 61 is no continuation byte, so it is unread: the results are U+00E9, then "a".
EncodingParser::Decoded EncodingParser::ReadUtf8(wchar_t* out, bool unmarked)
{
    for (;;) {
        uint8_t lead;
        if (!NextByte(&lead))
            return DECODED_END;
        // The continuation bytes taken so far, given back one by one when the sequence is bad.
        uint8_t taken[4];
        int takenCount = 0;
        auto bad = [&](bool unreadLast) {
            if (!unmarked)
                return DECODED_BAD;
            // The byte that broke the sequence may start the next one: NextByte left it at
            // readPos - 1.
            if (unreadLast)
                --readPos;
            // Pushed from the last to the first, so they come back in file order.
            for (int i = takenCount - 1; i >= 0; --i)
                putBack.push_back(static_cast<wchar_t>(taken[i]));
            atStart = false;
            *out = static_cast<wchar_t>(lead);
            return DECODED_CHAR;
        };
        uint32_t value;
        int following;
        if (lead < 0x80) {
            value = lead;
            following = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            value = lead & 0x1F;
            following = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            value = lead & 0x0F;
            following = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            value = lead & 0x07;
            following = 3;
        } else if ((lead & 0xFC) == 0xF8) {
            // Five-byte forms are gathered but never accepted: the short ones fail as overlong,
            // the rest exceed U+10FFFF.
            value = lead & 0x03;
            following = 4;
        } else {
            return bad(false); // a continuation byte, or FC..FF
        }
        for (int i = 0; i < following; ++i) {
            uint8_t next;
            if (!NextByte(&next))
                return bad(false);
            if ((next & 0xC0) != 0x80)
                return bad(true);
            taken[takenCount++] = next;
            if (i == 0) {
                // Refuses values that fit a shorter form: C1 81 would give 0x41, which takes one
                // byte.
                bool overlong = (following == 1 && lead <= 0xC1) ||
                                (following == 2 && lead == 0xE0 && next < 0xA0) ||
                                (following == 3 && lead == 0xF0 && next < 0x90) ||
                                (following == 4 && lead == 0xF8 && next < 0x88);
                if (overlong)
                    return bad(false);
            }
            // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            value = (value << 6) | (next & 0x3F);
        }
        // Values beyond U+10FFFF are no characters: no text conversion could carry them on.
        if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF ||
            value > 0x10FFFF)
            return bad(false);
        // Only a leading U+FEFF is dropped as a mark; a later one is returned as a character.
        if (value == 0xFEFF && atStart) {
            atStart = false;
            continue;
        }
        atStart = false;
        *out = static_cast<wchar_t>(value);
        return DECODED_CHAR;
    }
}

bool EncodingParser::ReadUnit16(uint32_t* out)
{
    // A held unit was already swapped when first read, so it is returned unchanged.
    if (pendingUnit >= 0) {
        *out = static_cast<uint32_t>(pendingUnit);
        pendingUnit = -1;
        return true;
    }
    uint8_t lo, hi;
    // An odd byte at the end of the file is dropped and counts as the end.
    if (!NextByte(&lo) || !NextByte(&hi))
        return false;
    uint32_t unit = static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 8);
    if (swapBytes)
        unit = ((unit & 0xFF) << 8) | (unit >> 8);
    *out = unit;
    return true;
}

EncodingParser::Decoded EncodingParser::ReadUtf16(wchar_t* out)
{
    uint32_t unit;
    if (!ReadUnit16(&unit))
        return DECODED_END;
    if (atStart) {
        atStart = false;
        if (unit == 0xFEFF || unit == 0xFFFE) {
            // Units are first read low byte first: FF FE gives 0xFEFF and needs no swap, while FE
            // FF gives 0xFFFE and turns swapping on.
            swapBytes = unit == 0xFFFE;
            if (!ReadUnit16(&unit))
                return DECODED_END;
        }
    }
    // A surrogate pair is one character here (wchar_t holds any code point); a lone
    // surrogate is passed on as it stands.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint32_t low;
        if (ReadUnit16(&low)) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A unit that is no low half is
            // held for the next call, so it is not lost.
            if (low >= 0xDC00 && low <= 0xDFFF)
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            else
                pendingUnit = static_cast<int32_t>(low);
        }
    }
    *out = static_cast<wchar_t>(unit);
    return DECODED_CHAR;
}
