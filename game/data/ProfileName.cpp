/*
 * Judges each character against the text kept before it, which decides the leading-space and
 * length rules; the filter therefore passes the kept text and not the raw name.
 */
#include "game/data/ProfileName.h"

#include <cstdint>

bool IsProfileNameCharAllowed(const std::wstring& text, wchar_t c)
{
    const auto code = static_cast<uint32_t>(c);
    if (text.size() >= kMaxProfileNameLength || code < 32)
        return false;
    if (text.empty() && c == L' ')
        return false;
    if (c == L'"' || c == L'\\')
        return false;
    if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF)
        return false;
    return true;
}

std::wstring ApplyProfileNameRules(const std::wstring& name)
{
    std::wstring kept;
    for (wchar_t c : name) {
        if (kept.size() >= kMaxProfileNameLength)
            break;
        // Two spaces and "Al" give "Al": while kept is empty, the next space is still a leading
        // one.
        if (IsProfileNameCharAllowed(kept, c))
            kept += c;
    }
    return kept;
}
