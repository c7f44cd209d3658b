/*
 * Converts text between UTF-8, wide code points and UTF-16, reads and writes numbers, formats
 * through counted printf calls and decodes XML entities. StrFormat and WStrFormat only collect
 * their arguments; the V forms do the work by handing FormatWithLimits a callback that can be run
 * again with a larger buffer. errno carries a formatting failure from that callback back to
 * FormatWithLimits. The two integer readers share ParseInt, which works on either character type.
 */
#include "framework/StringUtils.h"

#include "platform/win32/Runtime.h"

#include <cerrno>
#include <cctype>
#include <cstdarg>
#include <cwctype>
#include <vector>

std::string StringToLower(const std::string& text)
{
    std::string out = text;
    // The cast keeps bytes above 0x7F from reaching std::tolower as negative values, for which it
    // is undefined.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::wstring WStringToLower(const std::wstring& text)
{
    std::wstring out = text;
    for (wchar_t& c : out)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return out;
}

// Each round takes one whole UTF-8 sequence or a single byte, so broken input cannot stall the
// loop. E2 82 AC has the lead bits 2 and two continuation bytes adding six bits each, which gives
// 0x20AC; a lone E9 at the end gives U+00E9.
std::wstring StringToWString(const std::string& text)
{
    std::wstring out;
    out.reserve(text.size());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if (c < 0x80) {
            out += static_cast<wchar_t>(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            // min is the smallest value that needs this many bytes. C0 80 would decode to 0, below
            // 0x80, so it is refused and its bytes come out as U+00C0 and U+0080.
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            extra = -1;
        }
        bool valid = extra > 0;
        if (valid) {
            for (int k = 1; k <= extra; ++k) {
                if (i + static_cast<size_t>(k) >= n) {
                    valid = false;
                    break;
                }
                unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
                if ((cc & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                cp = (cp << 6) | (cc & 0x3F);
            }
        }
        // Overlong forms, surrogates and values past U+10FFFF are not valid UTF-8.
        if (valid && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            valid = false;
        if (valid) {
            out += static_cast<wchar_t>(cp);
            i += static_cast<size_t>(extra) + 1;
        } else {
            out += static_cast<wchar_t>(c); // widened on its own
            ++i;
        }
    }
    return out;
}

// Picks one to four bytes by the size of the code point: U+00E9 becomes C3 A9. A character that
// cannot be encoded drops what was already written, so the caller sees all of the text or none.
std::string WStringToString(const std::wstring& text)
{
    std::string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        uint32_t cp = static_cast<uint32_t>(wc);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            if (cp >= 0xD800 && cp <= 0xDFFF)
                return std::string();
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp <= 0x10FFFF) {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            return std::string();
        }
    }
    return out;
}

std::string Trim(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

namespace {

// Gives -1 for anything that is not a digit of the base, which is what ends the loop in ParseInt;
// letters count only in base 16.
int DigitValue(uint32_t c, int base)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (base == 16) {
        if (c >= 'a' && c <= 'f')
            return static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// Reads as far as the digits go: "12ab" gives 12 and "abc" gives 0, both with true. The result
// alone does not tell a text without digits from "0".
template <typename S>
bool ParseInt(const S& text, int* out)
{
    *out = 0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned arithmetic gives the 32-bit wrap-around without undefined behaviour.
    uint32_t value = 0;
    int base = 10;
    for (; i < text.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // The 'x' counts only as the second character after a '0', so "0x1F" gives 31. With a sign
        // the base stays 10: "-0x10" stops at the 'x' and gives 0.
        if ((c == 'x' || c == 'X') && i == 1 && value == 0 && base == 10 && !negative) {
            base = 16;
            continue;
        }
        int digit = DigitValue(c, base);
        if (digit < 0)
            break;
        value = value * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (negative)
        value = 0u - value;
    *out = static_cast<int>(value);
    return true;
}

} // namespace

bool StringToInt(std::string text, int* out) { return ParseInt(text, out); }
bool WStringToInt(std::wstring text, int* out) { return ParseInt(text, out); }

// Unlike ParseInt, one stray character fails the whole text. The '.' is matched literally, so the
// locale plays no part. For "-12.5" the whole digits build 12, the 5 adds 5 * 0.1, and the sign is
// applied last.
bool WStringToDouble(std::wstring text, double* out)
{
    *out = 0.0;
    if (text.empty())
        return false;
    size_t i = 0;
    bool negative = false;
    if (text[0] == L'-') {
        negative = true;
        i = 1;
    }
    double value = 0.0;
    bool fraction = false;
    double f = 0.1;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c >= L'0' && c <= L'9') {
            if (fraction) {
                value += (c - L'0') * f;
                f /= 10.0;
            } else {
                value = value * 10.0 + (c - L'0');
            }
        } else if (c == L'.' && !fraction) {
            fraction = true;
        } else {
            *out = 0.0;
            return false;
        }
    }
    *out = negative ? -value : value;
    return true;
}

std::wstring CommaSeparate(int value)
{
    if (value < 0)
        return std::wstring();
    std::wstring digits = std::to_wstring(value);
    std::wstring out;
    int count = 0;
    for (size_t i = digits.size(); i > 0; --i) {
        // The comma goes in only when a fourth digit follows to the left, so 123456 gives
        // "123,456" without a leading comma.
        if (count == 3) {
            out.insert(out.begin(), L',');
            count = 0;
        }
        out.insert(out.begin(), digits[i - 1]);
        ++count;
    }
    return out;
}

namespace {

constexpr int kFirstLimit = 160;
constexpr int kLimitStop = 1000000;

// The counted formatter is tried with a 160-character limit, then with doubling heap limits
// from 320; the largest tried is 1,310,720. A text longer than that is cut at that length.
// A bad format or text (errno set) gives an empty text at once: a larger buffer cannot help.
template <typename Ch, typename Fmt>
std::basic_string<Ch> FormatWithLimits(Fmt formatOnce)
{
    // One element more than the limit leaves room for the terminator when a text is exactly 160
    // long.
    Ch stackBuffer[kFirstLimit + 1];
    int length = formatOnce(stackBuffer, kFirstLimit);
    if (length < 0 && errno != 0)
        return {};
    if (length >= 0 && length <= kFirstLimit) {
        stackBuffer[length] = 0;
        return std::basic_string<Ch>(stackBuffer, static_cast<size_t>(length));
    }
    // Reached when the text did not fit, which shows as a negative length with errno clear or as a
    // length above the limit.
    std::vector<Ch> heap;
    int limit = kFirstLimit;
    for (;;) {
        limit *= 2;
        heap.assign(static_cast<size_t>(limit) + 1, 0);
        length = formatOnce(heap.data(), limit);
        if (length < 0 && errno != 0)
            return {};
        if (length >= 0 && length <= limit)
            return std::basic_string<Ch>(heap.data(), static_cast<size_t>(length));
        if (limit >= kLimitStop)
            return std::basic_string<Ch>(heap.data(), static_cast<size_t>(limit));
    }
}

} // namespace

std::string StrFormatV(const char* format, va_list args)
{
    return FormatWithLimits<char>([&](char* buffer, int limit) {
        // A formatting call uses up its va_list, so each try needs a fresh copy.
        va_list copy;
        va_copy(copy, args);
        // Cleared so that an errno left by earlier code is not taken for a failure of this call.
        errno = 0;
        int n = _vsnprintf(buffer, static_cast<size_t>(limit), format, copy);
        va_end(copy);
        return n;
    });
}

std::wstring WStrFormatV(const wchar_t* format, va_list args)
{
    return FormatWithLimits<wchar_t>([&](wchar_t* buffer, int limit) {
        va_list copy;
        va_copy(copy, args);
        errno = 0;
        int n = _vsnwprintf(buffer, static_cast<size_t>(limit), format, copy);
        va_end(copy);
        return n;
    });
}

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = StrFormatV(format, args);
    va_end(args);
    return result;
}

std::wstring WStrFormat(const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring result = WStrFormatV(format, args);
    va_end(args);
    return result;
}

// Runs once from left to right and does not look again at what it produced: "&amp;lt;" gives
// "&lt;". A name is everything from the '&' to the next ';', and the whole span is replaced, so
// "&foo;" gives "&"; without a later ';' the '&' is kept as it is.
std::wstring DecodeXmlEntities(const std::wstring& text)
{
    static const struct {
        const wchar_t* name;
        wchar_t value;
    } kEntities[] = {{L"lt", L'<'},   {L"amp", L'&'},  {L"gt", L'>'}, {L"quot", L'"'},
                     {L"apos", L'\''}, {L"nbsp", L' '}, {L"cr", L'\n'}};
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c = text[i];
        if (c != L'&') {
            out += c;
            ++i;
            continue;
        }
        size_t semi = text.find(L';', i);
        if (semi == std::wstring::npos) {
            out += c;
            ++i;
            continue;
        }
        std::wstring name = text.substr(i + 1, semi - i - 1);
        wchar_t value = L'&';
        for (const auto& e : kEntities) {
            if (name == e.name) {
                value = e.value;
                break;
            }
        }
        out += value;
        i = semi + 1;
    }
    return out;
}

void AppendUtf16Le(std::string& out, const std::wstring& text)
{
    auto put = [&out](uint32_t unit) {
        out += static_cast<char>(unit & 0xff);
        out += static_cast<char>((unit >> 8) & 0xff);
    };
    for (wchar_t wc : text) {
        uint32_t cp = static_cast<uint32_t>(wc);
        // Above U+FFFF the value less 0x10000 is split into two ten-bit halves: U+1F600 leaves
        // 0xF600, giving D83D and DE00, written as the bytes 3D D8 00 DE.
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp & 0xFFFF);
        }
    }
}
