#pragma once
// Text and number utilities. Narrow text is UTF-8; wide text holds one code point per element.
#include <cstdarg>
#include <string>

std::string StringToLower(const std::string& text);
std::wstring WStringToLower(const std::wstring& text);
// Decodes UTF-8; a byte that is not part of valid UTF-8 is widened on its own.
std::wstring StringToWString(const std::string& text);
// Encodes UTF-8; a character that cannot be encoded (a lone surrogate, beyond U+10FFFF)
// makes the result empty.
std::string WStringToString(const std::wstring& text);
// Appends the text as UTF-16LE code units (the files kept in UTF-16): characters above
// U+FFFF become surrogate pairs.
void AppendUtf16Le(std::string& out, const std::wstring& text);
std::string Trim(const std::string& text);

// Optional '-', decimal digits or "0x" and hex digits; stops at the first other character and
// still succeeds; only an empty text fails. Wraps in 32-bit arithmetic.
bool StringToInt(std::string text, int* out);
bool WStringToInt(std::wstring text, int* out);
// Digits, one '.', a leading '-'; anything else fails with 0.0.
bool WStringToDouble(std::wstring text, double* out);
// 1234567 gives "1,234,567"; a negative value gives an empty text.
std::wstring CommaSeparate(int value);

// printf-style formatting; in the wide form "%s" and "%c" take wide arguments.
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::wstring WStrFormat(const wchar_t* format, ...);
std::string StrFormatV(const char* format, va_list args);
std::wstring WStrFormatV(const wchar_t* format, va_list args);

// &lt; &amp; &gt; &quot; &apos; &nbsp; &cr; are decoded; any other entity gives a single '&'.
std::wstring DecodeXmlEntities(const std::wstring& text);
