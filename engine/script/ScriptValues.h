#pragma once
// Script values are text. These read text as numbers the way every attribute is read, write
// numbers the way variables hold them, and measure text in UTF-16 code units.
#include <cstdint>
#include <string>

// An optional "-" and decimal digits, or "0x"/"0X" and hexadecimal digits; reading stops at
// the first other character. Values beyond the 32-bit range saturate.
int32_t ScriptTextToInt(const std::wstring& text);
// An optional "-", digits, optionally "." and digits; anything else makes the value 0.
float ScriptTextToFloat(const std::wstring& text);
// A script number made an int: NaN gives 0, values beyond the int range its nearest end.
int32_t ClampToInt(double value);
// "%d" and "%f".
std::wstring ScriptIntText(int32_t value);
std::wstring ScriptFloatText(double value);

// One element per UTF-16 code unit (a character above U+FFFF becomes two) and back (a valid
// pair becomes one character; a lone surrogate stays as it is).
std::u16string ToUtf16Units(const std::wstring& text);
std::wstring FromUtf16Units(const std::u16string& units);
