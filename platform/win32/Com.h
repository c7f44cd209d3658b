#pragma once
// COM stand-in for the threads that initialise it: CoInitialize/CoUninitialize are accepted
// and do nothing (no COM object the system uses needs an apartment here).
// Not provided: CoInitializeEx, CoCreateInstance and the rest of COM.
#include "platform/win32/WinTypes.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
