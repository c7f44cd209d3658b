#pragma once
// Text conversion shared by the stand-in: narrow text is UTF-8 and wide text holds one code
// point per element. Only platform/ uses this.
#include <string>

namespace platform {

// Decodes UTF-8; a byte that does not start a valid sequence is widened on its own.
std::wstring Utf8ToWide(const char* text, size_t length);
inline std::wstring Utf8ToWide(const std::string& text) { return Utf8ToWide(text.data(), text.size()); }

// Encodes as UTF-8; an element that is no code point (a surrogate, above U+10FFFF) becomes U+FFFD.
std::string WideToUtf8(const wchar_t* text, size_t length);
inline std::string WideToUtf8(const std::wstring& text) { return WideToUtf8(text.data(), text.size()); }

} // namespace platform
