#pragma once
// The formatter for text that comes from content or scripts and is used as a format (localized
// texts, the script "format" command, counting-number formats). The format is checked against
// a typed list of arguments before anything is formatted: every conversion must match the
// argument in its place in kind, and the conversions must use up exactly the arguments given.
// Anything else gives an empty text and a debug line; the content's text never reaches printf
// as a format.
//
// Accepted: "%%"; flags "-+ #0"; a width and a precision of up to three digits (no "*", no
// "n$"); an optional "l" or "ll"; d i u x X o and c for integers (c the character of that
// code), f F e E g G for reals, s for texts. In the wide form "%s" takes a wide text.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

class FormatArg {
public:
    enum class Kind { Integer, Real, Text };

    FormatArg(int value) : kind(Kind::Integer), integer(value) {}
    FormatArg(long value) : kind(Kind::Integer), integer(value) {}
    FormatArg(long long value) : kind(Kind::Integer), integer(value) {}
    FormatArg(unsigned value) : kind(Kind::Integer), integer(value) {}
    FormatArg(double value) : kind(Kind::Real), real(value) {}
    FormatArg(const std::wstring& value) : kind(Kind::Text), text(value) {}
    FormatArg(const wchar_t* value) : kind(Kind::Text), text(value ? value : L"") {}

    Kind kind;
    int64_t integer = 0;
    double real = 0.0;
    std::wstring text;
};

std::wstring SafeFormat(const std::wstring& format, const std::vector<FormatArg>& args);
inline std::wstring SafeFormat(const std::wstring& format, std::initializer_list<FormatArg> args)
{
    return SafeFormat(format, std::vector<FormatArg>(args));
}
