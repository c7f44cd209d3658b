/*
 * Formats a text against a typed argument list in two passes over a parsed copy of the format.
 * Parse cuts the format into literal runs and conversions, the first pass in SafeFormat pairs each
 * conversion with its argument, and the second builds the output only if no error was found.
 * Numbers go to StrFormat one at a time with a spec that Spec rebuilds from the checked pieces,
 * while texts and single characters are padded by PadText. One error costs the whole text: Refuse
 * prints the reason and the caller gets an empty result.
 */
#include "framework/SafeFormat.h"

#include "framework/Debug.h"
#include "framework/StringUtils.h"

#include <cwchar>

namespace {

// Three digits cap a width or precision at 999, which keeps the std::stoi calls in PadText in
// range.
constexpr int kMaxFieldDigits = 3;

// One checked conversion: its pieces as written and the argument it takes.
struct Conversion {
    std::string flags;
    std::string width;
    std::string precision; // without the '.'; hasPrecision tells "%.f" from "%f"
    bool hasPrecision = false;
    bool wide64 = false; // "l" on a 64-bit long or "ll"
    char conversion = 0;
};

struct Piece {
    std::wstring literal; // used when isConversion is false
    bool isConversion = false;
    Conversion conversion;
};

// The default covers 'c' as well as the integer letters, so a character travels as its code. No
// other letter gets there, because Parse lets through only what IsConversionChar accepts.
FormatArg::Kind KindOf(char conversion)
{
    switch (conversion) {
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G':
        return FormatArg::Kind::Real;
    case 's':
        return FormatArg::Kind::Text;
    default:
        return FormatArg::Kind::Integer;
    }
}

bool IsConversionChar(wchar_t c)
{
    // std::wcschr also finds the terminating null of its list, so without the first test a null
    // inside the format would count as a conversion letter.
    return c != 0 && std::wcschr(L"diuxXocfFeEgGs", c) != nullptr;
}

// Reads up to kMaxFieldDigits digits; false when there are more.
bool ReadDigits(const std::wstring& format, size_t* at, std::string* out)
{
    while (*at < format.size() && format[*at] >= L'0' && format[*at] <= L'9') {
        if (out->size() >= static_cast<size_t>(kMaxFieldDigits))
            return false;
        *out += static_cast<char>(format[*at]);
        ++*at;
    }
    return true;
}

// Splits the format into literal runs and conversions; an empty error means it parsed.
std::string Parse(const std::wstring& format, std::vector<Piece>* pieces)
{
    std::wstring literal;
    size_t i = 0;
    while (i < format.size()) {
        if (format[i] != L'%') {
            literal += format[i++];
            continue;
        }
        ++i;
        if (i < format.size() && format[i] == L'%') {
            literal += L'%';
            ++i;
            continue;
        }
        Conversion c;
        while (i < format.size() && format[i] != 0 && std::wcschr(L"-+ #0", format[i]))
            c.flags += static_cast<char>(format[i++]);
        if (!ReadDigits(format, &i, &c.width))
            return "width too large";
        if (i < format.size() && format[i] == L'.') {
            ++i;
            c.hasPrecision = true;
            if (!ReadDigits(format, &i, &c.precision))
                return "precision too large";
        }
        // One or two 'l' both ask for 64 bits. For reals, texts and characters the mark is
        // accepted and then has no effect: "%lf" is formatted as "%f".
        if (i < format.size() && format[i] == L'l') {
            ++i;
            c.wide64 = true;
            if (i < format.size() && format[i] == L'l')
                ++i;
        }
        if (i >= format.size())
            return "conversion without its letter at the end";
        if (!IsConversionChar(format[i]))
            return "unsupported conversion";
        c.conversion = static_cast<char>(format[i++]);
        if (!literal.empty()) {
            pieces->push_back({literal, false, {}});
            literal.clear();
        }
        pieces->push_back({std::wstring(), true, c});
    }
    if (!literal.empty())
        pieces->push_back({literal, false, {}});
    return std::string();
}

// Puts the checked pieces back together with the length mark before the letter: flags "0", width
// "8", precision "2" and 'f' give "%08.2f".
std::string Spec(const Conversion& c, const char* length)
{
    std::string spec = "%" + c.flags + c.width;
    if (c.hasPrecision)
        spec += "." + c.precision;
    return spec + length + c.conversion;
}

// A text (or one character) in its field: the precision cuts a text, the width pads it.
std::wstring PadText(const Conversion& c, std::wstring text)
{
    if (c.hasPrecision && c.conversion == 's') {
        // A '.' without digits means precision 0, so "%.s" gives an empty text before padding.
        const size_t limit = c.precision.empty() ? 0 : static_cast<size_t>(std::stoi(c.precision));
        if (text.size() > limit)
            text.resize(limit);
    }
    const size_t width = c.width.empty() ? 0 : static_cast<size_t>(std::stoi(c.width));
    if (text.size() < width) {
        const std::wstring pad(width - text.size(), L' ');
        // "%-5s" with "abc" adds two spaces on the right, "%5s" adds them on the left. The padding
        // is spaces even with the '0' flag.
        text = c.flags.find('-') != std::string::npos ? text + pad : pad + text;
    }
    return text;
}

bool IsUnsignedConversion(char conversion)
{
    return conversion == 'u' || conversion == 'x' || conversion == 'X' || conversion == 'o';
}

std::string FormatInteger(const Conversion& c, int64_t value)
{
    const bool isUnsigned = IsUnsignedConversion(c.conversion);
    if (c.wide64) {
        const std::string spec = Spec(c, "ll");
        return isUnsigned ? StrFormat(spec.c_str(), static_cast<unsigned long long>(value))
                          : StrFormat(spec.c_str(), static_cast<long long>(value));
    }
    // Without a length the value is an int, as the format's writer meant.
    const std::string spec = Spec(c, "");
    // Only the low 32 bits are kept: 4294967297 prints as 1 with "%d", and -1 prints as 4294967295
    // with "%u".
    return isUnsigned ? StrFormat(spec.c_str(), static_cast<unsigned>(static_cast<uint32_t>(value)))
                      : StrFormat(spec.c_str(), static_cast<int>(static_cast<int32_t>(value)));
}

void Refuse(const std::wstring& format, const std::string& reason)
{
    DebugPrint(L"Format refused (%s): \"%s\"\r\n", StringToWString(reason).c_str(), format.c_str());
}

} // namespace

std::wstring SafeFormat(const std::wstring& format, const std::vector<FormatArg>& args)
{
    std::vector<Piece> pieces;
    std::string error = Parse(format, &pieces);
    size_t used = 0;
    for (const Piece& piece : pieces) {
        if (!error.empty() || !piece.isConversion)
            continue;
        if (used >= args.size()) {
            error = "more conversions than arguments";
            break;
        }
        const FormatArg& arg = args[used++];
        // The kinds must be equal and nothing is converted: an integer given to "%f" is refused,
        // as printf would read the wrong argument type.
        if (arg.kind != KindOf(piece.conversion.conversion))
            error = "conversion does not match its argument";
        else if (piece.conversion.conversion == 'c' && (arg.integer <= 0 || arg.integer > 0x10FFFF))
            error = "not a character";
    }
    if (error.empty() && used != args.size())
        error = "fewer conversions than arguments";
    if (!error.empty()) {
        Refuse(format, error);
        return std::wstring();
    }

    std::wstring out;
    size_t next = 0;
    // The counts and kinds were matched above, so args[next++] stays in range and the switch on
    // the argument's kind also fits the letter.
    for (const Piece& piece : pieces) {
        if (!piece.isConversion) {
            out += piece.literal;
            continue;
        }
        const Conversion& c = piece.conversion;
        const FormatArg& arg = args[next++];
        switch (arg.kind) {
        case FormatArg::Kind::Text:
            out += PadText(c, arg.text);
            break;
        case FormatArg::Kind::Real:
            out += StringToWString(StrFormat(Spec(c, "").c_str(), arg.real));
            break;
        case FormatArg::Kind::Integer:
            if (c.conversion == 'c')
                out += PadText(c, std::wstring(1, static_cast<wchar_t>(arg.integer)));
            else
                out += StringToWString(FormatInteger(c, arg.integer));
            break;
        }
    }
    return out;
}
