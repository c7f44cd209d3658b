/*
 * Reports success for COM initialisation and keeps no state.
 */
#include "platform/win32/Com.h"

HRESULT CoInitialize(LPVOID) { return S_OK; }
void CoUninitialize() {}
