#pragma once
// DirectX result texts, and the recording of a failed call in the settings value
// "Test3D\RuntimeError" (only the last failure stays).
#include "platform/win32/WinTypes.h"

#include <string>

// The known text of a Direct3D, D3DX, DirectSound or COM result; any other value as
// lower-case hexadecimal of its 32 bits, no prefix.
std::string DXErrorToString(HRESULT result);

// False for a success (result >= 0), with nothing done. A failure writes
// context + ": " + its text to "Test3D\RuntimeError" and gives true; the caller goes on.
bool CheckDXError(const char* context, HRESULT result);
