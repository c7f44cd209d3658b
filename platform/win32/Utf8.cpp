/*
 * Converts between UTF-8 bytes and wide strings; bad input is replaced, not reported. Both
 * directions walk the text once by its explicit length, so embedded zeros pass through. A bad byte
 * does not survive a round trip: a lone E9 becomes U+00E9 and is encoded back as C3 A9.
 */
#include "platform/win32/Utf8.h"

#include <cstdint>

namespace platform {

std::wstring Utf8ToWide(const char* text, size_t length)
{
    std::wstring out;
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned char b = p[i];
        uint32_t c = 0;
        size_t n = 0;
        if (b < 0x80) {
            out += static_cast<wchar_t>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            // C0 and C1 are kept out of this range because they could only start overlong forms.
            c = b & 0x1F;
            n = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            n = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            n = 3;
        }
        // Also false for a sequence cut off by the end of the text, which keeps the reads below
        // inside it; n is still 0 for a byte that cannot lead a sequence.
        bool ok = n > 0 && i + n < length;
        for (size_t k = 1; ok && k <= n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid sequences.
        if (ok && ((n == 2 && c < 0x800) || (n == 3 && (c < 0x10000 || c > 0x10FFFF)) ||
                   (c >= 0xD800 && c <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out += static_cast<wchar_t>(b);
            // Only the bad byte is consumed, so C3 41 gives U+00C3 and then a normal A.
            ++i;
            continue;
        }
        // For E2 82 AC the value grows from 2 to 82 to 20AC (hex), and i moves on by 3.
        out += static_cast<wchar_t>(c);
        i += n + 1;
    }
    return out;
}

std::string WideToUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        // Unsigned, so a negative element lands above 10FFFF and is replaced too.
        uint32_t c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace platform
