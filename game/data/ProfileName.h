#pragma once
// The rules of a player's name: the name entry and the player slots let in only what they
// accept, and the profile reader holds a stored name to them, since a name edited into the
// file (a million characters, control characters) would otherwise reach every text drawn.
#include <cstddef>
#include <string>

constexpr size_t kMaxProfileNameLength = 10;

// At most ten characters, no control characters, no leading space, no '"' or '\', and nothing
// that the UTF-16 profiles file cannot hold (surrogates, U+FFFE, U+FFFF, codes beyond U+10FFFF).
bool IsProfileNameCharAllowed(const std::wstring& text, wchar_t c);

// The name as the rules let it in, character by character: refused ones are dropped, and
// nothing past the tenth is kept.
std::wstring ApplyProfileNameRules(const std::wstring& name);
