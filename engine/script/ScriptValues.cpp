/*
 * Converts script text to numbers and back, and re-encodes text between wide characters and UTF-16
 * units. The functions share no state and can be called in any order. Text that does not parse
 * gives 0 rather than an error, so a caller cannot tell it from a written zero.
 */
#include "engine/script/ScriptValues.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

int HexDigit(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

} // namespace

int32_t ScriptTextToInt(const std::wstring& text)
{
    size_t i = 0;
    int64_t value = 0;
    if (text.size() >= 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        for (i = 2; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
            value = value * 16 + HexDigit(text[i]);
            // Tested after each digit, so value stays far from the 64-bit limit however long the
            // text is. Hexadecimal does not wrap to negative: "0xFFFFFFFF" gives 2147483647, not
            // -1.
            if (value > INT32_MAX)
                return INT32_MAX;
        }
        return static_cast<int32_t>(value);
    }
    const bool negative = !text.empty() && text[0] == L'-';
    for (i = negative ? 1 : 0; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        value = value * 10 + (text[i] - L'0');
        // The bound is one above INT32_MAX because "-2147483648" needs that magnitude. The same
        // digits without a sign pass here and are cut by the check after the loop.
        if (value > static_cast<int64_t>(INT32_MAX) + 1)
            return negative ? INT32_MIN : INT32_MAX;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

float ScriptTextToFloat(const std::wstring& text)
{
    std::string ascii;
    size_t i = 0;
    if (i < text.size() && text[i] == L'-')
        ascii += static_cast<char>(text[i++]);
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c >= L'0' && c <= L'9')
            digits = true;
        else if (c == L'.' && !point)
            point = true;
        else
            return 0.0f;
        ascii += static_cast<char>(c);
    }
    // A lone "-" or "." ends here, while "5." passes as 5. Trailing text is stricter than for
    // integers: "12px" is 0 here but 12 in ScriptTextToInt.
    if (!digits)
        return 0.0f;
    return static_cast<float>(std::strtod(ascii.c_str(), nullptr));
}

std::wstring ScriptIntText(int32_t value) { return std::to_wstring(value); }

std::wstring ScriptFloatText(double value)
{
    // The longest "%f" result, the largest negative double, takes 317 characters, so nothing is
    // cut.
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

std::u16string ToUtf16Units(const std::wstring& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text) {
        const uint32_t code = static_cast<uint32_t>(c);
        if (code > 0xFFFF && code <= 0x10FFFF) {
            // Subtracting 0x10000 leaves 20 bits, ten for each unit: U+1F600 becomes 0xD83D,
            // 0xDE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

std::wstring FromUtf16Units(const std::u16string& units)
{
    std::wstring text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            text.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00)));
            ++i;
        } else {
            text.push_back(static_cast<wchar_t>(c));
        }
    }
    return text;
}

int32_t ClampToInt(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for it.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT32_MIN))
        return INT32_MIN;
    if (value >= static_cast<double>(INT32_MAX))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}
